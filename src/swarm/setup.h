// Building the swarm from plain numbers: the grid, the butterflies with their 12 draws
// each, and the resolution of a Random colour choice.
#pragma once

#include <cstdint>

#include "swarm/swarm.h"

// Resolves Random (5) to a fixed scheme with one RandomInt(0, 4); other values pass.
int8_t ResolveColorChoice(int8_t colorScheme);

// Fills every field of swarm; 0 on success, 1 when storage cannot be allocated.
int32_t CreateSwarm(Swarm* swarm, int32_t count, float speedScale, float butterflySize,
                    int32_t width, int32_t height, int8_t choice, bool glow);
int32_t CreateNeighbourGrid(NeighbourGrid* grid, int32_t cells, int32_t entries);
int32_t CreateButterflies(Swarm* swarm, int32_t count);
void InitButterfly(Swarm* swarm, int32_t index, float fadeSpeed);
// The draws that place a butterfly, at creation and at every respawn: a point of the
// flight box (drawn z, then y, then x) and a mostly horizontal unit direction (drawn
// z, then y in [-0.15, 0.15], then x).
Vec3 DrawFlightBoxPoint(const Swarm* swarm);
Vec3 DrawSpawnDirection();
// Forwards to the host's diagnostic hook.
void ReportDiagnostic(int32_t level, const char* format, int32_t value);
