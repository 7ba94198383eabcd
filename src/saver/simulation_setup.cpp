// From the Settings to the simulation's plain numbers, and the swarm built from them.
#include "saver/simulation_setup.h"

#include <cmath>

#include "swarm/setup.h"

int32_t SwarmCountFromQuantity(float quantity)
{
    // The store keeps quantity in [0, 1]; anything else (NaN included) is pulled in so
    // the count stays 20..150.
    if (!(quantity >= 0.0f)) {
        quantity = 0.0f;
    }
    if (quantity > 1.0f) {
        quantity = 1.0f;
    }
    float count = static_cast<float>(static_cast<double>(quantity) * 130.0 + 20.0);
    return static_cast<int32_t>(std::floor(count));
}

float SpeedScaleFromSetting(float speed)
{
    return static_cast<float>(static_cast<double>(speed) * 1e-8);
}

float ButterflySizeFromSetting(float size)
{
    return static_cast<float>(static_cast<double>(size) * 0.03);
}

int32_t BuildSwarm(Swarm* swarm, const Settings* settings, int32_t width, int32_t height)
{
    int8_t choice = ResolveColorChoice(settings->colorScheme);
    return CreateSwarm(
        swarm, SwarmCountFromQuantity(settings->quantity), SpeedScaleFromSetting(settings->speed),
        ButterflySizeFromSetting(settings->size), width, height, choice, settings->glow);
}
