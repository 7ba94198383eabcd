// The simulation set up from the Settings: the mapping of the dialog's values onto the
// swarm's count, speed and size, and the swarm built with them.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "swarm/swarm.h"

// quantity * 130 + 20 in double, rounded to float, then down to an integer: 20..150.
int32_t SwarmCountFromQuantity(float quantity);
float SpeedScaleFromSetting(float speed);    // speed * 1e-8
float ButterflySizeFromSetting(float size);  // size * 0.03

// After seeding: the colour choice resolved (Random takes one draw), then CreateSwarm
// with the mapped values and the client size. Returns CreateSwarm's result.
int32_t BuildSwarm(Swarm* swarm, const Settings* settings, int32_t width, int32_t height);
