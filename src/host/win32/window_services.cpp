// The saver window's services for the frame driver: client size, the frame timer (its
// period following the power state), and the default message handling, which is the
// library's DefScreenSaverProc.
#include <windows.h>

#include "host/win32/power_state.h"
#include "host/win32/saver_library.h"
#include "platform.h"

namespace {
HWND WindowOf(PlatformWindow* window) { return reinterpret_cast<HWND>(window); }
}  // namespace

void PlatformGetClientSize(PlatformWindow* window, int32_t* width, int32_t* height)
{
    RECT client{};
    GetClientRect(WindowOf(window), &client);
    *width = client.right;  // left and top are 0
    *height = client.bottom;
}

void PlatformStartTimer(PlatformWindow* window, uint32_t timerId, uint32_t intervalMs)
{
    StartFrameTimer(WindowOf(window), timerId, intervalMs);
}

void PlatformStopTimer(PlatformWindow* window, uint32_t timerId)
{
    StopFrameTimer(WindowOf(window), timerId);
}

intptr_t PlatformDefaultSaverProc(PlatformWindow* window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam)
{
    return DefScreenSaverProc(WindowOf(window), message, wParam, lParam);
}
