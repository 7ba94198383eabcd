// The swarm's colours: the two schemes it starts with and the cycle that moves from one
// to the next every 30 seconds when the choice is Cycle.
#pragma once

#include <cstdint>

#include "swarm/swarm.h"

// Fills the colour state (all but glow): choice is 0..4 or 6 (Random resolved by the
// caller); Cycle, or any value that is no fixed scheme, draws the first scheme. Then
// the next scheme is drawn until it differs.
void ChooseSwarmColors(Swarm* swarm, int8_t choice, bool glow);
// When cycling: the clock advances, the last 5 seconds of each period blend towards the
// next scheme, and past the period the next becomes current and another is drawn.
void AdvanceColorCycle(Swarm* swarm, uint32_t elapsedMicroseconds);
