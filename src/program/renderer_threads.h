// How many threads Mesa's llvmpipe renders with in the saver's process, and how many
// heap arenas glibc gives them. LP_NUM_THREADS is read by llvmpipe alone, when it
// creates its screen (the first GLX or EGL call on a display): a hardware driver is not
// affected, and the user's own setting always wins.
//
// Without glow, on frames up to 1920 by 1080, two threads keep the saver at its timer's
// rate for less CPU than one thread a core; larger frames and the glow need more
// threads to keep their rate, so there the renderer keeps its own choice
// (docs/performance.md has the figures).
//
// Under a finite address-space limit (RLIMIT_AS, as some session managers set) every
// thread that allocates gets a glibc arena reserving 64 MiB of address space, and each
// llvmpipe thread brings its stack: with the default counts a limit of about 1 GB is
// used up while the context starts, and Mesa aborts. There the heap keeps one arena and
// llvmpipe gets no more threads than half the room left beside the renderer's own need
// (host/posix/renderer_room.h) fits.
#pragma once

#include <cstdint>

const int32_t kPlainFrameRendererThreads = 2;
// The largest frame (width times height) that two threads draw at the full rate.
const int64_t kPlainFrameFewThreadsPixels = int64_t{1920} * 1080;

// What the choice depends on.
struct RendererNeeds {
    bool glow;
    int64_t pixels;           // the frame's width times height, 0 when unknown
    int32_t cores;            // online processors
    const char* userSetting;  // LP_NUM_THREADS's value, null when unset
    uint64_t addressLimit;    // RLIMIT_AS's soft limit in bytes, 0 when unlimited
    uint64_t addressInUse;    // the process's address space in use now, in bytes
    uint64_t threadStack;     // bytes of address space a new thread's stack takes
    uint32_t bytesPerPixel;   // the host's frame, as renderer_room.h has it
};

// The thread count to set, when the user has set none: 0 to leave the choice to the
// renderer.
int32_t RendererThreadsFor(const RendererNeeds* needs);

// Sets the variable for this process as RendererThreadsFor says for a frame of `width`
// by `height` (0 when unknown) in a host whose frames take `bytesPerPixel`, before any GL
// is loaded. Returns 1 when it set it.
int32_t ChooseRendererThreads(bool glow, int32_t width, int32_t height, uint32_t bytesPerPixel);

// The heap arenas to allow: 1 under a finite address-space limit (`addressLimit` bytes,
// 0 for none), unless the user chose a count (MALLOC_ARENA_MAX, or glibc's tunable
// glibc.malloc.arena_max in GLIBC_TUNABLES); 0 to leave glibc's choice.
int32_t HeapArenasFor(uint64_t addressLimit, const char* userArenaMax, const char* tunables);

// Applies HeapArenasFor to this process; call before any thread starts. Returns 1 when it
// limited the arenas.
int32_t LimitHeapArenas();
