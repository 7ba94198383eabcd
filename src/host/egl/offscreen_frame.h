// One frame drawn the way the saver's frame driver draws it, minus the swap: for the GL
// tests, the benchmarks and glimmerwing-render, which have no window to show it in.
#pragma once

#include <cstdint>

#include "render/display_lists.h"
#include "render/glow_coverage.h"
#include "render/textures.h"
#include "swarm/swarm.h"

// The fixed state set once at start: viewport, clear colour, texturing and blending on,
// alpha blending, smooth shading, clear depth 1, and a first clear.
void SetUpOffscreenRendering(int32_t width, int32_t height);
// Clear to black, additive blending, the butterflies with or without glow, alpha
// blending back, with the window's glow coverage or nullptr; ends with glFinish so that
// the frame is complete when it returns.
void DrawOffscreenFrame(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                        GlowCoverage* coverage);
