// The swarm that the sim's options describe, for glimmerwing-sim and glimmerwing-render.
#pragma once

#include <cstdint>

#include "sim_options.h"
#include "swarm/swarm.h"

// The saver's settings with the tool's quantity, colours and glow (size and speed are
// fixed), the generator seeded with the tool's seed, and the swarm built for the view.
// Returns the set-up's result: 0, or 1 after the diagnostic hook has said why.
int32_t BuildSimSwarm(const SimOptions* options, Swarm* swarm);
