// How a Wayland surface's buffers are scaled: at the compositor's preferred fractional
// scale (wp_fractional_scale_v1, in 120ths) with buffer scale 1, a viewport showing the
// buffer at the surface's size; else at the output's integer scale through
// wl_surface.set_buffer_scale.
#pragma once

#include <cstdint>

struct SurfaceScaling {
    int32_t bufferWidth;  // the buffer's size in pixels
    int32_t bufferHeight;
    int32_t bufferScale;  // wl_surface.set_buffer_scale: 1 at a fractional scale
    int32_t textScale;    // -fps's text: whole device pixels to a pixel at 1x, at least 1
};

// The denominator of wp_fractional_scale_v1's preferred scale.
constexpr uint32_t kFractionalScaleDenominator = 120;

// The scaling of a surface of width by height (surface coordinates, at least 1 each).
// preferredScale: the fractional scale in 120ths, 0 without one (no viewporter, or not
// told yet); each side is then rounded half away from zero, as fractional-scale-v1 says
// for toplevels, to at least 1 pixel. integerScale: the output's wl_output.scale, taken
// without a fractional scale where the surface can be told its buffer scale
// (bufferScaleSettable: wl_surface version 3 on). A buffer that would pass INT32_MAX
// on either side is taken at scale 1.
SurfaceScaling ChooseSurfaceScaling(int32_t width, int32_t height, uint32_t preferredScale,
                                    int32_t integerScale, bool bufferScaleSettable);
