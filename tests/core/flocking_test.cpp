// The flocking rules: the 0.25 and 0.1 thresholds with their precision, the own entry
// skipped, the search box around the recorded (possibly stale) cell, and the order of
// the sums.
#include <gtest/gtest.h>

#include "swarm/flocking.h"
#include "swarm_test_support.h"
#include "support/vec3_expect.h"

namespace {

struct Rules {
    Vec3 cohesion;
    int32_t cohesionCount;
    Vec3 alignment;
    int32_t alignmentCount;
    Vec3 separation;
    int32_t separationCount;
};

Rules RulesOf(const Swarm* swarm, int32_t index)
{
    Rules r{};
    r.cohesion = ComputeCohesion(swarm, index, &r.cohesionCount);
    r.alignment = ComputeAlignment(swarm, index, &r.alignmentCount);
    r.separation = ComputeSeparation(swarm, index, &r.separationCount);
    // The shared scan must agree bit for bit with the two separate rules.
    Vec3 c, a;
    int32_t n = -1;
    ComputeCohesionAndAlignment(swarm, index, &c, &a, &n);
    EXPECT_EQ(n, r.cohesionCount);
    EXPECT_EQ(c.x, r.cohesion.x);
    EXPECT_EQ(c.y, r.cohesion.y);
    EXPECT_EQ(c.z, r.cohesion.z);
    EXPECT_EQ(a.x, r.alignment.x);
    EXPECT_EQ(a.y, r.alignment.y);
    EXPECT_EQ(a.z, r.alignment.z);
    return r;
}

TEST(Flocking, NeighbourCountsAtTheThresholds)
{
    struct Case {
        const char* name;
        Vec3 other;
        int32_t cohesionCount;
        int32_t separationCount;
    };
    const Case cases[] = {
        {"far away", {0.9f, 0.9f, 0.9f}, 0, 0},
        {"exactly 0.25 apart", {0.75f, 0.5f, 0.5f}, 0, 0},
        {"0.24 apart", {0.74f, 0.5f, 0.5f}, 1, 0},
        {"0.24 apart, other cell row", {0.5f, 0.26f, 0.5f}, 1, 0},
        // d^2 is exactly the float nearest 0.01, below the double 0.01: accepted.
        {"d^2 = 0.01f", {0.559000313f, 0.580740094f, 0.5f}, 1, 1},
        {"0.05 apart", {0.55f, 0.5f, 0.5f}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSwarm owned;
        CreateTestSwarm(&owned, 2);
        ArrangeButterflies(owned.get(), {{0.5f, 0.5f, 0.5f}, c.other});
        for (int32_t i = 0; i < 2; ++i) {
            Rules r = RulesOf(owned.get(), i);
            EXPECT_EQ(r.cohesionCount, c.cohesionCount);
            EXPECT_EQ(r.alignmentCount, c.cohesionCount);
            EXPECT_EQ(r.separationCount, c.separationCount);
            if (c.cohesionCount == 0) {
                ExpectVecEq(r.cohesion, Vec3Zero());
                ExpectVecEq(r.alignment, Vec3Zero());
            }
            if (c.separationCount == 0) {
                ExpectVecEq(r.separation, Vec3Zero());
            }
        }
    }
}

TEST(Flocking, TwoCloseButterfliesSeeEachOther)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 2);
    ArrangeButterflies(owned.get(), {{0.5f, 0.5f, 0.5f}, {0.55f, 0.5f, 0.5f}});
    Swarm* s = owned.get();
    Rules r0 = RulesOf(s, 0);
    ExpectVecEq(r0.cohesion, s->butterflies[1].position);
    ExpectVecEq(r0.alignment, s->butterflies[1].spawnDirection);
    ExpectVecEq(r0.separation, {-1.0f, 0.0f, 0.0f});  // away from the other, unit length
    Rules r1 = RulesOf(s, 1);
    ExpectVecEq(r1.cohesion, s->butterflies[0].position);
    ExpectVecEq(r1.separation, {1.0f, 0.0f, 0.0f});
}

TEST(Flocking, NeighbourOnTheSamePointCountsButDoesNotPush)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 2);
    ArrangeButterflies(owned.get(), {{0.3f, 0.3f, 0.6f}, {0.3f, 0.3f, 0.6f}});
    Rules r = RulesOf(owned.get(), 0);
    EXPECT_EQ(r.cohesionCount, 1);
    EXPECT_EQ(r.separationCount, 1);
    ExpectVecEq(r.separation, Vec3Zero());
    ExpectVecEq(r.cohesion, {0.3f, 0.3f, 0.6f});
}

TEST(Flocking, LoneButterflyIgnoresItsOwnEntry)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 1);
    ArrangeButterflies(owned.get(), {{0.5f, 0.5f, 0.5f}});
    Rules r = RulesOf(owned.get(), 0);
    EXPECT_EQ(r.cohesionCount, 0);
    EXPECT_EQ(r.separationCount, 0);
    ExpectVecEq(r.cohesion, Vec3Zero());
}

// The box is centred on the cell recorded in the grid entry, not on the present
// position: butterfly 0 sits at (0.42, 0.42, 0.42) but is listed under corner cell 0,
// so it finds neighbours listed within slabs 0..3 (radius 3) or 0..1 (radius 1) only.
TEST(Flocking, SearchBoxAroundTheRecordedCornerCell)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 4);
    Swarm* s = owned.get();
    ArrangeButterflies(s, {{0.42f, 0.42f, 0.42f},     // slabs 4,4,4
                           {0.39f, 0.39f, 0.39f},     // cell 333: inside radius 3
                           {0.41f, 0.41f, 0.405f},    // cell 444: outside radius 3
                           {0.41f, 0.39f, 0.395f}});  // cell 433: outside (x slab 4)
    GridPlace(&s->grid, 0, 0);
    Rules r = RulesOf(s, 0);
    EXPECT_EQ(r.cohesionCount, 1);
    ExpectVecEq(r.cohesion, s->butterflies[1].position);
    // Radius 1 reaches only slabs 0..1: even butterfly 1 (0.05 away) is not searched.
    EXPECT_EQ(r.separationCount, 0);
    GridPlace(&s->grid, 1, 111);
    r = RulesOf(s, 0);
    EXPECT_EQ(r.separationCount, 1);  // listed in reach now; its real distance decides
    // The others find butterfly 0 only where it is listed: cell 0 is 4 slabs from 444,
    // so butterfly 2 sees 1 (cell 111) and 3 (cell 433) but not 0, 0.02 away.
    Rules r2 = RulesOf(s, 2);
    EXPECT_EQ(r2.cohesionCount, 2);
    EXPECT_EQ(r2.cohesion.x, (s->butterflies[1].position.x + s->butterflies[3].position.x) / 2.0f);
}

TEST(Flocking, BorderCellsAndTheDistanceTest)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 3);
    Swarm* s = owned.get();
    // All three are listed under cell 0; only the first two are close to each other.
    ArrangeButterflies(s, {{-0.3f, -0.3f, -0.2f}, {-0.25f, -0.32f, -0.21f}, {-2.0f, -2.0f, -2.0f}});
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s->grid.entries[i].cell, 0);
    }
    EXPECT_EQ(RulesOf(s, 0).cohesionCount, 1);
    EXPECT_EQ(RulesOf(s, 0).separationCount, 1);
    EXPECT_EQ(RulesOf(s, 2).cohesionCount, 0);
}

// The three neighbours' x coordinates were chosen so that the float sums in different
// orders round differently; the sum follows ascending cell number, then list order.
TEST(Flocking, SumsInCellThenListOrder)
{
    const float a = 0.503036916f, b = 0.520011067f, c = 0.480021298f;
    ASSERT_NE((a + b) + c, (a + c) + b);
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 4);
    Swarm* s = owned.get();
    ArrangeButterflies(
        s, {{0.5f, 0.45f, 0.45f}, {c, 0.45f, 0.45f}, {a, 0.45f, 0.45f}, {b, 0.45f, 0.45f}});
    // Listed together under cell 544 (c's own cell is 444), as a, b, c.
    GridPlace(&s->grid, 2, 544);
    GridPlace(&s->grid, 3, 544);
    GridPlace(&s->grid, 1, 544);
    ASSERT_EQ(ListOf(s->grid, 544), (std::vector<int32_t>{0, 2, 3, 1}));
    Rules r = RulesOf(s, 0);
    ASSERT_EQ(r.cohesionCount, 3);
    EXPECT_EQ(r.cohesion.x, ((a + b) + c) / 3.0f);

    // Relisted under its own cell 444 (x slab 4), c comes first.
    GridPlace(&s->grid, 1, GridCellOf(s->butterflies[1].position));
    ASSERT_EQ(s->grid.entries[1].cell, 444);
    r = RulesOf(s, 0);
    EXPECT_EQ(r.cohesion.x, ((c + a) + b) / 3.0f);
}

}  // namespace
