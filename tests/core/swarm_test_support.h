// Helpers for the swarm tests: a swarm built by the real set-up and then rearranged at
// chosen positions, the lists of the grid as index vectors, and raw-draw counting.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "color/color_scheme.h"
#include "swarm/random.h"
#include "swarm/setup.h"
#include "swarm/swarm.h"
#include "swarm/swarm_storage.h"

// Owns a Swarm for one test and releases it at the end.
struct OwnedSwarm {
    Swarm swarm{};
    OwnedSwarm() = default;
    OwnedSwarm(const OwnedSwarm&) = delete;
    OwnedSwarm& operator=(const OwnedSwarm&) = delete;
    ~OwnedSwarm() { DestroySwarm(&swarm); }
    Swarm* operator->() { return &swarm; }
    Swarm* get() { return &swarm; }
};

// Creates count butterflies the saver's way (seeded, Emerald, glow off).
inline void CreateTestSwarm(OwnedSwarm* owned, int32_t count, uint32_t seed = 1)
{
    SeedRandom(seed);
    CreateSwarm(owned->get(), count, 1e-7f, 0.12f, 800, 600, Emerald, false);
}

// Butterflies at the given positions, placed in index order (so each list ascends), at
// rest, with fade 0.5 rising; the swarm's other butterflies are made inactive.
inline void ArrangeButterflies(Swarm* swarm, std::initializer_list<Vec3> positions)
{
    int32_t i = 0;
    for (Vec3 p : positions) {
        Butterfly& b = swarm->butterflies[i];
        b.position = p;
        b.velocity = Vec3Zero();
        b.fade = 0.5f;
        b.fadeSpeed = 1e-7f;
        GridPlace(&swarm->grid, i, GridCellOf(p));
        ++i;
    }
    for (; i < swarm->count; ++i) {
        swarm->butterflies[i].active = 0;
        GridPlace(&swarm->grid, i, 999);
    }
}

// Indices of one cell's list, head first (bounded, in case the list is damaged).
inline std::vector<int32_t> ListOf(const NeighbourGrid& grid, int32_t cell)
{
    std::vector<int32_t> indices;
    for (const GridEntry* e = grid.cellHeads[cell];
         e != nullptr && static_cast<int32_t>(indices.size()) <= grid.entryCount; e = e->next) {
        indices.push_back(e->index);
    }
    return indices;
}

// The generator state that draws more raw draws from state would reach.
inline uint32_t StateAfterDraws(uint32_t state, int64_t draws)
{
    uint32_t saved = RandomState();
    SeedRandom(state);
    for (int64_t i = 0; i < draws; ++i) {
        NextRandom();
    }
    uint32_t result = RandomState();
    SeedRandom(saved);
    return result;
}
