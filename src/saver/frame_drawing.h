// The OpenGL side of the frame driver, without any host: the fixed state set once per
// window and the drawing of one frame. The saver, the offscreen tools, the benchmarks
// and the GL tests all draw through these, so every picture is the saver's picture.
#pragma once

#include <cstdint>

#include "render/display_lists.h"
#include "render/glow_coverage.h"
#include "render/textures.h"
#include "swarm/swarm.h"

constexpr float kFrameFade = 1.0f;

// Viewport, black clear colour, texturing and blending on, alpha blending, smooth
// shading, clear depth 1, and a first clear.
void ApplyFixedRenderingState(int32_t width, int32_t height);
// Clear to black (what the drawing reads of the frame), additive blending, the butterflies with or
// without glow, alpha blending back; `coverage` is the window's glow coverage or nullptr. The swap
// is the caller's.
void DrawFrame(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
               GlowCoverage* coverage);
