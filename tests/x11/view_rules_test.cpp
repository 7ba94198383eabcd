// What a view's tick does, from the X events about its window, without an X server:
// when a new size is taken (coalesced until it holds), and whether a frame is drawn.
// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>

#include "host/x11/view_showing.h"
#include "host/x11/size_follower.h"

namespace {

// Feeds made-up sizes, times and XEvents to two small state holders and compares their answers
// with expected values. The size tests start a SizeFollower, pass it sizes through NoteWindowSize
// and ask TakeSettledSize at chosen times whether a rebuild is due. The showing test plays events
// into a ViewShowing through NoteShowingEvent and asks DrawsFrames once at the end. Times are
// written in milliseconds and multiplied by kMs to give nanoseconds.
constexpr uint64_t kMs = 1000000;

TEST(SizeFollower, RebuildsOnceAtTheSizeThatHeld)
{
    struct Step {
        const char* name;
        uint64_t atMs;
        int32_t width, height;  // 0: no event, only a tick
        bool rebuilds;
        // The follower's width after the step, checked on every row, so a rebuild that comes too
        // early shows up too.
        int32_t builtWidth;
    };
    const Step steps[] = {
        {"a tick at the built size", 10, 0, 0, false, 400},
        {"the same size again is no change", 20, 400, 300, false, 400},
        {"grown", 100, 500, 300, false, 400},
        {"not yet settled", 200, 0, 0, false, 400},
        {"a drag step restarts the wait", 240, 600, 300, false, 400},
        {"another step", 300, 800, 300, false, 400},
        {"held 149 ms", 449, 0, 0, false, 400},
        {"held 150 ms: built at the last size", 450, 0, 0, true, 800},
        {"nothing more to do", 1000, 0, 0, false, 800},
        {"shrunk and back before it settled", 1100, 700, 300, false, 800},
        {"back to the built size", 1150, 800, 300, false, 800},
        {"no rebuild for a size that came back", 2000, 0, 0, false, 800},
        {"the height alone", 2100, 800, 200, false, 800},
        {"settled", 2300, 0, 0, true, 800},
    };
    // One follower runs through the whole table, so each row depends on those before it and the
    // times must not go backwards.
    SizeFollower follower{};
    StartFollowingSize(&follower, 400, 300);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.width > 0) NoteWindowSize(&follower, step.width, step.height, step.atMs * kMs);
        // Sizes no window has, so a rebuild reported without filling them in fails the checks
        // below.
        int32_t width = -1, height = -1;
        EXPECT_EQ(TakeSettledSize(&follower, step.atMs * kMs, &width, &height), step.rebuilds);
        if (step.rebuilds) {
            EXPECT_EQ(width, step.builtWidth);
            // The table has no column for the built height; the last size seen stands in, 200 in
            // the final row.
            EXPECT_EQ(height, follower.seenHeight);
        }
        EXPECT_EQ(follower.builtWidth, step.builtWidth);
    }
}

// The loop's tick time is taken before it serves the events, so a size may be newer
// than the tick that looks at it: that size has not held at all.
TEST(SizeFollower, ASizeNewerThanTheTickHasNotHeld)
{
    SizeFollower follower{};
    StartFollowingSize(&follower, 400, 300);
    NoteWindowSize(&follower, 800, 300, 1000 * kMs);
    int32_t width = -1, height = -1;
    // The tick is 1 ms older than the size. An unsigned 999 - 1000 would wrap to a huge age and
    // pass for settled.
    EXPECT_FALSE(TakeSettledSize(&follower, 999 * kMs, &width, &height));
    EXPECT_FALSE(TakeSettledSize(&follower, 1149 * kMs, &width, &height));
    EXPECT_TRUE(TakeSettledSize(&follower, 1150 * kMs, &width, &height));
    EXPECT_EQ(width, 800);
}

XEvent Visibility(int state)
{
    XEvent e{};
    e.type = VisibilityNotify;
    // XEvent is a union whose members all begin with the type, so setting the state leaves the
    // type above intact.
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
        // Two separate facts: whether the window is viewable, then whether it is fully covered.
        // Mapping again does not clear the second, as the "still covered" row shows.
        ViewShowing start;
        std::vector<XEvent> events;
        bool draws;
    };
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
        // A fresh copy per row, so these cases can be reordered freely.
        ViewShowing showing = c.start;
        for (const XEvent& event : c.events) NoteShowingEvent(&showing, &event);
        EXPECT_EQ(DrawsFrames(&showing), c.draws);
    }
}

}  // namespace
