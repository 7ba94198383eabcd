// The closing rule as a table: every input against every window kind, and pointer
// motion of 4, 5 and 6 pixels in each direction of each axis.
#include "saver/closing_rule.h"

#include <gtest/gtest.h>

namespace {

// Checks the closing rule through tables whose rows give an input and the verdict expected for
// each of four window kinds. Pointer motion has a table of its own, since its verdict depends on
// the distance moved; those inputs are built by PointerMotionInput and judged like the rest.
// PointerTravel, the distance measure, is then tested alone.
constexpr ClosingVerdict K = ClosingKeepRunning, E = ClosingEndSaver, R = ClosingRaiseWindow;
// The order matters: verdict columns are matched to kinds by index, and the motion test takes
// index 0 as full screen.
constexpr ClosingWindowKind kKinds[4] = {ClosingFullScreen, ClosingChild, ClosingStandalone,
                                         ClosingBorrowed};

TEST(ClosingRule, EachKindEndsOnItsOwnInputsOnly)
{
    struct Case {
        const char* name;
        ClosingInputKind input;
        ClosingVerdict verdict[4];  // full screen, child, standalone, borrowed
    };
    const Case cases[] = {
        {"nothing", ClosingInputNothing, {K, K, K, K}},
        {"a key", ClosingInputKey, {E, K, K, K}},
        {"a quitting key", ClosingInputQuitKey, {E, K, E, K}},
        {"a button", ClosingInputButton, {E, K, K, K}},
        {"activation lost", ClosingInputActivationLost, {E, K, K, K}},
        {"covered", ClosingInputCovered, {R, K, K, K}},
        {"a close request", ClosingInputCloseRequest, {E, E, E, E}},
        {"its window gone", ClosingInputWindowGone, {E, E, E, E}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(JudgeClosingInput(kKinds[k], ClosingInput{c.input, 0.0}), c.verdict[k])
                << c.name << ", kind " << k;
        }
    }
}

TEST(ClosingRule, PointerMotionEndsFullScreenBeyondFivePixelsAlongEitherAxis)
{
    struct Case {
        double dx, dy;
        bool ends;  // in full screen; motion never ends the other kinds
    };
    // The limit is strict and applies to each axis by itself: (5, 5) is about 7.07 pixels long yet
    // keeps running, while (5.5, 0) ends the saver, so fractions are not rounded away.
    const Case cases[] = {
        {0, 0, false},  {4, 0, false},   {-4, 0, false},   {0, 4, false},     {0, -4, false},
        {4, -4, false}, {5, 0, false},   {-5, 0, false},   {0, 5, false},     {0, -5, false},
        {5, 5, false},  {-5, -5, false}, {6, 0, true},     {-6, 0, true},     {0, 6, true},
        {0, -6, true},  {6, -1, true},   {-1, -6, true},   {5.5, 0, true},    {0, -5.25, true},
        {-6, 5, true},  {5, 6, true},    {4.75, 5, false}, {0.5, 0.5, false},
    };
    // Only the displacement may count, so each move is repeated from several starts, one with a
    // negative coordinate. The moves are multiples of 0.25, which doubles add exactly here, so a
    // move of 5 stays exactly 5.
    const double starts[][2] = {{100, 100}, {0, 0}, {-40, 2000}};
    for (const auto& start : starts) {
        for (const Case& c : cases) {
            ClosingInput input =
                PointerMotionInput(start[0], start[1], start[0] + c.dx, start[1] + c.dy);
            EXPECT_EQ(input.kind, ClosingInputPointerMotion);
            for (int k = 0; k < 4; ++k) {
                ClosingVerdict expected = k == 0 && c.ends ? E : K;
                EXPECT_EQ(JudgeClosingInput(kKinds[k], input), expected)
                    << "moved by " << c.dx << ", " << c.dy << " from " << start[0] << ", "
                    << start[1] << ", kind " << k;
            }
        }
    }
}

TEST(ClosingRule, TravelIsTheFartherAxisWhicheverWay)
{
    EXPECT_EQ(PointerTravel(10, 10, 10, 10), 0.0);
    EXPECT_EQ(PointerTravel(10, 10, 13, 6), 4.0);
    EXPECT_EQ(PointerTravel(10, 10, 7, 16), 6.0);
    EXPECT_EQ(PointerTravel(13, 6, 10, 10), 4.0);  // the same, start and end swapped
    // The full span of 32-bit coordinates: the difference would overflow int32_t but is exact in a
    // double.
    EXPECT_EQ(PointerTravel(-2147483648.0, 0, 2147483647.0, 0), 4294967295.0);
}

}  // namespace
