// The clock both display hosts' loops schedule their frames by (CLOCK_MONOTONIC, in
// nanoseconds), and its conversions to and from the timespec that the system calls take.
#pragma once

#include <cstdint>
#include <ctime>

uint64_t MonotonicNs();

// A length of time, or a clock's reading, as a timespec: whole seconds and the rest.
timespec TimespecOfNs(uint64_t ns);
uint64_t NsOfTimespec(const timespec& time);
