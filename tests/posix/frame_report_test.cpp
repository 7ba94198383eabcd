// The frame report's text: nothing drawn, one frame, a few frames far apart and many
// frames close together, each from the frames' own start and end times; and the ticks'
// rate beside the frames' when some ticks only advanced.
#include <gtest/gtest.h>

#include <string>

#include "host/posix/frame_statistics.h"

namespace {

constexpr uint64_t kMs = 1000000u;

// count frames started `interval` apart, each taking `length`, with cpu of CPU time each.
FrameStatistics Frames(uint64_t count, uint64_t interval, uint64_t length, uint64_t cpu)
{
    FrameStatistics statistics{};
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t start = 7000 * kMs + i * interval;
        if (i == 0) statistics.firstStartNs = start;
        statistics.lastStartNs = start;
        statistics.lastEndNs = start + length;
        statistics.frames = i + 1;
    }
    statistics.firstStartCpuNs = 100 * kMs;
    statistics.lastEndCpuNs = 100 * kMs + count * cpu;
    return statistics;
}

// The same with count ticks interval apart from the first frame's start.
FrameStatistics WithTicks(FrameStatistics statistics, uint64_t count, uint64_t interval)
{
    for (uint64_t i = 0; i < count; ++i) NoteTick(&statistics, 7000 * kMs + i * interval);
    return statistics;
}

std::string Report(const FrameStatistics& statistics)
{
    char text[256];
    size_t length = FormatFrameReport(&statistics, text, sizeof text);
    EXPECT_EQ(length, std::string(text).size());
    return text;
}

TEST(FrameReport, CountsTheRateOverTheIntervalsBetweenFrameStarts)
{
    struct Case {
        const char* what;
        FrameStatistics statistics;
        const char* expected;
    };
    const Case cases[] = {
        {"no frame", FrameStatistics{}, "0 frames drawn"},
        {"one frame of a huge -delay", Frames(1, 0, 60 * kMs, 55 * kMs),
         "1 frame in 0.06 s: too few for a frame rate, 55.00 ms CPU per frame"},
        // Two frames 10 s apart are one interval: 0.1 a second, not two in 10.06 s.
        {"two frames 10 s apart", Frames(2, 10000 * kMs, 60 * kMs, 2 * kMs),
         "2 frames in 10.06 s: 0.1 frames per second, 2.00 ms CPU per frame"},
        {"a second at 100 a second", Frames(101, 10 * kMs, 4 * kMs, kMs / 2),
         "101 frames in 1.00 s: 100.0 frames per second, 0.50 ms CPU per frame"},
        // Saving power: every other tick of 10 ms drawn.
        {"a second at 50 frames and 100 ticks a second",
         WithTicks(Frames(51, 20 * kMs, 4 * kMs, kMs), 101, 10 * kMs),
         "51 frames in 1.00 s: 50.0 frames per second, 1.00 ms CPU per frame, "
         "100.0 ticks per second"},
        {"one tick", WithTicks(Frames(1, 0, kMs, kMs), 1, 0),
         "1 frame in 0.00 s: too few for a frame rate, 1.00 ms CPU per frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Report(c.statistics), c.expected);
    }
}

TEST(FrameReport, ATextTooSmallIsCutAndTerminated)
{
    char text[8];
    FrameStatistics statistics = Frames(3, 10 * kMs, kMs, kMs);
    size_t length = FormatFrameReport(&statistics, text, sizeof text);
    EXPECT_EQ(length, 7u);
    EXPECT_STREQ(text, "3 frame");
}

}  // namespace
