// Frame clock over a fake tick source: never 0, capped, right across the wrap.
#include <gtest/gtest.h>

#include "saver/frame_clock.h"
#include "support/fake_platform.h"

namespace {

// Sets the fake tick count, starts a clock and compares its fields with worked numbers. The step
// is the unsigned difference between two ticks, raised to 1 when they are equal and cut to the
// cap.
TEST(FrameClock, InitStartsAtTheTickWithStepOne)
{
    FakeSetTickCount(12345);
    FrameClock clock{};
    FrameClockInit(&clock, 60000);
    EXPECT_EQ(clock.startTick, 12345u);
    EXPECT_EQ(clock.currentTick, 12345u);
    EXPECT_EQ(clock.previousTick, 12345u);
    EXPECT_EQ(clock.stepMs, 1u);
    EXPECT_EQ(clock.maxStepMs, 60000u);
}

TEST(FrameClock, StepsFromConsecutiveTicks)
{
    struct Case {
        const char* name;
        uint32_t previous;
        uint32_t current;
        uint32_t expected;
    };
    // From 4294967290 to 5 is 6 ticks up to the wrap and 5 after it, so 11.
    const Case cases[] = {
        {"same millisecond", 1000, 1000, 1},     {"one frame of 16 ms", 1000, 1016, 16},
        {"just below the cap", 0, 59999, 59999}, {"exactly the cap", 0, 60000, 60000},
        {"a long sleep", 5000, 95000, 60000},    {"counter wrapped", 4294967290u, 5, 11},
        {"wrapped to zero", 4294967295u, 0, 1},
    };
    for (const Case& c : cases) {
        FakeSetTickCount(777);
        FrameClock clock{};
        FrameClockInit(&clock, 60000);
        // Tick moves this value into previousTick, so it plays the earlier frame; 777 then remains
        // only in startTick.
        clock.currentTick = c.previous;
        FakeSetTickCount(c.current);
        EXPECT_EQ(FrameClockTick(&clock), c.expected) << c.name;
        EXPECT_EQ(clock.stepMs, c.expected) << c.name;
        EXPECT_EQ(clock.previousTick, c.previous) << c.name;
        EXPECT_EQ(clock.currentTick, c.current) << c.name;
        EXPECT_EQ(clock.startTick, 777u) << c.name;
        // At the cap this is 60000 * 1000 = 60000000; the 64-bit operand keeps the check itself
        // from wrapping.
        EXPECT_LE(uint64_t{clock.stepMs} * 1000u, 60000000u) << c.name;
    }
}

}  // namespace
