// Who tells the idle launcher that the session is idle: the backends in the order they
// are tried (Wayland's idle protocols, GNOME's idle monitor, the X server's screen-saver
// timer), the first that opens winning; and the cases with none: the XScreenSaver
// daemon already runs the X session's saver, or nothing here says when it is idle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/posix/idle_watch.h"

enum IdleChoice : int32_t {
    IdleChoiceOpened = 0,      // backend and watch set
    IdleChoiceStandAside = 1,  // another screen saver runs here; line says which
    IdleChoiceNone = 2,        // no backend opened; line says what is missing, what to do
};

struct IdleBackendChoice {
    const IdleBackend* backend;
    IdleWatch* watch;
    char line[2048];
};

// Opens the first backend this session offers, with the launcher's callbacks and its
// connection to the session bus.
IdleChoice ChooseIdleBackend(const IdleCallbacks* callbacks, const SessionBus* sessionBus,
                             IdleBackendChoice* choice);
