// The frame timer's schedule over a table of frame timings: on time, slow frames, late
// deliveries, long stalls.
#include <gtest/gtest.h>

#include "host/posix/frame_schedule.h"

namespace {

TEST(FrameSchedule, StaysOnItsSlotsWithAtMostOneTickPending)
{
    struct Case {
        const char* name;
        uint64_t due, delivered, finished, next;
    };
    const Case cases[] = {
        {"quick frame on time", 100, 100, 103, 110},
        {"frame ends on the next slot", 100, 100, 110, 110},
        {"frame of 35 ms: one tick pending at the latest slot", 100, 100, 135, 130},
        {"the pending tick, delivered late: back on the schedule", 130, 135, 138, 140},
        {"late delivery, quick frame: the missed slots are not made up", 100, 125, 128, 130},
        {"late delivery, a slot passes during the frame", 100, 125, 131, 130},
        {"a stall of a minute: still one tick", 100, 100, 60100, 60100},
        {"delivered a minute late", 100, 60095, 60099, 60100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextTickTime(c.due, 10, c.delivered, c.finished), c.next);
    }
}

TEST(FrameSchedule, ManySlowFramesNeverBurst)
{
    // Every frame takes 25 ms of a 10 ms schedule: one frame per frame time, each
    // delivered as soon as the previous ends, and the slots stay multiples of 10.
    uint64_t now = 0, due = 0;
    for (int frame = 0; frame < 100; ++frame) {
        uint64_t delivered = now > due ? now : due;
        uint64_t finished = delivered + 25;
        uint64_t next = NextTickTime(due, 10, delivered, finished);
        ASSERT_EQ(next % 10, 0u);
        ASSERT_LE(next, finished);  // always one pending
        ASSERT_GT(next, delivered);
        due = next;
        now = finished;
    }
    EXPECT_EQ(now, 2500u);
}

TEST(FrameSchedule, IntervalFromDelayInNanosecondsWithZeroBackToBack)
{
    EXPECT_EQ(FrameIntervalNs(10000), 10000000u);
    EXPECT_EQ(FrameIntervalNs(1), 1000u);
    EXPECT_EQ(FrameIntervalNs(0), 1u);  // never 0: the schedule divides by it
    EXPECT_EQ(FrameIntervalNs(4294967295u), 4294967295000u);
}

}  // namespace
