// One frame drawn the way the saver's frame driver draws it, minus the swap: for the GL
// tests, the benchmarks and glimmerwing-render, which have no window to show it in.
#pragma once

#include <cstdint>

#include "render/display_lists.h"
#include "render/glow_coverage.h"
#include "render/textures.h"
#include "swarm/swarm.h"

// Clear to black, additive blending, the butterflies with or without glow, alpha
// blending back, with the window's glow coverage or nullptr; ends with glFinish so that
// the frame is complete when it returns.
void DrawOffscreenFrame(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                        GlowCoverage* coverage);
