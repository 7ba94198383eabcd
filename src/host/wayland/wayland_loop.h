// The Wayland saver's one thread: the connection's events, each surface's frames at its
// own pace (its compositor's frame callbacks, never more often than the host's period;
// a slow frame leaves one slot pending, never a burst) and the signals of
// src/host/posix, until a closing rule or a signal ends it.
#pragma once

#include "host/wayland/wayland_host.h"

// Serves the connection and the frames until the saver closes.
void RunWaylandLoop(WaylandHost* host);
// Prints each surface's frames (with GLIMMERWING_FRAME_REPORT=1), after the host's line.
void ReportViewFrames(const WaylandHost* host);
