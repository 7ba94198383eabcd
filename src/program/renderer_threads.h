// How many threads Mesa's llvmpipe renders with in the saver's process. A frame without
// glow is a clear, the butterflies and the swap: two threads keep the saver at its
// timer's 100 frames per second for less CPU than one thread a core. With glow more
// threads keep adding frames up to about one a processor, so there the renderer keeps
// its own choice (docs/performance.md has the figures).
// LP_NUM_THREADS is read by llvmpipe alone: a hardware driver is not affected.
#pragma once

#include <cstdint>

extern const char* const kRendererThreadsVariable;  // "LP_NUM_THREADS"
const int32_t kPlainFrameRendererThreads = 2;

// The thread count to set for a frame with or without glow on a machine of `cores`
// online processors, when the user has set none (`userSetting`, the variable's value,
// null when unset): 0 to leave the choice to the renderer.
int32_t RendererThreadsFor(bool glow, int32_t cores, const char* userSetting);

// Sets the variable for this process as RendererThreadsFor says, before any GL is
// loaded (llvmpipe reads it once, when it loads). Returns 1 when it set it.
int32_t ChooseRendererThreads(bool glow);
