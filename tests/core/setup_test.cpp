// Building the swarm from plain numbers: the butterflies' draws and their order, and the
// allocation failure paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/fake_platform.h"
#include "swarm/color_cycle.h"
#include "swarm_test_support.h"

namespace {

// Checks each butterfly's starting record against the ranges its values are drawn from, then
// checks that the grid filed it under the cell of its position.
TEST(SwarmSetUp, ButterfliesStartOnTheirSpawnDirectionAtTopSpeed)
{
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 150, 12345);
    const Swarm& s = owned.swarm;
    for (int32_t i = 0; i < s.count; ++i) {
        const Butterfly& b = s.butterflies[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.active, 1);
        EXPECT_GE(b.maxSpeed, 1e-7f * 0.95f);
        EXPECT_LE(b.maxSpeed, 1e-7f * 1.05f);
        // The product is taken in double and narrowed once. Multiplying by 0.01f could round to a
        // neighbouring float and break the exact comparison.
        EXPECT_EQ(b.maxForce, static_cast<float>(b.maxSpeed * 0.01));
        float speed = std::sqrt(Vec3LengthSquared(b.velocity));
        // The tolerance scales with maxSpeed because speeds are near 1e-7; a fixed 1e-6 would
        // accept even a butterfly at rest.
        EXPECT_NEAR(speed, b.maxSpeed, b.maxSpeed * 1e-6f);
        // With spawnDirection of unit length, the dot product over the speed is the cosine of the
        // angle between them, so 1 means the same direction.
        EXPECT_NEAR(Vec3Dot(b.velocity, b.spawnDirection) / speed, 1.0f, 1e-6f);
        EXPECT_NEAR(Vec3LengthSquared(b.spawnDirection), 1.0f, 1e-6f);
        EXPECT_EQ(b.heading.y, 0.0f);
        EXPECT_NEAR(Vec3LengthSquared(b.heading), 1.0f, 1e-6f);
        EXPECT_GE(b.fadeSpeed, 1e-7f);
        EXPECT_LE(b.fadeSpeed, 4e-7f);
        EXPECT_GE(b.wingRate, 3e-5f);
        EXPECT_LE(b.wingRate, 5e-5f);
        EXPECT_GE(b.wingPhase, 0.0f);
        // 360 itself is accepted at creation, while the long-run test requires a phase below 360
        // after each update.
        EXPECT_LE(b.wingPhase, 360.0f);
        EXPECT_TRUE(b.position.x >= s.minX && b.position.x <= s.maxX);
        EXPECT_TRUE(b.position.y >= s.minY && b.position.y <= s.maxY);
        EXPECT_TRUE(b.position.z >= s.minZ && b.position.z <= s.maxZ);
        EXPECT_EQ(s.grid.entries[i].cell, GridCellOf(b.position));
    }
    // Every list ascends, and together they hold each butterfly once.
    int32_t listed = 0;
    for (int32_t c = 0; c < 1000; ++c) {
        // ListOf stops after entryCount + 1 indices, so a list that loops still ends here and then
        // fails the ascending check.
        std::vector<int32_t> list = ListOf(s.grid, c);
        for (size_t k = 1; k < list.size(); ++k) {
            EXPECT_LT(list[k - 1], list[k]) << "cell " << c;
        }
        listed += static_cast<int32_t>(list.size());
    }
    EXPECT_EQ(listed, s.count);
}

// The colour set-up's draws depend on the scheme drawn, so they are replayed on a scratch
// swarm; after them come exactly 12 draws per butterfly, in InitButterfly's order.
TEST(SwarmSetUp, TwelveDrawsPerButterflyInOrder)
{
    for (int8_t choice : {Emerald, Ruby, Cycle}) {
        SCOPED_TRACE(static_cast<int>(choice));
        Swarm scratch{};
        SeedRandom(99);
        ChooseSwarmColors(&scratch, choice, true);
        // Marks where the butterflies' draws begin. The scratch run must use the same seed, choice
        // and glow flag as the real creation below.
        uint32_t afterColours = RandomState();

        OwnedSwarm owned;
        SeedRandom(99);
        ASSERT_EQ(CreateSwarm(owned.get(), 85, 1e-7f, 0.12f, 800, 600, choice, true), 0);
        // For 85 butterflies that is 1020 draws. StateAfterDraws puts the generator's state back,
        // so the order in which the two arguments are evaluated doesn't matter.
        EXPECT_EQ(RandomState(), StateAfterDraws(afterColours, 12 * 85));

        // Butterfly 0 replayed by hand from the state after the colours.
        const Swarm& s = owned.swarm;
        SeedRandom(afterColours);
        float fadeSpeed = RandomFloat(1e-7f, 4e-7f);
        float colorMix = RandomFloat(0.0f, 1.0f);
        float fade = RandomFloat(0.0f, 1.0f);
        // Position and direction are drawn z, y, x. Separate statements fix that order, which C++
        // wouldn't guarantee for draws written as arguments of one call.
        float z = static_cast<float>(RandomDouble(s.minZ, s.maxZ));
        float y = static_cast<float>(RandomDouble(s.minY, s.maxY));
        float x = static_cast<float>(RandomDouble(s.minX, s.maxX));
        float dz = static_cast<float>(RandomDouble(-1.0, 1.0));
        float dy = static_cast<float>(RandomDouble(-0.15, 0.15));
        float dx = static_cast<float>(RandomDouble(-1.0, 1.0));
        float maxSpeed = RandomFloat(1e-7f * 0.95f, 1e-7f * 1.05f);
        float wingPhase = RandomFloat(0.0f, 360.0f);
        float wingRate = RandomFloat(3e-5f, 5e-5f);
        const Butterfly& b = s.butterflies[0];
        EXPECT_EQ(b.fadeSpeed, fadeSpeed);
        EXPECT_EQ(b.colorMix, colorMix);
        EXPECT_EQ(b.fade, fade);
        EXPECT_EQ(b.position.x, x);
        EXPECT_EQ(b.position.y, y);
        EXPECT_EQ(b.position.z, z);
        // The drawn components are normalized before comparing, since the butterfly stores a unit
        // direction.
        Vec3 direction = Vec3Normalize(Vec3Set(dx, dy, dz));
        EXPECT_EQ(b.spawnDirection.x, direction.x);
        EXPECT_EQ(b.spawnDirection.y, direction.y);
        EXPECT_EQ(b.spawnDirection.z, direction.z);
        EXPECT_EQ(b.maxSpeed, maxSpeed);
        EXPECT_EQ(b.wingPhase, wingPhase);
        EXPECT_EQ(b.wingRate, wingRate);
    }
}

// Fails the n-th allocation (1-based) from now on, once.
int gAllocationsLeft = 0;
void* FailingAllocator(size_t count, size_t size)
{
    // Starting from 2, the first call leaves 1 and succeeds, the second reaches 0 and fails, and
    // later calls go negative and succeed.
    if (--gAllocationsLeft == 0) {
        return nullptr;
    }
    return std::calloc(count, size);
}

TEST(SwarmSetUp, AllocationFailureIsReportedAndReturnsOne)
{
    // The grid's heads, its entries, then the butterflies.
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        // Discards earlier messages so that the comparison below sees only this round's report.
        FakeTakeDiagnostics();
        gAllocationsLeft = failing;
        SetSwarmAllocator(FailingAllocator);
        OwnedSwarm owned;
        SeedRandom(1);
        int32_t result = CreateSwarm(owned.get(), 20, 1e-7f, 0.12f, 800, 600, Cycle, true);
        // Restored before the checks and before owned is destroyed, so the counting allocator
        // serves this one creation only.
        SetSwarmAllocator(nullptr);
        EXPECT_EQ(result, 1);
        // A failed creation must leave an empty swarm whichever allocation failed, because
        // OwnedSwarm's destructor still passes it to DestroySwarm.
        EXPECT_EQ(owned->count, 0);
        EXPECT_EQ(owned->butterflies, nullptr);
        EXPECT_EQ(FakeTakeDiagnostics(), "3:CBError 1\n");
    }
    // And the allocator is back: a normal build works and reports nothing.
    OwnedSwarm owned;
    CreateTestSwarm(&owned, 20);
    EXPECT_EQ(owned->count, 20);
    EXPECT_EQ(FakeTakeDiagnostics(), "");
}

}  // namespace
