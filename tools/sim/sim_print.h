// The text format of glimmerwing-sim: one block per printed frame, floats as %.9g of
// the stored 32-bit value, integers in decimal.
#pragma once

#include <cstdint>
#include <cstdio>

#include "swarm/swarm.h"

void PrintFrame(FILE* out, uint64_t frame, uint64_t timeMicroseconds, uint32_t rngState,
                const Swarm* swarm);
