// The program's configuration dialog on template 2003: the dialog procedure moves the
// three controls to and from the shared dialog logic's record, which owns what opening,
// OK, Cancel and "Reset" mean. The dialog opens centred on its owner, or on the screen;
// an OK that cannot save says why in a message box and leaves the dialog open.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "color/color_scheme.h"
#include "host/win32/registry_store.h"
#include "host/win32/saver_library.h"
#include "settings/dialog_logic.h"
#include "settings/settings.h"

namespace {

// The dialog runs in a process of its own; these settings matter only for OK.
Settings gDialogSettings{};

LRESULT SendToControl(HWND dialog, int32_t id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}

void ShowControls(HWND dialog, const DialogControls* controls)
{
    SendToControl(dialog, kIdQuantityTrackbar, TBM_SETPOS, TRUE, controls->trackbarPosition);
    SendToControl(dialog, kIdColorList, CB_SETCURSEL,
                  static_cast<WPARAM>(static_cast<intptr_t>(controls->listSelection)), 0);
    SendToControl(dialog, kIdGlowCheckBox, BM_SETCHECK, static_cast<WPARAM>(controls->checkState),
                  0);
}

DialogControls ReadControls(HWND dialog)
{
    DialogControls controls{};
    controls.trackbarPosition =
        static_cast<int32_t>(SendToControl(dialog, kIdQuantityTrackbar, TBM_GETPOS, 0, 0));
    controls.listSelection =
        static_cast<int32_t>(SendToControl(dialog, kIdColorList, CB_GETCURSEL, 0, 0));
    controls.checkState =
        static_cast<int32_t>(SendToControl(dialog, kIdGlowCheckBox, BM_GETCHECK, 0, 0));
    return controls;
}

// Centres the dialog on its owner's window, or without a visible owner on the work area
// of the screen it is on, and keeps it inside that work area.
void CentreDialog(HWND dialog)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    bool onOwner = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(onOwner ? owner : dialog, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    RECT around = monitor.rcWork;
    if (onOwner) GetWindowRect(owner, &around);

    RECT own{};
    GetWindowRect(dialog, &own);
    LONG width = own.right - own.left, height = own.bottom - own.top;
    LONG x = around.left + (around.right - around.left - width) / 2;
    LONG y = around.top + (around.bottom - around.top - height) / 2;
    const RECT& work = monitor.rcWork;
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The registry's refusal of a save, in the system's words, over the dialog.
void SaySaveFailed(HWND dialog)
{
    const DWORD error = LastRegistrySaveError();
    char reason[256] = "";
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, reason, sizeof reason, nullptr) == 0) {
        std::snprintf(reason, sizeof reason, "error %lu", static_cast<unsigned long>(error));
    }
    size_t length = std::strlen(reason);  // the system's text ends with ".\r\n"
    while (length > 0 && std::strchr(". \r\n", reason[length - 1]) != nullptr) {
        reason[--length] = '\0';
    }
    char text[1024];
    std::snprintf(text, sizeof text, "The settings could not be saved to %s: %s.\n\n%s",
                  kSettingsKeyPath, reason, kSaveFailedAdvice);
    MessageBoxA(dialog, text, kSaveFailedTitle, MB_OK | MB_ICONERROR);
}

void InitDialog(HWND dialog)
{
    CentreDialog(dialog);

    DialogControls controls{};
    OpenSettingsDialog(&gDialogSettings, &controls);  // loads the stored settings

    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_BAR_CLASSES | ICC_USEREX_CLASSES;
    InitCommonControlsEx(&classes);

    SendToControl(dialog, kIdQuantityTrackbar, TBM_SETRANGEMIN, FALSE, kTrackbarMin);
    SendToControl(dialog, kIdQuantityTrackbar, TBM_SETRANGEMAX, FALSE, kTrackbarMax);
    SendToControl(dialog, kIdQuantityTrackbar, TBM_SETTICFREQ, kTrackbarTickEvery, 0);
    SendToControl(dialog, kIdQuantityTrackbar, TBM_SETPOS, TRUE, controls.trackbarPosition);
    for (const char* name : kColorSchemeNames) {  // in ColorScheme order: position = value
        SendToControl(dialog, kIdColorList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendToControl(dialog, kIdColorList, CB_SETCURSEL,
                  static_cast<WPARAM>(static_cast<intptr_t>(controls.listSelection)), 0);
    SendToControl(dialog, kIdGlowCheckBox, BM_SETCHECK, static_cast<WPARAM>(controls.checkState),
                  0);
}

}  // namespace

INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE;  // the focus goes to the first control that takes it
    case WM_COMMAND: {
        DialogControls controls = ReadControls(dialog);
        switch (RunDialogCommand(LOWORD(wParam), &controls, &gDialogSettings)) {
        case DialogEndsWithOk:
            EndDialog(dialog, TRUE);
            return TRUE;
        case DialogEndsWithCancel:
            EndDialog(dialog, FALSE);
            return TRUE;
        case DialogSaveFailed:
            SaySaveFailed(dialog);
            return TRUE;
        case DialogStaysOpen:
            ShowControls(dialog, &controls);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

BOOL WINAPI RegisterDialogClasses(HANDLE instance)
{
    (void)instance;
    return TRUE;  // the dialog uses the common controls' classes only
}
