// Whether anyone can see a saver window's frames, as the X events about the window tell
// it: a tick draws and swaps only then, and otherwise only flies the flock on. A view
// starts viewable when its window's map_state is IsViewable, so a borrowed window
// covered before the saver starts draws until its first visibility event. What the
// events cannot tell: a window whose ancestor is unmapped gets no event and draws on,
// and under a compositing manager no window is ever reported obscured.
#pragma once

#include <X11/Xlib.h>

// Whether the window's frames can be seen: it is viewable (mapped, and its ancestors
// too, as far as the events tell) and not fully covered by other windows.
struct ViewShowing {
    bool viewable;
    bool obscured;
};

// The window's state changes as the X events about the window itself tell them:
// MapNotify, UnmapNotify, VisibilityNotify (which also comes when it becomes viewable).
void NoteShowingEvent(ViewShowing* showing, const XEvent* event);
// Whether a tick draws and swaps (true) or only advances the flock (false).
inline bool DrawsFrames(const ViewShowing* showing)
{
    return showing->viewable && !showing->obscured;
}
