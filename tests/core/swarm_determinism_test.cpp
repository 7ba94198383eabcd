// One seed gives one sequence of swarms, bit for bit, on every platform and in every
// build: a recorded fingerprint of the whole state after a run of mixed steps. When a
// change of the simulation is intended, record the new fingerprint printed on failure.
#include <gtest/gtest.h>

#include <cstring>

#include "saver/simulation_setup.h"
#include "settings/settings.h"
#include "swarm/flight.h"
#include "swarm_test_support.h"

namespace {

// FNV-1a over the bit patterns of every stored value.
struct Fingerprint {
    uint64_t hash = 14695981039346656037ull;
    void Add(uint32_t bits)
    {
        for (int i = 0; i < 4; ++i) {
            hash = (hash ^ ((bits >> (8 * i)) & 0xFFu)) * 1099511628211ull;
        }
    }
    void Add(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    void Add(Vec3 v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

uint64_t FingerprintOf(const Swarm& s)
{
    Fingerprint f;
    f.Add(RandomState());
    f.Add(static_cast<uint32_t>(s.currentScheme));
    f.Add(static_cast<uint32_t>(s.nextScheme));
    f.Add(s.cycleClock);
    f.Add(s.primaryColor);
    f.Add(s.secondaryColor);
    for (int32_t i = 0; i < s.count; ++i) {
        const Butterfly& b = s.butterflies[i];
        f.Add(b.colorMix);
        f.Add(b.fade);
        f.Add(b.fadeSpeed);
        f.Add(b.wingPhase);
        f.Add(b.wingRate);
        f.Add(b.position);
        f.Add(b.spawnDirection);
        f.Add(b.heading);
        f.Add(b.velocity);
        f.Add(b.maxSpeed);
        f.Add(b.maxForce);
        f.Add(static_cast<uint32_t>(s.grid.entries[i].cell));
    }
    return f.hash;
}

TEST(SwarmDeterminism, RecordedRunIsReproduced)
{
    OwnedSwarm owned;
    Settings settings = DefaultSettings();  // 0.5, Cycle, glow on
    SeedRandom(1);
    ASSERT_EQ(BuildSwarm(owned.get(), &settings, 800, 600), 0);
    const uint32_t stepsMs[] = {10, 10, 1, 10, 60000, 10, 250, 10, 10, 1};
    for (int frame = 0; frame < 3000; ++frame) {
        UpdateSwarm(owned.get(), stepsMs[frame % 10] * 1000u);
    }
    EXPECT_EQ(FingerprintOf(owned.swarm), 6098504735095141403ull);
}

}  // namespace
