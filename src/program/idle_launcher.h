// The idle launcher's life: one GLib main loop that sleeps until the backend says the
// session is idle, then runs the saver as a child (so that a saver's fault never takes the
// launcher down), and once the child has ended waits for a whole timeout without input
// again. No child starts while the session holds it back (session_watch.h: a lock, sleep,
// another session in front, an idle inhibitor) or a client holds an inhibition of the
// launcher's org.freedesktop.ScreenSaver service (screensaver_service.h); a lock, sleep
// or switch ends a running one at once, and once the last hold ends the count of a full
// timeout starts anew. SIGTERM, SIGINT and SIGHUP (the signal pipe of signals.h) end the
// child and the launcher, and so does the XScreenSaver daemon's start on the X display
// (one line); a crashed saver is told in one line and the launcher goes on.
#pragma once

#include <cstdint>

#include "host/posix/idle_watch.h"
#include "host/posix/session_bus.h"

struct IdleLaunch {
    const IdleBackend* backend;
    IdleWatch* watch;              // open, with the callbacks of IdleLauncherCallbacks
    const SessionBus* sessionBus;  // lent to the session watch and the ScreenSaver service
    const char* saver;             // the program run with "-s"
    uint32_t timeoutS;
    bool verbose;  // a line per decision (and what is followed)
};

// The callbacks a backend is opened with, for the launch record that RunIdleLauncher then
// runs (it must stay where it is until then).
IdleCallbacks IdleLauncherCallbacks(IdleLaunch* launch);
// Arms the backend, runs until a signal, the backend's loss or another screen saver's
// arrival, ends the child, closes the backend. The signal handlers are installed. Returns
// the exit status: 0 after a signal or the arrival, 1 after the loss.
int RunIdleLauncher(IdleLaunch* launch);
