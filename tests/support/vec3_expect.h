// Exact comparison of two vectors in a test, component by component, so that a failure
// names the component that differs.
#pragma once

#include <gtest/gtest.h>

#include "math/vec3.h"

inline void ExpectVecEq(Vec3 actual, Vec3 expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}
