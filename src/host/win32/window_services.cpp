// The saver window's services for the frame driver: client size, the frame timer, and
// the default message handling, which is the library's DefScreenSaverProc.
#include <windows.h>

#include "platform.h"
#include "saver_library.h"

void PlatformGetClientSize(void* window, int32_t* width, int32_t* height)
{
    RECT client{};
    GetClientRect(static_cast<HWND>(window), &client);
    *width = client.right;  // left and top are 0
    *height = client.bottom;
}

void PlatformStartTimer(void* window, uint32_t timerId, uint32_t intervalMs)
{
    SetTimer(static_cast<HWND>(window), timerId, intervalMs, nullptr);
}

void PlatformKillTimer(void* window, uint32_t timerId)
{
    KillTimer(static_cast<HWND>(window), timerId);
}

intptr_t PlatformDefaultSaverProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefScreenSaverProc(static_cast<HWND>(window), message, wParam, lParam);
}
