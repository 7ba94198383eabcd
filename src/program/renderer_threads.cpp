// The saver's llvmpipe thread count and heap arenas: the variable set once, before the
// display host loads any GL; the arenas before any thread starts.
#include "program/renderer_threads.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kRendererThreadsVariable = "LP_NUM_THREADS";

namespace {

// A limit in bytes, 0 for none.
uint64_t SoftLimit(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<uint64_t>(limit.rlim_cur);
}

// The thread counts whose threads fit in half the address space the renderer leaves
// free; at least 1.
int32_t ThreadsThatFit(const RendererNeeds* needs)
{
    const uint64_t pixels = needs->pixels > 0 ? static_cast<uint64_t>(needs->pixels) : 0;
    const uint64_t base = kRendererBaseBytes + kRendererBytesPerPixel * pixels;
    if (needs->addressLimit <= base) return 1;
    // Each count is a drawing thread and a compute thread, each with its stack and guard.
    const uint64_t perCount = 2 * (needs->threadStack + 4096) + (uint64_t{1} << 20);
    const uint64_t fit = (needs->addressLimit - base) / 2 / perCount;
    return fit < 1 ? 1 : fit > 4096 ? 4096 : static_cast<int32_t>(fit);
}

}  // namespace

int32_t RendererThreadsFor(const RendererNeeds* needs)
{
    if (needs->userSetting != nullptr) return 0;
    const int32_t cores = needs->cores < 1 ? 1 : needs->cores;
    const bool fewPay =
        !needs->glow && needs->pixels > 0 && needs->pixels <= kPlainFrameFewThreadsPixels;
    int32_t threads = 0;  // the renderer's own: one a processor
    if (fewPay) threads = cores < kPlainFrameRendererThreads ? cores : kPlainFrameRendererThreads;
    if (needs->addressLimit == 0) return threads;
    const int32_t fit = ThreadsThatFit(needs);
    const int32_t wanted = threads != 0 ? threads : cores;
    return fit < wanted ? fit : threads;
}

int32_t ChooseRendererThreads(bool glow, int32_t width, int32_t height)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    RendererNeeds needs{};
    needs.glow = glow;
    needs.pixels = width > 0 && height > 0 ? int64_t{width} * height : 0;
    needs.cores = online > 0 && online < 4096 ? static_cast<int32_t>(online) : 1;
    needs.userSetting = std::getenv(kRendererThreadsVariable);
    needs.addressLimit = SoftLimit(RLIMIT_AS);
    // glibc gives a thread the stack limit's size, or 2 MiB without one.
    const uint64_t stack = SoftLimit(RLIMIT_STACK);
    needs.threadStack = stack != 0 ? stack : uint64_t{2} << 20;
    const int32_t threads = RendererThreadsFor(&needs);
    if (threads == 0) return 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(threads));
    return setenv(kRendererThreadsVariable, text, 0) == 0 ? 1 : 0;
}

int32_t HeapArenasFor(uint64_t addressLimit, const char* userArenaMax, const char* tunables)
{
    if (addressLimit == 0 || userArenaMax != nullptr) return 0;
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.arena_max") != nullptr) return 0;
    return 1;
}

int32_t LimitHeapArenas()
{
    const int32_t arenas = HeapArenasFor(SoftLimit(RLIMIT_AS), std::getenv("MALLOC_ARENA_MAX"),
                                         std::getenv("GLIBC_TUNABLES"));
    return arenas != 0 && mallopt(M_ARENA_MAX, arenas) == 1 ? 1 : 0;
}
