// The connection's globals: compositor, layer shell (or xdg_wm_base), seat, the
// viewporter and fractional scales, and every output, including outputs that come and
// go while the saver runs.
#pragma once

#include <cstdint>

#include "host/wayland/wayland_host.h"

// Binds the globals the saver uses and learns each output's mode (two round trips).
// Returns 0, or 1 after one line on stderr when the compositor lacks what it needs.
int32_t CreateWaylandGlobals(WaylandHost* host);
// Every view destroyed and every global released.
void DestroyWaylandGlobals(WaylandHost* host);
