// Pixel-format scoring over tables of format descriptions: the table's totals, the
// order it implies, the tie rule and the empty list.
#include <gtest/gtest.h>

#include <vector>

#include "saver/pixel_format.h"

namespace {

// Scores made-up pixel formats against a set of wishes, then checks which one is picked from a
// list. A score is a sum of distinct powers of two, one for each rule met, so a rule outweighs all
// the smaller ones together. The picker counts from 1, returns 0 for an empty list and keeps the
// earlier format on a tie.
constexpr uint32_t kWindowGL = kPixelFormatSupportOpenGL | kPixelFormatDrawToWindow;
constexpr uint32_t kSoftware = kPixelFormatGenericFormat;
// This class needs both bits; the accelerated bit without the generic one scores 60592, the same
// as software.
constexpr uint32_t kPartly = kPixelFormatGenericFormat | kPixelFormatGenericAccelerated;

PixelFormatDescription Format(uint32_t flags, uint8_t colorBits, uint8_t depthBits,
                              uint8_t pixelType = kPixelTypeRgba)
{
    return PixelFormatDescription{flags, pixelType, colorBits, depthBits};
}

// The wishes come by value so that a default can be given and their address still passed on.
int32_t Pick(const std::vector<PixelFormatDescription>& formats,
             PixelFormatWishes wishes = kSaverPixelFormatWishes)
{
    return PickPixelFormat(formats.data(), static_cast<int32_t>(formats.size()), &wishes);
}

TEST(PixelFormat, ScoresOfTheSaverWishes)
{
    struct Case {
        const char* name;
        PixelFormatDescription format;
        int32_t score;
    };
    const uint32_t db = kPixelFormatDoubleBuffer;
    // Differences between totals show single rules: 16/16 gains 8 + 4 over 32/24, a bitmap flag
    // adds 1, colour index loses 128, and partial acceleration loses 2. Software loses 4096 + 64 +
    // 2. The format without flags still earns 16384, 2048 and 1024 with 0 bits of colour and
    // depth, so these wishes ask for no particular size.
    const Case cases[] = {
        {"full driver 32/24", Format(kWindowGL | db, 32, 24), 64754},
        {"full driver 16/16", Format(kWindowGL | db, 16, 16), 64766},
        {"software 32/32", Format(kWindowGL | db | kSoftware, 32, 32), 60592},
        {"partly accelerated 32/24", Format(kWindowGL | db | kPartly, 32, 24), 64752},
        {"accelerated bit alone: neither class",
         Format(kWindowGL | db | kPixelFormatGenericAccelerated, 32, 24), 60592},
        {"full driver with bitmap", Format(kWindowGL | db | kPixelFormatDrawToBitmap, 32, 24),
         64755},
        {"colour index", Format(kWindowGL | db, 32, 24, kPixelTypeColorIndex), 64626},
        {"no flags: a single-buffered full driver", Format(0, 0, 0), 19456 + 4096 + 128 + 64 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScorePixelFormat(&c.format, &kSaverPixelFormatWishes), c.score);
    }
}

TEST(PixelFormat, ExactWishes)
{
    // Depth wished above 0: any depth buffer earns 16384, the exact size another 1024.
    const PixelFormatWishes wishes = {24, 24, 0, 0};
    struct Case {
        const char* name;
        PixelFormatDescription format;
        int32_t score;
    };
    // The two zero wishes ask for a single buffer and no acceleration. The software format
    // therefore earns 8192 and 4096 here, and the double-buffered full driver loses both.
    const Case cases[] = {
        {"software single 24/24", Format(kWindowGL | kSoftware, 24, 24),
         32768 + 16384 + 8192 + 4096 + 2048 + 1024 + 128 + 32 + 16},
        {"no depth buffer", Format(kWindowGL | kSoftware, 24, 0),
         32768 + 8192 + 4096 + 2048 + 128 + 32},
        {"double, full driver, other sizes", Format(kWindowGL | kPixelFormatDoubleBuffer, 16, 16),
         32768 + 16384 + 128 + 64 + 32 + 16 + 8 + 4 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScorePixelFormat(&c.format, &wishes), c.score);
    }
    // A depth wish of 0 is never met by the 16384 row, whatever the format.
    const PixelFormatWishes noDepth = {-1, 0, -1, -1};
    PixelFormatDescription plain = Format(kWindowGL, 16, 0);
    // 0x4000 is the 16384 row and 0x400 the 1024 row. A depth of 0 matches the wish of 0 exactly,
    // so it earns the second but not the first.
    EXPECT_EQ(ScorePixelFormat(&plain, &noDepth) & 0x4000, 0);
    EXPECT_EQ(ScorePixelFormat(&plain, &noDepth) & 0x400, 0x400);
}

TEST(PixelFormat, PicksTheBestWithTheLowerIndexOnTies)
{
    const uint32_t db = kPixelFormatDoubleBuffer;
    struct Case {
        const char* name;
        std::vector<PixelFormatDescription> formats;
        int32_t index;
    };
    // Double buffering is worth 8192, more than the 4096 + 64 + 2 for a full driver, so
    // double-buffered software at 60592 beats a single-buffered driver at 64754 - 8192 = 56562.
    // Without OpenGL or window support the 32768 row is lost, and all the lower rows together
    // reach only 32767.
    const Case cases[] = {
        {"empty list", {}, 0},
        {"one format", {Format(0, 0, 0)}, 1},
        {"16/16 preferred over 32/24",
         {Format(kWindowGL | db, 32, 24), Format(kWindowGL | db, 16, 16)},
         2},
        {"tie keeps the first",
         {Format(kWindowGL | db, 24, 24), Format(kWindowGL | db, 24, 24),
          Format(kWindowGL | db, 24, 24)},
         1},
        {"tie after a worse one",
         {Format(kWindowGL, 24, 24), Format(kWindowGL | db, 24, 24),
          Format(kWindowGL | db, 24, 24)},
         2},
        {"double software beats single full driver",
         {Format(kWindowGL, 32, 24), Format(kWindowGL | db | kSoftware, 32, 24)},
         2},
        {"no OpenGL loses whatever it offers",
         {Format(kPixelFormatDrawToWindow | db | kPixelFormatDrawToBitmap, 16, 16),
          Format(kWindowGL | kSoftware, 8, 0, kPixelTypeColorIndex)},
         2},
        {"no window loses whatever it offers",
         {Format(kPixelFormatSupportOpenGL | db | kPixelFormatDrawToBitmap, 16, 16),
          Format(kWindowGL | kSoftware, 8, 0, kPixelTypeColorIndex)},
         2},
        {"RGBA over colour index",
         {Format(kWindowGL | db, 32, 24, kPixelTypeColorIndex), Format(kWindowGL | db, 32, 24)},
         2},
        {"full driver over partly accelerated",
         {Format(kWindowGL | db | kPartly, 32, 24), Format(kWindowGL | db, 32, 24)},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pick(c.formats), c.index);
    }
}

}  // namespace
