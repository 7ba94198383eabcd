// Building the swarm: derived values from the settings, the grid, the butterflies
// with their 12 draws each, and the shared set-up used by the saver and the tools.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "swarm/swarm.h"

// quantity * 130 + 20 in double, rounded to float, then down to an integer: 20..150.
int32_t SwarmCountFromQuantity(float quantity);
float SpeedScaleFromSetting(float speed);      // speed * 1e-8
float ButterflySizeFromSetting(float size);    // size * 0.03

// Resolves Random (5) to a fixed scheme with one RandomInt(0, 4); other values pass.
int8_t ResolveColorChoice(int8_t colorScheme);

// Fills every field of swarm; 0 on success, 1 when storage cannot be allocated.
int32_t CreateSwarm(Swarm* swarm, int32_t count, float speedScale, float butterflySize,
                    int32_t width, int32_t height, int8_t choice, bool glow);
int32_t SetUpNeighbourGrid(NeighbourGrid* grid, int32_t cells, int32_t entries);
int32_t CreateButterflies(Swarm* swarm, int32_t count);
void InitButterfly(Swarm* swarm, int32_t index, float fadeSpeed);
// The draws that place a butterfly, at creation and at every respawn: a point of the
// flight box (drawn z, then y, then x) and a mostly horizontal unit direction (drawn
// z, then y in [-0.15, 0.15], then x).
Vec3 DrawFlightBoxPoint(const Swarm* swarm);
Vec3 DrawSpawnDirection();
// Forwards to the host's diagnostic hook.
void ReportDiagnostic(int32_t level, const char* format, int32_t value);

// The saver's set-up after seeding: resolve the colour choice, then CreateSwarm from
// the settings and the client size. Returns CreateSwarm's result.
int32_t BuildSwarm(Swarm* swarm, const Settings* settings, int32_t width, int32_t height);
