// Looking for the XScreenSaver daemon's window among the root windows' children, at
// start-up and at each new value of its status property, and the line that says so.
#include "host/x11/xscreensaver_daemon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "host/posix/quoted_argument.h"
#include "host/posix/xscreensaver_add.h"
#include "host/x11/x11_display.h"

namespace {

const char kVersionProperty[] = "_SCREENSAVER_VERSION";  // on the daemon's window
const char kStatusProperty[] = "_SCREENSAVER_STATUS";    // on the root window

// Asks for zero bytes of the value, so only its type comes back. A missing property still returns
// Success, with type None, and a window that is gone returns another status, hence both tests.
bool HasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type,
                                    &format, &count, &after, &value);
    // Xlib may hand back a buffer even when no data was asked for.
    if (value != nullptr) XFree(value);
    return status == Success && type != None;
}

// A child may go between the listing and the look at it: its error is no answer.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Whether a child of a root window carries the daemon's version property; the errors
// of the look are dropped, the caller's handler put back.
bool DaemonWindowFound(Display* display)
{
    XSync(display, False);  // the caller's errors go to the caller's handler
    // The handler is one for the whole process, and Xlib's default one would exit on the BadWindow
    // of a child that has just gone.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    Atom version = XInternAtom(display, kVersionProperty, False);
    bool found = false;
    for (int screen = 0; screen < ScreenCount(display) && !found; ++screen) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count) ==
            0) {
            // A failed query gives no list to free; the other screens are still looked at.
            continue;
        }
        for (unsigned int i = 0; i < count && !found; ++i) {
            found = HasProperty(display, children[i], version);
        }
        // Reached also when the search stopped early; the list is null when the root has no
        // children.
        if (children != nullptr) XFree(children);
    }
    // Errors still on their way must arrive while IgnoreXError is in place, so this comes before
    // the handler is put back.
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

bool IsRootWindow(Display* display, Window window)
{
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        if (RootWindow(display, screen) == window) return true;
    }
    return false;
}

}  // namespace

bool XScreenSaverDaemonRuns()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    // This connection serves a single look and is closed again, unlike the caller's own one that
    // WatchForXScreenSaverDaemon uses.
    Display* display = ConnectX11Display(nullptr);
    if (display == nullptr) return false;
    bool found = DaemonWindowFound(display);
    XCloseDisplay(display);
    return found;
}

Atom WatchForXScreenSaverDaemon(Display* display)
{
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        // The mask replaces what this connection had selected on that root before, so other root
        // events wanted there must be added to it.
        XSelectInput(display, RootWindow(display, screen), PropertyChangeMask);
    }
    // False creates the atom when the server has none yet, so later events can be matched even if
    // no daemon has run so far.
    return XInternAtom(display, kStatusProperty, False);
}

bool XScreenSaverDaemonStarted(Display* display, const XEvent* event, Atom status)
{
    if (event->type != PropertyNotify) return false;
    const XPropertyEvent& change = event->xproperty;
    // The event's own fields are compared first, as DaemonWindowFound asks the server about one
    // child after another. A deleted property has another state and is refused.
    return change.atom == status && change.state == PropertyNewValue &&
           IsRootWindow(display, change.window) && DaemonWindowFound(display);
}

void DescribeXScreenSaverDaemon(bool started, char* line, size_t size)
{
    XScreenSaverListLook look;
    LookForGlimmerwingInXScreenSaverList(&look);
    // Room for the longest case, the unreadable file, which prints both path and reason among its
    // words.
    char list[sizeof look.path + sizeof look.reason + 256];
    switch (look.listing) {
    case XScreenSaverListsGlimmerwing:
        std::snprintf(list, sizeof list,
                      "with Glimmerwing in its programs: list (%s), so nothing is left to do",
                      look.path);
        break;
    case XScreenSaverLacksGlimmerwing:
        std::snprintf(list, sizeof list,
                      "but Glimmerwing is not in its programs: list (%s): "
                      "\"glimmerwing -xscreensaver-add\" adds it",
                      look.path);
        break;
    case XScreenSaverFileMissing:
        std::snprintf(list, sizeof list,
                      "but there is no %s yet, so it runs none but its own programs: change "
                      "one setting in xscreensaver-settings, then run "
                      "\"glimmerwing -xscreensaver-add\" to add Glimmerwing",
                      look.path);
        break;
    case XScreenSaverFileUnreadable:
        std::snprintf(list, sizeof list,
                      "but whether Glimmerwing is in its programs: list is not known (%s: %s): "
                      "glimmerwing(6) gives the line to add by hand",
                      look.path, look.reason);
        break;
    }
    // With started false on display ":0" the line begins: the XScreenSaver daemon runs on display
    // ":0", and the clause chosen above ends it.
    std::snprintf(line, size,
                  "the XScreenSaver daemon %s on display \"%s\": it is the screen "
                  "saver there, %s",
                  started ? "has started" : "runs", QuoteArgument(std::getenv("DISPLAY")).text,
                  list);
}
