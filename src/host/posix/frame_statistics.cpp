// Counting frames and their CPU time, and the one report line.
#include "host/posix/frame_statistics.h"

#include <cstdlib>
#include <ctime>

#include "host/posix/log_line.h"

namespace {

uint64_t ClockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

uint64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }

uint64_t ProcessCpuNs() { return ClockNs(CLOCK_PROCESS_CPUTIME_ID); }

void NoteFrameStart(FrameStatistics* statistics, uint64_t nowNs)
{
    if (statistics->frames != 0) return;
    statistics->firstStartNs = nowNs;
    statistics->firstStartCpuNs = ProcessCpuNs();
}

void NoteFrameEnd(FrameStatistics* statistics, uint64_t nowNs)
{
    ++statistics->frames;
    statistics->lastEndNs = nowNs;
    statistics->lastEndCpuNs = ProcessCpuNs();
}

bool FrameReportWanted()
{
    const char* report = std::getenv("GLIMMERWING_FRAME_REPORT");
    return report != nullptr && report[0] == '1';
}

void ReportFrameStatistics(const FrameStatistics* statistics)
{
    if (!FrameReportWanted()) return;
    double seconds = static_cast<double>(statistics->lastEndNs - statistics->firstStartNs) / 1e9;
    double cpuMs =
        static_cast<double>(statistics->lastEndCpuNs - statistics->firstStartCpuNs) / 1e6;
    double frames = static_cast<double>(statistics->frames);
    LogLine("%llu frames in %.2f s: %.1f frames per second, %.2f ms CPU per frame",
            static_cast<unsigned long long>(statistics->frames), seconds,
            seconds > 0 ? frames / seconds : 0.0, frames > 0 ? cpuMs / frames : 0.0);
}
