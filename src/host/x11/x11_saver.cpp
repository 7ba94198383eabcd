// The one runner of the X11 host, for every mode that draws: the display, the views of
// the mode (one window, or one per monitor for the full screen), the loop, and all of
// it released again. Entered from the program's main (src/program).
#include "host/x11/x11_saver.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "host/posix/frame_schedule.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/renderer_room.h"
#include "host/x11/full_screen.h"
#include "host/x11/glx_context.h"
#include "host/x11/screen_scale.h"
#include "host/x11/x11_display.h"
#include "host/x11/x11_loop.h"
#include "host/x11/x11_monitors.h"
#include "host/x11/x11_view.h"
#include "host/x11/x11_window.h"
#include "saver/command_line.h"

namespace {

// The views of the run and the full screen's monitors, for the life of the process.
X11Views gViews{};
FullScreen gFullScreen{};

// -root: the window the daemon made for the hack, else the screen's root window; 1
// (with a line when `say`) when XSCREENSAVER_WINDOW is no window id.
int32_t FindRootTarget(Display* display, Window* target, bool say = true)
{
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given == nullptr || given[0] == '\0') {
        *target = DefaultRootWindow(display);
        return 0;
    }
    uint32_t id = 0;
    if (ParseWindowHandle(given, &id) != 0) {
        if (say)
            LogLine("XSCREENSAVER_WINDOW is not a window id: \"%s\"", QuoteArgument(given).text);
        return 1;
    }
    *target = static_cast<Window>(id);
    return 0;
}

// The one window of a mode other than the full screen.
int32_t CreateWindowOfRequest(X11Window* window, Display* display, const SaverRequest* request)
{
    Window target = static_cast<Window>(request->window);
    switch (request->kind) {
    case SaverWindowPreview:
        return CreateX11Window(window, display, X11WindowInside, target);
    case SaverWindowStandalone:
        return CreateX11Window(window, display, X11WindowStandalone, None);
    case SaverWindowHackRoot:
        if (FindRootTarget(display, &target) != 0) return 1;
        return UseGivenWindow(window, display, target);
    case SaverWindowHackGiven:
        return UseGivenWindow(window, display, target);
    case SaverWindowFullScreen:
        break;
    }
    return 1;
}

// The size the request's window will have, read before any GL is loaded: the screen's
// for a window of our own that covers it, the given window's (or the root's) otherwise;
// 0 by 0 when the window cannot be read (opening it reports that).
void ReadDrawingSize(Display* display, const SaverRequest* request, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    Window target = static_cast<Window>(request->window);
    switch (request->kind) {
    case SaverWindowFullScreen:
        *width = DisplayWidth(display, DefaultScreen(display));
        *height = DisplayHeight(display, DefaultScreen(display));
        return;
    case SaverWindowStandalone:
        *width = kStandaloneWidth;
        *height = kStandaloneHeight;
        return;
    case SaverWindowHackRoot:
        if (FindRootTarget(display, &target, false) != 0) return;
        break;
    case SaverWindowPreview:
    case SaverWindowHackGiven:
        break;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, target, &attributes) != 0 && TakeXErrorCount(display) == 0) {
        *width = attributes.width;
        *height = attributes.height;
    }
    TakeXErrorCount(display);
}

// The renderer's room for the windows of the request: a window of `pixels`, or for the
// full screen one a monitor.
void HoldOffGlxAsTheWindowsNeed(Display* display, const SaverRequest* request, int64_t pixels)
{
    if (request->kind != SaverWindowFullScreen) {
        HoldOffGlxWithoutRoom(display, 1, pixels);
        return;
    }
    MonitorRect monitors[kMaxMonitors];
    int32_t count = ReadMonitors(display, DefaultScreen(display), monitors);
    int64_t all = 0;
    for (int32_t i = 0; i < count; ++i) all += int64_t{monitors[i].width} * monitors[i].height;
    HoldOffGlxWithoutRoom(display, count, all);
}

int32_t CreateViews(Display* display, const SaverRequest* request)
{
    if (request->kind == SaverWindowFullScreen) {
        if (CreateFullScreen(&gFullScreen, &gViews) == 0) return 0;
        DestroyFullScreen(&gFullScreen);
        return 1;
    }
    X11View* view = &gViews.view[0];
    if (CreateWindowOfRequest(&view->window, display, request) != 0) {
        DestroyX11Window(&view->window);
        return 1;
    }
    CreateView(view, &gViews.settings);
    gViews.count = 1;
    return 0;
}

}  // namespace

int RunX11Saver(const SaverRequest* request, const Settings* settings)
{
    Display* display = OpenX11Display(request->displayName);
    if (display == nullptr) return 1;
    int32_t width = 0;
    int32_t height = 0;
    ReadDrawingSize(display, request, &width, &height);
    if (request->prepareRenderer != nullptr) {
        request->prepareRenderer(settings, width, height, kX11FrameBytesPerPixel);
    }
    HoldOffGlxAsTheWindowsNeed(display, request, int64_t{width} * height);
    gViews.settings = *settings;
    // The full screen holds the input before it shows anything, or stands aside (status
    // 0: the session's locker holds the screen, which is no fault of the user's).
    if (request->kind == SaverWindowFullScreen && !TakeScreenInput(&gFullScreen, display)) {
        return 0;
    }
    if (CreateViews(display, request) != 0) return 1;
    X11Loop loop{};
    loop.display = display;
    loop.views = &gViews;
    loop.full = request->kind == SaverWindowFullScreen ? &gFullScreen : nullptr;
    StartFramePace(&loop.pace, request->frameIntervalUs, request->frameIntervalGiven);
    loop.cadence = ServeFramePace(&loop.pace);
    loop.showFrameRate = request->showFrameRate;
    if (loop.showFrameRate) loop.meter.scale = ScreenScale(display);
    WatchFrameStatistics(&loop.statistics);  // an early end reports it too
    RunX11Loop(&loop);
    StopFramePace(&loop.pace);
    ReportFrameStatistics(&loop.statistics);
    if (loop.full != nullptr) DestroyFullScreen(loop.full);
    for (int32_t i = 0; i < gViews.count; ++i) DestroyView(&gViews.view[i]);
    gViews.count = 0;
    WatchFrameStatistics(nullptr);
    return 0;
}
