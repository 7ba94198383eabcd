// The EGL configuration choice: exact XRGB8888 first, the pixel-format scoring among
// those.
#include "host/wayland/egl_config_choice.h"

#include <EGL/egl.h>

namespace {

// Judges EGL configurations from plain attribute records, without an EGL call of its own.
// ChooseEglConfig walks the list once, drops what IsExactXrgb8888 refuses, has DescribeEglConfig
// turn the rest into pixel-format descriptions and keeps the index of the highest score. Nothing
// is stored between calls.
uint8_t ClampToByte(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace

bool IsExactXrgb8888(const EglConfigTraits* config)
{
    if (config->red != 8 || config->green != 8 || config->blue != 8 || config->alpha != 0)
        return false;
    if ((config->surfaceTypes & EGL_WINDOW_BIT) == 0) return false;
    if ((config->renderableTypes & EGL_OPENGL_BIT) == 0) return false;
    // A visual of 0 passes because the sizes above have already ruled out alpha and ten-bit
    // channels; a different named format is refused even with sizes 8/8/8/0.
    return config->nativeVisual == 0 || config->nativeVisual == kDrmFormatXrgb8888;
}

PixelFormatDescription DescribeEglConfig(const EglConfigTraits* config)
{
    PixelFormatDescription format{};
    // A window surface of EGL is always double-buffered.
    if ((config->surfaceTypes & EGL_WINDOW_BIT) != 0) {
        format.flags |= kPixelFormatDrawToWindow | kPixelFormatDoubleBuffer;
    }
    if ((config->surfaceTypes & EGL_PIXMAP_BIT) != 0) format.flags |= kPixelFormatDrawToBitmap;
    if ((config->renderableTypes & EGL_OPENGL_BIT) != 0) format.flags |= kPixelFormatSupportOpenGL;
    if (config->caveat == EGL_SLOW_CONFIG) format.flags |= kPixelFormatGenericFormat;
    if (config->caveat == EGL_NON_CONFORMANT_CONFIG) {
        format.flags |= kPixelFormatGenericFormat | kPixelFormatGenericAccelerated;
    }
    format.pixelType = kPixelTypeRgba;
    // Clamped because a bare cast would wrap: 256 would become 0.
    format.colorBits = ClampToByte(config->bufferSize);
    format.depthBits = ClampToByte(config->depth);
    return format;
}

int32_t ChooseEglConfig(const EglConfigTraits* configs, int32_t count)
{
    int32_t best = -1;
    // A configuration must score above 0 to be taken, otherwise the result stays -1, as for an
    // empty list. Scores of 5, 9 and 9 give index 1.
    int32_t bestScore = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!IsExactXrgb8888(&configs[i])) continue;
        PixelFormatDescription format = DescribeEglConfig(&configs[i]);
        int32_t score = ScorePixelFormat(&format, &kSaverPixelFormatWishes);
        if (score > bestScore) {  // the earlier of two equal ones stays
            bestScore = score;
            best = i;
        }
    }
    return best;
}
