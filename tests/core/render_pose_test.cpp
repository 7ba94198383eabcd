// The glow size rule and the formulas that place, tint and shape each butterfly.
#include <gtest/gtest.h>

#include <cmath>

#include "render/butterfly_pose.h"
#include "render/textures.h"

namespace {

TEST(GlowSize, LargestPowerOfTwoOfTheSmallerSideAndItsHalf)
{
    // Expected p is the largest power of two not above the smaller side, and q is half of it. For
    // 640x480 the smaller side is 480, which lies between 256 and 512, so p is 256 and q is 128.
    // The pair 512 and 511 pins the boundary: an exact power of two is kept, one pixel less drops
    // to 256.
    struct Case {
        int32_t w, h, p, q;
    };
    const Case cases[] = {
        {1024, 768, 512, 256},
        {800, 600, 512, 256},
        {1280, 1024, 1024, 512},
        {640, 480, 256, 128},
        {152, 112, 64, 32},
        {512, 512, 512, 256},
        {511, 511, 256, 128},
        {300, 200, 128, 64},
        {600, 800, 512, 256},
        {3840, 2160, 2048, 1024},
        {2, 5, 2, 1},
        // Under 2 pixels there is no half size, under 1 no size at all: 0, never a
        // fraction or a negative shift.
        {1, 1, 1, 0},
        {0, 480, 0, 0},
        {640, -3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlowSize(c.w, c.h), c.p) << c.w << "x" << c.h;
        EXPECT_EQ(GlowHalfSize(c.w, c.h), c.q) << c.w << "x" << c.h;
    }
}

TEST(ButterflyPose, ViewMultipliersKeepTheWindowsProportions)
{
    struct Case {
        int32_t w, h;
        float mx, my;
    };
    // Both sides are divided by the larger one, so the larger side gets 1. For 800x600 that is
    // 800/800 = 1 and 600/800 = 0.75. In the last row -5 counts as 1 pixel, which gives 1/4 =
    // 0.25.
    const Case cases[] = {
        {800, 600, 1.0f, 0.75f},
        {600, 800, 0.75f, 1.0f},
        {512, 512, 1.0f, 1.0f},
        {1024, 768, 1.0f, 0.75f},
        // Degenerate sizes count as 1 pixel: finite multipliers, no division by 0.
        {0, 0, 1.0f, 1.0f},
        {100, 0, 1.0f, 0.01f},
        {-5, 4, 0.25f, 1.0f},
    };
    for (const Case& c : cases) {
        const ViewMultipliers v = ComputeViewMultipliers(c.w, c.h);
        EXPECT_FLOAT_EQ(v.mx, c.mx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.my, c.my) << c.w << "x" << c.h;
        // Only finiteness is checked here, because a zero or negative height is where a plain
        // quotient would break down.
        EXPECT_TRUE(std::isfinite(ComputeAspectRatio(c.w, c.h)));
    }
}

TEST(ButterflyPose, PlacementSpreadsTheUnitSquareAndTurnsZIntoDepth)
{
    struct Case {
        Vec3 position;
        Vec3 expected;
    };
    const ViewMultipliers wide = ComputeViewMultipliers(800, 600);
    // The rows fit x = (2 * px - 1) * mx, the same for y with my, and z = -2 - 3 * pz. In the last
    // row 2 * 1.34 - 1 = 1.68, y is -1.68 * 0.75 = -1.26 and z is -2 - 1.41 = -3.41. Positions
    // outside 0..1 are therefore extended, not clamped to the edge.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, -2.0f}},
        {{1.0f, 1.0f, 1.0f}, {1.0f, 0.75f, -5.0f}},
        {{0.0f, 0.0f, 0.5f}, {-1.0f, -0.75f, -3.5f}},
        {{1.34f, -0.34f, 0.47f}, {1.68f, -1.26f, -3.41f}},
    };
    for (const Case& c : cases) {
        const Vec3 at = PlaceOnScreen(c.position, wide);
        EXPECT_NEAR(at.x, c.expected.x, 1e-6);
        EXPECT_NEAR(at.y, c.expected.y, 1e-6);
        EXPECT_NEAR(at.z, c.expected.z, 1e-6);
    }
}

TEST(ButterflyPose, ColourBlendsTheTwoSchemeColoursAndFadeEasesAlpha)
{
    const Vec3 primary = {0.2f, 0.4f, 1.0f};
    const Vec3 secondary = {1.0f, 0.0f, 0.6f};
    struct ColourCase {
        float mix;
        Vec3 expected;
    };
    // The mix is linear in each channel: at 0.5 the red value is halfway between 0.2 and 1.0,
    // which is 0.6. The two end rows make sure the colours are not swapped.
    const ColourCase colours[] = {
        {0.0f, primary},
        {1.0f, secondary},
        {0.5f, {0.6f, 0.2f, 0.8f}},
    };
    for (const ColourCase& c : colours) {
        const Vec3 tint = BlendButterflyColor(primary, secondary, c.mix);
        EXPECT_FLOAT_EQ(tint.x, c.expected.x) << "mix " << c.mix;
        EXPECT_FLOAT_EQ(tint.y, c.expected.y) << "mix " << c.mix;
        EXPECT_FLOAT_EQ(tint.z, c.expected.z) << "mix " << c.mix;
    }
    struct AlphaCase {
        float fade, frameFade, alpha;
    };
    // The rows fit fade * (2 - fade) * frameFade. A fade of 0.5 eases to 0.75, and a frame fade of
    // 0.4 then scales that to 0.3.
    const AlphaCase alphas[] = {
        {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.75f},
        {1.0f, 0.5f, 0.5f}, {0.5f, 0.4f, 0.3f},
    };
    for (const AlphaCase& c : alphas) {
        EXPECT_FLOAT_EQ(FadeToAlpha(c.fade, c.frameFade), c.alpha) << c.fade << " " << c.frameFade;
    }
}

TEST(ButterflyPose, YawTurnsTheModelTowardsItsHeading)
{
    struct Case {
        Vec3 heading;
        float yaw;
    };
    // The rows fit acos(-z) in degrees for positive x and 360 minus that otherwise. With x at 0, a
    // heading along -z therefore gives 360 and not 0, and the zero vector gives 360 - 90 = 270. An
    // acos argument beyond 1 would yield NaN, which the last row rules out.
    const Case cases[] = {
        {{1, 0, 0}, 90.0f},
        {{-1, 0, 0}, 270.0f},
        {{0, 0, 1}, 180.0f},
        {{0, 0, -1}, 360.0f},
        {{0, 0, 0}, 270.0f},
        // y plays no part; a heading a rounding step too long still gives a number.
        {{0, 5, -1}, 360.0f},
        {{0, 0, -1.0000001f}, 360.0f},
    };
    for (const Case& c : cases) {
        // The rounded degree constant moves the result by about 1e-6 of the angle.
        EXPECT_NEAR(YawFromHeading(c.heading), c.yaw, 1e-3)
            << c.heading.x << "," << c.heading.y << "," << c.heading.z;
    }
    // The heading is normalised first because the angle is read from its z component: -0.7071
    // gives 45 degrees only at unit length.
    const float diagonal = YawFromHeading(Vec3Normalize({1, 0, -1}));
    EXPECT_NEAR(diagonal, 45.0f, 1e-3);
}

TEST(ButterflyPose, WingBeatOpensAndClosesTheWings)
{
    struct Case {
        float phase, opening, angle, offset;
    };
    // A beat takes 60 units of phase: open at 15, shut at 45, halfway at 0, 30 and 60. The angle
    // is -60 + 130 * opening, so 0.5 gives 5 and 1 gives 70 degrees.
    const Case cases[] = {
        {0.0f, 0.5f, 5.0f, 0.5f},  {15.0f, 1.0f, 70.0f, 1.0f}, {45.0f, 0.0f, -60.0f, 0.0f},
        {60.0f, 0.5f, 5.0f, 0.5f}, {30.0f, 0.5f, 5.0f, 0.5f},
    };
    for (const Case& c : cases) {
        // The angle and offset are computed from this result, not from the table, so they inherit
        // its rounding error; the angle multiplies it by 130 and has the widest tolerance.
        const float opening = WingOpeningOf(c.phase);
        EXPECT_NEAR(opening, c.opening, 1e-6) << "phase " << c.phase;
        EXPECT_NEAR(WingAngleOf(opening), c.angle, 1e-4) << "phase " << c.phase;
        EXPECT_NEAR(BodyOffsetOf(opening), c.offset, 1e-5) << "phase " << c.phase;
    }
    // Outside 0..1 the body offset holds at its ends.
    EXPECT_EQ(BodyOffsetOf(-0.1f), 0.0f);
    EXPECT_EQ(BodyOffsetOf(1.2f), 1.0f);
    // The angle keeps the sign of the remainder past a full turn.
    EXPECT_NEAR(WingAngleOf(4.0f), 100.0f, 1e-4);
    // -60 + 130 * 4 = 460 leaves 100 after a full turn, and -60 - 130 * 2.5 = -385 leaves -25, not
    // 335.
    EXPECT_NEAR(WingAngleOf(-2.5f), -25.0f, 1e-4);
}

}  // namespace
