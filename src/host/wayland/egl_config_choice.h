// Choosing the EGL configuration of the saver's Wayland surfaces: only an exact
// XRGB8888 one (8 bits of red, green and blue, no alpha) will do, since an alpha channel
// lets the desktop show through the cleared background and a 10-bit format costs the
// compositor a conversion on every frame. Among those the pixel-format scoring decides.
// Pure: the EGL side reads the attributes, this part chooses.
#pragma once

#include <cstdint>

#include "saver/pixel_format.h"

// The attributes of one EGL configuration that the choice looks at.
struct EglConfigTraits {
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t alpha;
    int32_t bufferSize;
    int32_t depth;
    int32_t surfaceTypes;     // EGL_SURFACE_TYPE bits
    int32_t renderableTypes;  // EGL_RENDERABLE_TYPE bits
    int32_t caveat;           // EGL_CONFIG_CAVEAT
    int32_t nativeVisual;     // EGL_NATIVE_VISUAL_ID: a DRM format code, or 0 when unknown
};

// DRM's code for XRGB8888 ("XR24"), as EGL reports native visuals on Wayland.
constexpr int32_t kDrmFormatXrgb8888 = 0x34325258;

// 8/8/8 with no alpha, desktop OpenGL on a window, and, when the configuration names its
// format, XRGB8888.
bool IsExactXrgb8888(const EglConfigTraits* config);
// The configuration's properties as the pixel-format scoring knows them.
PixelFormatDescription DescribeEglConfig(const EglConfigTraits* config);
// The index of the best-scoring exact XRGB8888 configuration, or -1 when there is none.
int32_t ChooseEglConfig(const EglConfigTraits* configs, int32_t count);
