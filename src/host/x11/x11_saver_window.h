// The X11 saver window: the display connection, the framebuffer configuration chosen by
// the pixel-format scoring, and the window itself in one of its kinds. A pointer to
// this record is what the host's loop and context functions work on.
#pragma once

#include <X11/Xlib.h>
#include <GL/glx.h>

#include <cstdint>

#include "shell/pixel_format.h"

enum X11WindowKind : int32_t {
    X11WindowFullScreen = 0,  // covers the X screen, above all others; closes on input
    X11WindowInside = 1,      // a child filling a given window; ends when that goes away
    X11WindowStandalone = 2,  // an ordinary 1280 by 720 top-level window
};

constexpr int32_t kStandaloneWidth = 1280;
constexpr int32_t kStandaloneHeight = 720;

struct X11SaverWindow {
    Display* display;
    int screen;
    X11WindowKind kind;
    Window parent;    // the given window (inside), else the root
    Window window;    // the saver's own window
    Colormap colormap;
    Cursor blankCursor;
    bool haveConfig;  // false when no framebuffer configuration could be chosen
    GLXFBConfig config;
    XVisualInfo* visual;  // of config, or null
    GLXContext context;
    Atom wmProtocols;
    Atom wmDeleteWindow;
    bool keyboardGrabbed;
    bool pointerGrabbed;
    int32_t pointerStartX;  // root coordinates at start (full screen)
    int32_t pointerStartY;
    bool pointerStartKnown;
    // Frame timer: a fixed schedule in CLOCK_MONOTONIC nanoseconds.
    bool timerRunning;
    uint32_t timerId;
    uint64_t timerIntervalNs;
    uint64_t nextTickNs;
    // Closing: set by the default handler or a signal; the loop then ends.
    bool closing;
    // Frame statistics for the benchmark script (GLIMMERWING_FRAME_REPORT).
    uint64_t framesRun;
    uint64_t firstFrameNs;  // monotonic time when the first frame started
    uint64_t lastFrameNs;   // and when the latest one ended
    uint64_t firstFrameCpuNs;  // process CPU time when the first frame started
    uint64_t lastFrameCpuNs;
};

// Opens the display named by $DISPLAY and installs error handlers that never end the
// process on a protocol error. Returns 0, or 1 after printing one line.
int32_t OpenSaverDisplay(X11SaverWindow* host);
// The properties the pixel-format scoring knows of one GLX framebuffer configuration.
PixelFormatDescription DescribeConfig(Display* display, int screen, GLXFBConfig config);
// Chooses the framebuffer configuration of the screen with the pixel-format scoring.
void ChooseFramebufferConfig(X11SaverWindow* host);
// Creates and maps the window of the given kind (parent only for X11WindowInside), with
// the visual of the chosen framebuffer configuration.
// Returns 0, or 1 after printing one line (a parent that is not a window).
int32_t CreateHostWindow(X11SaverWindow* host, X11WindowKind kind, Window parent);
// Ungrabs, destroys the window and waits for the server to have done it; the display
// connection is left to the process exit that follows.
void DestroyHostWindow(X11SaverWindow* host);

// From now on, an error saying that the saver's window (or the window it lives in)
// no longer exists ends the process at once with status 0: the driver may be in the
// middle of a frame on it, and a frame on a vanished drawable is not survivable.
void WatchSaverWindow(const X11SaverWindow* host);
void StopWatchingSaverWindow();
// The window's size in pixels (0 by 0 when it cannot be read).
void ReadClientSize(X11SaverWindow* host, int32_t* width, int32_t* height);
// Creates the GLX context of the chosen configuration and makes it current on the
// window; without a configuration or on an X error host->context stays null and the
// saver draws nothing.
void CreateX11RenderingContext(X11SaverWindow* host);
// Makes no context current and destroys the context.
void ReleaseX11RenderingContext(X11SaverWindow* host);
// Shows the back buffer, when there is a context.
void SwapX11Buffers(X11SaverWindow* host);

// Waits for the server to answer every request sent so far and returns how many X
// errors arrived since the last call. Protocol errors are counted, never fatal.
int32_t TakeXErrorCount(Display* display);
// The attributes of a window given from outside (a preview parent, a daemon's window);
// for a window that is not on this display, one line on stderr naming it, and 1.
int32_t ReadGivenWindow(Display* display, Window window, XWindowAttributes* attributes);
