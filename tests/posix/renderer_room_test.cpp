// The renderer's room under an address-space limit: the figures cover every run that was
// measured, and not by much; threads already running are not counted again; and under a
// real RLIMIT_AS the trial reservation, the need and the line agree with the limit.
#include "host/posix/renderer_room.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define GLIMMERWING_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMMERWING_SANITIZED 1
#endif
#endif

namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(RendererRoom, TheFiguresCoverEveryMeasuredRun)
{
    // Measured without an address-space limit, with one heap arena: VmPeak less VmSize
    // before the first GL call (39,684 KiB), in KiB, plus the bus connection's thread
    // (the runs had no system bus).
    struct Run {
        const char* what;
        uint32_t bytesPerPixel;
        int32_t threads;
        uint64_t stack;
        int32_t contexts;
        int64_t pixels;  // of every context
        uint64_t peakKiB;
    };
    const Run runs[] = {
        {"X11 640x480", kX11FrameBytesPerPixel, 1, 8 * kMiB, 1, 640 * 480, 319196},
        {"X11 1920x1080", kX11FrameBytesPerPixel, 1, 8 * kMiB, 1, 1920 * 1080, 345840},
        {"X11 2560x1440", kX11FrameBytesPerPixel, 1, 8 * kMiB, 1, 2560 * 1440, 359220},
        {"X11 3840x2160", kX11FrameBytesPerPixel, 1, 8 * kMiB, 1, 3840 * 2160, 411536},
        {"X11 640x480, 4 threads", kX11FrameBytesPerPixel, 4, 8 * kMiB, 1, 640 * 480, 367872},
        {"X11 1920x1080, 4 threads", kX11FrameBytesPerPixel, 4, 8 * kMiB, 1, 1920 * 1080, 395832},
        {"X11 3840x2160, 4 threads", kX11FrameBytesPerPixel, 4, 8 * kMiB, 1, 3840 * 2160, 462092},
        {"X11 1920x1080, 8 threads", kX11FrameBytesPerPixel, 8, 8 * kMiB, 1, 1920 * 1080, 459156},
        {"X11 1920x1080, 2 MiB stacks", kX11FrameBytesPerPixel, 1, 2 * kMiB, 1, 1920 * 1080,
         315324},
        {"X11 1920x1080, 16 MiB stacks", kX11FrameBytesPerPixel, 1, 16 * kMiB, 1, 1920 * 1080,
         385584},
        {"X11 two monitors of 1920x1080", kX11FrameBytesPerPixel, 1, 8 * kMiB, 2, 2 * 1920 * 1080,
         374980},
        {"Wayland 640x480", kWaylandFrameBytesPerPixel, 1, 8 * kMiB, 1, 640 * 480, 309304},
        {"Wayland 1920x1080", kWaylandFrameBytesPerPixel, 1, 8 * kMiB, 1, 1920 * 1080, 344896},
        {"Wayland 3840x2160", kWaylandFrameBytesPerPixel, 1, 8 * kMiB, 1, 3840 * 2160, 448468},
        {"Wayland 3840x2160, 4 threads", kWaylandFrameBytesPerPixel, 4, 8 * kMiB, 1, 3840 * 2160,
         497680},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const uint64_t measured = (run.peakKiB - 39684) * kKiB + ThreadBytes(run.stack);
        RendererShape shape{RendererBeforeDriver,
                            run.contexts,
                            run.pixels,
                            run.bytesPerPixel,
                            run.threads,
                            1,
                            run.stack};
        const uint64_t need = RendererBytes(&shape);
        EXPECT_GE(need, measured) << "a limit the renderer does not fit in would be let through";
        EXPECT_LT(need, measured + 32 * kMiB) << "far more than the renderer takes";
    }
}

TEST(RendererRoom, ThreadsAlreadyRunningAreNotCountedAgain)
{
    const uint64_t thread = ThreadBytes(8 * kMiB);
    const uint64_t frame = uint64_t{1920} * 1080 * kX11FrameBytesPerPixel;
    // Two drawing threads: nine in all, the main thread, two drawing and two compute
    // threads, the shader cache's and the power watch's three.
    RendererShape shape{
        RendererFirstContext, 1, 1920 * 1080, kX11FrameBytesPerPixel, 2, 1, 8 * kMiB};
    EXPECT_EQ(RendererBytes(&shape), kRendererContextBytes + frame + 8 * thread);
    shape.threadsRunning = 3;  // two of the power watch's run (the Wayland host's order)
    EXPECT_EQ(RendererBytes(&shape), kRendererContextBytes + frame + 6 * thread);
    shape.stage = RendererFurtherContext;
    shape.threadsRunning = 9;  // a further context: every thread runs
    EXPECT_EQ(RendererBytes(&shape), kRendererFurtherContextBytes + frame);
    shape.threadsRunning = 20;  // more than expected (another library's): none to come
    EXPECT_EQ(RendererBytes(&shape), kRendererFurtherContextBytes + frame);
    shape.stage = RendererBeforeDriver;  // three monitors' frames, two further contexts
    shape.contexts = 3;
    shape.pixels *= 3;
    EXPECT_EQ(RendererBytes(&shape), kRendererDriverBytes + kRendererContextBytes +
                                         2 * kRendererFurtherContextBytes + 3 * frame);
    shape.pixels = INT64_MAX;  // no size overflows into a small need
    EXPECT_EQ(RendererBytes(&shape), UINT64_MAX);
}

TEST(RendererRoom, TheDrawingThreadsAreTheRenderersOwnCount)
{
    const char* saved = std::getenv(kRendererThreadsVariable);
    const std::string kept = saved != nullptr ? saved : "";
    setenv(kRendererThreadsVariable, "3", 1);
    EXPECT_EQ(RendererThreadCount(), 3);
    setenv(kRendererThreadsVariable, "0", 1);  // the context's thread draws: one counted
    EXPECT_EQ(RendererThreadCount(), 1);
    unsetenv(kRendererThreadsVariable);
    EXPECT_EQ(RendererThreadCount(), static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN)));
    if (saved != nullptr) setenv(kRendererThreadsVariable, kept.c_str(), 1);
}

// In a child under RLIMIT_AS of what is in use and 64 MiB: 0 when every check held, else
// the number of the first that failed.
int CheckUnderALimit()
{
    const uint64_t limit = AddressSpaceInUse() + 64 * kMiB;
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) return 1;
    if (AddressSpaceLimit() != limit) return 2;
    if (!AddressSpaceLeaves(16 * kMiB)) return 3;
    if (AddressSpaceLeaves(128 * kMiB)) return 4;
    if (!AddressSpaceLeaves(16 * kMiB)) return 5;  // the trial was given back
    RendererRoom room =
        RendererRoomFor(RendererBeforeDriver, 1, 1920 * 1080, kX11FrameBytesPerPixel);
    if (room.fits || room.limit != limit || room.needed <= limit) return 6;
    char text[160];
    DescribeRendererShortfall(&room, text, sizeof text);
    const std::string expected =
        "the address-space limit (ulimit -v " + std::to_string(limit / kKiB) + ") is below the ";
    if (std::strncmp(text, expected.c_str(), expected.size()) != 0) return 7;
    const uint64_t neededKiB = std::strtoull(text + expected.size(), nullptr, 10);
    if (neededKiB % 1000 != 0 || neededKiB * kKiB < room.needed ||
        neededKiB * kKiB >= room.needed + 1000 * kKiB) {
        return 8;
    }
    if (std::strstr(text, " KiB the renderer needs") == nullptr) return 9;
    return 0;
}

TEST(RendererRoom, ATrialReservationAnswersForARealLimit)
{
#ifdef GLIMMERWING_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than any limit";
#endif
    if (AddressSpaceLimit() == 0) {
        EXPECT_TRUE(AddressSpaceLeaves(uint64_t{1} << 40));  // no limit, no trial
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(CheckUnderALimit());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
}

}  // namespace
