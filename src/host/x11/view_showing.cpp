// The window's visibility from its Map, Unmap and Visibility events.
#include "host/x11/view_showing.h"

void NoteShowingEvent(ViewShowing* showing, const XEvent* event)
{
    switch (event->type) {
    case MapNotify:
        showing->viewable = true;
        break;
    case UnmapNotify:
        showing->viewable = false;
        break;
    case VisibilityNotify:
        showing->viewable = true;
        showing->obscured = event->xvisibility.state == VisibilityFullyObscured;
        break;
    default:
        break;
    }
}
