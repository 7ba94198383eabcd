// Making, borrowing and destroying the saver's windows, full-screen ones on a monitor each,
// and what the window manager is told of the standalone one.
#include "host/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "host/posix/log_line.h"
#include "host/x11/window_icon.h"
#include "host/x11/x11_display.h"

namespace {

// What a configuration must offer for the saver's frames to go straight into a window.
constexpr uint32_t kDirectDrawingFlags =
    kPixelFormatSupportOpenGL | kPixelFormatDrawToWindow | kPixelFormatDoubleBuffer;

void BeginRecord(X11Window* window, Display* display, X11WindowKind kind)
{
    *window = X11Window{};
    window->display = display;
    window->screen = DefaultScreen(display);
    window->kind = kind;
    window->wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    window->wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
}

// The given window's screen and size, checked to be one that can be drawn in.
int32_t ReadParent(X11Window* window, Window parent, unsigned int* width, unsigned int* height)
{
    XWindowAttributes attributes{};
    if (ReadGivenWindow(window->display, parent, &attributes) != 0) return 1;
    if (attributes.c_class == InputOnly) {
        LogLine("0x%lx is an input-only window; nothing can be drawn in it", parent);
        return 1;
    }
    window->screen = XScreenNumberOfScreen(attributes.screen);
    // X has no empty windows; a given window of no size yet still gets a child.
    *width = static_cast<unsigned int>(attributes.width > 0 ? attributes.width : 1);
    *height = static_cast<unsigned int>(attributes.height > 0 ? attributes.height : 1);
    // Its destruction ends the saver; its new sizes are passed on to the child.
    XSelectInput(window->display, parent, StructureNotifyMask);
    return 0;
}

// The icon in the form the property takes: format-32 items are longs in Xlib. Made
// once per window, before the first frame.
void SetWindowIcon(Display* display, Window window)
{
    std::vector<unsigned long> items(kWindowIcon, kWindowIcon + kWindowIconLength);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
}

// What window managers and tools know an ordinary window by: its title (also as
// UTF-8), its class, its process on this machine, the close request, its icon, and the
// size it starts at (which the user may change).
void DescribeStandaloneWindow(X11Window* window, unsigned int width, unsigned int height)
{
    Display* display = window->display;
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    static const char kTitle[] = "Glimmerwing";
    XChangeProperty(display, window->window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(kTitle),
                    static_cast<int>(sizeof kTitle - 1));
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window->window, XInternAtom(display, "_NET_WM_PID", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XChangeProperty(display, window->window, XA_WM_CLIENT_MACHINE, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<unsigned char*>(host),
                        static_cast<int>(std::strlen(host)));
    }
    XSetWMProtocols(display, window->window, &window->wmDeleteWindow, 1);
    SetWindowIcon(display, window->window);
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
        hints->flags = PSize;
        hints->width = static_cast<int>(width);
        hints->height = static_cast<int>(height);
        XSetWMNormalHints(display, window->window, hints);
        XFree(hints);
    }
}

void NameWindow(X11Window* window, unsigned int width, unsigned int height)
{
    Display* display = window->display;
    XStoreName(display, window->window, "Glimmerwing");
    XClassHint classHint{const_cast<char*>("glimmerwing"), const_cast<char*>("Glimmerwing")};
    XSetClassHint(display, window->window, &classHint);
    if (window->kind == X11WindowStandalone) DescribeStandaloneWindow(window, width, height);
}

// The X window of the record's kind in its parent, on the chosen configuration's visual
// (the screen's default one without a configuration), with the events its closing
// rules judge and those that tell its size and visibility; the full-screen one
// bypasses the window manager.
Window CreateWindowOfKind(X11Window* window, MonitorRect area)
{
    Display* display = window->display;
    Visual* visual =
        window->haveConfig ? window->glx.visual->visual : DefaultVisual(display, window->screen);
    int depth =
        window->haveConfig ? window->glx.visual->depth : DefaultDepth(display, window->screen);
    window->colormap = XCreateColormap(display, window->parent, visual, AllocNone);

    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWEventMask;
    attributes.background_pixel = BlackPixel(display, window->screen);
    attributes.border_pixel = 0;
    attributes.colormap = window->colormap;
    attributes.event_mask = StructureNotifyMask | VisibilityChangeMask;
    if (window->kind == X11WindowFullScreen) {
        attributes.event_mask |= KeyPressMask | ButtonPressMask | PointerMotionMask;
        attributes.override_redirect = True;  // no manager between it and the top
        mask |= CWOverrideRedirect;
    } else if (window->kind == X11WindowStandalone) {
        attributes.event_mask |= KeyPressMask;
    }
    return XCreateWindow(
        display, window->parent, area.x, area.y, static_cast<unsigned int>(area.width),
        static_cast<unsigned int>(area.height), 0, depth, InputOutput, visual, mask, &attributes);
}

// Shows the window; the full-screen one raised above all others, with a blank cursor.
void MapWindowOfKind(X11Window* window)
{
    Display* display = window->display;
    if (window->kind == X11WindowFullScreen) {
        window->blankCursor = CreateBlankCursor(display, window->window);
        XDefineCursor(display, window->window, window->blankCursor);
        XMapRaised(display, window->window);
    } else {
        XMapWindow(display, window->window);
    }
    XSync(display, False);
}

// Creates, names and maps the window of the record's kind over area of its parent.
int32_t CreateMappedWindowOfKind(X11Window* window, MonitorRect area)
{
    Display* display = window->display;
    window->haveConfig = ChooseGlxConfig(display, window->screen, &kAnyGlxConfig, &window->glx);
    window->window = CreateWindowOfKind(window, area);
    if (TakeXErrorCount(display) != 0) {
        if (window->kind == X11WindowInside) {  // most likely gone in the meantime
            LogLine("cannot draw inside window 0x%lx", window->parent);
        } else {
            LogLine("cannot create the saver window");
        }
        return 1;
    }
    NameWindow(window, static_cast<unsigned int>(area.width),
               static_cast<unsigned int>(area.height));
    MapWindowOfKind(window);
    return 0;
}

}  // namespace

Cursor CreateBlankCursor(Display* display, Window window)
{
    static const char kEmpty[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(display, window, kEmpty, 1, 1);
    XColor black{};
    Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(display, pixmap);
    return cursor;
}

int32_t CreateX11Window(X11Window* window, Display* display, X11WindowKind kind, Window parent)
{
    BeginRecord(window, display, kind);
    window->parent = (kind == X11WindowInside) ? parent : RootWindow(display, window->screen);
    unsigned int width = kStandaloneWidth, height = kStandaloneHeight;
    if (kind == X11WindowFullScreen) {
        width = static_cast<unsigned int>(DisplayWidth(display, window->screen));
        height = static_cast<unsigned int>(DisplayHeight(display, window->screen));
    } else if (kind == X11WindowInside && ReadParent(window, parent, &width, &height) != 0) {
        return 1;
    }
    return CreateMappedWindowOfKind(
        window, MonitorRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
}

int32_t CreateFullScreenWindow(X11Window* window, Display* display, MonitorRect area)
{
    BeginRecord(window, display, X11WindowFullScreen);
    window->parent = RootWindow(display, window->screen);
    return CreateMappedWindowOfKind(window, area);
}

void PlaceFullScreenWindow(const X11Window* window, MonitorRect area)
{
    XMoveResizeWindow(window->display, window->window, area.x, area.y,
                      static_cast<unsigned int>(area.width),
                      static_cast<unsigned int>(area.height));
}

int32_t UseGivenWindow(X11Window* window, Display* display, Window target)
{
    BeginRecord(window, display, X11WindowBorrowed);
    XWindowAttributes attributes{};
    if (ReadGivenWindow(display, target, &attributes) != 0) return 1;
    window->screen = XScreenNumberOfScreen(attributes.screen);
    GlxConfigFilter sameVisual = {XVisualIDFromVisual(attributes.visual), kDirectDrawingFlags,
                                  true};
    if (attributes.c_class == InputOnly ||
        !ChooseGlxConfig(display, window->screen, &sameVisual, &window->glx)) {
        return CreateX11Window(window, display, X11WindowInside,
                               target);  // a child of our own visual
    }
    window->haveConfig = true;
    window->parent = target;
    window->window = target;
    XSelectInput(display, target, StructureNotifyMask | VisibilityChangeMask);
    if (TakeXErrorCount(display) != 0) {
        LogLine("0x%lx is not a window on this display", target);
        return 1;
    }
    return 0;
}

void DestroyX11Window(X11Window* window)
{
    Display* display = window->display;
    if (display == nullptr) return;
    if (window->kind == X11WindowBorrowed) {
        if (window->window != None) XSelectInput(display, window->window, NoEventMask);
    } else if (window->window != None) {
        XDestroyWindow(display, window->window);  // may be gone with its parent
    }
    if (window->blankCursor != None) XFreeCursor(display, window->blankCursor);
    if (window->colormap != None) XFreeColormap(display, window->colormap);
    if (window->glx.visual != nullptr) XFree(window->glx.visual);
    // Everything is on the server once this returns. The connection itself closes with
    // the process, which follows at once: closing it here would unload Mesa's driver,
    // whose remaining allocations then show up as leaks in the sanitizer builds.
    XSync(display, False);
    *window = X11Window{};
}
