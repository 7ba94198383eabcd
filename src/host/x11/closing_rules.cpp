// X11 events as closing inputs; the rule itself is the core's.
#include "host/x11/closing_rules.h"

#include <X11/keysym.h>

namespace {

// Turns an X event into a verdict in two independent steps: the window's kind gives one half of
// the closing rule's question, the event's type and content the other. Nothing here decides
// whether the saver ends; JudgeClosingInput does, from those two values. Event types without a
// case become ClosingInputNothing, so the caller need not filter them out.
ClosingWindowKind ClosingKindOf(X11WindowKind kind)
{
    switch (kind) {
    case X11WindowFullScreen:
        return ClosingFullScreen;
    case X11WindowStandalone:
        return ClosingStandalone;
    case X11WindowBorrowed:
        return ClosingBorrowed;
    case X11WindowInside:
    default:
        return ClosingChild;
    }
}

ClosingInput Input(ClosingInputKind kind) { return ClosingInput{kind, 0.0}; }

bool AsksToClose(const X11Window* window, const XEvent* event)
{
    // Both the message type and the atom in data.l[0] must match, since another kind of client
    // message could carry the same number there.
    return event->xclient.message_type == window->wmProtocols &&
           static_cast<Atom>(event->xclient.data.l[0]) == window->wmDeleteWindow;
}

bool IsSaverWindowGone(const X11Window* window, Window gone)
{
    // None is ruled out first, so that an unset id in the event cannot match a parent field that
    // holds None.
    return gone != None && (gone == window->window || gone == window->parent);
}

// Motion is measured from the pointer's root position when the saver started; with no
// start known it says nothing.
ClosingInput MotionInput(const X11Window* window, const XMotionEvent* motion)
{
    if (!window->pointerStartKnown) return Input(ClosingInputNothing);
    return PointerMotionInput(window->pointerStartX, window->pointerStartY, motion->x_root,
                              motion->y_root);
}

ClosingInput InputOfEvent(const X11Window* window, const XEvent* event, KeySym key)
{
    switch (event->type) {
    case DestroyNotify:
        return Input(IsSaverWindowGone(window, event->xdestroywindow.window)
                         ? ClosingInputWindowGone
                         : ClosingInputNothing);
    case ClientMessage:
        return Input(AsksToClose(window, event) ? ClosingInputCloseRequest : ClosingInputNothing);
    case KeyPress:
        // Both keysyms of q are listed because Shift or Caps Lock changes which one arrives.
        return Input(key == XK_Escape || key == XK_q || key == XK_Q ? ClosingInputQuitKey
                                                                    : ClosingInputKey);
    case ButtonPress:
        return Input(ClosingInputButton);
    case MotionNotify:
        return MotionInput(window, &event->xmotion);
    case VisibilityNotify:
        // Partly covered counts the same as fully covered.
        return Input(event->xvisibility.state != VisibilityUnobscured ? ClosingInputCovered
                                                                      : ClosingInputNothing);
    default:
        return Input(ClosingInputNothing);
    }
}

}  // namespace

ClosingVerdict JudgeEvent(const X11Window* window, const XEvent* event, KeySym key)
{
    return JudgeClosingInput(ClosingKindOf(window->kind), InputOfEvent(window, event, key));
}
