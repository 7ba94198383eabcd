// The saver's one thread on X11: X events judged by the closing rules and followed by
// the views (a new size, a covered or hidden window, a change of monitors), a tick on
// the fixed schedule of the frame timer (a slow tick leaves one pending, never a burst)
// for every view, and a signal or the closing rules ending it.
#pragma once

#include <cstdint>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/frame_statistics.h"
#include "host/posix/power_state.h"
#include "host/x11/full_screen.h"
#include "host/x11/saver_view.h"

struct SaverLoop {
    Display* display;
    SaverViews* views;    // started before the loop starts
    FullScreen* full;     // the full screen's monitors and grab, else null
    uint64_t intervalNs;  // the frame timer's interval, as the pace says at each wakeup
    FramePace pace;       // the requested interval and the power state it follows
    uint64_t nextTickNs;  // when the next tick is due, CLOCK_MONOTONIC
    bool ending;          // set by the closing rules
    bool showFrameRate;   // -fps
    FrameRateMeter meter;
    FrameStatistics statistics;  // the ticks that drew a frame
};

// Serves the X connection and the frame timer until the closing rules or a signal end
// the saver. The first tick is due one interval after the call.
void RunSaverLoop(SaverLoop* loop);
