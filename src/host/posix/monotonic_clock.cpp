// The monotonic clock and the one conversion between nanoseconds and timespec.
#include "host/posix/monotonic_clock.h"

// Reads CLOCK_MONOTONIC as one nanosecond count and converts such counts to timespec and back,
// with tv_nsec kept below one second.
constexpr uint64_t kNsPerSecond = 1000000000u;

uint64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return NsOfTimespec(now);
}

timespec TimespecOfNs(uint64_t ns)
{
    timespec time{};
    // 1500000000 ns splits into tv_sec 1 and tv_nsec 500000000.
    time.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    time.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    return time;
}

uint64_t NsOfTimespec(const timespec& time)
{
    return static_cast<uint64_t>(time.tv_sec) * kNsPerSecond + static_cast<uint64_t>(time.tv_nsec);
}
