// The three neighbour rules, read-only over the swarm's grid.
#pragma once

#include <cstdint>

#include "swarm/swarm.h"

// Mean position of the butterflies closer than 0.25, or zero.
Vec3 ComputeCohesion(const Swarm* swarm, int32_t index, int32_t* neighbourCount);
// Mean spawnDirection of the same butterflies, or zero.
Vec3 ComputeAlignment(const Swarm* swarm, int32_t index, int32_t* neighbourCount);
// Cohesion and alignment from one scan; bit-identical to calling the two rules, whose
// neighbours are the same butterflies.
void ComputeCohesionAndAlignment(const Swarm* swarm, int32_t index, Vec3* cohesion, Vec3* alignment,
                                 int32_t* neighbourCount);
// Unit vector away from the butterflies closer than 0.1, or zero.
Vec3 ComputeSeparation(const Swarm* swarm, int32_t index, int32_t* neighbourCount);
