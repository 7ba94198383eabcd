// The frame report for the benchmark scripts and tests: with GLIMMERWING_FRAME_REPORT=1
// the saver prints, when it ends, how many frames it ran, in how long, and the CPU time
// per frame, between the start of the first frame and the end of the last.
#pragma once

#include <cstdint>

struct FrameStatistics {
    uint64_t frames;
    uint64_t firstStartNs;     // monotonic time when the first frame started
    uint64_t lastEndNs;        // and when the latest one ended
    uint64_t firstStartCpuNs;  // process CPU time at the same two moments
    uint64_t lastEndCpuNs;
};

// The process's CPU time, in nanoseconds (the monotonic clock: monotonic_clock.h).
uint64_t ProcessCpuNs();

void NoteFrameStart(FrameStatistics* statistics, uint64_t nowNs);
void NoteFrameEnd(FrameStatistics* statistics, uint64_t nowNs);
// One line on stderr when GLIMMERWING_FRAME_REPORT is 1, else nothing.
void ReportFrameStatistics(const FrameStatistics* statistics);
