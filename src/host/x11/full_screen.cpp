// One full-screen view per monitor, opened, moved and closed as the monitors change.
#include "host/x11/full_screen.h"

namespace {

// Keeps one window with its own view on each covered monitor, with views->view[i] and
// full->area[i] describing the same one. TakeScreenInput has to run first, because it stores the
// display, screen and pointer start that the later steps read. CreateFullScreen then fills the
// list from nothing, and FollowMonitors brings it up to date after a monitor change. Both go
// through CoverMonitors, which comes here for a monitor that has no view to take over.
bool CreateViewOn(FullScreen* full, X11View* view, const Settings* settings, MonitorRect area)
{
    *view = X11View{};
    if (CreateFullScreenWindow(&view->window, full->display, area) != 0) {
        DestroyX11Window(&view->window);
        return false;
    }
    view->window.pointerStartKnown = full->grab.startKnown;
    view->window.pointerStartX = full->grab.startX;
    view->window.pointerStartY = full->grab.startY;
    CreateView(view, settings);
    return true;
}

// Lays the views over the monitors: kept, moved or new views in the monitors' order,
// the views no monitor took destroyed.
void CoverMonitors(FullScreen* full, X11Views* views, const MonitorRect* monitors, int32_t count)
{
    int32_t taken[kMaxX11Views];
    MatchMonitors(full->area, views->count, monitors, count, taken);
    bool kept[kMaxX11Views] = {};
    for (int32_t i = 0; i < count; ++i) {
        if (taken[i] >= 0) kept[taken[i]] = true;
    }
    // No index in taken points at a view destroyed here, so its stale copy in previous is never
    // read.
    for (int32_t j = 0; j < views->count; ++j) {
        if (!kept[j]) DestroyView(&views->view[j]);
    }
    // The slots are refilled in monitor order, so the old contents are copied first. With taken =
    // {1, 0}, writing view 1 into slot 0 would otherwise lose view 0 before slot 1 takes it.
    X11View previous[kMaxX11Views];
    MonitorRect previousArea[kMaxX11Views];
    for (int32_t j = 0; j < views->count; ++j) {
        previous[j] = views->view[j];
        previousArea[j] = full->area[j];
    }
    int32_t placed = 0;
    for (int32_t i = 0; i < count; ++i) {
        X11View* view = &views->view[placed];
        if (taken[i] >= 0) {
            *view = previous[taken[i]];
            if (!SameRect(previousArea[taken[i]], monitors[i])) {
                PlaceFullScreenWindow(&view->window, monitors[i]);
            }
        } else if (!CreateViewOn(full, view, &views->settings, monitors[i])) {
            // placed stays put, so the next monitor fills this slot and the list has no gaps.
            continue;  // that monitor stays uncovered; the others fly on
        }
        full->area[placed] = monitors[i];
        ++placed;
    }
    views->count = placed;
}

}  // namespace

bool TakeScreenInput(FullScreen* full, Display* display)
{
    full->display = display;
    full->screen = DefaultScreen(display);
    RememberPointerStart(&full->grab, display, full->screen);
    return GrabScreenInput(&full->grab, full->screen);
}

int32_t CreateFullScreen(FullScreen* full, X11Views* views)
{
    WatchMonitors(full->display, full->screen, &full->watch);
    MonitorRect monitors[kMaxMonitors];
    int32_t count = ReadMonitors(full->display, full->screen, monitors);
    // With no old views, MatchMonitors answers -1 for every monitor and each gets a new view.
    views->count = 0;
    CoverMonitors(full, views, monitors, count);
    return views->count == 0 ? 1 : 0;
}

bool FollowMonitors(FullScreen* full, X11Views* views, XEvent* event)
{
    if (!IsMonitorChange(&full->watch, event)) return false;
    MonitorRect monitors[kMaxMonitors];
    int32_t count = ReadMonitors(full->display, full->screen, monitors);
    // After a window that could not be made the counts differ, so the next monitor change tries
    // that monitor again.
    bool same = count == views->count;
    for (int32_t i = 0; same && i < count; ++i) same = SameRect(monitors[i], full->area[i]);
    if (!same) CoverMonitors(full, views, monitors, count);
    return true;
}

void DestroyFullScreen(FullScreen* full) { ReleaseScreenInput(&full->grab); }
