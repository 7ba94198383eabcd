// The closing rules of each window kind, as a pure function of the event.
#include "host/x11/closing_rules.h"

#include <X11/keysym.h>

namespace {

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

bool MovedFarFromStart(const X11Window* window, const XMotionEvent* motion)
{
    if (!window->pointerStartKnown) return false;
    return Distance(motion->x_root, window->pointerStartX) > kMotionCloseThreshold ||
           Distance(motion->y_root, window->pointerStartY) > kMotionCloseThreshold;
}

bool AsksToClose(const X11Window* window, const XEvent* event)
{
    return event->xclient.message_type == window->wmProtocols &&
           static_cast<Atom>(event->xclient.data.l[0]) == window->wmDeleteWindow;
}

}  // namespace

ClosingVerdict JudgeEvent(const X11Window* window, const XEvent* event, KeySym key)
{
    bool fullScreen = window->kind == X11WindowFullScreen;
    switch (event->type) {
    case DestroyNotify: {
        Window gone = event->xdestroywindow.window;
        return (gone == window->window || gone == window->parent) && gone != None
                   ? ClosingEndSaver
                   : ClosingKeepRunning;
    }
    case ClientMessage:
        return AsksToClose(window, event) ? ClosingEndSaver : ClosingKeepRunning;
    case KeyPress:
        if (fullScreen) return ClosingEndSaver;
        if (window->kind == X11WindowStandalone &&
            (key == XK_Escape || key == XK_q || key == XK_Q)) {
            return ClosingEndSaver;
        }
        return ClosingKeepRunning;
    case ButtonPress:
        return fullScreen ? ClosingEndSaver : ClosingKeepRunning;
    case MotionNotify:
        return fullScreen && MovedFarFromStart(window, &event->xmotion) ? ClosingEndSaver
                                                                        : ClosingKeepRunning;
    case VisibilityNotify:
        return fullScreen && event->xvisibility.state != VisibilityUnobscured ? ClosingRaiseWindow
                                                                              : ClosingKeepRunning;
    default:
        return ClosingKeepRunning;
    }
}
