// The one X connection of the saver: opening it, X errors that never end the process by
// themselves, and the windows whose disappearance ends the saver at once.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// Opens the named display (null: $DISPLAY) and installs the error handlers. Returns
// the connection, or null after one line on stderr.
Display* OpenX11Display(const char* name);
// Only the connection, under the deadline of signals.h (a server that accepts it and
// never answers ends the process after one line): no handler, no line of its own; null
// when the display cannot be opened.
Display* ConnectX11Display(const char* name);
// Waits for the server to answer every request sent so far and returns how many X
// errors arrived since the last call. Protocol errors are counted, never fatal.
int32_t TakeXErrorCount(Display* display);
// The attributes of a window given from outside (a preview parent, a daemon's window);
// for a window that is not on this display, one line on stderr naming it, and 1.
int32_t ReadGivenWindow(Display* display, Window window, XWindowAttributes* attributes);

// From now on, an error saying that one of these windows no longer exists ends the
// process at once with status 0: a frame may be under way on it, and a frame on a
// vanished drawable is not survivable. parent may be None. Each window the saver draws
// in is watched on its own (the full screen has one per monitor) until it is let go.
void WatchSaverWindows(Window window, Window parent);
void StopWatchingSaverWindows(Window window);
