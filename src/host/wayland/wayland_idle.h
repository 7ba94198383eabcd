// The idle launcher's backends on a Wayland compositor ($WAYLAND_DISPLAY): the idle
// notifications of ext_idle_notifier_v1, and KDE's org_kde_kwin_idle, which wlroots
// compositors of before the first offer (sway 1.7). Both apply the compositor's idle
// inhibitors (a fullscreen video's zwp_idle_inhibit). The launcher tries them in this
// order; each refuses, with its reason, a compositor that does not offer its protocol.
#pragma once

#include "host/posix/idle_watch.h"

extern const IdleBackend kExtIdleNotifierBackend;  // "ext_idle_notifier_v1"
extern const IdleBackend kKdeIdleBackend;          // "org_kde_kwin_idle"
