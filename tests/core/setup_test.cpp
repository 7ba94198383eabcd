// Building the swarm: values derived from the settings, the flight box, the butterflies'
// draws and their order, the Random resolution and the allocation failure paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/fake_platform.h"
#include "swarm_test_support.h"

namespace {

Settings TestSettings(float quantity, int8_t colorScheme, bool glow)
{
    return Settings{quantity, 4.0f, 10.0f, colorScheme, glow};
}

TEST(SwarmSetUp, CountFromQuantity)
{
    struct Case {
        float quantity;
        int32_t count;
    };
    const Case cases[] = {{0.0f, 20},  {0.07f, 29}, {0.5f, 85},  {1.0f, 150},
                          {0.01f, 21}, {0.99f, 148}, {-0.5f, 20}, {7.0f, 150},
                          {std::nanf(""), 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(SwarmCountFromQuantity(c.quantity), c.count) << c.quantity;
    }
    // Whole percentages Q give the integer part of 1.3 Q + 20.
    for (int q = 0; q <= 100; ++q) {
        float quantity = static_cast<float>(q / 100.0);
        EXPECT_EQ(SwarmCountFromQuantity(quantity), (13 * q) / 10 + 20) << q;
    }
}

TEST(SwarmSetUp, DerivedValuesAndFlightBox)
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
        EXPECT_EQ(b.maxForce, static_cast<float>(b.maxSpeed * 0.01));
        float speed = std::sqrt(Vec3LengthSquared(b.velocity));
        EXPECT_NEAR(speed, b.maxSpeed, b.maxSpeed * 1e-6f);
        EXPECT_NEAR(Vec3Dot(b.velocity, b.spawnDirection) / speed, 1.0f, 1e-6f);
        EXPECT_NEAR(Vec3LengthSquared(b.spawnDirection), 1.0f, 1e-6f);
        EXPECT_EQ(b.heading.y, 0.0f);
        EXPECT_NEAR(Vec3LengthSquared(b.heading), 1.0f, 1e-6f);
        EXPECT_GE(b.fadeSpeed, 1e-7f);
        EXPECT_LE(b.fadeSpeed, 4e-7f);
        EXPECT_GE(b.wingRate, 3e-5f);
        EXPECT_LE(b.wingRate, 5e-5f);
        EXPECT_GE(b.wingPhase, 0.0f);
        EXPECT_LE(b.wingPhase, 360.0f);
        EXPECT_TRUE(b.position.x >= s.minX && b.position.x <= s.maxX);
        EXPECT_TRUE(b.position.y >= s.minY && b.position.y <= s.maxY);
        EXPECT_TRUE(b.position.z >= s.minZ && b.position.z <= s.maxZ);
        EXPECT_EQ(s.grid.entries[i].cell, GridCellOf(b.position));
    }
    // Every list ascends, and together they hold each butterfly once.
    int32_t listed = 0;
    for (int32_t c = 0; c < 1000; ++c) {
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
        SetUpSwarmColors(&scratch, choice, true);
        uint32_t afterColours = RandomState();

        OwnedSwarm owned;
        SeedRandom(99);
        ASSERT_EQ(CreateSwarm(owned.get(), 85, 1e-7f, 0.12f, 800, 600, choice, true), 0);
        EXPECT_EQ(RandomState(), StateAfterDraws(afterColours, 12 * 85));

        // Butterfly 0 replayed by hand from the state after the colours.
        const Swarm& s = owned.swarm;
        SeedRandom(afterColours);
        float fadeSpeed = RandomFloat(1e-7f, 4e-7f);
        float colorMix = RandomFloat(0.0f, 1.0f);
        float fade = RandomFloat(0.0f, 1.0f);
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
        Vec3 direction = Vec3Normalize(Vec3Set(dx, dy, dz));
        EXPECT_EQ(b.spawnDirection.x, direction.x);
        EXPECT_EQ(b.spawnDirection.y, direction.y);
        EXPECT_EQ(b.spawnDirection.z, direction.z);
        EXPECT_EQ(b.maxSpeed, maxSpeed);
        EXPECT_EQ(b.wingPhase, wingPhase);
        EXPECT_EQ(b.wingRate, wingRate);
    }
}

TEST(SwarmSetUp, RandomIsResolvedByOneDrawBeforeCreation)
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

// Fails the n-th allocation (1-based) from now on, once.
int gAllocationsLeft = 0;
void* FailingAllocator(size_t count, size_t size)
{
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
        FakeTakeDiagnostics();
        gAllocationsLeft = failing;
        SetSwarmAllocator(FailingAllocator);
        OwnedSwarm owned;
        SeedRandom(1);
        int32_t result = CreateSwarm(owned.get(), 20, 1e-7f, 0.12f, 800, 600, Cycle, true);
        SetSwarmAllocator(nullptr);
        EXPECT_EQ(result, 1);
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
