// One full-screen view per monitor, opened, moved and closed as the monitors change.
#include "host/x11/full_screen.h"

namespace {

// Keeps one window and saver per monitor, with views->view[i] and full->area[i] describing the
// same monitor for each i below views->count. OpenFullScreen notes the pointer's start before a
// window is made, covers the monitors from an empty list and grabs the input last. FollowMonitors
// reads the monitors again after a change and runs the same covering step over the views already
// open.
bool OpenViewOn(FullScreen* full, SaverView* view, const Settings* settings, MonitorRect area)
{
    *view = SaverView{};
    if (CreateFullScreenWindow(&view->window, full->display, area) != 0) {
        DestroyX11Window(&view->window);
        return false;
    }
    view->window.pointerStartKnown = full->grab.startKnown;
    view->window.pointerStartX = full->grab.startX;
    view->window.pointerStartY = full->grab.startY;
    StartView(view, settings);
    return true;
}

// Lays the views over the monitors: kept, moved or new views in the monitors' order,
// the views no monitor took stopped.
void CoverMonitors(FullScreen* full, SaverViews* views, const MonitorRect* monitors, int32_t count)
{
    // count must not exceed kMaxSaverViews, the size of the arrays here.
    int32_t taken[kMaxSaverViews];
    MatchMonitors(full->area, views->count, monitors, count, taken);
    bool kept[kMaxSaverViews] = {};
    for (int32_t i = 0; i < count; ++i) {
        if (taken[i] >= 0) kept[taken[i]] = true;
    }
    for (int32_t j = 0; j < views->count; ++j) {
        if (!kept[j]) StopView(&views->view[j]);
    }
    // The slots are refilled from copies because the order can change: with old monitors A, B and
    // new ones B, A, taken is {1, 0}, and slot 0 receives B before slot 1 asks for A.
    SaverView previous[kMaxSaverViews];
    MonitorRect previousArea[kMaxSaverViews];
    for (int32_t j = 0; j < views->count; ++j) {
        previous[j] = views->view[j];
        previousArea[j] = full->area[j];
    }
    int32_t placed = 0;
    for (int32_t i = 0; i < count; ++i) {
        SaverView* view = &views->view[placed];
        if (taken[i] >= 0) {
            *view = previous[taken[i]];
            if (!SameRect(previousArea[taken[i]], monitors[i])) {
                PlaceFullScreenWindow(&view->window, monitors[i]);
            }
        } else if (!OpenViewOn(full, view, &views->settings, monitors[i])) {
            continue;  // that monitor stays uncovered; the others fly on
        }
        // placed moves on only after a success, so a failed window leaves no gap between views and
        // areas.
        full->area[placed] = monitors[i];
        ++placed;
    }
    views->count = placed;
}

}  // namespace

int32_t OpenFullScreen(FullScreen* full, SaverViews* views, Display* display)
{
    full->display = display;
    full->screen = DefaultScreen(display);
    RememberPointerStart(&full->grab, display, full->screen);
    WatchMonitors(display, full->screen, &full->watch);
    MonitorRect monitors[kMaxMonitors];
    int32_t count = ReadMonitors(display, full->screen, monitors);
    views->count = 0;
    CoverMonitors(full, views, monitors, count);
    if (views->count == 0) return 1;
    XSync(display, False);
    GrabScreenInput(&full->grab, full->screen);
    return 0;
}

bool FollowMonitors(FullScreen* full, SaverViews* views, XEvent* event)
{
    if (!IsMonitorChange(&full->watch, event)) return false;
    MonitorRect monitors[kMaxMonitors];
    int32_t count = ReadMonitors(full->display, full->screen, monitors);
    // A monitor whose window could not be made leaves the counts different, so the next change
    // tries it again.
    bool same = count == views->count;
    for (int32_t i = 0; same && i < count; ++i) same = SameRect(monitors[i], full->area[i]);
    if (!same) CoverMonitors(full, views, monitors, count);
    return true;
}

void CloseFullScreen(FullScreen* full) { ReleaseScreenInput(&full->grab); }
