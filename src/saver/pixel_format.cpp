// Pixel-format scoring. The points are powers of two, so each row of the table outweighs
// every row below it together: OpenGL on a window, then the depth wish, double
// buffering, acceleration, the exact size wishes, RGBA, and a few tie-breakers.
#include "saver/pixel_format.h"

namespace {

bool Has(const PixelFormatDescription* format, uint32_t flag)
{
    return (format->flags & flag) != 0;
}

bool IsSoftware(const PixelFormatDescription* format)
{
    return Has(format, kPixelFormatGenericFormat) && !Has(format, kPixelFormatGenericAccelerated);
}

bool IsPartlyAccelerated(const PixelFormatDescription* format)
{
    return Has(format, kPixelFormatGenericFormat) && Has(format, kPixelFormatGenericAccelerated);
}

bool IsFullDriver(const PixelFormatDescription* format)
{
    return !Has(format, kPixelFormatGenericFormat) && !Has(format, kPixelFormatGenericAccelerated);
}

// Only the generic-accelerated bit on its own is neither software nor accelerated.
bool IsAccelerated(const PixelFormatDescription* format)
{
    return IsPartlyAccelerated(format) || IsFullDriver(format);
}

}  // namespace

int32_t ScorePixelFormat(const PixelFormatDescription* format, const PixelFormatWishes* wishes)
{
    const int32_t colorBits = format->colorBits;
    const int32_t depthBits = format->depthBits;
    const bool doubleBuffered = Has(format, kPixelFormatDoubleBuffer);
    int32_t score = 0;
    if (Has(format, kPixelFormatSupportOpenGL) && Has(format, kPixelFormatDrawToWindow))
        score += 0x8000;
    if (wishes->wantedDepthBits == -1 || (wishes->wantedDepthBits > 0 && depthBits > 0))
        score += 0x4000;
    if (wishes->wantedDoubleBuffer == -1 || (wishes->wantedDoubleBuffer == 0 && !doubleBuffered) ||
        (wishes->wantedDoubleBuffer == 1 && doubleBuffered)) {
        score += 0x2000;
    }
    if (wishes->wantedAcceleration == -1 ||
        (wishes->wantedAcceleration == 0 && IsSoftware(format)) ||
        (wishes->wantedAcceleration == 1 && IsAccelerated(format))) {
        score += 0x1000;
    }
    if (wishes->wantedColorBits == -1 || wishes->wantedColorBits == colorBits) score += 0x800;
    if (wishes->wantedDepthBits == -1 || wishes->wantedDepthBits == depthBits) score += 0x400;
    if (format->pixelType != kPixelTypeColorIndex) score += 0x80;
    if (IsAccelerated(format)) score += 0x40;
    if (colorBits >= 16) score += 0x20;
    if (depthBits >= 16) score += 0x10;
    if (colorBits == 16) score += 8;
    if (depthBits == 16) score += 4;
    if (IsFullDriver(format)) score += 2;
    if (Has(format, kPixelFormatDrawToBitmap)) score += 1;
    return score;
}

int32_t PickPixelFormat(const PixelFormatDescription* formats, int32_t count,
                        const PixelFormatWishes* wishes)
{
    int32_t bestScore = 0;
    int32_t bestIndex = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t score = ScorePixelFormat(&formats[i], wishes);
        if (score > bestScore) {  // strictly greater: an equal later score keeps the earlier
            bestScore = score;
            bestIndex = i + 1;
        }
    }
    return bestIndex;
}
