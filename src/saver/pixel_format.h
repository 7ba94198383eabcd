// Choosing the pixel format of the saver window: every format the device offers is
// described by the few properties below and scored against four wishes. Pure: the host
// turns its own format list (PIXELFORMATDESCRIPTOR, GLX framebuffer configurations)
// into descriptions and sets the format that wins.
#pragma once

#include <cstdint>

// Flag bits of a description; the values are those of the Windows descriptor's flags,
// so the Windows host copies them unchanged.
constexpr uint32_t kPixelFormatDoubleBuffer = 0x1;
constexpr uint32_t kPixelFormatDrawToWindow = 0x4;
constexpr uint32_t kPixelFormatDrawToBitmap = 0x8;
constexpr uint32_t kPixelFormatSupportOpenGL = 0x20;
constexpr uint32_t kPixelFormatGenericFormat = 0x40;         // set for software formats
constexpr uint32_t kPixelFormatGenericAccelerated = 0x1000;  // with the above: partly accelerated

constexpr uint8_t kPixelTypeRgba = 0;
constexpr uint8_t kPixelTypeColorIndex = 1;

struct PixelFormatDescription {
    uint32_t flags;     // kPixelFormat* bits
    uint8_t pixelType;  // kPixelTypeRgba or kPixelTypeColorIndex
    uint8_t colorBits;
    uint8_t depthBits;
};

// Each wish is -1 when any value will do.
struct PixelFormatWishes {
    int32_t wantedColorBits;     // a colour depth in bits
    int32_t wantedDepthBits;     // a depth-buffer size in bits
    int32_t wantedDoubleBuffer;  // 1 double-buffered, 0 single-buffered
    int32_t wantedAcceleration;  // 1 accelerated, 0 software
};

// What the saver asks for: double-buffered and accelerated, sizes free.
constexpr PixelFormatWishes kSaverPixelFormatWishes = {-1, -1, 1, 1};

// The sum of the score table's points that the format earns under the wishes.
int32_t ScorePixelFormat(const PixelFormatDescription* format, const PixelFormatWishes* wishes);

// The 1-based index of the best-scoring format; among equal scores the lowest index
// wins. 0 when the list is empty (or no format scores above 0).
int32_t PickPixelFormat(const PixelFormatDescription* formats, int32_t count,
                        const PixelFormatWishes* wishes);
