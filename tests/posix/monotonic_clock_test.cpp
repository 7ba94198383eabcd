// The loops' clock and its timespec conversions: lengths split into whole seconds and
// the rest, the way back, and the clock read between two readings of the system's own.
#include <gtest/gtest.h>

#include <ctime>

#include "host/posix/monotonic_clock.h"

namespace {

TEST(MonotonicClock, SplitsNanosecondsIntoSecondsAndTheRest)
{
    struct Case {
        uint64_t ns;
        time_t seconds;
        long nanoseconds;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 1},
        {999999999, 0, 999999999},
        {1000000000, 1, 0},
        {1500000000, 1, 500000000},
        {10000000000, 10, 0},                  // the longest -delay
        {86400000000123, 86400, 123},          // a day and a little
        {UINT64_MAX, 18446744073, 709551615},  // the largest length a loop could ask for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns);
        timespec time = TimespecOfNs(c.ns);
        EXPECT_EQ(time.tv_sec, c.seconds);
        EXPECT_EQ(time.tv_nsec, c.nanoseconds);
        EXPECT_EQ(NsOfTimespec(time), c.ns);
    }
}

TEST(MonotonicClock, ReadsTheSystemsMonotonicClock)
{
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    uint64_t now = MonotonicNs();
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_LE(NsOfTimespec(before), now);
    EXPECT_LE(now, NsOfTimespec(after));
    EXPECT_LE(now, MonotonicNs());
}

}  // namespace
