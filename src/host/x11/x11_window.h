// The window the saver draws in, in each of its kinds: a full-screen window of its own,
// a child filling a given window (a preview's, or a hack's window whose visual cannot
// take the frames), an ordinary top-level window, or a given window drawn into directly
// (borrowed, as XScreenSaver's hacks do). The record holds the window and its GLX
// configuration; the loop's own state is elsewhere.
#pragma once

#include <X11/Xlib.h>
#include <GL/glx.h>

#include <cstdint>

#include "host/x11/glx_config.h"
#include "host/x11/monitor_layout.h"

enum X11WindowKind : int32_t {
    X11WindowFullScreen = 0,  // covers a monitor, above all others; closes on input
    X11WindowInside = 1,      // a child filling a given window; ends when that goes away
    X11WindowStandalone = 2,  // an ordinary top-level window, 1280 by 720 at first
    X11WindowBorrowed = 3,    // a given window drawn into directly; ends when it goes away
};

constexpr int32_t kStandaloneWidth = 1280;
constexpr int32_t kStandaloneHeight = 720;

struct X11Window {
    Display* display;
    int screen;
    X11WindowKind kind;
    Window parent;  // the given window (inside, borrowed), else the root
    Window window;  // what the saver draws in (equal to parent when borrowed)
    Colormap colormap;
    Cursor blankCursor;
    bool haveConfig;  // false when no framebuffer configuration could be chosen
    GlxChoice glx;
    Atom wmProtocols;
    Atom wmDeleteWindow;
    bool pointerStartKnown;  // full screen: where the pointer was when the saver started
    int32_t pointerStartX;   // (root coordinates), set by the caller
    int32_t pointerStartY;
};

// Creates and maps a window of its own of the given kind (over the whole screen, inside
// parent, standalone), with the best-scoring configuration of its screen.
// Returns 0, or 1 after one line on stderr (a parent that is not a window).
int32_t CreateX11Window(X11Window* window, Display* display, X11WindowKind kind, Window parent);
// A full-screen window over one monitor of the default screen, mapped above all others;
// returns as CreateX11Window.
int32_t CreateFullScreenWindow(X11Window* window, Display* display, MonitorRect area);
// Moves and sizes a full-screen window to another monitor's rectangle.
void PlaceFullScreenWindow(const X11Window* window, MonitorRect area);
// Draws into target directly when its visual has a configuration that can take the
// saver's double-buffered RGBA frames, else into a child of the saver's own filling it.
// Returns 0, or 1 after one line on stderr.
int32_t UseGivenWindow(X11Window* window, Display* display, Window target);
// Destroys the saver's own window (a borrowed one is only let go) and waits for the
// server to have done it; the connection is left to the process exit.
void DestroyX11Window(X11Window* window);
// A cursor that shows nothing, for the full screen.
Cursor CreateBlankCursor(Display* display, Window window);
