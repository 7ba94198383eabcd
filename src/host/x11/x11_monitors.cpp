// Monitors from RandR 1.5 (XRRGetMonitors) or Xinerama (XineramaQueryScreens).
#include "host/x11/x11_monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "host/x11/x11_display.h"

namespace {

// True from version 1.5 on, where XRRGetMonitors first exists: 1.4 fails, 1.5 and 2.0 pass. The
// extension is asked for first, as the version request makes sense only on a server that has it.
bool HasRandrMonitors(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

// The screen's rectangle: its root window's, asked of the server. Xlib's idea of the
// size can be RandR's, which sees only the first of the X screens that Xinerama joins.
MonitorRect ScreenRect(Display* display, int screen)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // A return of 0 means the request failed, and Xlib's stored size stands in. The x and y read
    // here go unused: the rectangle starts at 0, 0, the root's own origin.
    if (XGetGeometry(display, RootWindow(display, screen), &root, &x, &y, &width, &height, &border,
                     &depth) == 0) {
        return MonitorRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    }
    return MonitorRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// Fills monitors from the front and returns how many entries stand; 0 tells ReadMonitors that
// RandR has nothing to offer.
int32_t ReadRandrMonitors(Display* display, int screen, MonitorRect whole, MonitorRect* monitors)
{
    if (!HasRandrMonitors(display)) return 0;
    int found = 0;
    // True asks for the active monitors only.
    XRRMonitorInfo* info = XRRGetMonitors(display, RootWindow(display, screen), True, &found);
    int32_t count = 0;
    for (int i = 0; info != nullptr && i < found; ++i) {
        MonitorRect rect{info[i].x, info[i].y, info[i].width, info[i].height};
        count = AddMonitor(monitors, count, rect, whole);
    }
    if (info != nullptr) XRRFreeMonitors(info);
    TakeXErrorCount(display);  // a server that says 1.5 but fails the request gives none
    return count;
}

int32_t ReadXineramaScreens(Display* display, MonitorRect whole, MonitorRect* monitors)
{
    int eventBase = 0, errorBase = 0;
    // The extension can be present while Xinerama is switched off, so both are asked.
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) {
        return 0;
    }
    int found = 0;
    XineramaScreenInfo* info = XineramaQueryScreens(display, &found);
    int32_t count = 0;
    for (int i = 0; info != nullptr && i < found; ++i) {
        MonitorRect rect{info[i].x_org, info[i].y_org, info[i].width, info[i].height};
        count = AddMonitor(monitors, count, rect, whole);
    }
    if (info != nullptr) XFree(info);
    return count;
}

}  // namespace

// RandR's list goes straight into monitors, which needs room for kMaxMonitors, and Xinerama's into
// heads, so that the first survives unless it is beaten. With 1 from RandR and 2 from Xinerama the
// two heads replace it; at 2 against 2 RandR's stay.
int32_t ReadMonitors(Display* display, int screen, MonitorRect* monitors)
{
    MonitorRect whole = ScreenRect(display, screen);
    int32_t count = ReadRandrMonitors(display, screen, whole, monitors);
    MonitorRect heads[kMaxMonitors];
    // The Xinerama queries take no screen number, so their answer is used for the default screen
    // alone.
    int32_t headCount =
        screen == DefaultScreen(display) ? ReadXineramaScreens(display, whole, heads) : 0;
    if (headCount > count) {
        for (int32_t i = 0; i < headCount; ++i) monitors[i] = heads[i];
        count = headCount;
    }
    if (count > 0) return count;
    monitors[0] = whole;
    return 1;
}

void WatchMonitors(Display* display, int screen, MonitorWatch* watch)
{
    *watch = MonitorWatch{};
    watch->root = RootWindow(display, screen);
    int errorBase = 0;
    watch->randr = XRRQueryExtension(display, &watch->randrEventBase, &errorBase) != 0;
    if (watch->randr) XRRSelectInput(display, watch->root, RRScreenChangeNotifyMask);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, watch->root, &attributes);
    // XSelectInput replaces this client's whole mask on the window, so the mask already selected
    // is read first and kept; without it, earlier selections on the root would be lost.
    XSelectInput(display, watch->root, attributes.your_event_mask | StructureNotifyMask);
}

// One resize can bring both kinds of event, and each returns true, so a caller may be told twice
// of the same change.
bool IsMonitorChange(const MonitorWatch* watch, XEvent* event)
{
    if (watch->randr && event->type == watch->randrEventBase + RRScreenChangeNotify) {
        XRRUpdateConfiguration(event);
        return true;
    }
    // Other windows send ConfigureNotify too; only the root's counts.
    if (event->type == ConfigureNotify && event->xconfigure.window == watch->root) {
        if (watch->randr) XRRUpdateConfiguration(event);  // Xlib's screen size too
        return true;
    }
    return false;
}
