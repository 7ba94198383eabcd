// The X11 events that can end the saver, translated into the closing rule's inputs
// (saver/closing_rule.h) for the window's kind: keys, buttons (the wheel too), pointer
// motion from where the pointer was when the full-screen saver started, the window
// covered, the window manager's close, and the saver's or the given window destroyed.
#pragma once

#include <X11/Xlib.h>

#include "host/x11/x11_window.h"
#include "saver/closing_rule.h"

// What the event means for the saver in this window; key is the event's keysym for a
// KeyPress (looked up by the caller), else ignored.
ClosingVerdict JudgeEvent(const X11Window* window, const XEvent* event, KeySym key);
