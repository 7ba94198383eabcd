// A long run: 150 butterflies through 100,000 frames whose steps range from 1 ms to the
// clock's 60,000 ms, with every invariant of the records checked after every frame, and
// every respawn seen as a jump away from where the butterfly's velocity took it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "swarm/flight.h"
#include "swarm_test_support.h"

namespace {

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool InsideFlightBox(const Swarm& s, Vec3 p)
{
    return p.x >= s.minX && p.x <= s.maxX && p.y >= s.minY && p.y <= s.maxY && p.z >= s.minZ &&
           p.z <= s.maxZ;
}

// A butterfly not respawned ends the frame exactly where its velocity took it (the same
// float operations as the update's); a respawned one is elsewhere, at a drawn point of
// the box, invisible, having left the box.
::testing::AssertionResult RespawnIsSound(const Swarm& s, const Butterfly& b, Vec3 before, float dt,
                                          bool* respawned)
{
    Vec3 flown = Vec3Add(before, Vec3Scale(b.velocity, dt));
    *respawned = !Same(b.position, flown);
    if (!*respawned) return ::testing::AssertionSuccess();
    if (!InsideFlightBox(s, b.position)) {
        return ::testing::AssertionFailure() << "respawned outside the box";
    }
    if (InsideFlightBox(s, flown)) {
        return ::testing::AssertionFailure() << "respawned without leaving the box";
    }
    if (b.fade != 0.0f) return ::testing::AssertionFailure() << "respawned with fade " << b.fade;
    return ::testing::AssertionSuccess();
}

// Every entry is on at most one list, at most once, lists are acyclic, each listed
// entry records the cell it is listed under, and every active butterfly is listed.
::testing::AssertionResult GridIsSound(const Swarm& s, std::vector<int32_t>* seenIn)
{
    const NeighbourGrid& g = s.grid;
    seenIn->assign(static_cast<size_t>(g.entryCount), -1);
    for (int32_t c = 0; c < g.cellCount; ++c) {
        int32_t steps = 0;
        for (const GridEntry* e = g.cellHeads[c]; e != nullptr; e = e->next) {
            if (++steps > g.entryCount) {
                return ::testing::AssertionFailure() << "cycle in cell " << c;
            }
            int32_t i = static_cast<int32_t>(e - g.entries);
            if (i < 0 || i >= g.entryCount || e->index != i) {
                return ::testing::AssertionFailure() << "foreign entry in cell " << c;
            }
            if ((*seenIn)[i] != -1) {
                return ::testing::AssertionFailure()
                       << "entry " << i << " in cells " << (*seenIn)[i] << " and " << c;
            }
            if (e->cell != c) {
                return ::testing::AssertionFailure()
                       << "entry " << i << " records cell " << e->cell << ", listed in " << c;
            }
            (*seenIn)[i] = c;
        }
    }
    for (int32_t i = 0; i < s.count; ++i) {
        if (s.butterflies[i].active != 0 && (*seenIn)[i] == -1) {
            return ::testing::AssertionFailure() << "active butterfly " << i << " not listed";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ButterflyIsSound(const Butterfly& b)
{
    if (!IsFinite(b.position) || !IsFinite(b.velocity) || !IsFinite(b.spawnDirection) ||
        !IsFinite(b.heading) || !std::isfinite(b.fade) || !std::isfinite(b.wingPhase)) {
        return ::testing::AssertionFailure() << "not finite";
    }
    float speed = std::sqrt(Vec3LengthSquared(b.velocity));
    if (speed > b.maxSpeed * (1.0f + 1e-6f)) {  // the clamp's own rounding only
        return ::testing::AssertionFailure() << "speed " << speed << " > " << b.maxSpeed;
    }
    if (!(b.fade >= 0.0f && b.fade <= 1.0f)) {
        return ::testing::AssertionFailure() << "fade " << b.fade;
    }
    if (!(b.wingPhase >= 0.0f && b.wingPhase < 360.0f)) {
        return ::testing::AssertionFailure() << "wingPhase " << b.wingPhase;
    }
    return ::testing::AssertionSuccess();
}

TEST(SwarmLongRun, InvariantsHoldAfterEveryFrame)
{
    OwnedSwarm owned;
    SeedRandom(20261222);
    ASSERT_EQ(CreateSwarm(owned.get(), 150, 1e-7f, 0.12f, 800, 600, Cycle, true), 0);
    Swarm& s = owned.swarm;
    std::vector<int32_t> seenIn;
    ASSERT_TRUE(GridIsSound(s, &seenIn));

    // Steps from a generator of the test's own, so the swarm's draws stay untouched:
    // mostly 10 ms, often 1 ms, sometimes anything up to 1 s, and about 20 times 60 s.
    uint32_t pick = 12345;
    int respawns = 0;
    std::vector<Vec3> before(static_cast<size_t>(s.count));
    for (int frame = 1; frame <= 100000; ++frame) {
        pick = pick * 1664525u + 1013904223u;
        uint32_t roll = pick >> 8;
        uint32_t stepMs = 10;
        if (roll % 5000 == 0) {
            stepMs = 60000;
        } else if (roll % 10 == 1) {
            stepMs = 1;
        } else if (roll % 50 == 2) {
            stepMs = 1 + (roll / 1000) % 1000;
        }
        for (int32_t i = 0; i < s.count; ++i) before[i] = s.butterflies[i].position;
        UpdateSwarm(&s, stepMs * 1000u);
        for (int32_t i = 0; i < s.count; ++i) {
            const Butterfly& b = s.butterflies[i];
            ASSERT_TRUE(ButterflyIsSound(b)) << "butterfly " << i << ", frame " << frame;
            bool respawned = false;
            ASSERT_TRUE(
                RespawnIsSound(s, b, before[i], static_cast<float>(stepMs * 1000u), &respawned))
                << "butterfly " << i << ", frame " << frame;
            respawns += respawned ? 1 : 0;
        }
        ASSERT_TRUE(GridIsSound(s, &seenIn)) << "frame " << frame;
        ASSERT_NE(s.currentScheme, s.nextScheme) << "frame " << frame;
        ASSERT_LE(s.cycleClock, s.cyclePeriod) << "frame " << frame;
    }
    EXPECT_GT(respawns, 0);  // the long steps did carry butterflies out of the box
}

}  // namespace
