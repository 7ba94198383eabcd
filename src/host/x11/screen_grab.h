// The full screen's hold on input: keyboard and pointer grabbed on the root window (so
// that the grab outlives any one monitor's window, and is held before any of them is
// shown), the pointer hidden, and where the pointer was when the saver started, for the
// closing rules' motion limit.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

struct ScreenGrab {
    Display* display;
    Cursor blankCursor;
    bool keyboard;  // grabbed
    bool pointer;
    bool startKnown;
    int32_t startX;  // root coordinates
    int32_t startY;
};

// Where the pointer is now, as the start of the closing rules' motion.
void RememberPointerStart(ScreenGrab* grab, Display* display, int screen);
// Grabs both on the screen's root, retrying for about a second while another client
// holds a grab (a menu closing, a screen locker). Returns whether both are held; when
// not (after one line on stderr, or a signal), neither is.
bool GrabScreenInput(ScreenGrab* grab, int screen);
void ReleaseScreenInput(ScreenGrab* grab);
