// When the saver ends, for every host: each host translates its window system's events
// into the inputs below and asks JudgeClosingInput what they mean for the kind of window
// the saver runs in.
//   full screen  ends on any key, any button or wheel turn, pointer motion of more than
//                kPointerCloseLimit pixels along either axis from where it started, the
//                loss of activation, a close request or its window gone; raised again
//                when another window covers it.
//   child        (a preview, or a child filling a hack's window) ends only when its
//                window or the given window goes, or on a close request.
//   standalone   ends on a quitting key (Escape, q), a close request or its window gone.
//   borrowed     (a given window drawn into directly) as a child.
// Input never ends a child or a borrowed window: whoever gave the window ends the saver.
#pragma once

#include <cstdint>

enum ClosingWindowKind : int32_t {
    ClosingFullScreen = 0,  // covers the screen, above every other window
    ClosingChild = 1,       // a child of the saver's own filling a given window
    ClosingStandalone = 2,  // an ordinary top-level window for trying the saver out
    ClosingBorrowed = 3,    // a given window drawn into directly
};

enum ClosingInputKind : int32_t {
    ClosingInputNothing = 0,         // an event that says nothing about closing
    ClosingInputKey = 1,             // a key press other than a quitting key
    ClosingInputQuitKey = 2,         // Escape or q (either case) pressed
    ClosingInputButton = 3,          // a pointer button pressed or the wheel turned
    ClosingInputPointerMotion = 4,   // the pointer moved; travel says how far from its start
    ClosingInputActivationLost = 5,  // another window took the activation
    ClosingInputCovered = 6,         // another window covers part of the saver's
    ClosingInputCloseRequest = 7,    // the window manager or compositor asks it to close
    ClosingInputWindowGone = 8,      // its window or the given window is destroyed
};

struct ClosingInput {
    ClosingInputKind kind;
    double travel;  // pointer motion only: PointerTravel from its start, in pixels
};

enum ClosingVerdict : int32_t {
    ClosingKeepRunning = 0,
    ClosingEndSaver = 1,
    ClosingRaiseWindow = 2,  // the full-screen window was covered: back on top
};

// Pointer travel of this many pixels along either axis is jitter; more ends a full-screen
// saver.
constexpr double kPointerCloseLimit = 5.0;

// How far (x, y) is from (startX, startY), along the axis where it is farther: the
// distance the motion rule compares with kPointerCloseLimit.
double PointerTravel(double startX, double startY, double x, double y);

// A pointer at (x, y) that started at (startX, startY), as an input.
ClosingInput PointerMotionInput(double startX, double startY, double x, double y);

// What the input means for a saver in a window of the given kind.
ClosingVerdict JudgeClosingInput(ClosingWindowKind kind, ClosingInput input);
