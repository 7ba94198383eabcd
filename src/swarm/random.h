// The simulation's only source of randomness: one 32-bit linear congruential state
// with 15-bit raw draws. The order of draws is part of the behaviour, so one seed
// always gives one sequence of swarms. No platform generator is used anywhere.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
// The saver's seeding: the first call of the process seeds the generator; later calls
// (another output, a rebuild) leave it to draw on, so no two savers repeat a flock.
void SeedRandomOnce(uint32_t seed);
// Raw draw, 0 to 32767.
int32_t NextRandom();
// Closed ranges; when lo >= hi (or a bound is NaN) lo comes back and nothing is drawn.
int32_t RandomInt(int32_t lo, int32_t hi);
float RandomFloat(float lo, float hi);
double RandomDouble(double lo, double hi);

// The raw generator state, for tools and tests that check determinism.
uint32_t RandomState();
// Back to the state before the first seeding, for tests that start a saver afresh.
void ResetRandom();
