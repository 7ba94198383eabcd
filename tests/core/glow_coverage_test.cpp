// The glow coverage: which pixels hold light, how far a reach widens them, the tiles
// they touch, and the disjoint rectangles the tiles are cut into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/glow_coverage.h"
#include "swarm/random.h"

namespace {

// Builds patterns of light, runs the coverage steps on them and checks the outcome pixel by pixel
// or tile by tile. The steps share one GlowCoverage: marking fills lit, widening reads a bitmap
// and writes reached and tileReached, gap filling adds to tileReached, and cutting turns
// tileReached into rects. Each step works on what the one before it left, so their order matters,
// though some tests write lit or tileReached directly to try a step alone. The deleter frees the
// object even when an ASSERT leaves a test early.
struct CoverageDeleter {
    void operator()(GlowCoverage* c) const { DestroyGlowCoverage(c); }
};
using CoveragePtr = std::unique_ptr<GlowCoverage, CoverageDeleter>;

// Copies the bytes in memory order, so red comes first in memory whatever the byte order of the
// machine; a shifted constant would not give that.
uint32_t Rgba(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    const unsigned char bytes[4] = {r, g, b, a};
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

TEST(GlowCoverage, UsedByDefaultOnlyOnSoftwareRenderersUnlessForced)
{
    struct Case {
        const char* renderer;
        const char* setting;
        bool wanted;
    };
    // The AMD name contains "LLVM" as well, yet counts as hardware, so a match on that word alone
    // would give the wrong answer.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, true},
        {"softpipe", nullptr, true},
        {"GDI Generic", nullptr, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", nullptr,
         false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", nullptr, false},
        {"", nullptr, false},
        {nullptr, nullptr, false},  // no context, no renderer
        // The variable forces either way; other values leave the renderer's choice.
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "on", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "1", true},
        {nullptr, "on", true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "off", false},
        {"GDI Generic", "0", false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "", true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "maybe", true},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "yes please", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlowCoverageWanted(c.renderer, c.setting), c.wanted)
            << (c.renderer != nullptr ? c.renderer : "(no renderer)") << " with "
            << (c.setting != nullptr ? c.setting : "(unset)");
    }
}

TEST(GlowCoverage, TileSizeGrowsWithTheImageSoTheGridStaysSmall)
{
    struct Case {
        int32_t side, tileSide, tiles;
    };
    // Tiles stay 4 pixels wide until the grid would pass 64 a side, then they grow: 512 / 64 = 8
    // and 4096 / 64 = 64.
    const Case cases[] = {{4, 4, 1}, {64, 4, 16}, {256, 4, 64}, {512, 8, 64}, {4096, 64, 64}};
    for (const Case& c : cases) {
        CoveragePtr coverage(CreateGlowCoverage(c.side));
        ASSERT_NE(coverage, nullptr) << c.side;
        EXPECT_EQ(coverage->tileSide, c.tileSide) << c.side;
        EXPECT_EQ(coverage->tiles, c.tiles) << c.side;
    }
    // Sides this small get no coverage object at all, so a caller has to be ready for null.
    for (int32_t side : {-1, 0, 1, 2}) EXPECT_EQ(CreateGlowCoverage(side), nullptr) << side;
}

// Each row starts on a fresh word, and x counts from the lowest bit up. With 128 pixels a row,
// (64, 43) is bit 0 of word 43 * 2 + 1 = 87.
bool BitAt(const GlowCoverage* c, const uint64_t* bitmap, int32_t x, int32_t y)
{
    return ((bitmap[y * c->rowWords + x / 64] >> (x % 64)) & 1) != 0;
}

// Writes lit without MarkGlowLit, so the widening tests don't depend on marking. There is no range
// check: x and y must lie inside the image. The constant is 64 bits wide because the shift goes up
// to 63.
void SetBit(GlowCoverage* c, int32_t x, int32_t y)
{
    c->lit[y * c->rowWords + x / 64] |= 1ull << (x % 64);
}

TEST(GlowCoverage, MarksPixelsWithAnyColourButNotWithAlphaAlone)
{
    CoveragePtr coverage(CreateGlowCoverage(128));  // two words a row
    // Holds just the 8 rows handed over, so row 3 of the buffer is row 43 of the image once the
    // offset of 40 is added.
    std::vector<uint32_t> rows(128 * 8, 0);
    rows[0 * 128 + 5] = Rgba(0, 0, 1, 0);     // (5, 40)
    rows[3 * 128 + 64] = Rgba(1, 0, 0, 255);  // (64, 43): the second word's first bit
    rows[7 * 128 + 127] = Rgba(0, 9, 0, 0);   // (127, 47)
    rows[6 * 128 + 20] = Rgba(0, 0, 0, 255);  // alpha only: no light
    ClearGlowLit(coverage.get());
    MarkGlowLit(coverage.get(), rows.data(), 40, 8);  // rows 40 to 47
    // The scan covers the whole image, so a stray bit outside rows 40 to 47 would show up too. It
    // goes row by row, which fixes the order of the expected list.
    std::vector<std::pair<int32_t, int32_t>> lit;
    for (int32_t y = 0; y < 128; ++y) {
        for (int32_t x = 0; x < 128; ++x) {
            if (BitAt(coverage.get(), coverage->lit, x, y)) lit.emplace_back(x, y);
        }
    }
    EXPECT_EQ(lit, (std::vector<std::pair<int32_t, int32_t>>{{5, 40}, {64, 43}, {127, 47}}));
}

TEST(GlowCoverage, WideningReachesExactlyThePixelsWithinReach)
{
    struct Case {
        int32_t side;
        int32_t x, y;  // the one lit pixel
        int32_t reachX, reachY;
    };
    // A reach of 70 around x = 100 covers 30 to 170 and so touches three words. Around (1, 62) a
    // reach of 4 is clipped to columns 0 to 5 and rows 58 to 63.
    const Case cases[] = {
        {64, 30, 30, 0, 0},        {64, 30, 30, 3, 1},
        {128, 62, 10, 5, 2},                                // across a word boundary
        {128, 66, 10, 5, 2},       {256, 100, 200, 70, 0},  // reaches of more than a word
        {64, 1, 62, 4, 4},                                  // clipped at the edges
        {64, 0, 20, 3, 1},                                  // the very first pixel of a row
        {8, 3, 3, 2, 6},                                    // a partial word
        {4096, 1000, 2000, 70, 3},                          // tiles of a whole word
    };
    for (const Case& c : cases) {
        CoveragePtr coverage(CreateGlowCoverage(c.side));
        ClearGlowLit(coverage.get());
        SetBit(coverage.get(), c.x, c.y);
        WidenGlowPixels(coverage.get(), coverage->lit, c.reachX, c.reachY);
        // Mismatches are counted and checked once, since the largest image has over 16 million
        // pixels.
        int32_t wrong = 0;
        for (int32_t y = 0; y < c.side; ++y) {
            for (int32_t x = 0; x < c.side; ++x) {
                const bool inside = std::abs(x - c.x) <= c.reachX && std::abs(y - c.y) <= c.reachY;
                wrong += BitAt(coverage.get(), coverage->reached, x, y) != inside;
            }
        }
        EXPECT_EQ(wrong, 0) << c.side << ": " << c.x << "," << c.y << " reach " << c.reachX << ","
                            << c.reachY;
        // Bits past the image's last pixel stay clear.
        if (c.side % 64 != 0) {
            // The guard above leaves out sides that are multiples of 64, since shifting a 64-bit
            // word by 64 is undefined. The one side that gets here is 8, where bits 8 to 63 must
            // be 0.
            EXPECT_EQ(coverage->reached[c.y * coverage->rowWords] >> c.side, 0u);
        }
        // The tiles marked are the ones holding a reached pixel.
        const int32_t t = coverage->tileSide;
        for (int32_t ty = 0; ty < coverage->tiles; ++ty) {
            for (int32_t tx = 0; tx < coverage->tiles; ++tx) {
                // Two ranges overlap when each ends no earlier than the other starts. For x = 30,
                // reach 3 and tiles of 4, the light spans 27 to 33, which touches tiles 6 (24 to
                // 27) to 8 (32 to 35).
                const bool touched = tx * t + t - 1 >= c.x - c.reachX && tx * t <= c.x + c.reachX &&
                                     ty * t + t - 1 >= c.y - c.reachY && ty * t <= c.y + c.reachY;
                EXPECT_EQ(coverage->tileReached[ty * coverage->tiles + tx], touched ? 1 : 0)
                    << c.side << " tile " << tx << "," << ty;
            }
        }
        // Widening in place widens again from the result.
        WidenGlowPixels(coverage.get(), coverage->reached, 1, 0);
        // The first pass ended at c.x + c.reachX, so one pixel further shows that the second pass
        // started from its result: 30 + 3 + 1 = 34 in the second case, where widening lit by 1
        // would stop at 31.
        if (c.x + c.reachX + 1 < c.side) {
            EXPECT_TRUE(BitAt(coverage.get(), coverage->reached, c.x + c.reachX + 1, c.y));
        }
    }
}

TEST(GlowCoverage, FillsOnlyShortGapsBetweenReachedTiles)
{
    // Rows of the 16-tile grid before and after filling gaps of up to two tiles; the
    // same patterns down a column give the same result.
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"#.#..#...#......", "######...#......"},  // gaps of 1 and 2 close, 3 stays
        {"..#............#", "..#............#"},  // nothing to close at the ends
        {"................", "................"},
        {"#..#..#..#..#..#", "################"},
    };
    for (const Case& c : cases) {
        for (bool columns : {false, true}) {
            CoveragePtr coverage(CreateGlowCoverage(64));
            std::memset(coverage->tileReached, 0, sizeof coverage->tileReached);
            for (int32_t i = 0; i < 16; ++i) {
                // The pattern lies along row 5 or down column 5; 16 is the number of tiles a row
                // for a side of 64.
                coverage->tileReached[columns ? i * 16 + 5 : 5 * 16 + i] = c.before[i] == '#';
            }
            FillGlowGaps(coverage.get(), 2);
            std::string after;
            for (int32_t i = 0; i < 16; ++i)
                after += coverage->tileReached[columns ? i * 16 + 5 : 5 * 16 + i] ? '#' : '.';
            EXPECT_EQ(after, c.after) << c.before << (columns ? " down a column" : " along a row");
            // Counts the whole grid. If it equals the number of '#' on the tested line, the
            // filling has not spread to other rows or columns.
            int32_t elsewhere = 0;
            for (int32_t i = 0; i < 16 * 16; ++i) elsewhere += coverage->tileReached[i];
            EXPECT_EQ(elsewhere, static_cast<int32_t>(std::count(after.begin(), after.end(), '#')));
        }
    }
}

TEST(GlowCoverage, RectanglesCoverTheReachedTilesOnceEach)
{
    CoveragePtr coverage(CreateGlowCoverage(512));  // 64 by 64 tiles
    const int32_t n = coverage->tiles;
    // A constant seed, so that a failing round can be repeated.
    SeedRandom(3);
    for (int32_t round = 0; round < 20; ++round) {
        // Specks of light, widened as a pass would.
        ClearGlowLit(coverage.get());
        const int32_t specks = RandomInt(0, 40);
        for (int32_t b = 0; b < specks; ++b)
            SetBit(coverage.get(), RandomInt(0, 511), RandomInt(0, 511));
        WidenGlowPixels(coverage.get(), coverage->lit, RandomInt(0, 40), RandomInt(0, 40));
        FillGlowGaps(coverage.get(), RandomInt(0, 3));
        CutGlowRects(coverage.get());
        // -1 would mean that the cut gave up, and the loop below would then skip silently and
        // leave every count at 0.
        ASSERT_GE(coverage->rectCount, 0);
        std::vector<int32_t> times(static_cast<size_t>(n * n), 0);
        for (int32_t i = 0; i < coverage->rectCount; ++i) {
            // Positions and sizes are in tiles, not pixels, hence the comparison with n.
            const GlowRect& r = coverage->rects[i];
            ASSERT_GT(r.width, 0);
            ASSERT_GT(r.height, 0);
            ASSERT_LE(r.x + r.width, n);
            ASSERT_LE(r.y + r.height, n);
            for (int32_t y = r.y; y < r.y + r.height; ++y) {
                for (int32_t x = r.x; x < r.x + r.width; ++x)
                    ++times[static_cast<size_t>(y * n + x)];
            }
        }
        // One comparison catches three errors: a reached tile left out (0 against 1), two
        // rectangles overlapping (2 against 1) and a rectangle over an unreached tile (1 against
        // 0).
        for (int32_t i = 0; i < n * n; ++i) {
            ASSERT_EQ(times[static_cast<size_t>(i)], coverage->tileReached[i])
                << "round " << round << " tile " << i;
        }
    }
}

TEST(GlowCoverage, TooManyRectanglesMeanDrawEverything)
{
    CoveragePtr coverage(CreateGlowCoverage(512));
    const int32_t n = coverage->tiles;
    for (int32_t y = 0; y < n; ++y) {
        // On a chessboard no two reached tiles share an edge, so none can be joined into a larger
        // rectangle.
        for (int32_t x = 0; x < n; ++x)
            coverage->tileReached[y * n + x] = (x + y) % 2 == 0;  // 2048 single tiles
    }
    CutGlowRects(coverage.get());
    // -1 has to stay distinct from 0, which is the count when no tile is reached.
    EXPECT_EQ(coverage->rectCount, -1);
    // A full image is one rectangle.
    std::memset(coverage->tileReached, 1, sizeof coverage->tileReached);
    // Cuts again with the same object, so the -1 from before must not stick.
    CutGlowRects(coverage.get());
    ASSERT_EQ(coverage->rectCount, 1);
    EXPECT_EQ(coverage->rects[0].width, n);
    EXPECT_EQ(coverage->rects[0].height, n);
}

}  // namespace
