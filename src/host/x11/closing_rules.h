// When the saver ends, by window kind: full screen on a key, a click or pointer motion
// beyond a few pixels (raised again when covered); standalone on Escape, q or the window
// manager's close; inside a given window (preview, hack) only when that window goes.
// Every kind ends when its window or the given window is destroyed. Input never ends the
// hack modes: the daemon does, with SIGTERM.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "host/posix/motion_threshold.h"
#include "host/x11/x11_window.h"

enum ClosingVerdict : int32_t {
    ClosingKeepRunning = 0,
    ClosingEndSaver = 1,
    ClosingRaiseWindow = 2,  // the full-screen window was covered: back on top
};

// What the event means for the saver in this window; key is the event's keysym for a
// KeyPress (looked up by the caller), else ignored.
ClosingVerdict JudgeEvent(const X11Window* window, const XEvent* event, KeySym key);
