// Counting frames and their CPU time, and the one report line, formatted without stdio
// so that a signal handler may print it too.
#include "host/posix/frame_statistics.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/posix/log_line.h"
#include "host/posix/monotonic_clock.h"

namespace {

// Read once, at start-up: a signal handler may not read the environment (the renderer
// set-up changes it).
const bool gReportWanted = [] {
    const char* report = std::getenv("GLIMMERWING_FRAME_REPORT");
    return report != nullptr && report[0] == '1';
}();

// The pointer itself is volatile, not the record it points to: each read in the handler fetches
// the current value.
const FrameStatistics* volatile gWatched = nullptr;
volatile sig_atomic_t gReported = 0;

// Appends to a text cut at its size, always terminated.
struct Text {
    // Borrowed from the caller. While size is not 0, used stays below it and counts the characters
    // without the terminator.
    char* data;
    size_t size;
    size_t used;
};

void Append(Text* text, const char* part)
{
    for (; *part != '\0' && text->used + 1 < text->size; ++part) text->data[text->used++] = *part;
    if (text->size > 0) text->data[text->used] = '\0';
}

// Digits come out lowest first and are turned round before appending. The largest uint64_t has 20
// digits, so 21 leaves room for the terminator.
void AppendUnsigned(Text* text, uint64_t value)
{
    char digits[21];
    size_t count = 0;
    // The body runs before the test so that 0 still yields one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char reversed[21];
    for (size_t i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = '\0';
    Append(text, reversed);
}

// A non-negative value with the given number of decimals, rounded.
void AppendFixed(Text* text, double value, int decimals)
{
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Adding a half before the cast truncates rounds to nearest: 59.96 with one decimal becomes
    // 600.1, then 600, printed as 60.0.
    double scaled = value * static_cast<double>(scale) + 0.5;
    // Casting a double outside the range of uint64_t is undefined, so such a value, or a NaN,
    // which fails both comparisons, prints as 0.
    uint64_t whole = scaled > 0 && scaled < 1.8e19 ? static_cast<uint64_t>(scaled) : 0;
    AppendUnsigned(text, whole / scale);
    if (decimals == 0) return;
    Append(text, ".");
    uint64_t rest = whole % scale;
    // Going down from the highest decimal place keeps leading zeros: a rest of 5 at scale 100
    // gives 0, then 5.
    for (uint64_t digit = scale / 10; digit > 0; digit /= 10) {
        char one[2] = {static_cast<char>('0' + rest / digit % 10), '\0'};
        Append(text, one);
    }
}

double Seconds(uint64_t ns) { return static_cast<double>(ns) / 1e9; }

}  // namespace

uint64_t ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return NsOfTimespec(now);
}

void NoteFrameStart(FrameStatistics* statistics, uint64_t nowNs)
{
    statistics->lastStartNs = nowNs;
    // The count rises only in NoteFrameEnd, so it is still 0 during the first frame, and later
    // starts leave the first readings alone.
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

void NoteTick(FrameStatistics* statistics, uint64_t nowNs)
{
    if (statistics->ticks == 0) statistics->firstTickNs = nowNs;
    statistics->lastTickNs = nowNs;
    ++statistics->ticks;
}

double TickRate(const FrameStatistics* statistics)
{
    uint64_t span = statistics->lastTickNs - statistics->firstTickNs;
    if (statistics->ticks < 2 || span == 0) return 0.0;
    // The first tick only opens the span: 61 ticks spread over one second give 60.
    return static_cast<double>(statistics->ticks - 1) / Seconds(span);
}

bool FrameReportWanted() { return gReportWanted; }

size_t FormatFrameReport(const FrameStatistics* statistics, char* data, size_t size)
{
    Text text{data, size, 0};
    if (size > 0) data[0] = '\0';
    const uint64_t frames = statistics->frames;
    // Returning here also keeps the division by frames below from meeting a zero.
    if (frames == 0) {
        Append(&text, "0 frames drawn");
        return text.used;
    }
    AppendUnsigned(&text, frames);
    Append(&text, frames == 1 ? " frame in " : " frames in ");
    AppendFixed(&text, Seconds(statistics->lastEndNs - statistics->firstStartNs), 2);
    Append(&text, " s: ");
    // N frames have N - 1 intervals between their starts; one frame has none.
    uint64_t span = statistics->lastStartNs - statistics->firstStartNs;
    // Three frames starting at 0, 20 and 40 ms have two intervals in 0.04 s, giving 50.0.
    if (frames > 1 && span > 0) {
        AppendFixed(&text, static_cast<double>(frames - 1) / Seconds(span), 1);
        Append(&text, " frames per second, ");
    } else {
        Append(&text, "too few for a frame rate, ");
    }
    // CPU time is the whole process's, so work done between frames is shared out among them too.
    double cpuMs =
        static_cast<double>(statistics->lastEndCpuNs - statistics->firstStartCpuNs) / 1e6;
    AppendFixed(&text, cpuMs / static_cast<double>(frames), 2);
    Append(&text, " ms CPU per frame");
    double tickRate = TickRate(statistics);
    if (tickRate > 0) {
        Append(&text, ", ");
        AppendFixed(&text, tickRate, 1);
        Append(&text, " ticks per second");
    }
    return text.used;
}

// Only the pointer is kept, so the record must stay alive while it is watched; null ends the
// watching.
void WatchFrameStatistics(const FrameStatistics* statistics) { gWatched = statistics; }

void ReportFrameStatistics(const FrameStatistics* statistics)
{
    if (!gReportWanted || gReported != 0) return;
    // Set before the formatting, so that a signal handler interrupting the printing returns
    // without a second line.
    gReported = 1;
    char line[256];
    FormatFrameReport(statistics, line, sizeof line);
    LogLineSafely(line);
}

void ReportWatchedFrameStatistics()
{
    // Read once into a local, so the pointer tested is the pointer used.
    const FrameStatistics* watched = gWatched;
    if (watched != nullptr) ReportFrameStatistics(watched);
}
