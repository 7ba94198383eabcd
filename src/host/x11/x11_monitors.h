// The X screen's monitors, from RandR 1.5 or Xinerama, and the events that say they
// may have changed.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "host/x11/monitor_layout.h"

// The monitors of the screen, cut to it and cleaned (monitor_layout.h), at most
// kMaxMonitors: RandR 1.5's monitors, Xinerama's screens where those are more (a server
// whose Xinerama joins several X screens sees only the first through RandR), and the
// whole screen as one where neither gives any on the screen. Returns the count, at
// least 1.
int32_t ReadMonitors(Display* display, int screen, MonitorRect* monitors);

struct MonitorWatch {
    Window root;
    bool randr;  // RandR is there and sends its screen changes
    int randrEventBase;
};

// Asks for the events that tell of a change of monitors: RandR's screen change, and
// the root window's ConfigureNotify (RandR 1.5 sends one when a monitor is set or
// deleted, and for every change of the screen's size).
void WatchMonitors(Display* display, int screen, MonitorWatch* watch);
// Whether the event tells of a change of monitors; keeps Xlib's idea of the screen's
// size up to date with it.
bool IsMonitorChange(const MonitorWatch* watch, XEvent* event);
