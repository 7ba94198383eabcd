// The address space Mesa's software renderer (llvmpipe) takes in the saver's process,
// and whether a finite address-space limit (RLIMIT_AS: `ulimit -v`, a session's
// LimitAS=) leaves room for it. The renderer does not survive running out: a failed
// allocation while it compiles a display list is a segmentation fault, a failed mapping
// for its compiled shaders an abort, and GLib aborts when it cannot start a thread. So
// the hosts ask before they load the driver and before each context, with a trial
// reservation of what the renderer will take; where it is refused the saver draws
// nothing, as without OpenGL, and says so in one line. The driver itself cannot be
// asked: loading it is what fails, with lines of Mesa's own, and a child that tried it
// would cost a second renderer's start. The reservation asks the kernel the question
// that matters, whether that much more can be mapped now (whatever is mapped already,
// the program's own libraries among them, counts), and takes no memory.
//
// Measured with Mesa 22.3 (llvmpipe on LLVM 15) and glibc 2.36 on x86-64, as VmSize
// before the first GL call, before the first context and at the run's peak (VmPeak),
// with one heap arena, 1 to 8 drawing threads, 2, 8 and 16 MiB stacks, frames of 640x480 to
// 3840x2160, with and without glow, under X11 (Xvfb) and Wayland (headless sway):
// - loading the driver (the libraries it maps, its screen): 201.5 MiB under X11,
//   199 MiB under Wayland;
// - a context beyond its frame and threads (its state, the compiled shaders, the
//   saver's textures and lists, the heap they leave behind): 28 to 33 MiB for the first,
//   8 MiB for a second one (two monitors);
// - a frame: 12 bytes a pixel under X11, 18 under Wayland (its shared-memory buffers);
// - every thread its stack and a guard page: for each drawing thread a compute thread
//   beside it, the shader cache's thread, and GLib's three of the power watch (its
//   worker, its pool and the bus connection's).
// The constants round those up by a few MiB. Bisected against the saver without these
// checks, the lowest limits every run drew at were (one thread, a system bus) 334000 KiB
// for -window, 342000 for -s, 346000 for -root at 1920 by 1080, about 385000 for two such
// monitors and 405000 at 3840 by 2160, and 345000 for -s under Wayland (no bus); below
// them runs crashed in the renderer or GLib. With the constants the renderer is refused
// below 346000, 359000, 359000, 394000, 435000 and 372000: 9 to 30 MiB above, never
// below. A hardware driver is held to the same figures: which driver loads is known only
// once it has, and a cautious refusal beats a crash.
#pragma once

#include <cstddef>
#include <cstdint>

extern const char* const kRendererThreadsVariable;  // "LP_NUM_THREADS"

const uint64_t kRendererDriverBytes = uint64_t{204} << 20;
const uint64_t kRendererContextBytes = uint64_t{36} << 20;         // the first context
const uint64_t kRendererFurtherContextBytes = uint64_t{10} << 20;  // each further one
const uint32_t kX11FrameBytesPerPixel = 12;
const uint32_t kWaylandFrameBytesPerPixel = 18;
const int32_t kRendererOtherThreads = 1;  // the shader cache's
const int32_t kPowerWatchThreads = 3;     // GLib's: its worker, its pool, the bus's

// What is still to come when the room is asked for: the driver (before any GL call),
// then the contexts with their frames, and every thread of the process that has not
// started yet. The threads are counted against those running, since they start in an
// order of their own: the first context starts the renderer's, the X11 host starts the
// power watch after its contexts and the Wayland host before, and the bus connection's
// thread starts whenever the bus answers.
enum RendererStage : int32_t {
    RendererBeforeDriver = 0,    // no GL yet: the driver and every context known
    RendererFirstContext = 1,    // the driver loaded, the run's first context to come
    RendererFurtherContext = 2,  // a context beside one made before
};

struct RendererShape {
    RendererStage stage;
    int32_t contexts;        // before the driver: the contexts known (one a monitor or
                             // output), at least 1; else 1
    int64_t pixels;          // their frames' width times height (0 when unknown)
    uint32_t bytesPerPixel;  // the host's: kX11FrameBytesPerPixel, kWaylandFrameBytesPerPixel
    int32_t threads;         // drawing threads
    int32_t threadsRunning;  // the process's threads now, its main thread among them
    uint64_t threadStack;    // a new thread's stack, in bytes
};

// The address space the renderer takes from the shape's stage on, in bytes.
uint64_t RendererBytes(const RendererShape* shape);
// The address space one thread takes: its stack and a guard page.
uint64_t ThreadBytes(uint64_t threadStack);

// RLIMIT_AS's soft limit in bytes, 0 when there is none.
uint64_t AddressSpaceLimit();
// The process's address space in use now (VmSize) in bytes, 0 when it cannot be read.
uint64_t AddressSpaceInUse();
// The stack glibc gives a new thread: RLIMIT_STACK's soft limit, 2 MiB without one.
uint64_t ThreadStackBytes();
// The process's threads now; 1 when that cannot be read.
int32_t ThreadsRunning();
// The drawing threads the renderer starts: LP_NUM_THREADS (at least 1), else one a
// processor.
int32_t RendererThreadCount();
// Whether `bytes` more of address space can be mapped now: a reservation without access
// or memory behind it, released at once. True without a limit.
bool AddressSpaceLeaves(uint64_t bytes);

struct RendererRoom {
    bool fits;
    uint64_t limit;   // RLIMIT_AS's soft limit in bytes, 0 when none
    uint64_t needed;  // the limit the renderer needs from here on: what is in use now
                      // and RendererBytes
};

// Whether this process's address space takes the renderer from `stage` on for
// `contexts` with frames of `pixels` in all, with the threads and stacks it will have
// and those it has.
RendererRoom RendererRoomFor(RendererStage stage, int32_t contexts, int64_t pixels,
                             uint32_t bytesPerPixel);

// What is wrong when the room does not fit, for the line that says the saver draws
// nothing: the limit and the need, in KiB as `ulimit -v` counts.
void DescribeRendererShortfall(const RendererRoom* room, char* text, size_t size);
