// The buffer sizes and scales of a Wayland surface at a fractional or an integer scale.
#include "host/wayland/surface_scaling.h"

namespace {

constexpr SurfaceScaling Unscaled(int32_t width, int32_t height) { return {width, height, 1, 1}; }

// length * scale / 120, rounded half away from zero (lengths are positive), at least 1;
// -1 past INT32_MAX.
int64_t FractionalLength(int32_t length, uint32_t scale)
{
    int64_t scaled =
        (int64_t{length} * scale + kFractionalScaleDenominator / 2) / kFractionalScaleDenominator;
    if (scaled > INT32_MAX) return -1;
    return scaled > 0 ? scaled : 1;
}

}  // namespace

SurfaceScaling ChooseSurfaceScaling(int32_t width, int32_t height, uint32_t preferredScale,
                                    int32_t integerScale, bool bufferScaleSettable)
{
    if (preferredScale > 0) {
        int64_t bufferWidth = FractionalLength(width, preferredScale);
        int64_t bufferHeight = FractionalLength(height, preferredScale);
        if (bufferWidth < 0 || bufferHeight < 0) return Unscaled(width, height);
        int64_t text = (int64_t{preferredScale} + kFractionalScaleDenominator / 2) /
                       kFractionalScaleDenominator;
        return {static_cast<int32_t>(bufferWidth), static_cast<int32_t>(bufferHeight), 1,
                text > 1 ? static_cast<int32_t>(text) : 1};
    }
    int64_t scale = integerScale > 1 && bufferScaleSettable ? integerScale : 1;
    if (int64_t{width} * scale > INT32_MAX || int64_t{height} * scale > INT32_MAX) {
        return Unscaled(width, height);
    }
    int32_t whole = static_cast<int32_t>(scale);
    return {width * whole, height * whole, whole, whole};
}
