// Drawing the butterflies and the glow pass.
#pragma once

#include "render/display_lists.h"
#include "render/textures.h"
#include "swarm/swarm.h"

// Draws the active butterflies with additive blending, each one's alpha scaled by frameFade; a
// zero baseList in lists selects flat squares instead of wings. Blending stays enabled afterwards.
void DrawButterflies(const Swarm* swarm, const TextureSet* textures,
                     const DisplayListSet* lists, float frameFade);
void DrawButterflyModel(float wingOpening, const DisplayListSet* lists);
void DrawSwarmWithGlow(const Swarm* swarm, const TextureSet* textures,
                       const DisplayListSet* lists, float frameFade);
void DrawTextureWindowQuad(float sw, float sh, float s0, float t0);
void DrawPlacedQuad(float qw, float qh, float x0, float y0);
