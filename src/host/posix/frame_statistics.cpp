// Counting frames and their CPU time, and the one report line.
#include "host/posix/frame_statistics.h"

#include <cstdlib>
#include <ctime>

#include "host/posix/log_line.h"
#include "host/posix/monotonic_clock.h"

uint64_t ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return NsOfTimespec(now);
}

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

void ReportFrameStatistics(const FrameStatistics* statistics)
{
    const char* report = std::getenv("GLIMMERWING_FRAME_REPORT");
    if (report == nullptr || report[0] != '1') return;
    double seconds = static_cast<double>(statistics->lastEndNs - statistics->firstStartNs) / 1e9;
    double cpuMs =
        static_cast<double>(statistics->lastEndCpuNs - statistics->firstStartCpuNs) / 1e6;
    double frames = static_cast<double>(statistics->frames);
    LogLine("%llu frames in %.2f s: %.1f frames per second, %.2f ms CPU per frame",
            static_cast<unsigned long long>(statistics->frames), seconds,
            seconds > 0 ? frames / seconds : 0.0, frames > 0 ? cpuMs / frames : 0.0);
}
