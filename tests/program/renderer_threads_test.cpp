// The saver's llvmpipe thread count and heap arenas: two threads without glow on frames
// up to 1920 by 1080, the renderer's own choice on larger frames and with glow, fewer
// under an address-space limit, and a user's setting always kept.
#include <gtest/gtest.h>

#include "program/renderer_threads.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int64_t k1080p = int64_t{1920} * 1080;
constexpr int64_t k4k = int64_t{3840} * 2160;

TEST(RendererThreads, FewThreadsOnlyWhereTheyKeepTheFrameRate)
{
    struct Case {
        bool glow;
        int64_t pixels;
        int32_t cores;
        const char* userSetting;
        int32_t expected;
    };
    const Case cases[] = {
        {false, 1280 * 720, 15, nullptr, 2},
        {false, k1080p, 15, nullptr, 2},
        {false, k1080p + 1, 15, nullptr, 0},  // larger: two threads lose frames
        {false, 2560 * 1440, 15, nullptr, 0},
        {false, k4k, 15, nullptr, 0},
        {false, 0, 15, nullptr, 0},  // size unknown: the renderer's own
        {false, k1080p, 2, nullptr, 2},
        {false, k1080p, 1, nullptr, 1},  // never more threads than processors
        {false, k1080p, 0, nullptr, 1},  // an unknown count counts as one
        {true, k1080p, 15, nullptr, 0},  // with glow every thread adds frames
        {false, k1080p, 15, "8", 0},
        {false, k1080p, 15, "", 0},
        {true, k4k, 15, "1", 0},
    };
    for (const Case& c : cases) {
        RendererNeeds needs{c.glow, c.pixels, c.cores, c.userSetting, 0, 0, 8 * kMiB, 12};
        EXPECT_EQ(RendererThreadsFor(&needs), c.expected)
            << "glow " << c.glow << ", " << c.pixels << " pixels, " << c.cores << " cores, setting "
            << (c.userSetting != nullptr ? c.userSetting : "(unset)");
    }
}

TEST(RendererThreads, AnAddressSpaceLimitLeavesRoomForTheContext)
{
    struct Case {
        bool glow;
        int64_t pixels;
        uint32_t bytesPerPixel;
        uint64_t limit;
        uint64_t inUse;
        uint64_t stack;
        const char* userSetting;
        int32_t expected;
    };
    // Beside what is in use, the renderer without drawing threads (240 MiB, the frame,
    // four other threads); half of the rest for drawing threads, two stacks and guard
    // pages each (16.008 MiB with 8 MiB stacks).
    const Case cases[] = {
        {true, k1080p, 12, 0, 40 * kMiB, 8 * kMiB, nullptr, 0},            // no limit
        {true, k1080p, 12, 976 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 0},   // 19 fit
        {true, k1080p, 12, 500 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 5},   // (460-295.7)/32
        {true, k1080p, 18, 500 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 4},   // a larger frame
        {true, k1080p, 12, 500 * kMiB, 200 * kMiB, 8 * kMiB, nullptr, 1},  // much in use
        {true, k1080p, 12, 380 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 1},   // fewer than two
        {true, k1080p, 12, 200 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 1},   // below the need
        {true, k4k, 12, 600 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 6},      // (560-366.9)/32
        {true, k1080p, 12, 500 * kMiB, 40 * kMiB, 2 * kMiB, nullptr, 0},   // small stacks
        {false, k1080p, 12, 380 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 1},  // not the two
        {false, k1080p, 12, 976 * kMiB, 40 * kMiB, 8 * kMiB, nullptr, 2},  // the two fit
        {true, k1080p, 12, 200 * kMiB, 40 * kMiB, 8 * kMiB, "12", 0},      // the user's wins
    };
    for (const Case& c : cases) {
        RendererNeeds needs{c.glow,  c.pixels, 15,      c.userSetting,
                            c.limit, c.inUse,  c.stack, c.bytesPerPixel};
        EXPECT_EQ(RendererThreadsFor(&needs), c.expected)
            << "glow " << c.glow << ", " << c.pixels << " pixels of " << c.bytesPerPixel
            << " bytes, limit " << c.limit / kMiB << " MiB, " << c.inUse / kMiB
            << " MiB in use, stack " << c.stack / kMiB << " MiB";
    }
}

TEST(RendererThreads, OneHeapArenaUnderAnAddressSpaceLimit)
{
    EXPECT_EQ(HeapArenasFor(0, nullptr, nullptr), 0);
    EXPECT_EQ(HeapArenasFor(976 * kMiB, nullptr, nullptr), 1);
    EXPECT_EQ(HeapArenasFor(976 * kMiB, nullptr, "glibc.malloc.check=0"), 1);
    EXPECT_EQ(HeapArenasFor(976 * kMiB, "4", nullptr), 0);  // the user's count
    EXPECT_EQ(HeapArenasFor(976 * kMiB, nullptr, "glibc.malloc.arena_max=8"), 0);
}

}  // namespace
