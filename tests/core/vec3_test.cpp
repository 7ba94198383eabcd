// Vector operations: operand order, the zero vector, the clamping boundary, NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/vec3.h"

namespace {

void ExpectVec(Vec3 v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(Vec3, ConstantsAndElementwiseOperations)
{
    ExpectVec(Vec3Zero(), 0, 0, 0);
    ExpectVec(Vec3UnitX(), 1, 0, 0);
    ExpectVec(Vec3UnitY(), 0, 1, 0);
    ExpectVec(Vec3UnitZ(), 0, 0, 1);
    ExpectVec(Vec3Set(1, 2, 3), 1, 2, 3);
    ExpectVec(Vec3Add(Vec3Set(1, 2, 3), Vec3Set(4, 5, 6)), 5, 7, 9);
    // The first operand minus the second.
    ExpectVec(Vec3Sub(Vec3Set(1, 2, 3), Vec3Set(1, 1, 1)), 0, 1, 2);
    ExpectVec(Vec3Negate(Vec3Set(1, -2, 0)), -1, 2, 0);
    ExpectVec(Vec3Scale(Vec3Set(1, -2, 3), 2), 2, -4, 6);
    EXPECT_FLOAT_EQ(Vec3Dot(Vec3Set(1, 2, 3), Vec3Set(4, -5, 6)), 12);
    EXPECT_FLOAT_EQ(Vec3LengthSquared(Vec3Set(3, 0, 4)), 25);
}

struct ClampCase {
    Vec3 in;
    float maxLength;
    Vec3 out;
};

TEST(Vec3, ClampLengthOnlyWhenStrictlyLonger)
{
    const ClampCase cases[] = {
        {{3, 0, 4}, 5, {3, 0, 4}},        // exactly at the limit: unchanged
        {{6, 0, 8}, 5, {3, 0, 4}},        // longer: shortened
        {{0, 0, 0}, 0, {0, 0, 0}},        // zero with zero limit
        {{1, 0, 0}, 0, {0, 0, 0}},        // any length above a zero limit
        {{0.5f, 0, 0}, 1, {0.5f, 0, 0}},  // shorter: unchanged
    };
    for (const ClampCase& c : cases) {
        Vec3 out = Vec3ClampLength(c.in, c.maxLength);
        ExpectVec(out, c.out.x, c.out.y, c.out.z);
    }
}

TEST(Vec3, NormalizeLeavesZeroAloneAndNaNAsIs)
{
    ExpectVec(Vec3Normalize(Vec3Set(3, 0, 4)), 0.6f, 0, 0.8f);
    Vec3 zero = Vec3Normalize(Vec3Zero());
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    EXPECT_FALSE(std::signbit(zero.x));

    float nan = std::numeric_limits<float>::quiet_NaN();
    Vec3 clamped = Vec3ClampLength(Vec3Set(nan, 1, 1), 0.5f);
    EXPECT_TRUE(std::isnan(clamped.x));  // unordered comparison: returned unchanged
    EXPECT_EQ(clamped.y, 1.0f);
}

}  // namespace
