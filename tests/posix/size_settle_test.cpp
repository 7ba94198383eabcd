// The settle rule both display hosts follow a window's size by: a new size is taken once
// it has held, at the last step of a drag, and the loop knows when that will be.
#include "host/posix/size_settle.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = 1000000;
constexpr uint64_t kNever = UINT64_MAX;

TEST(SizeSettle, RebuildsOnceAtTheSizeThatHeld)
{
    struct Step {
        const char* name;
        uint64_t atMs;
        int32_t width, height;  // 0: no event, only a tick
        bool rebuilds;
        int32_t builtWidth;
        uint64_t settlesAtMs;  // when it will say yes after this step; kNever: nothing new
    };
    const Step steps[] = {
        {"a tick at the built size", 10, 0, 0, false, 400, kNever},
        {"the same size again is no change", 20, 400, 300, false, 400, kNever},
        {"grown", 100, 500, 300, false, 400, 250},
        {"not yet settled", 200, 0, 0, false, 400, 250},
        {"a drag step restarts the wait", 240, 600, 300, false, 400, 390},
        {"another step", 300, 800, 300, false, 400, 450},
        {"the same step again restarts nothing", 320, 800, 300, false, 400, 450},
        {"held 149 ms", 449, 0, 0, false, 400, 450},
        {"held 150 ms: built at the last size", 450, 0, 0, true, 800, kNever},
        {"nothing more to do", 1000, 0, 0, false, 800, kNever},
        {"shrunk and back before it settled", 1100, 700, 300, false, 800, 1250},
        {"back to the built size", 1150, 800, 300, false, 800, kNever},
        {"no rebuild for a size that came back", 2000, 0, 0, false, 800, kNever},
        {"the height alone", 2100, 800, 200, false, 800, 2250},
        {"settled", 2300, 0, 0, true, 800, kNever},
    };
    SizeFollower follower{};
    StartFollowingSize(&follower, 400, 300);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.width > 0) NoteWindowSize(&follower, step.width, step.height, step.atMs * kMs);
        int32_t width = -1, height = -1;
        EXPECT_EQ(TakeSettledSize(&follower, step.atMs * kMs, &width, &height), step.rebuilds);
        if (step.rebuilds) {
            EXPECT_EQ(width, step.builtWidth);
            EXPECT_EQ(height, follower.seenHeight);
        }
        EXPECT_EQ(follower.builtWidth, step.builtWidth);
        uint64_t settlesAt = step.settlesAtMs == kNever ? kNever : step.settlesAtMs * kMs;
        EXPECT_EQ(SizeSettlesAtNs(&follower), settlesAt);
    }
}

// A tick's time may be taken before it serves the events, so a size may be newer than
// the tick that looks at it: that size has not held at all.
TEST(SizeSettle, ASizeNewerThanTheTickHasNotHeld)
{
    SizeFollower follower{};
    StartFollowingSize(&follower, 400, 300);
    NoteWindowSize(&follower, 800, 300, 1000 * kMs);
    int32_t width = -1, height = -1;
    EXPECT_FALSE(TakeSettledSize(&follower, 999 * kMs, &width, &height));
    EXPECT_FALSE(TakeSettledSize(&follower, 1149 * kMs, &width, &height));
    EXPECT_TRUE(TakeSettledSize(&follower, 1150 * kMs, &width, &height));
    EXPECT_EQ(width, 800);
}

}  // namespace
