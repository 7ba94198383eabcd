// The X connection and its error handlers.
#include "host/x11/x11_display.h"

#include <cstdio>
#include <cstdlib>

#include "host/posix/frame_statistics.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/signals.h"

namespace {

int32_t gXErrorCount = 0;
// While their rendering contexts exist: the windows the saver draws in (one per monitor
// for the full screen) and the windows they live in.
struct WatchedWindow {
    Window window;
    Window parent;
};
constexpr int32_t kMaxWatchedWindows = 32;
WatchedWindow gWatched[kMaxWatchedWindows] = {};

bool IsWatched(XID resource)
{
    if (resource == None) return false;
    for (const WatchedWindow& watched : gWatched) {
        if (watched.window != None && (resource == watched.window || resource == watched.parent)) {
            return true;
        }
    }
    return false;
}
// The one connection, open until the process ends: closing it would unload Mesa's
// driver, whose remaining allocations then show up as leaks in the sanitizer builds.
Display* gDisplay = nullptr;

// Protocol errors are expected (a preview parent that vanished, a drawable that went
// with it); they are counted where the caller cares and otherwise ignored.
int CountXError(Display*, XErrorEvent* error)
{
    // Another client destroyed the window the saver draws in (a preview's owner), and
    // the driver learnt it first: it is inside a frame and about to trust the size of a
    // drawable that no longer exists. Nothing is left to draw into or to release on
    // the server, so this is the end the saver would have reached a moment later.
    bool vanished = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (vanished && IsWatched(error->resourceid)) {
        ReportWatchedFrameStatistics();
        std::_Exit(0);
    }
    ++gXErrorCount;
    return 0;
}

[[noreturn]] int LoseXConnection(Display*)
{
    LogLine("lost the connection to the X server");
    ReportWatchedFrameStatistics();
    std::_Exit(1);
}

}  // namespace

Display* ConnectX11Display(const char* name)
{
    const char* shown = name != nullptr ? name : std::getenv("DISPLAY");
    bool named = shown != nullptr && shown[0] != '\0';
    // Xlib waits for ever on a server that accepts the connection and never answers.
    char line[512];
    std::snprintf(line, sizeof line, "cannot open display \"%s\": the X server does not answer",
                  named ? QuoteArgument(shown).text : "");
    BeginDeadline(line);
    Display* display = XOpenDisplay(name);
    EndDeadline();
    return display;
}

Display* OpenX11Display(const char* name)
{
    const char* shown = name != nullptr ? name : std::getenv("DISPLAY");
    bool named = shown != nullptr && shown[0] != '\0';
    Display* display = ConnectX11Display(name);
    gDisplay = display;
    if (display == nullptr) {
        if (!named) {
            LogLine("cannot open display: DISPLAY is not set (or give -display NAME)");
        } else {
            LogLine("cannot open display \"%s\"", QuoteArgument(shown).text);
        }
        return nullptr;
    }
    XSetErrorHandler(CountXError);
    XSetIOErrorHandler(LoseXConnection);
    return display;
}

int32_t TakeXErrorCount(Display* display)
{
    XSync(display, False);
    int32_t count = gXErrorCount;
    gXErrorCount = 0;
    return count;
}

int32_t ReadGivenWindow(Display* display, Window window, XWindowAttributes* attributes)
{
    TakeXErrorCount(display);
    Status known = XGetWindowAttributes(display, window, attributes);
    if (known == 0 || TakeXErrorCount(display) != 0 || attributes->screen == nullptr) {
        LogLine("0x%lx is not a window on this display", window);
        return 1;
    }
    return 0;
}

void WatchSaverWindows(Window window, Window parent)
{
    for (WatchedWindow& watched : gWatched) {
        if (watched.window == None || watched.window == window) {
            watched = WatchedWindow{window, parent};
            return;
        }
    }
}

void StopWatchingSaverWindows(Window window)
{
    for (WatchedWindow& watched : gWatched) {
        if (watched.window == window) watched = WatchedWindow{None, None};
    }
}
