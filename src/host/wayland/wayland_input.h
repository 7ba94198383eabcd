// The seat: keyboard and pointer as the seat's capabilities come and go, and the closing
// rules of the full-screen saver: any key, any button or wheel turn, pointer motion
// farther than kMotionCloseThreshold from where the pointer entered.
#pragma once

#include "host/posix/motion_threshold.h"
#include "host/wayland/wayland_host.h"

// Whether a pointer at (x, y) is farther than kMotionCloseThreshold from (startX, startY)
// along either axis.
bool MovedBeyondCloseDistance(double startX, double startY, double x, double y);

// Listens to the seat's capabilities from now on.
void WatchSeat(WaylandHost* host);
// The keyboard and pointer released, then the seat.
void ReleaseSeat(WaylandHost* host);
