// The saver's llvmpipe thread count and heap arenas: the variable set once, before the
// display host loads any GL; the arenas before any thread starts.
#include "program/renderer_threads.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/posix/renderer_room.h"

namespace {

// The thread counts whose threads fit in half the address space that the renderer's
// need without drawing threads leaves free under the limit; at least 1.
int32_t ThreadsThatFit(const RendererNeeds* needs)
{
    // Chosen before any thread starts: the main thread alone runs.
    RendererShape shape{RendererBeforeDriver, 1, needs->pixels, needs->bytesPerPixel, 0, 1,
                        needs->threadStack};
    const uint64_t base = RendererBytes(&shape);
    shape.threads = 1;
    const uint64_t perCount = RendererBytes(&shape) - base;  // drawing and compute thread
    const uint64_t used = needs->addressInUse;
    if (needs->addressLimit <= used || needs->addressLimit - used <= base) return 1;
    const uint64_t fit = (needs->addressLimit - used - base) / 2 / perCount;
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

int32_t ChooseRendererThreads(bool glow, int32_t width, int32_t height, uint32_t bytesPerPixel)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    RendererNeeds needs{};
    needs.glow = glow;
    needs.pixels = width > 0 && height > 0 ? int64_t{width} * height : 0;
    needs.cores = online > 0 && online < 4096 ? static_cast<int32_t>(online) : 1;
    needs.userSetting = std::getenv(kRendererThreadsVariable);
    needs.addressLimit = AddressSpaceLimit();
    needs.addressInUse = needs.addressLimit != 0 ? AddressSpaceInUse() : 0;
    needs.threadStack = ThreadStackBytes();
    needs.bytesPerPixel = bytesPerPixel;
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
    const int32_t arenas = HeapArenasFor(AddressSpaceLimit(), std::getenv("MALLOC_ARENA_MAX"),
                                         std::getenv("GLIBC_TUNABLES"));
    return arenas != 0 && mallopt(M_ARENA_MAX, arenas) == 1 ? 1 : 0;
}
