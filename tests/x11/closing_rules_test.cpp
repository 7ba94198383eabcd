// X11 events as the closing rule sees them, for each window kind, without an X server:
// the events are made here as the server would send them.
// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "host/x11/closing_rules.h"

namespace {

// The ids are arbitrary but distinct, so a verdict shows which window or atom the rule compared.
constexpr Window kOwn = 0x100;
constexpr Window kParent = 0x200;
constexpr Atom kProtocols = 50;
constexpr Atom kDelete = 51;

// Builds the state JudgeEvent reads, with the pointer start known at (100, 100); the motion cases
// are measured from there.
X11Window WindowOfKind(X11WindowKind kind)
{
    X11Window window{};
    window.kind = kind;
    // A borrowed window is the given one itself, so both fields hold kParent. That is why
    // destroying kOwn leaves this kind running and destroying kParent ends it.
    window.window = kind == X11WindowBorrowed ? kParent : kOwn;
    // The kinds without a given window get 0x1, an id that no case destroys.
    window.parent = (kind == X11WindowInside || kind == X11WindowBorrowed) ? kParent : 0x1;
    window.wmProtocols = kProtocols;
    window.wmDeleteWindow = kDelete;
    window.pointerStartKnown = true;
    window.pointerStartX = 100;
    window.pointerStartY = 100;
    return window;
}

// Carries no keycode: JudgeEvent takes the key symbol as its own argument, so one event serves the
// four key cases.
XEvent Key()
{
    XEvent e{};
    e.type = KeyPress;
    return e;
}
XEvent Button()
{
    XEvent e{};
    e.type = ButtonPress;
    return e;
}
XEvent Motion(int x, int y)
{
    XEvent e{};
    e.type = MotionNotify;
    // Root coordinates, in the same frame as pointerStartX and pointerStartY.
    e.xmotion.x_root = x;
    e.xmotion.y_root = y;
    return e;
}
XEvent Destroyed(Window window)
{
    XEvent e{};
    e.type = DestroyNotify;
    e.xdestroywindow.window = window;
    return e;
}
XEvent CloseRequest(Atom what)
{
    XEvent e{};
    e.type = ClientMessage;
    e.xclient.message_type = kProtocols;
    e.xclient.data.l[0] = static_cast<long>(what);
    return e;
}
XEvent Visibility(int state)
{
    XEvent e{};
    e.type = VisibilityNotify;
    e.xvisibility.state = state;
    return e;
}

TEST(ClosingRules, EachKindEndsOnItsOwnEventsOnly)
{
    constexpr ClosingVerdict K = ClosingKeepRunning, E = ClosingEndSaver, R = ClosingRaiseWindow;
    struct Case {
        const char* name;
        XEvent event;
        KeySym key;
        // full screen, inside, standalone, borrowed
        ClosingVerdict verdict[4];
    };
    // The motion limit holds for each axis alone. (105, 95) is 5 away on both and keeps running,
    // though the sum is 10 and the straight distance about 7; (106, 100) is 6 away on one axis and
    // ends the full screen.
    const Case cases[] = {
        {"any key", Key(), XK_a, {E, K, K, K}},
        {"Escape", Key(), XK_Escape, {E, K, E, K}},
        {"q", Key(), XK_q, {E, K, E, K}},
        {"Q", Key(), XK_Q, {E, K, E, K}},
        {"a click", Button(), NoSymbol, {E, K, K, K}},
        {"motion of 5 pixels", Motion(105, 95), NoSymbol, {K, K, K, K}},
        {"motion of 6 pixels across", Motion(106, 100), NoSymbol, {E, K, K, K}},
        {"motion of 6 pixels up", Motion(100, 94), NoSymbol, {E, K, K, K}},
        {"motion of 6 pixels back", Motion(94, 104), NoSymbol, {E, K, K, K}},
        {"its window destroyed", Destroyed(kOwn), NoSymbol, {E, E, E, K}},
        {"the given window destroyed", Destroyed(kParent), NoSymbol, {K, E, K, E}},
        {"another window destroyed", Destroyed(0x300), NoSymbol, {K, K, K, K}},
        {"the manager's close", CloseRequest(kDelete), NoSymbol, {E, E, E, E}},
        {"another protocol message", CloseRequest(kDelete + 1), NoSymbol, {K, K, K, K}},
        {"covered", Visibility(VisibilityPartiallyObscured), NoSymbol, {R, K, K, K}},
        {"uncovered", Visibility(VisibilityUnobscured), NoSymbol, {K, K, K, K}},
    };
    const X11WindowKind kinds[4] = {X11WindowFullScreen, X11WindowInside, X11WindowStandalone,
                                    X11WindowBorrowed};
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k) {
            // A fresh window for each verdict, so nothing JudgeEvent may change in it reaches the
            // next case.
            X11Window window = WindowOfKind(kinds[k]);
            EXPECT_EQ(JudgeEvent(&window, &c.event, c.key), c.verdict[k])
                << c.name << ", kind " << k;
        }
    }
}

TEST(ClosingRules, MotionWithoutAKnownStartNeverEnds)
{
    X11Window window = WindowOfKind(X11WindowFullScreen);
    // The start stays at (100, 100), so the motion below is 800 pixels away on both axes; only the
    // cleared flag keeps it from ending the saver.
    window.pointerStartKnown = false;
    XEvent far = Motion(900, 900);
    EXPECT_EQ(JudgeEvent(&window, &far, NoSymbol), ClosingKeepRunning);
}

}  // namespace
