// The swarm's colours: the set-up of the two schemes and the 30-second cycle.
#include <gtest/gtest.h>

#include "color/color_scheme.h"
#include "swarm/color_cycle.h"
#include "swarm/random.h"
#include "swarm/swarm.h"
#include "support/vec3_expect.h"

namespace {

// Runs the colour logic on a bare Swarm: ChooseSwarmColors sets the two schemes and the starting
// colours, then AdvanceColorCycle is fed time steps in microseconds. The random generator is
// seeded before each set-up, because the choice of schemes depends on it. Reading its state
// afterwards shows whether a step made a draw, and seeding with that state replays the draw.
TEST(ColorCycle, FixedChoiceNeverChanges)
{
    Swarm swarm{};
    SeedRandom(3);
    swarm.glow = false;
    ChooseSwarmColors(&swarm, Amber, false);
    EXPECT_FALSE(swarm.cycling);
    EXPECT_EQ(swarm.currentScheme, Amber);
    EXPECT_NE(swarm.nextScheme, Amber);
    // Taken after the set-up, so the comparison at the end covers the steps alone.
    uint32_t state = RandomState();
    // The steps add up to about 150 s, five times the cycle period, yet neither clock nor colours
    // may move.
    for (uint32_t step : {1000u, 25000000u, 5000000u, 60000000u, 60000000u}) {
        AdvanceColorCycle(&swarm, step);
    }
    ExpectVecEq(swarm.primaryColor, {1.0f, 0.8f, 0.35f});
    ExpectVecEq(swarm.secondaryColor, {1.0f, 0.99f, 0.35f});
    EXPECT_EQ(swarm.cycleClock, 0u);
    EXPECT_EQ(RandomState(), state);
}

TEST(ColorCycle, CycleTiming)
{
    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow);
        Swarm swarm{};
        swarm.glow = glow;
        SeedRandom(11);
        ChooseSwarmColors(&swarm, Cycle, glow);
        ASSERT_TRUE(swarm.cycling);
        EXPECT_EQ(swarm.cycleFadeTime, 5000000u);
        EXPECT_EQ(swarm.cyclePeriod, 30000000u);
        int8_t first = swarm.currentScheme;
        int8_t second = swarm.nextScheme;
        Vec3 p0 = PrimaryColor(first, glow), p1 = PrimaryColor(second, glow);
        Vec3 s0 = SecondaryColor(first, glow), s1 = SecondaryColor(second, glow);

        // 2500 steps of 10,000 make 25,000,000, which is the period less the fade time: the last
        // moment at which the first scheme still shows unmixed.
        for (int i = 0; i < 2500; ++i) {
            AdvanceColorCycle(&swarm, 10000);  // 25 s in 10 ms frames
        }
        ExpectVecEq(swarm.primaryColor, p0);
        ExpectVecEq(swarm.secondaryColor, s0);

        // The blend factor is (27.5 - 25) / 5 = 0.5.
        AdvanceColorCycle(&swarm, 2500000);  // 27.5 s: halfway
        ExpectVecEq(swarm.primaryColor, Vec3Add(p0, Vec3Scale(Vec3Sub(p1, p0), 0.5f)));
        ExpectVecEq(swarm.secondaryColor, Vec3Add(s0, Vec3Scale(Vec3Sub(s1, s0), 0.5f)));

        AdvanceColorCycle(&swarm, 2500000);  // exactly 30 s: blend complete, no switch
        // Written as a blend with factor 1, because in float p0 + (p1 - p0) need not equal p1 to
        // the last bit.
        ExpectVecEq(swarm.primaryColor, Vec3Add(p0, Vec3Sub(p1, p0)));
        EXPECT_EQ(swarm.currentScheme, first);
        // The switch needs a clock above the period; reaching it exactly is not enough.
        EXPECT_EQ(swarm.cycleClock, 30000000u);

        uint32_t state = RandomState();
        AdvanceColorCycle(&swarm, 1000);  // just past: the switch, one RandomInt(1, 4)
        EXPECT_EQ(swarm.currentScheme, second);
        EXPECT_EQ(swarm.cycleClock, 0u);
        ExpectVecEq(swarm.primaryColor, p1);
        ExpectVecEq(swarm.secondaryColor, s1);
        // Reseeding with the state saved before the switch repeats its draw. For example, second =
        // 3 and r = 4 give 7 % 5 = 2; as r is 1 to 4, the result can never be second itself.
        SeedRandom(state);
        int32_t r = RandomInt(1, 4);
        EXPECT_EQ(swarm.nextScheme, (second + r) % 5);
    }
}

TEST(ColorCycle, LongStepJumpsStraightToTheSwitch)
{
    Swarm swarm{};
    SeedRandom(5);
    ChooseSwarmColors(&swarm, Cycle, false);
    int8_t second = swarm.nextScheme;
    // Twice the period in one step still makes a single switch, and the time left over is dropped:
    // the clock restarts at 0.
    AdvanceColorCycle(&swarm, 60000000);
    EXPECT_EQ(swarm.currentScheme, second);
    EXPECT_EQ(swarm.cycleClock, 0u);
    ExpectVecEq(swarm.primaryColor, PrimaryColor(second, false));
}

TEST(ColorCycle, NextSchemeNeverEqualsCurrent)
{
    for (uint32_t seed = 0; seed < 300; ++seed) {
        for (int8_t choice : {Emerald, Lapis, Amber, Amethyst, Ruby, Cycle}) {
            Swarm swarm{};
            SeedRandom(seed);
            ChooseSwarmColors(&swarm, choice, seed % 2 == 0);
            ASSERT_NE(swarm.currentScheme, swarm.nextScheme) << seed;
            ASSERT_GE(swarm.currentScheme, 0);
            ASSERT_LE(swarm.currentScheme, 4);
            ASSERT_GE(swarm.nextScheme, 0);
            ASSERT_LE(swarm.nextScheme, 4);
            if (choice != Cycle) {
                ASSERT_EQ(swarm.currentScheme, choice);
            }
        }
        Swarm swarm{};
        SeedRandom(seed);
        ChooseSwarmColors(&swarm, Cycle, false);
        for (int k = 0; k < 20; ++k) {
            int8_t next = swarm.nextScheme;
            // From a clock of 0 this is the shortest step that passes the period, so each call
            // switches exactly once.
            AdvanceColorCycle(&swarm, 30000001);
            ASSERT_EQ(swarm.currentScheme, next);
            ASSERT_NE(swarm.currentScheme, swarm.nextScheme);
        }
    }
}

}  // namespace
