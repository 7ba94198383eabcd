// The saver's llvmpipe thread count: the variable set once, before the display host
// loads any GL.
#include "program/renderer_threads.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

const char* const kRendererThreadsVariable = "LP_NUM_THREADS";

int32_t RendererThreadsFor(bool glow, int32_t cores, const char* userSetting)
{
    if (glow || userSetting != nullptr) return 0;
    if (cores < 1) cores = 1;
    return cores < kPlainFrameRendererThreads ? cores : kPlainFrameRendererThreads;
}

int32_t ChooseRendererThreads(bool glow)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const int32_t cores = online > 0 && online < 4096 ? static_cast<int32_t>(online) : 1;
    const int32_t threads = RendererThreadsFor(glow, cores, std::getenv(kRendererThreadsVariable));
    if (threads == 0) return 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(threads));
    return setenv(kRendererThreadsVariable, text, 0) == 0 ? 1 : 0;
}
