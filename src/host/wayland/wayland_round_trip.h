// A round trip to the compositor with a deadline: wl_display_roundtrip waits for ever on
// a socket that accepts the connection and never answers, and deaf to signals.
#pragma once

#include <wayland-client.h>

#include <cstdint>

enum RoundTripResult : int32_t {
    RoundTripAnswered = 0,
    RoundTripSilent = 1,     // no answer within the deadline
    RoundTripBroken = 2,     // the connection failed
    RoundTripSignalled = 3,  // SIGTERM, SIGINT or SIGHUP came first (signals.h)
};

// Sends everything queued and a sync, and dispatches the events until the compositor
// has answered it, at most deadlineMs.
RoundTripResult RoundTripWithin(wl_display* display, uint32_t deadlineMs);
// The compositor's name for the lines that speak of it: $WAYLAND_DISPLAY or its default.
const char* WaylandDisplayName();
