// Whether the XScreenSaver daemon runs on an X display: its window, a child of a root
// window, carries the _SCREENSAVER_VERSION property. Where it runs, it is the session's
// screen saver (and runs Glimmerwing from its programs: list), so no other launcher is
// wanted there.
#pragma once

// For $DISPLAY; false when it is unset or cannot be opened. A server that accepts the
// connection and never answers ends the process after one line (signals.h's deadline).
bool XScreenSaverDaemonRuns();
