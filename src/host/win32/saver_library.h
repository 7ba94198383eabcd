// Our screen saver library for Windows: the process entry with the command-line modes,
// the saver window (full screen or a preview child), the closing rules and the launch
// of the configuration dialog. The program supplies the saver window's handler
// (ScreenSaverProc, portable, in saver/saver_window.h), the dialog procedure and
// RegisterDialogClasses, as with the platform's own library.
#pragma once

#include <windows.h>

// The library's default handling of saver-window messages: input is judged by the
// closing rule (saver/closing_rule.h), so in full screen a key, a button, pointer motion
// beyond its limit or the loss of activation closes the saver, and the preview ignores
// input; everything else is the window system's default.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Supplied by the program.
INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);
BOOL WINAPI RegisterDialogClasses(HANDLE instance);
