// What a view's tick does, from the X events about its window, without an X server:
// whether a frame is drawn. (When a new size is taken: tests/posix/size_settle_test.cpp.)
// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>

#include "host/x11/view_showing.h"

namespace {

// Feeds made-up X events to NoteShowingEvent and then asks DrawsFrames whether the view would
// draw. Two helpers build zeroed events with just the fields set that a case needs, so no display
// connection is involved. Each case gives a starting state, a sequence of events and the expected
// answer after the last one.
XEvent Visibility(int state)
{
    XEvent e{};
    e.type = VisibilityNotify;
    e.xvisibility.state = state;
    return e;
}

XEvent OfType(int type)
{
    XEvent e{};
    e.type = type;
    return e;
}

TEST(ViewShowing, DrawsOnlyWhatCanBeSeen)
{
    struct Case {
        const char* name;
        ViewShowing start;
        std::vector<XEvent> events;
        bool draws;
    };
    // Being mapped and being covered are tracked apart: a cover outlasts an unmap and a map, and
    // is lifted by a later visibility event. A visibility event alone is enough to make a view
    // drawable that was not viewable at the start.
    const Case cases[] = {
        {"viewable at the start", {true, false}, {}, true},
        {"not yet viewable at the start", {false, false}, {}, false},
        {"partly covered still draws",
         {true, false},
         {Visibility(VisibilityPartiallyObscured)},
         true},
        {"fully covered", {true, false}, {Visibility(VisibilityFullyObscured)}, false},
        {"uncovered again",
         {true, false},
         {Visibility(VisibilityFullyObscured), Visibility(VisibilityUnobscured)},
         true},
        {"unmapped", {true, false}, {OfType(UnmapNotify)}, false},
        {"unmapped, then mapped", {true, false}, {OfType(UnmapNotify), OfType(MapNotify)}, true},
        {"becoming viewable tells its visibility",
         {false, false},
         {Visibility(VisibilityUnobscured)},
         true},
        {"mapped under a cover",
         {false, false},
         {OfType(MapNotify), Visibility(VisibilityFullyObscured)},
         false},
        {"covered, unmapped and mapped again: still covered",
         {true, false},
         {Visibility(VisibilityFullyObscured), OfType(UnmapNotify), OfType(MapNotify)},
         false},
        {"other events change nothing",
         {true, false},
         {OfType(ConfigureNotify), OfType(KeyPress)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events are applied in order to a copy, as the table is const and NoteShowingEvent
        // takes a pointer to the state it updates.
        ViewShowing showing = c.start;
        for (const XEvent& event : c.events) NoteShowingEvent(&showing, &event);
        EXPECT_EQ(DrawsFrames(&showing), c.draws);
    }
}

}  // namespace
