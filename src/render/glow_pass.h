// The glow pass: the butterflies rendered small, blurred and stretched behind the frame,
// then drawn sharp on top; and the clear of what it reads.
#pragma once

#include "render/display_lists.h"
#include "render/glow_coverage.h"
#include "render/textures.h"
#include "swarm/swarm.h"

// Clears to the clear colour what DrawSwarmWithGlow reads of the frame: without glow the
// whole window, with glow only the square of its small render, since its stretched
// background replaces every other pixel. The depth buffer is left alone: nothing tests
// depth, so nothing ever reads it.
void ClearForSwarm(const Swarm* swarm);
// With glow, `coverage` (the window's, or nullptr) confines the blurs and the stretch to
// where the half-size image has light; the picture is the same either way.
void DrawSwarmWithGlow(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                       float frameFade, GlowCoverage* coverage);
