// The saver's one thread on X11: X events judged by the closing rules and followed by
// the views (a new size, a covered or hidden window, a change of monitors), a tick on
// the fixed schedule of the frame timer (a slow tick leaves one pending, never a burst)
// for every view, drawn or, as the pace's cadence says while saving power, only
// advanced, and a signal or the closing rules ending it.
#pragma once

#include <cstdint>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/frame_statistics.h"
#include "host/posix/power_state.h"
#include "host/x11/full_screen.h"
#include "host/x11/x11_view.h"

struct X11Loop {
    Display* display;
    X11Views* views;       // created before the loop starts
    FullScreen* full;      // the full screen's monitors and grab, else null
    FrameCadence cadence;  // the ticks' period and how many go to one drawn frame, as the
                           // pace says at each wakeup
    uint32_t ticksToSkip;  // ticks still to go undrawn before the next drawn one
    FramePace pace;        // the requested interval and the power state it follows
    uint64_t nextTickNs;   // when the next tick is due, CLOCK_MONOTONIC
    bool ending;           // set by the closing rules
    bool showFrameRate;    // -fps
    FrameRateMeter meter;
    FrameStatistics statistics;  // every tick, and those that drew a frame
};

// Serves the X connection and the frame timer until the closing rules or a signal end
// the saver. The first tick is due one interval after the call.
void RunX11Loop(X11Loop* loop);
