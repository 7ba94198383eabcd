// The per-frame flight update of the whole swarm.
#pragma once

#include <cstdint>

#include "swarm/swarm.h"

// Advances every active butterfly, in index order, then the colour cycle.
void UpdateSwarm(Swarm* swarm, uint32_t elapsedMicroseconds);
