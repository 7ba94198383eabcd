// The full screen: a window and a saver of its own on every monitor, kept in step with
// the monitors as they come, go and change size, and the input held for all of them.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "host/x11/monitor_layout.h"
#include "host/x11/x11_view.h"
#include "host/x11/screen_grab.h"
#include "host/x11/x11_monitors.h"

struct FullScreen {
    Display* display;
    int screen;
    MonitorWatch watch;
    MonitorRect area[kMaxX11Views];  // each view's monitor
    ScreenGrab grab;
};

// Before anything is shown: where the pointer is, then the keyboard and the pointer
// grabbed. False when another client holds either (after one line on stderr) or a
// signal came: then nothing is held, and nothing may be shown.
bool TakeScreenInput(FullScreen* full, Display* display);
// A view on every monitor of the default screen, the input already held. Returns 0, or
// 1 when not one window could be made (after one line on stderr).
int32_t CreateFullScreen(FullScreen* full, X11Views* views);
// When the event tells of a change of monitors, brings the views in line with them (a
// monitor that stays keeps its flock; a moved or resized one is rebuilt once its size
// settles) and returns true.
bool FollowMonitors(FullScreen* full, X11Views* views, XEvent* event);
// Lets the input go; the views are destroyed by the caller.
void DestroyFullScreen(FullScreen* full);
