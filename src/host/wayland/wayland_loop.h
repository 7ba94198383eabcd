// The Wayland saver's one thread: the connection's events, the 10 ms frame schedule (a
// slow frame leaves one tick pending, never a burst) and the signals, until a closing
// rule or a signal ends it.
#pragma once

#include <cstdint>

#include "host/wayland/wayland_host.h"

// SIGTERM, SIGINT and SIGHUP make the loop end cleanly. Returns 0, or 1 on failure.
int32_t InstallWaylandSignalHandlers();
// Serves the connection and the ticks until the saver closes.
void RunWaylandLoop(WaylandHost* host);
// One line on stderr: frames, seconds, frames per second and CPU milliseconds per frame.
void ReportWaylandFrameStatistics(const WaylandHost* host);
