// One window the saver draws in, with what belongs to it alone: its GLX context, the
// core's state of its saver, the size its saver follows and whether anyone can see it.
// A mode that draws in one window has one view; the full screen has one per monitor.
#pragma once

#include <X11/Xlib.h>
#include <GL/glx.h>

#include <cstdint>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/size_settle.h"
#include "host/x11/view_showing.h"
#include "host/x11/x11_window.h"
#include "saver/saver_state.h"
#include "settings/settings.h"

struct X11View {
    X11Window window;    // made or borrowed by the caller before CreateView
    GLXContext context;  // null (no usable OpenGL): the ticks come, nothing runs
    SaverState saver;
    SizeFollower size;
    ViewShowing showing;
};

// The context, current on the window, and the core's saver at the window's size with
// these settings.
void CreateView(X11View* view, const Settings* settings);
// The saver destroyed with its context current (its GL objects, clock and swarm), the
// context destroyed, the window destroyed (or let go when borrowed).
void DestroyView(X11View* view);
// A ConfigureNotify, MapNotify, UnmapNotify or VisibilityNotify of the view's window (or
// of the window it fills) noted at nowNs; a parent's new size is passed on to the child
// that fills it at once.
void NoteViewEvent(X11View* view, const XEvent* event, uint64_t nowNs);
// One tick: the saver rebuilt first when the window's new size has settled; then the
// frame drawn and swapped (with the -fps meter when given) when mayDraw and the window
// can be seen, else the flock only advanced. The view's context is made current first
// when another one is. Returns whether it drew.
bool RunViewTick(X11View* view, uint64_t nowNs, const FrameRateMeter* meter, bool mayDraw);

// Every view of the run: one, or one per monitor for the full screen.
constexpr int32_t kMaxX11Views = kMaxMonitors;

struct X11Views {
    X11View view[kMaxX11Views];
    int32_t count;
    Settings settings;  // of every view, the ones opened later too
};

// The view the event is about: the one whose window (or the window it fills) it names,
// else the first (an event of a grab on the root); null when there is none.
X11View* ViewOfEvent(X11Views* views, const XEvent* event);
