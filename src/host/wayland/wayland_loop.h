// The Wayland saver's one thread: the connection's events, the frame schedule (a slow
// frame leaves one tick pending, never a burst) and the signals of src/host/posix,
// until a closing rule or a signal ends it.
#pragma once

#include "host/wayland/wayland_host.h"

// Serves the connection and the ticks until the saver closes.
void RunWaylandLoop(WaylandHost* host);
