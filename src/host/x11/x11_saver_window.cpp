// The X11 saver window: display and error handling, the GLX framebuffer configuration,
// and the window in each of its kinds (full screen, inside a given window, standalone).
#include "host/x11/x11_saver_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "host/x11/x11_event_loop.h"
#include "shell/pixel_format.h"

namespace {

int32_t gXErrorCount = 0;
// While the rendering context exists: the saver's window and the window it lives in.
Window gWatchedWindow = None;
Window gWatchedParent = None;
// The one connection, open until the process ends (see DestroyHostWindow).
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
    if (vanished && error->resourceid != None &&
        (error->resourceid == gWatchedWindow || error->resourceid == gWatchedParent)) {
        std::_Exit(0);
    }
    ++gXErrorCount;
    return 0;
}

[[noreturn]] int LoseXConnection(Display*)
{
    std::fprintf(stderr, "%s: lost the connection to the X server\n", program_invocation_short_name);
    std::_Exit(1);
}

void SleepMilliseconds(long ms)
{
    timespec pause{0, ms * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

int Attribute(Display* display, GLXFBConfig config, int attribute)
{
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

uint8_t ClampToByte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

Cursor CreateBlankCursor(Display* display, Window window)
{
    static const char kEmpty[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(display, window, kEmpty, 1, 1);
    XColor black{};
    Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(display, pixmap);
    return cursor;
}

// Another client (a menu, a previous locker) may hold a grab for a moment; lockers
// retry for about a second before carrying on without it.
void GrabInput(X11SaverWindow* host)
{
    for (int attempt = 0; attempt < 20 && !(host->keyboardGrabbed && host->pointerGrabbed) && !SignalArrived();
         ++attempt) {
        if (attempt > 0) SleepMilliseconds(50);
        if (!host->keyboardGrabbed) {
            host->keyboardGrabbed = XGrabKeyboard(host->display, host->window, True, GrabModeAsync,
                                                  GrabModeAsync, CurrentTime) == GrabSuccess;
        }
        if (!host->pointerGrabbed) {
            unsigned int mask = ButtonPressMask | PointerMotionMask;
            host->pointerGrabbed = XGrabPointer(host->display, host->window, True, mask, GrabModeAsync,
                                                GrabModeAsync, None, host->blankCursor,
                                                CurrentTime) == GrabSuccess;
        }
    }
}

void RememberPointerStart(X11SaverWindow* host)
{
    Window rootReturn, childReturn;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    host->pointerStartKnown = XQueryPointer(host->display, RootWindow(host->display, host->screen),
                                            &rootReturn, &childReturn, &rootX, &rootY, &winX, &winY,
                                            &mask) != 0;
    host->pointerStartX = rootX;
    host->pointerStartY = rootY;
}

}  // namespace

// How a GLX framebuffer configuration maps onto the properties the scoring knows:
// - OpenGL support: the configuration has an X visual (GLX_X_RENDERABLE), so a window
//   can be made with it at all;
// - drawing to a window: GLX_WINDOW_BIT, and a visual of the screen's own depth (a
//   deeper, alpha-carrying visual would let a compositor show the desktop through the
//   cleared black); drawing to a bitmap: GLX_PIXMAP_BIT;
// - double buffering: GLX_DOUBLEBUFFER; RGBA: GLX_RGBA_BIT in GLX_RENDER_TYPE, else
//   colour index;
// - colour bits: GLX_BUFFER_SIZE; depth bits: GLX_DEPTH_SIZE;
// - the class from GLX_CONFIG_CAVEAT: a slow configuration is software, a
//   non-conformant one partly accelerated, one without caveat a full driver.
PixelFormatDescription DescribeConfig(Display* display, int screen, GLXFBConfig config)
{
    PixelFormatDescription format{};
    int visualId = Attribute(display, config, GLX_VISUAL_ID);
    bool renderable = Attribute(display, config, GLX_X_RENDERABLE) != 0 && visualId != 0;
    if (renderable) format.flags |= kPixelFormatSupportOpenGL;
    int drawableTypes = Attribute(display, config, GLX_DRAWABLE_TYPE);
    if (renderable && (drawableTypes & GLX_WINDOW_BIT) != 0) {
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        if (visual != nullptr) {
            if (visual->depth == DefaultDepth(display, screen)) format.flags |= kPixelFormatDrawToWindow;
            XFree(visual);
        }
    }
    if ((drawableTypes & GLX_PIXMAP_BIT) != 0) format.flags |= kPixelFormatDrawToBitmap;
    if (Attribute(display, config, GLX_DOUBLEBUFFER) != 0) format.flags |= kPixelFormatDoubleBuffer;
    switch (Attribute(display, config, GLX_CONFIG_CAVEAT)) {
    case GLX_SLOW_CONFIG:
        format.flags |= kPixelFormatGenericFormat;
        break;
    case GLX_NON_CONFORMANT_CONFIG:
        format.flags |= kPixelFormatGenericFormat | kPixelFormatGenericAccelerated;
        break;
    default:
        break;
    }
    format.pixelType = (Attribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0
                           ? kPixelTypeRgba
                           : kPixelTypeColorIndex;
    format.colorBits = ClampToByte(Attribute(display, config, GLX_BUFFER_SIZE));
    format.depthBits = ClampToByte(Attribute(display, config, GLX_DEPTH_SIZE));
    return format;
}

void WatchSaverWindow(const X11SaverWindow* host)
{
    gWatchedWindow = host->window;
    gWatchedParent = (host->kind == X11WindowInside) ? host->parent : None;
}

void StopWatchingSaverWindow()
{
    gWatchedWindow = None;
    gWatchedParent = None;
}

int32_t TakeXErrorCount(Display* display)
{
    XSync(display, False);
    int32_t count = gXErrorCount;
    gXErrorCount = 0;
    return count;
}

int32_t OpenSaverDisplay(X11SaverWindow* host)
{
    const char* name = std::getenv("DISPLAY");
    gDisplay = XOpenDisplay(nullptr);
    host->display = gDisplay;
    if (host->display == nullptr) {
        std::fprintf(stderr, "%s: cannot open display \"%s\"\n", program_invocation_short_name,
                     name != nullptr ? name : "");
        return 1;
    }
    XSetErrorHandler(CountXError);
    XSetIOErrorHandler(LoseXConnection);
    host->screen = DefaultScreen(host->display);
    host->wmProtocols = XInternAtom(host->display, "WM_PROTOCOLS", False);
    host->wmDeleteWindow = XInternAtom(host->display, "WM_DELETE_WINDOW", False);
    return 0;
}

void ChooseFramebufferConfig(X11SaverWindow* host)
{
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(host->display, host->screen, &count);
    if (configs == nullptr || count <= 0) {
        if (configs != nullptr) XFree(configs);
        return;
    }
    // Formats are described once, at start-up; this is the only allocation of the choice.
    PixelFormatDescription* formats = new (std::nothrow) PixelFormatDescription[static_cast<size_t>(count)];
    if (formats == nullptr) {  // no choice possible: the saver runs and draws nothing
        XFree(configs);
        return;
    }
    for (int i = 0; i < count; ++i) formats[i] = DescribeConfig(host->display, host->screen, configs[i]);
    int32_t index = PickPixelFormat(formats, count, &kSaverPixelFormatWishes);
    delete[] formats;
    if (index > 0) {
        host->config = configs[index - 1];
        host->visual = glXGetVisualFromFBConfig(host->display, host->config);
        host->haveConfig = host->visual != nullptr;
    }
    XFree(configs);
}

int32_t CreateHostWindow(X11SaverWindow* host, X11WindowKind kind, Window parent)
{
    Display* display = host->display;
    Window root = RootWindow(display, host->screen);
    host->kind = kind;
    host->parent = (kind == X11WindowInside) ? parent : root;

    int x = 0, y = 0;
    unsigned int width = kStandaloneWidth, height = kStandaloneHeight;
    if (kind == X11WindowFullScreen) {
        width = static_cast<unsigned int>(DisplayWidth(display, host->screen));  // every monitor
        height = static_cast<unsigned int>(DisplayHeight(display, host->screen));
    } else if (kind == X11WindowInside) {
        XWindowAttributes attributes{};
        if (ReadGivenWindow(display, parent, &attributes) != 0) return 1;
        if (attributes.c_class == InputOnly) {
            std::fprintf(stderr, "%s: 0x%lx is an input-only window; nothing can be drawn in it\n",
                         program_invocation_short_name, parent);
            return 1;
        }
        host->screen = XScreenNumberOfScreen(attributes.screen);
        // X has no empty windows; a given window of no size yet still gets a child.
        width = static_cast<unsigned int>(attributes.width > 0 ? attributes.width : 1);
        height = static_cast<unsigned int>(attributes.height > 0 ? attributes.height : 1);
        // Its destruction is what ends the saver.
        XSelectInput(display, parent, StructureNotifyMask);
    }

    ChooseFramebufferConfig(host);
    Visual* visual = host->haveConfig ? host->visual->visual : DefaultVisual(display, host->screen);
    int depth = host->haveConfig ? host->visual->depth : DefaultDepth(display, host->screen);
    host->colormap = XCreateColormap(display, host->parent, visual, AllocNone);

    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWEventMask;
    attributes.background_pixel = BlackPixel(display, host->screen);
    attributes.border_pixel = 0;
    attributes.colormap = host->colormap;
    attributes.event_mask = StructureNotifyMask;
    if (kind == X11WindowFullScreen) {
        attributes.event_mask |= KeyPressMask | ButtonPressMask | PointerMotionMask | VisibilityChangeMask;
        attributes.override_redirect = True;  // no manager between it and the top
        mask |= CWOverrideRedirect;
    } else if (kind == X11WindowStandalone) {
        attributes.event_mask |= KeyPressMask;
    }
    host->window = XCreateWindow(display, host->parent, x, y, width, height, 0, depth, InputOutput,
                                 visual, mask, &attributes);
    if (TakeXErrorCount(display) != 0) {
        if (kind == X11WindowInside) {  // most likely gone in the meantime
            std::fprintf(stderr, "%s: cannot draw inside window 0x%lx\n", program_invocation_short_name,
                         parent);
        } else {
            std::fprintf(stderr, "%s: cannot create the saver window\n", program_invocation_short_name);
        }
        return 1;
    }

    XStoreName(display, host->window, "Glimmerwing");
    XClassHint classHint{const_cast<char*>("glimmerwing"), const_cast<char*>("Glimmerwing")};
    XSetClassHint(display, host->window, &classHint);
    if (kind == X11WindowStandalone) {
        XSetWMProtocols(display, host->window, &host->wmDeleteWindow, 1);
        // The saver keeps the size it was created with, so the window does too.
        XSizeHints* hints = XAllocSizeHints();
        if (hints != nullptr) {
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = static_cast<int>(width);
            hints->min_height = hints->max_height = static_cast<int>(height);
            XSetWMNormalHints(display, host->window, hints);
            XFree(hints);
        }
    }
    if (kind == X11WindowFullScreen) {
        host->blankCursor = CreateBlankCursor(display, host->window);
        XDefineCursor(display, host->window, host->blankCursor);
        RememberPointerStart(host);
        XMapRaised(display, host->window);
        XSync(display, False);
        GrabInput(host);
    } else {
        XMapWindow(display, host->window);
    }
    XSync(display, False);
    return 0;
}

void DestroyHostWindow(X11SaverWindow* host)
{
    Display* display = host->display;
    if (display == nullptr) return;
    if (host->keyboardGrabbed) XUngrabKeyboard(display, CurrentTime);
    if (host->pointerGrabbed) XUngrabPointer(display, CurrentTime);
    if (host->window != None) XDestroyWindow(display, host->window);  // may be gone with its parent
    if (host->blankCursor != None) XFreeCursor(display, host->blankCursor);
    if (host->colormap != None) XFreeColormap(display, host->colormap);
    if (host->visual != nullptr) XFree(host->visual);
    // Everything is on the server once this returns. The connection itself closes with
    // the process, which follows at once: closing it here would unload Mesa's driver,
    // whose remaining allocations then show up as leaks in the sanitizer builds.
    XSync(display, False);
    *host = X11SaverWindow{};
}

int32_t ReadGivenWindow(Display* display, Window window, XWindowAttributes* attributes)
{
    TakeXErrorCount(display);
    Status known = XGetWindowAttributes(display, window, attributes);
    if (known == 0 || TakeXErrorCount(display) != 0 || attributes->screen == nullptr) {
        std::fprintf(stderr, "%s: 0x%lx is not a window on this display\n",
                     program_invocation_short_name, window);
        return 1;
    }
    return 0;
}
