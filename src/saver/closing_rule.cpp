// The closing rule: which input ends which kind of saver window.
#include "saver/closing_rule.h"

namespace {

double Gap(double a, double b) { return a > b ? a - b : b - a; }

}  // namespace

double PointerTravel(double startX, double startY, double x, double y)
{
    double across = Gap(x, startX);
    double down = Gap(y, startY);
    // The larger gap, not the straight-line distance: from (10, 10) to (14, 7) the gaps are 4 and
    // 3, so the travel is 4.
    return across > down ? across : down;
}

ClosingInput PointerMotionInput(double startX, double startY, double x, double y)
{
    // Filled by position, so it relies on kind coming before travel in ClosingInput.
    return ClosingInput{ClosingInputPointerMotion, PointerTravel(startX, startY, x, y)};
}

ClosingVerdict JudgeClosingInput(ClosingWindowKind kind, ClosingInput input)
{
    bool fullScreen = kind == ClosingFullScreen;
    switch (input.kind) {
    case ClosingInputKey:
    case ClosingInputButton:
    case ClosingInputActivationLost:
        return fullScreen ? ClosingEndSaver : ClosingKeepRunning;
    // Kept apart from ClosingInputKey because a standalone window ends on this one but ignores
    // other keys.
    case ClosingInputQuitKey:
        return fullScreen || kind == ClosingStandalone ? ClosingEndSaver : ClosingKeepRunning;
    case ClosingInputPointerMotion:
        // Strictly more: a travel of exactly 5.0 keeps running, 5.5 ends a full-screen saver.
        return fullScreen && input.travel > kPointerCloseLimit ? ClosingEndSaver
                                                               : ClosingKeepRunning;
    case ClosingInputCovered:
        return fullScreen ? ClosingRaiseWindow : ClosingKeepRunning;
    // The window kind is not consulted here, so these end child and borrowed windows too.
    case ClosingInputCloseRequest:
    case ClosingInputWindowGone:
        return ClosingEndSaver;
    case ClosingInputNothing:
    default:
        return ClosingKeepRunning;
    }
}
