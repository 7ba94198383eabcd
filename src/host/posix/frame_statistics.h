// The frame report for the benchmark scripts and tests: with GLIMMERWING_FRAME_REPORT=1
// the saver prints, when it ends, how many frames it drew, in how long (from the start of
// the first to the end of the last), the frame rate (over the intervals between the
// frames' starts), the CPU time per frame and the rate of the ticks, drawn or not (which
// is the frame rate unless some ticks only advanced the flock). Every end prints it, once: the
// loop's own, and the early ones (a vanished window, a lost connection, a signal the loop could not
// answer in time), which is why the printing is async-signal-safe.
#pragma once

#include <cstddef>
#include <cstdint>

struct FrameStatistics {
    uint64_t frames;
    uint64_t firstStartNs;     // monotonic time when the first frame started
    uint64_t lastStartNs;      // when the latest one started
    uint64_t lastEndNs;        // and when it ended
    uint64_t firstStartCpuNs;  // process CPU time at the first start and the latest end
    uint64_t lastEndCpuNs;
    uint64_t ticks;  // every tick, drawn or not
    uint64_t firstTickNs;
    uint64_t lastTickNs;
};

// The process's CPU time, in nanoseconds (the monotonic clock: monotonic_clock.h).
uint64_t ProcessCpuNs();

void NoteFrameStart(FrameStatistics* statistics, uint64_t nowNs);
void NoteFrameEnd(FrameStatistics* statistics, uint64_t nowNs);
// A tick at nowNs, whether it draws or not.
void NoteTick(FrameStatistics* statistics, uint64_t nowNs);
// Ticks per second over the intervals between them; 0 for fewer than two.
double TickRate(const FrameStatistics* statistics);

// Whether GLIMMERWING_FRAME_REPORT is 1: the report is printed when the saver ends.
bool FrameReportWanted();
// The report's text, without the program's name, into text (cut to size); its length.
size_t FormatFrameReport(const FrameStatistics* statistics, char* text, size_t size);
// The record of the running loop, for the early ends to report.
void WatchFrameStatistics(const FrameStatistics* statistics);
// One line on stderr when GLIMMERWING_FRAME_REPORT is 1, else nothing; only the first
// call of the process prints. Async-signal-safe.
void ReportFrameStatistics(const FrameStatistics* statistics);
// The same for the watched record; nothing when no loop has run.
void ReportWatchedFrameStatistics();
