// The generator: its raw sequence, range ends, remainder mapping and the no-draw rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "swarm/random.h"

namespace {

// The state after k raw draws from seed s, for checking which calls drew.
uint32_t StateAfter(uint32_t seed, int draws)
{
    SeedRandom(seed);
    for (int i = 0; i < draws; ++i) {
        NextRandom();
    }
    return RandomState();
}

TEST(Random, FirstRawDrawsAfterSeedOne)
{
    SeedRandom(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t value : expected) {
        EXPECT_EQ(NextRandom(), value);
    }
}

TEST(Random, NoDrawWhenLowIsNotBelowHigh)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        double result;
        double expected;
    };
    SeedRandom(7);
    const Case cases[] = {
        {"RandomInt(3, 3)", double(RandomInt(3, 3)), 3},
        {"RandomInt(4, 0)", double(RandomInt(4, 0)), 4},
        {"RandomFloat(1, 0)", RandomFloat(1, 0), 1},
        {"RandomFloat(2, 2)", RandomFloat(2, 2), 2},
        {"RandomDouble(0.5, -0.5)", RandomDouble(0.5, -0.5), 0.5},
        {"RandomFloat(0, NaN)", RandomFloat(0, nan), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    EXPECT_TRUE(std::isnan(RandomFloat(nan, 1)));
    EXPECT_TRUE(std::isnan(RandomDouble(nan, 1)));
    EXPECT_EQ(RandomState(), 7u) << "no call above may draw";
}

// Finds a seed whose next raw draw is the wanted value (the low 16 bits of the state
// never affect the draw, so a search over the high bits is enough).
uint32_t SeedGiving(int32_t raw)
{
    for (uint32_t high = 0; high < 0x10000u; ++high) {
        uint32_t seed = high << 16;
        SeedRandom(seed);
        if (NextRandom() == raw) {
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives " << raw;
    return 0;
}

TEST(Random, RangeEndsAreReachable)
{
    struct Case {
        int32_t raw;
        float lo, hi;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 1, 0.0f},
        {32767, 0, 1, 1.0f},
        {0, 1e-7f, 4e-7f, 1e-7f},
        {32767, 0, 360, 360.0f},
    };
    for (const Case& c : cases) {
        SeedRandom(SeedGiving(c.raw));
        EXPECT_EQ(RandomFloat(c.lo, c.hi), c.expected) << c.raw << " in " << c.lo << ".." << c.hi;
    }
    SeedRandom(SeedGiving(32767));
    EXPECT_EQ(static_cast<float>(RandomDouble(-0.15, 0.15)), 0.15f);
    SeedRandom(SeedGiving(0));
    EXPECT_EQ(RandomDouble(-0.15, 0.15), -0.15);
    SeedRandom(SeedGiving(32767));
    EXPECT_EQ(RandomInt(0, 32767), 32767);
}

TEST(Random, IntMapsRawDrawsByRemainder)
{
    struct Case {
        int32_t raw;
        int32_t lo, hi;
        int32_t expected;
    };
    const Case cases[] = {
        {41, 0, 4, 1}, {32767, 0, 4, 2}, {0, 1, 4, 1}, {7, -3, 3, -3}, {32767, 1, 4, 4},
    };
    for (const Case& c : cases) {
        SeedRandom(SeedGiving(c.raw));
        uint32_t before = RandomState();
        EXPECT_EQ(RandomInt(c.lo, c.hi), c.expected) << c.raw;
        EXPECT_NE(RandomState(), before) << "one draw when lo < hi";
    }
    // The widest range neither overflows nor leaves it.
    SeedRandom(SeedGiving(12345));
    EXPECT_EQ(RandomInt(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()),
              std::numeric_limits<int32_t>::min() + 12345);
    EXPECT_EQ(StateAfter(1, 1), 1u * 214013u + 2531011u);
    EXPECT_EQ(StateAfter(0xFFFFFFFFu, 1), 0xFFFFFFFFu * 214013u + 2531011u) << "mod 2^32";
}

}  // namespace
