// Whether the XScreenSaver daemon runs on an X display: its window, a child of a root
// window, carries the _SCREENSAVER_VERSION property; as it starts it also sets
// _SCREENSAVER_STATUS on the root window, which is how a client already running sees it
// arrive. Where it runs, it is the session's screen saver, so no other launcher is
// wanted there; whether it runs Glimmerwing is up to its programs: list (in
// ~/.xscreensaver, xscreensaver_add.h), which the line about it tells.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

// For $DISPLAY; false when it is unset or cannot be opened. A server that accepts the
// connection and never answers ends the process after one line (signals.h's deadline).
bool XScreenSaverDaemonRuns();

// Asks for the property changes of every root window of the connection (the caller's
// error handler stays) and returns the atom of the daemon's status property, for
// XScreenSaverDaemonStarted.
Atom WatchForXScreenSaverDaemon(Display* display);
// Whether an event of a connection watched so is the daemon's start: a new value of its
// status property on a root window, with the daemon's window there.
bool XScreenSaverDaemonStarted(Display* display, const XEvent* event, Atom status);

// The launcher's line where the daemon runs on $DISPLAY (started: it came while the
// launcher ran): that it is the screen saver there, and whether Glimmerwing is in its
// programs: list or how to put it there.
void DescribeXScreenSaverDaemon(bool started, char* line, size_t size);
