// The saver's one thread on X11: X events judged by the closing rules, a frame on the
// fixed schedule of the frame timer (a slow frame leaves one tick pending, never a
// burst), the swap, and a signal or the closing rules ending it.
#pragma once

#include <GL/glx.h>

#include <cstdint>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/frame_statistics.h"
#include "host/posix/power_state.h"
#include "host/x11/x11_window.h"
#include "shell/saver_state.h"

struct SaverLoop {
    X11Window* window;
    SaverState* saver;    // created before the loop starts
    GLXContext context;   // null: the ticks come and no frame is drawn
    uint64_t intervalNs;  // the frame timer's interval, as the pace says at each wakeup
    FramePace pace;       // the requested interval and the power state it follows
    uint64_t nextTickNs;  // when the next frame is due, CLOCK_MONOTONIC
    bool ending;          // set by the closing rules
    bool showFrameRate;   // -fps
    FrameRateMeter meter;
    FrameStatistics statistics;
};

// Serves the X connection and the frame timer until the closing rules or a signal end
// the saver. The first frame is due one interval after the call.
void RunSaverLoop(SaverLoop* loop);
