// The GL objects a window draws its frames with (textures, wing lists, the glow
// coverage) and the fixed GL state, created once per window in one order, so that the
// saver, the offscreen tools, the benchmarks and the GL tests all start alike.
#pragma once

#include <cstdint>

#include "render/display_lists.h"
#include "render/glow_coverage.h"
#include "render/textures.h"

struct WindowGraphics {
    TextureSet textures;
    DisplayListSet lists;
    GlowCoverage* coverage;  // created and freed with the window; nullptr: none
};

// For a client area of width by height, with the context current: the textures, the
// wing lists, the window's glow coverage, then the fixed rendering state.
void CreateWindowGraphics(WindowGraphics* graphics, int32_t width, int32_t height);
// Deletes the textures and the wing lists and frees the glow coverage, with the window's
// context current (the names are the context's: a window rebuilt in the same context
// would otherwise keep every earlier set alive). Leaves the record zeroed, so a second
// call does nothing.
void DestroyWindowGraphics(WindowGraphics* graphics);
