// The idle launcher's backend on GNOME: the idle monitor of GNOME's compositor,
// org.gnome.Mutter.IdleMonitor on the session bus, which it offers in place of a
// Wayland idle protocol (and on X11 too). Refused, with the reason, when no one owns
// that name.
#pragma once

#include "host/posix/idle_watch.h"

extern const IdleBackend kMutterIdleBackend;  // "org.gnome.Mutter.IdleMonitor"
