// Looking for the XScreenSaver daemon's window among the root windows' children.
#include "host/x11/xscreensaver_daemon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "host/x11/x11_display.h"

namespace {

bool HasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type,
                                    &format, &count, &after, &value);
    if (value != nullptr) XFree(value);
    return status == Success && type != None;
}

// A child may go between the listing and the look at it: its error is no answer.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool XScreenSaverDaemonRuns()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    Display* display = ConnectX11Display(nullptr);
    if (display == nullptr) return false;
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", False);
    bool found = false;
    for (int screen = 0; screen < ScreenCount(display) && !found; ++screen) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count) ==
            0) {
            continue;
        }
        for (unsigned int i = 0; i < count && !found; ++i) {
            found = HasProperty(display, children[i], version);
        }
        if (children != nullptr) XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}
