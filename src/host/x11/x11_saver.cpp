// The one runner of the X11 host, for every mode that draws: the display, the views of
// the mode (one window, or one per monitor for the full screen), the loop, and all of
// it released again. Entered from the program's main (host/posix/display_host.h).
#include <X11/Xlib.h>

#include <cstdlib>

#include "host/posix/display_host.h"
#include "host/posix/frame_schedule.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/x11/full_screen.h"
#include "host/x11/saver_loop.h"
#include "host/x11/saver_view.h"
#include "host/x11/x11_display.h"
#include "host/x11/x11_window.h"
#include "shell/command_line.h"

namespace {

// The views of the run and the full screen's monitors, for the life of the process.
SaverViews gViews{};
FullScreen gFullScreen{};

// -root: the window the daemon made for the hack, else the screen's root window.
int32_t FindRootTarget(Display* display, Window* target)
{
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given == nullptr || given[0] == '\0') {
        *target = DefaultRootWindow(display);
        return 0;
    }
    uint32_t id = 0;
    if (ParseWindowHandle(given, &id) != 0) {
        LogLine("XSCREENSAVER_WINDOW is not a window id: \"%s\"", QuoteArgument(given).text);
        return 1;
    }
    *target = static_cast<Window>(id);
    return 0;
}

// The one window of a mode other than the full screen.
int32_t OpenWindowOfRequest(X11Window* window, Display* display, const SaverRequest* request)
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

int32_t OpenViews(Display* display, const SaverRequest* request)
{
    if (request->kind == SaverWindowFullScreen) {
        return OpenFullScreen(&gFullScreen, &gViews, display);
    }
    SaverView* view = &gViews.view[0];
    if (OpenWindowOfRequest(&view->window, display, request) != 0) {
        DestroyX11Window(&view->window);
        return 1;
    }
    StartView(view, &gViews.settings);
    gViews.count = 1;
    return 0;
}

}  // namespace

int RunX11Saver(const SaverRequest* request, const Settings* settings)
{
    Display* display = OpenX11Display(request->displayName);
    if (display == nullptr) return 1;
    gViews.settings = *settings;
    if (OpenViews(display, request) != 0) return 1;
    SaverLoop loop{};
    loop.display = display;
    loop.views = &gViews;
    loop.full = request->kind == SaverWindowFullScreen ? &gFullScreen : nullptr;
    loop.intervalNs = FrameIntervalNs(request->frameIntervalUs);
    loop.showFrameRate = request->showFrameRate;
    RunSaverLoop(&loop);
    if (loop.full != nullptr) CloseFullScreen(loop.full);
    for (int32_t i = 0; i < gViews.count; ++i) StopView(&gViews.view[i]);
    gViews.count = 0;
    ReportFrameStatistics(&loop.statistics);
    return 0;
}
