// Drawing every active butterfly of the swarm once, in its own perspective.
#pragma once

#include "render/display_lists.h"
#include "render/textures.h"
#include "swarm/swarm.h"

void DrawButterflies(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                     float frameFade);
