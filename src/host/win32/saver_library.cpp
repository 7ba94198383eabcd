// Our screen saver library for Windows: WinMain reads the mode from the shared command
// line parser and runs it. Full screen and preview share one window class whose
// procedure hands every message to the program's ScreenSaverProc, after the library's
// own bookkeeping: input is judged by the closing rule, the preview ends when its parent
// goes, however it goes, no frame runs once the saver is closing, and a tick only
// advances the flock, undrawn, while the preview's parent is hidden or minimised and,
// while saving power, every other tick.
#include "host/win32/saver_library.h"

#include <cstdlib>

#include "host/win32/frame_report.h"
#include "host/win32/power_state.h"
#include "host/win32/resource_ids.h"
#include "saver/closing_rule.h"
#include "saver/command_line.h"
#include "saver/frame_driver.h"
#include "saver/saver_window.h"

namespace {

// The class name the platform's own library gives its saver window, which other
// programs look for.
const char kSaverClassName[] = "WindowsScreenSaverClass";
// How often the preview looks for its parent, on a timer of the thread's own.
const UINT kParentCheckMs = 250;

struct SaverLibrary {
    HINSTANCE instance;
    HWND parent;  // the preview's parent window; null in full screen
    HWND window;  // the saver window, once created
    bool preview;
    bool closing;       // a close was requested: no further frames
    bool pointerKnown;  // the first pointer position has been seen
    POINT pointer;
};
SaverLibrary gLibrary{};

HWND WindowFromHandle(uint32_t handle)
{
    // Window handles are 32-bit values, sign-extended into a 64-bit HWND.
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(handle)));
}

void RequestClose(HWND window)
{
    if (gLibrary.closing) return;
    gLibrary.closing = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

// Motion is measured from the first position seen: the window system sends a motion
// message when the window appears, with the pointer unmoved.
ClosingInput PointerMotion(LPARAM lParam)
{
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (!gLibrary.pointerKnown) {
        gLibrary.pointerKnown = true;
        gLibrary.pointer = at;
        return ClosingInput{ClosingInputNothing, 0.0};
    }
    return PointerMotionInput(gLibrary.pointer.x, gLibrary.pointer.y, at.x, at.y);
}

// Whether anyone can see the preview: its parent and the parent's own parents shown
// (IsWindowVisible looks up the whole chain), and their top-level window not minimised,
// which leaves them visible.
bool PreviewSeen()
{
    return IsWindowVisible(gLibrary.parent) && !IsIconic(GetAncestor(gLibrary.parent, GA_ROOT));
}

// The message as a closing input.
ClosingInput InputOfMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    ClosingInputKind kind = ClosingInputNothing;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        kind = ClosingInputKey;
        break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_XBUTTONDOWN:
        kind = ClosingInputButton;
        break;
    case WM_MOUSEMOVE:
        return PointerMotion(lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) kind = ClosingInputActivationLost;
        break;
    case WM_ACTIVATEAPP:
        if (wParam == FALSE) kind = ClosingInputActivationLost;
        break;
    default:
        break;
    }
    return ClosingInput{kind, 0.0};
}

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (gLibrary.preview && !IsWindow(gLibrary.parent)) {
            DestroyWindow(window);  // the preview's parent went away
            return 0;
        }
        if (gLibrary.closing) return 0;
        // A preview nobody sees, or a tick the power saving skips: the flock flies on,
        // nothing is drawn.
        if ((gLibrary.preview && !PreviewSeen()) || !FrameTimerTickDraws()) {
            AdvanceSaverFrame(&gSaverState);
            NoteUndrawnFrame(window);
            return 0;
        }
        Sleep(0);  // give the rest of the time slice to others before each frame
        break;
    case WM_POWERBROADCAST:  // the power source or the battery saver may have changed
        FollowPowerState();
        break;
    case WM_DESTROY: {
        LRESULT result =
            ScreenSaverProc(reinterpret_cast<PlatformWindow*>(window), message, wParam, lParam);
        EndFrameReport(window);
        PostQuitMessage(0);
        return result;
    }
    default:
        break;
    }
    return ScreenSaverProc(reinterpret_cast<PlatformWindow*>(window), message, wParam, lParam);
}

// A parent whose process is killed takes the preview's window with it, without a
// destroy message to this thread and without further window timers. So a thread timer,
// tied to no window, checks both: a lost parent destroys the saver window (whose
// destruction posts the quit), a lost saver window quits at once.
void CALLBACK CheckPreviewParent(HWND, UINT, UINT_PTR, DWORD)
{
    if (IsWindow(gLibrary.parent) && IsWindow(gLibrary.window)) return;
    if (IsWindow(gLibrary.window)) {
        DestroyWindow(gLibrary.window);
        return;
    }
    PostQuitMessage(0);
}

int RunMessageLoop()
{
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

// Full screen over every monitor (parent null), or a child filling the preview parent.
int RunSaver(HWND parent)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;  // a device context of its own for each window
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.hInstance = gLibrary.instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kSaverClassName;
    if (RegisterClassA(&windowClass) == 0) return -1;

    HWND window;
    if (parent != nullptr) {
        if (!IsWindow(parent)) return -1;
        gLibrary.parent = parent;
        gLibrary.preview = true;
        RECT client{};
        GetClientRect(parent, &client);
        window = CreateWindowExA(0, kSaverClassName, "Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                                 client.right, client.bottom, parent, nullptr, gLibrary.instance,
                                 nullptr);
    } else {
        window = CreateWindowExA(
            WS_EX_TOPMOST, kSaverClassName, "Screen saver", WS_POPUP | WS_VISIBLE,
            GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
            nullptr, gLibrary.instance, nullptr);
        if (window != nullptr) {
            ShowCursor(FALSE);
            SetForegroundWindow(window);
            SetFocus(window);
        }
    }
    if (window == nullptr) return -1;
    gLibrary.window = window;
    if (gLibrary.preview) SetTimer(nullptr, 0, kParentCheckMs, CheckPreviewParent);
    return RunMessageLoop();
}

int RunConfiguration(HWND parent)
{
    if (RegisterDialogClasses(gLibrary.instance) == 0) return 0;
    INT_PTR result = DialogBoxParamA(gLibrary.instance, MAKEINTRESOURCEA(GLIMMERWING_DIALOG_CONFIG),
                                     parent, ScreenSaverConfigureDialog, 0);
    return result == -1 ? -1 : 0;  // -1: the dialog could not be shown
}

// The password of a screen saver belongs to the logon session on every Windows since
// NT; only the old systems' mpr.dll offers a change dialog, so use it when it is there.
int RunPasswordChange(HWND parent)
{
    HMODULE mpr = LoadLibraryExA("mpr.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (mpr == nullptr) return 0;
    using PasswordChange = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
    FARPROC entry = GetProcAddress(mpr, "PwdChangePasswordA");
    if (entry != nullptr) {
        reinterpret_cast<PasswordChange>(reinterpret_cast<void*>(entry))("SCRSAVE", parent, 0,
                                                                         nullptr);
    }
    FreeLibrary(mpr);
    return 0;
}

}  // namespace

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_SCREENSAVE) {
        return 0;  // this is the screen saver: do not start another
    }
    ClosingWindowKind kind = gLibrary.preview ? ClosingChild : ClosingFullScreen;
    if (JudgeClosingInput(kind, InputOfMessage(message, wParam, lParam)) == ClosingEndSaver) {
        RequestClose(window);
    }
    if (!gLibrary.preview) {
        switch (message) {
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEMOVE:
            return 0;  // the saver's own input, judged above
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    gLibrary.instance = instance;
    SaverCommand command{};
    if (ParseSaverCommandLine(__argc, __argv, &command) != 0) return -1;
    HWND given = command.windowHandle != 0 ? WindowFromHandle(command.windowHandle) : nullptr;
    switch (command.mode) {
    case SaverModeConfigure:
        return RunConfiguration(given != nullptr ? given : GetForegroundWindow());
    case SaverModeFullScreen:
        return RunSaver(nullptr);
    case SaverModePreview:
        return RunSaver(given);
    case SaverModePassword:
        return RunPasswordChange(given);
    default:
        return -1;  // the trial window of the Linux host has no place here
    }
}
