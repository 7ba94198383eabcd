// The Wayland surface's buffer sizes and scales: a fractional scale rounds each side
// half away from zero with buffer scale 1; without one the output's integer scale
// multiplies the size; a buffer past INT32_MAX is taken unscaled.
#include "host/wayland/surface_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Runs ChooseSurfaceScaling over a table of surface sizes and scales and compares all four result
// fields with the expected ones. Each row carries the inputs in call order, then the wanted
// SurfaceScaling as buffer width, buffer height, buffer scale and text scale. The rows share no
// state, so one can be added or moved freely.
struct ScalingCase {
    const char* what;
    int32_t width, height;
    uint32_t preferred;  // in 120ths, 0 for none
    int32_t integerScale;
    bool bufferScaleSettable;
    SurfaceScaling want;
};

TEST(SurfaceScaling, BufferSizeAndScaleForEachScale)
{
    // For 1001x333 at 180/120 the sides come to 1501.5 and 499.5, hence 1502 and 500. In the
    // integer row past the limit, INT32_MAX / 2 + 1 is 1073741824, and doubling it gives
    // 2147483648, one too many for int32_t.
    const ScalingCase cases[] = {
        {"1.5 on a 1280x720 output", 1280, 720, 180, 2, true, {1920, 1080, 1, 2}},
        {"1.5, halves rounded up", 1001, 333, 180, 2, true, {1502, 500, 1, 2}},
        {"1.25: 1707.5 rounds to 1708", 1366, 768, 150, 2, true, {1708, 960, 1, 1}},
        {"1.75", 1280, 720, 210, 2, true, {2240, 1260, 1, 2}},
        {"just under a half rounds down", 1, 1, 179, 2, true, {1, 1, 1, 1}},
        {"0.75, a quarter rounds up", 1001, 3, 90, 1, true, {751, 2, 1, 1}},
        {"a tiny scale keeps one pixel", 1, 7, 1, 1, true, {1, 1, 1, 1}},
        {"1.0 told: the output's 2 ignored", 1920, 1080, 120, 2, true, {1920, 1080, 1, 1}},
        {"3.0", 640, 480, 360, 1, true, {1920, 1440, 1, 3}},
        {"integer 2 without a fractional scale", 1280, 720, 0, 2, true, {2560, 1440, 2, 2}},
        {"integer 1", 1280, 720, 0, 1, true, {1280, 720, 1, 1}},
        {"integer 2, buffer scale not settable", 1280, 720, 0, 2, false, {1280, 720, 1, 1}},
        {"integer 2 past INT32_MAX",
         INT32_MAX / 2 + 1,
         10,
         0,
         2,
         true,
         {INT32_MAX / 2 + 1, 10, 1, 1}},
        {"fractional past INT32_MAX", 10, INT32_MAX / 2, 360, 1, true, {10, INT32_MAX / 2, 1, 1}},
        {"fractional up to INT32_MAX", INT32_MAX, 1, 120, 1, true, {INT32_MAX, 1, 1, 1}},
    };
    for (const ScalingCase& c : cases) {
        SurfaceScaling got = ChooseSurfaceScaling(c.width, c.height, c.preferred, c.integerScale,
                                                  c.bufferScaleSettable);
        // These are EXPECT, not ASSERT, so one wrong field still lets the other fields and the
        // later rows be checked; c.what names the row.
        EXPECT_EQ(got.bufferWidth, c.want.bufferWidth) << c.what;
        EXPECT_EQ(got.bufferHeight, c.want.bufferHeight) << c.what;
        EXPECT_EQ(got.bufferScale, c.want.bufferScale) << c.what;
        // The text scale is a whole number even at fractional scales: 1.25 gives 1, 1.5 gives 2,
        // and 1/120 still gives 1.
        EXPECT_EQ(got.textScale, c.want.textScale) << c.what;
    }
}

}  // namespace
