// The flight update: straight flight without steering, the near guard, inactive and
// empty swarms, respawn (draw order, stale cell), fade bounce and the wing beat.
#include <gtest/gtest.h>

#include <cmath>

#include "swarm/flight.h"
#include "swarm_test_support.h"
#include "support/vec3_expect.h"

namespace {

// With one butterfly no flocking rule finds a neighbour, and z = 0.7 brings in no guard push, so
// the update is reduced to position += velocity * step. Here x gains 1.5e-7 * 10000 = 0.0015.
TEST(Flight, LoneButterflyFliesStraightWithItsVelocityUntouched)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 1);
    ArrangeButterflies(owned.get(), {{0.5f, 0.5f, 0.7f}});
    Butterfly& b = owned->butterflies[0];
    // Longer than maxSpeed on purpose: with no steering it is not even clamped.
    b.velocity = Vec3Set(1.5e-7f, 2e-8f, -1e-7f);
    Vec3 velocity = b.velocity;
    Vec3 position = b.position;
    UpdateSwarm(owned.get(), 10000);
    ExpectVecEq(b.velocity, velocity);
    ExpectVecEq(b.position, Vec3Add(position, Vec3Scale(velocity, 10000.0f)));
    // The heading is the direction of flight flattened onto the x/z plane: y is set to 0 before
    // normalizing, so climbing or diving does not tilt it.
    ExpectVecEq(b.heading, Vec3Normalize(Vec3Set(velocity.x, 0.0f, velocity.z)));
    // The entry has to match the position after the move, so the update relists the butterfly once
    // it has flown.
    EXPECT_EQ(owned->grid.entries[0].cell, GridCellOf(b.position));
}

// At z = -0.5 the guard adds 5 * maxForce along +z to the velocity. The butterfly already flies at
// maxSpeed along x, so every push goes over the limit and the clamp turns the flight towards +z
// without making it faster.
TEST(Flight, NearGuardPushesTowardsTheFarSide)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 1);
    ArrangeButterflies(owned.get(), {{0.5f, 0.5f, -0.5f}});
    Butterfly& b = owned->butterflies[0];
    b.velocity = Vec3Set(b.maxSpeed, 0.0f, 0.0f);
    Vec3 guard = Vec3Set(0.0f, 0.0f, 5.0f * b.maxForce);
    for (int frame = 0; frame < 3; ++frame) {
        // This has to be worked out before the call, because the update overwrites the velocity it
        // starts from. Adding first and clamping second is part of what is tested.
        Vec3 expected = Vec3ClampLength(Vec3Add(b.velocity, guard), b.maxSpeed);
        UpdateSwarm(owned.get(), 1000);
        ExpectVecEq(b.velocity, expected);
    }
    EXPECT_GT(b.velocity.z, 0.0f);
    // 0.5003 is 0.5 plus three steps of 1000 us at 1e-7 per microsecond.
    EXPECT_FLOAT_EQ(b.fade, 0.5003f);  // outside but visible: not respawned
}

// A swarm of 0 butterflies is valid: creation returns 0 and the update must cope with having no
// records. One step of 60 seconds is enough to bring the colour scheme to its switch.
TEST(Flight, EmptySwarmAdvancesOnlyTheColourCycle)
{
    OwnedSwarm owned;
    SeedRandom(1);
    ASSERT_EQ(CreateSwarm(owned.get(), 0, 1e-7f, 0.12f, 800, 600, Cycle, false), 0);
    uint32_t state = RandomState();
    UpdateSwarm(owned.get(), 60000000);
    EXPECT_EQ(owned->cycleClock, 0u);  // switched, with one draw for the next scheme
    EXPECT_EQ(RandomState(), StateAfterDraws(state, 1));
}

// The second record meets every condition for a respawn except being active: it lies far outside
// the box, its fade is 0 and its fade speed is negative. If the active flag were ignored, the
// position and the random state would both change.
TEST(Flight, InactiveRecordIsLeftAlone)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 2);
    ArrangeButterflies(owned.get(), {{0.5f, 0.5f, 0.7f}, {5.0f, 5.0f, 5.0f}});
    Butterfly& b = owned->butterflies[1];
    b.active = 0;
    b.fade = 0.0f;
    b.fadeSpeed = -1e-7f;  // would respawn at once if it were updated
    b.velocity = Vec3Set(1e-7f, 0.0f, 0.0f);
    Butterfly before = b;
    uint32_t state = RandomState();
    UpdateSwarm(owned.get(), 10000);
    ExpectVecEq(b.position, before.position);
    EXPECT_EQ(b.fade, before.fade);
    EXPECT_EQ(b.wingPhase, before.wingPhase);
    // Position (5, 5, 5) is past the last slab on each axis, so it was listed under corner cell
    // 999 when arranged, and the update must leave it there.
    EXPECT_EQ(owned->grid.entries[1].cell, 999);
    EXPECT_EQ(RandomState(), state);
}

// A respawn needs two things at once: a fade that has run below 0 and a position outside the box.
// The first update meets only the second, since 0.3 - 10000 * 1e-7 = 0.299. The next one meets
// both.
TEST(Flight, RespawnDrawsSixValuesAndKeepsTheOldCell)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 1);
    Swarm* s = owned.get();
    ArrangeButterflies(s, {{1.5f, 0.5f, 0.7f}});  // right of maxX
    Butterfly& b = s->butterflies[0];
    b.velocity = Vec3Set(1e-7f, 0.0f, 0.0f);
    b.fade = 0.3f;
    b.fadeSpeed = -1e-7f;
    uint32_t state = RandomState();
    UpdateSwarm(s, 10000);  // still visible: flies on outside the box
    EXPECT_EQ(RandomState(), state);
    EXPECT_GT(b.position.x, 1.5f);

    // One step takes off 0.001, so 0.0005 ends below 0.
    b.fade = 0.0005f;
    Vec3 velocity = b.velocity;
    Vec3 heading = b.heading;
    float wingPhase = b.wingPhase;
    // The update moves and relists the butterfly before it handles the fade, so the cell it leaves
    // behind belongs to the point it had flown to, not to the new random position.
    int32_t oldCell = GridCellOf(Vec3Add(b.position, Vec3Scale(velocity, 10000.0f)));
    UpdateSwarm(s, 10000);  // fade runs below 0 outside the box: respawn

    // Going back to the saved state replays the draws the respawn made. They are separate
    // statements in the order z, y, x for the position and then for the direction, because
    // swapping two of them would give other values.
    SeedRandom(state);
    float z = static_cast<float>(RandomDouble(s->minZ, s->maxZ));
    float y = static_cast<float>(RandomDouble(s->minY, s->maxY));
    float x = static_cast<float>(RandomDouble(s->minX, s->maxX));
    float dz = static_cast<float>(RandomDouble(-1.0, 1.0));
    float dy = static_cast<float>(RandomDouble(-0.15, 0.15));
    float dx = static_cast<float>(RandomDouble(-1.0, 1.0));
    uint32_t afterSix = RandomState();
    ExpectVecEq(b.position, Vec3Set(x, y, z));
    ExpectVecEq(b.spawnDirection, Vec3Normalize(Vec3Set(dx, dy, dz)));
    // Only the position and the spawn direction are drawn anew; velocity and heading carry over.
    ExpectVecEq(b.velocity, velocity);
    ExpectVecEq(b.heading, heading);
    EXPECT_EQ(b.fade, 0.0f);
    EXPECT_EQ(b.fadeSpeed, -1e-7f);  // the turn comes on the next update
    EXPECT_NE(b.wingPhase, wingPhase);
    EXPECT_EQ(s->grid.entries[0].cell, oldCell);  // stale until the next update
    EXPECT_EQ(ListOf(s->grid, oldCell), (std::vector<int32_t>{0}));

    SeedRandom(afterSix);
    // At rest the butterfly stays on its respawn point inside the box, so the fade below 0 must
    // bounce this time instead of causing another respawn.
    b.velocity = Vec3Zero();
    UpdateSwarm(s, 10000);
    EXPECT_EQ(RandomState(), afterSix);  // inside the box now: no draw
    EXPECT_EQ(b.fade, 0.0f);
    EXPECT_EQ(b.fadeSpeed, 1e-7f);
    EXPECT_EQ(s->grid.entries[0].cell, GridCellOf(b.position));
}

TEST(Flight, FadeBouncesAtBothEnds)
{
    struct Case {
        const char* name;
        Vec3 position;
        float fade;
        float fadeSpeed;
        float expectedFade;
        float expectedSpeed;
    };
    OwnedSwarm probe;
    CreateTestSwarm(&probe, 1);
    // The face case needs the box's real limit, so a spare swarm is made just to read it. A
    // butterfly exactly on the face still counts as inside and bounces.
    const float maxX = probe->maxX;
    const Case cases[] = {
        {"top", {0.5f, 0.5f, 0.7f}, 0.99f, 2e-7f, 1.0f, -2e-7f},
        {"bottom", {0.5f, 0.5f, 0.7f}, 0.01f, -2e-7f, 0.0f, 2e-7f},
        {"bottom on the box face x = maxX", {maxX, 0.5f, 0.7f}, 0.01f, -2e-7f, 0.0f, 2e-7f},
        {"inside the range", {0.5f, 0.5f, 0.7f}, 0.5f, -2e-7f, 0.48f, -2e-7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSwarm owned;
        CreateTestSwarm(&owned, 1);
        ArrangeButterflies(owned.get(), {c.position});
        Butterfly& b = owned->butterflies[0];
        b.fade = c.fade;
        b.fadeSpeed = c.fadeSpeed;
        uint32_t state = RandomState();
        // The step changes the fade by 100000 * 2e-7 = 0.02: 0.99 would reach 1.01 and is held at
        // 1, 0.01 would reach -0.01 and is held at 0. Reaching an end also flips the sign of the
        // fade speed, while 0.5 just falls to 0.48.
        UpdateSwarm(owned.get(), 100000);
        EXPECT_FLOAT_EQ(b.fade, c.expectedFade);
        EXPECT_EQ(b.fadeSpeed, c.expectedSpeed);
        // An unchanged x and an unchanged random state together show that no respawn took place.
        EXPECT_EQ(b.position.x, c.position.x);
        EXPECT_EQ(RandomState(), state);
    }
}

TEST(Flight, WingPhaseWrapsAndRateFollowsTheClimb)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 1);
    ArrangeButterflies(owned.get(), {{0.5f, 0.5f, 0.7f}});
    Butterfly& b = owned->butterflies[0];
    // At rest n.y is 0: rate = 0.5 * 0.000045 + wingRate + 0.000005 = 5e-5 deg/us.
    b.wingRate = 2.25e-5f;
    b.wingPhase = 359.9f;
    UpdateSwarm(owned.get(), 10000);  // + 0.5 degrees
    // 359.9 + 0.5 = 360.4, which wraps to 0.4.
    EXPECT_NEAR(b.wingPhase, 0.4f, 1e-3f);

    struct Case {
        const char* name;
        Vec3 velocity;
        double rate;
    };
    // The climb adds 0.000045 * (n.y + 1) / 2 + 0.000005 to the wing rate, where n.y is 1 straight
    // up, -1 straight down and 0 in level flight. In one second that makes 80, 35 and 57.5
    // degrees, all short of a wrap.
    const Case cases[] = {
        {"climbing", {0.0f, 1e-7f, 0.0f}, 3e-5 + 0.00005},
        {"diving", {0.0f, -1e-7f, 0.0f}, 3e-5 + 0.000005},
        {"level", {1e-7f, 0.0f, 0.0f}, 3e-5 + 0.0000275},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeButterflies(owned.get(), {{0.5f, 0.5f, 0.7f}});
        b.velocity = c.velocity;
        b.wingRate = 3e-5f;
        b.wingPhase = 0.0f;
        UpdateSwarm(owned.get(), 1000000);  // one second
        EXPECT_NEAR(b.wingPhase, c.rate * 1e6, 1e-3);
    }
    // The longest step still leaves the phase in [0, 360).
    b.wingPhase = 359.99997f;
    // The level case's velocity and rate still apply, so 60 seconds add 3450 degrees, more than
    // nine turns. Taking off 360 once would not be enough.
    UpdateSwarm(owned.get(), 60000000);
    EXPECT_GE(b.wingPhase, 0.0f);
    EXPECT_LT(b.wingPhase, 360.0f);
}

}  // namespace
