// The three neighbour rules, read-only over the swarm's grid.
#pragma once

#include <cstdint>

#include "swarm/swarm.h"

// Mean position of the butterflies closer than 0.25, or zero.
Vec3 ComputeCohesion(const Swarm* swarm, int32_t index, int32_t* neighbourCount);
// Mean spawnDirection of the same butterflies, or zero.
Vec3 ComputeAlignment(const Swarm* swarm, int32_t index, int32_t* neighbourCount);
// Unit vector away from the butterflies closer than 0.1, or zero.
Vec3 ComputeSeparation(const Swarm* swarm, int32_t index, int32_t* neighbourCount);
