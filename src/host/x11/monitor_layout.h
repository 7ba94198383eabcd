// The monitors the full-screen saver covers, as plain rectangles of the X screen: the
// list cut to the screen and cleaned of what would stack two windows on one place or
// put one where nothing shows, and a new list matched
// against the windows already open, so that a monitor that stays where it was keeps
// its window and its flock when another one comes or goes.
#pragma once

#include <cstdint>

// At most this many monitors get a window; any further ones are left out.
constexpr int32_t kMaxMonitors = 16;

struct MonitorRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

inline bool SameRect(MonitorRect a, MonitorRect b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Adds a monitor to the list of count: cut to the screen's rectangle, and left out when
// nothing of it is on the screen (RandR lets a monitor lie wholly off it), when it
// repeats one already there (mirrored outputs, cloned heads) or when the list holds
// kMaxMonitors. Returns the new count.
int32_t AddMonitor(MonitorRect* monitors, int32_t count, MonitorRect found, MonitorRect screen);
// For each new monitor i, which open window takes it: taken[i] is the index of an old
// rectangle, or -1 for a window to open. A window whose rectangle is among the new
// ones stays on it; the other new monitors take the remaining windows in order, and
// windows left over are to be closed.
void MatchMonitors(const MonitorRect* old, int32_t oldCount, const MonitorRect* now,
                   int32_t nowCount, int32_t* taken);
