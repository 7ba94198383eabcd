// Fake host for unit tests: the tick count is whatever the test set; exit really exits
// (tests use death tests for it); diagnostics and saver-window calls are collected for
// inspection.
#include "support/fake_platform.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform.h"

namespace {
// Stands in for the platform layer with values held in file-level variables: the FakeSet functions
// store what the Platform functions later hand back. Each window operation also appends a line to
// gWindowCalls through LogCall, while PlatformDiagnostic appends to gDiagnostics. The two Take
// functions return their log and empty it, so a test sees only what came after its previous take.
// The values set stay in force until set again, from one test to the next in the same process.
uint32_t gFakeTick = 0;
std::string gDiagnostics;
int32_t gClientWidth = 0;
int32_t gClientHeight = 0;
PlatformDrawable* gDrawable = nullptr;
PlatformRenderContext* gRenderContext = nullptr;
intptr_t gDefaultProcResult = 0;
std::string gWindowCalls;

// Handles print the same with every C library (the pointer conversion does not): 0x
// and lower-case hex.
#define HANDLE_FORMAT "0x%" PRIxPTR
uintptr_t Handle(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// The attribute needs a declaration of its own, since GCC rejects it on a function definition; it
// lets the compiler check each call's arguments against its format.
void LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogCall(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // Cuts a line longer than 255 characters instead of overrunning the buffer; the line break
    // added below is kept even then.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gWindowCalls += line;
    gWindowCalls += '\n';
}
}  // namespace

void FakeSetTickCount(uint32_t tick) { gFakeTick = tick; }

std::string FakeTakeDiagnostics()
{
    std::string text;
    // Swapping with an empty string hands over the text and clears the log in one step.
    text.swap(gDiagnostics);
    return text;
}

void FakeSetClientSize(int32_t width, int32_t height)
{
    gClientWidth = width;
    gClientHeight = height;
}

void FakeSetRenderingContext(PlatformDrawable* drawable, PlatformRenderContext* renderContext)
{
    gDrawable = drawable;
    gRenderContext = renderContext;
}

void FakeSetDefaultProcResult(intptr_t result) { gDefaultProcResult = result; }

std::string FakeTakeWindowCalls()
{
    std::string text;
    text.swap(gWindowCalls);
    return text;
}

uint32_t PlatformTickCount() { return gFakeTick; }

void PlatformExitProcess(int32_t status) { std::exit(status); }

void PlatformDiagnostic(int32_t level, const char* format, int32_t value)
{
    char text[256];
    // The format may use at most one conversion, and it must suit an int32_t, because value is the
    // only argument passed.
    std::snprintf(text, sizeof text, format, value);
    // Level 2 with format "lost %d" and value 5 adds "2:lost 5"; a line break appears only if the
    // format has one.
    gDiagnostics += std::to_string(level) + ":" + text;
}

void PlatformGetClientSize(PlatformWindow* window, int32_t* width, int32_t* height)
{
    LogCall("GetClientSize " HANDLE_FORMAT, Handle(window));
    *width = gClientWidth;
    *height = gClientHeight;
}

void PlatformCreateRenderingContext(PlatformWindow* window, PlatformDrawable** drawable,
                                    PlatformRenderContext** renderContext)
{
    LogCall("CreateRenderingContext " HANDLE_FORMAT, Handle(window));
    *drawable = gDrawable;
    *renderContext = gRenderContext;
}

void PlatformDestroyRenderingContext(PlatformWindow* window, PlatformDrawable* drawable,
                                     PlatformRenderContext* renderContext)
{
    // Only records the handles: gDrawable and gRenderContext keep their values, so a later create
    // hands out the same pair.
    LogCall("DestroyRenderingContext " HANDLE_FORMAT " " HANDLE_FORMAT " " HANDLE_FORMAT,
            Handle(window), Handle(drawable), Handle(renderContext));
}

void PlatformStartTimer(PlatformWindow* window, uint32_t timerId, uint32_t intervalMs)
{
    LogCall("StartTimer " HANDLE_FORMAT " %" PRIu32 " %" PRIu32, Handle(window), timerId,
            intervalMs);
}

void PlatformStopTimer(PlatformWindow* window, uint32_t timerId)
{
    LogCall("StopTimer " HANDLE_FORMAT " %" PRIu32, Handle(window), timerId);
}

void PlatformSwapBuffers(PlatformDrawable* drawable)
{
    LogCall("SwapBuffers " HANDLE_FORMAT, Handle(drawable));
}

intptr_t PlatformDefaultSaverProc(PlatformWindow* window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam)
{
    LogCall("DefaultSaverProc " HANDLE_FORMAT " %" PRIu32 " %" PRIuPTR " %" PRIdPTR, Handle(window),
            message, wParam, lParam);
    return gDefaultProcResult;
}
