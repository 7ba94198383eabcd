// The swarm the sim's options describe, set up as the saver sets up its own.
#include "sim_swarm.h"

#include "saver/simulation_setup.h"
#include "settings/settings.h"
#include "swarm/random.h"

int32_t BuildSimSwarm(const SimOptions* options, Swarm* swarm)
{
    Settings settings = DefaultSettings();
    settings.quantity = options->quantity;
    settings.colorScheme = options->colorScheme;
    settings.glow = options->glow;
    SeedRandom(options->seed);
    return BuildSwarm(swarm, &settings, options->viewWidth, options->viewHeight);
}
