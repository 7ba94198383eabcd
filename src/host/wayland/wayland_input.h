// The seat: keyboard and pointer as the seat's capabilities come and go, and the closing
// rules of the full-screen saver: any key, any button or wheel turn, pointer motion
// farther than kMotionCloseDistance from where the pointer entered.
#pragma once

#include "host/wayland/wayland_host.h"

// Motion farther than this, in either direction, from where the pointer entered the
// saver's surface closes it; smaller moves are jitter.
constexpr double kMotionCloseDistance = 5.0;

// Whether a pointer at (x, y) is farther than kMotionCloseDistance from (startX, startY)
// along either axis.
bool MovedBeyondCloseDistance(double startX, double startY, double x, double y);

// Listens to the seat's capabilities from now on.
void WatchSeat(WaylandHost* host);
// The keyboard and pointer released, then the seat.
void ReleaseSeat(WaylandHost* host);
