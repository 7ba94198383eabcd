// The window properties of the frame report; the environment is read once.
#include "host/win32/frame_report.h"

#include <cstdint>

namespace {

// Keeps two running counts in one process-wide record and copies each onto the window as it
// changes; every entry point asks ReportOn first, so with the report off no property is touched.
const char kFramesProperty[] = "GlimmerwingFrames";
const char kSwapsProperty[] = "GlimmerwingSwaps";

struct FrameReport {
    bool read;  // the environment has been looked at
    bool on;
    uintptr_t frames;
    uintptr_t swaps;
};
FrameReport gReport{};

bool ReportOn()
{
    if (!gReport.read) {
        char value[2] = {};
        // Room for one character and its terminator: a longer value returns the size it needs, at
        // least 3, and an unset one returns 0, so both fail the length test.
        DWORD length = GetEnvironmentVariableA("GLIMMERWING_FRAME_REPORT", value, sizeof value);
        gReport.on = length == 1 && value[0] == '1';
        gReport.read = true;
    }
    return gReport.on;
}

void Publish(HWND window, const char* name, uintptr_t count)
{
    // The handle is the number itself, not a pointer, so removing the property leaves nothing to
    // free.
    SetPropA(window, name, reinterpret_cast<HANDLE>(count));
}

}  // namespace

void NoteDrawnFrame(HWND window)
{
    if (!ReportOn() || window == nullptr) return;
    Publish(window, kFramesProperty, ++gReport.frames);
    Publish(window, kSwapsProperty, ++gReport.swaps);
}

void NoteUndrawnFrame(HWND window)
{
    if (ReportOn()) Publish(window, kFramesProperty, ++gReport.frames);
}

void EndFrameReport(HWND window)
{
    if (!ReportOn()) return;
    RemovePropA(window, kFramesProperty);
    RemovePropA(window, kSwapsProperty);
}
