// The simulation set up from the Settings: the count, speed and size they map onto, the
// flight box that follows, and a Random choice resolved by one draw before creation.
#include <gtest/gtest.h>

#include <cmath>

#include "saver/simulation_setup.h"
#include "settings/settings.h"
#include "swarm_test_support.h"

namespace {

// The defaults (size 4, speed 10) with the three values the dialog sets.
Settings TestSettings(float quantity, int8_t colorScheme, bool glow)
{
    Settings settings = DefaultSettings();
    settings.quantity = quantity;
    settings.colorScheme = colorScheme;
    settings.glow = glow;
    return settings;
}

TEST(SimulationSetUp, CountFromQuantity)
{
    struct Case {
        float quantity;
        int32_t count;
    };
    const Case cases[] = {{0.0f, 20},   {0.07f, 29}, {0.5f, 85},  {1.0f, 150},        {0.01f, 21},
                          {0.99f, 148}, {-0.5f, 20}, {7.0f, 150}, {std::nanf(""), 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(SwarmCountFromQuantity(c.quantity), c.count) << c.quantity;
    }
    // Whole percentages Q give the integer part of 1.3 Q + 20.
    for (int q = 0; q <= 100; ++q) {
        float quantity = static_cast<float>(q / 100.0);
        EXPECT_EQ(SwarmCountFromQuantity(quantity), (13 * q) / 10 + 20) << q;
    }
}

TEST(SimulationSetUp, DerivedValuesAndFlightBox)
{
    OwnedSwarm owned;
    Settings settings = TestSettings(0.0f, Emerald, false);
    SeedRandom(1);
    ASSERT_EQ(BuildSwarm(owned.get(), &settings, 640, 480), 0);
    EXPECT_EQ(owned->speedScale, static_cast<float>(1e-7));
    EXPECT_EQ(owned->butterflySize, static_cast<float>(0.12));
    EXPECT_FLOAT_EQ(owned->maxY, 1.46f);
    EXPECT_EQ(owned->maxY, 1.46000004f);
    EXPECT_EQ(owned->minY, -0.340000004f);
    EXPECT_EQ(owned->minX, -0.340000004f);
    EXPECT_EQ(owned->maxX, 1.34000003f);
    EXPECT_EQ(owned->maxZ, 1.0f);
    EXPECT_EQ(owned->minZ, 0.47f);
    EXPECT_EQ(owned->viewWidth, 640);
    EXPECT_EQ(owned->viewHeight, 480);
    EXPECT_EQ(owned->count, 20);
    EXPECT_EQ(owned->grid.cellCount, 1000);
    EXPECT_EQ(owned->grid.entryCount, 20);
}

TEST(SimulationSetUp, RandomIsResolvedByOneDrawBeforeCreation)
{
    Settings random = TestSettings(0.5f, Random, false);
    OwnedSwarm built;
    SeedRandom(4242);
    ASSERT_EQ(BuildSwarm(built.get(), &random, 800, 600), 0);

    SeedRandom(4242);
    int8_t scheme = static_cast<int8_t>(RandomInt(0, 4));
    OwnedSwarm fixed;
    ASSERT_EQ(CreateSwarm(fixed.get(), 85, 1e-7f, 0.12f, 800, 600, scheme, false), 0);

    EXPECT_FALSE(built->cycling);
    EXPECT_EQ(built->currentScheme, scheme);
    EXPECT_EQ(built->butterflies[84].position.x, fixed->butterflies[84].position.x);
    EXPECT_EQ(built->butterflies[84].wingRate, fixed->butterflies[84].wingRate);

    // Cycle takes no draw before creation: the colour set-up draws the first scheme.
    Settings cycle = TestSettings(0.5f, Cycle, false);
    OwnedSwarm cycled;
    SeedRandom(4242);
    ASSERT_EQ(BuildSwarm(cycled.get(), &cycle, 800, 600), 0);
    EXPECT_TRUE(cycled->cycling);
    EXPECT_EQ(cycled->currentScheme, scheme);
}

}  // namespace
