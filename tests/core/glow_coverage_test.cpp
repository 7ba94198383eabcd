// The glow coverage's tiles: which hold light, how far a reach widens them, and the
// disjoint rectangles they are cut into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/glow_coverage.h"
#include "swarm/random.h"

namespace {

struct CoverageDeleter {
    void operator()(GlowCoverage* c) const { ReleaseGlowCoverage(c); }
};
using CoveragePtr = std::unique_ptr<GlowCoverage, CoverageDeleter>;

uint32_t Rgba(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    const unsigned char bytes[4] = {r, g, b, a};
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

TEST(GlowCoverage, TileSizeGrowsWithTheImageSoTheGridStaysSmall) {
    struct Case {
        int32_t side, tileSide, tiles;
    };
    const Case cases[] = {{4, 4, 1}, {64, 4, 16}, {512, 4, 128}, {1024, 8, 128}, {4096, 32, 128}};
    for (const Case& c : cases) {
        CoveragePtr coverage(CreateGlowCoverage(c.side));
        ASSERT_NE(coverage, nullptr) << c.side;
        EXPECT_EQ(coverage->tileSide, c.tileSide) << c.side;
        EXPECT_EQ(coverage->tiles, c.tiles) << c.side;
    }
    for (int32_t side : {-1, 0, 1, 2}) EXPECT_EQ(CreateGlowCoverage(side), nullptr) << side;
}

TEST(GlowCoverage, MarksTilesWithAnyColourButNotWithAlphaAlone) {
    CoveragePtr coverage(CreateGlowCoverage(64));  // 16 by 16 tiles of 4 pixels
    std::vector<uint32_t> rows(64 * 8, 0);
    rows[0 * 64 + 5] = Rgba(0, 0, 1, 0);     // row 40: tile (1, 10)
    rows[3 * 64 + 63] = Rgba(1, 0, 0, 255);  // row 43: tile (15, 10)
    rows[6 * 64 + 20] = Rgba(0, 0, 0, 255);  // alpha only: no light
    ClearGlowLit(coverage.get());
    MarkGlowLit(coverage.get(), rows.data(), 40, 8);  // rows 40 to 47
    std::vector<int32_t> lit;
    for (int32_t i = 0; i < 16 * 16; ++i) {
        if (coverage->lit[i] != 0) lit.push_back(i);
    }
    EXPECT_EQ(lit, (std::vector<int32_t>{10 * 16 + 1, 10 * 16 + 15}));
}

TEST(GlowCoverage, WideningReachesEveryTileWithinThePixelsGiven) {
    struct Case {
        int32_t reachX, reachY;
        int32_t minX, maxX, minY, maxY;  // tiles reached from the lit tile (5, 9)
    };
    const Case cases[] = {
        {0, 0, 5, 5, 9, 9},
        {1, 0, 4, 6, 9, 9},    // one pixel already reaches the next tile
        {4, 2, 4, 6, 8, 10},
        {5, 9, 3, 7, 6, 12},   // 5 pixels: two tiles; 9 pixels: three
        {40, 0, 0, 15, 9, 9},  // clipped at the image's edges
    };
    for (const Case& c : cases) {
        CoveragePtr coverage(CreateGlowCoverage(64));
        ClearGlowLit(coverage.get());
        coverage->lit[9 * 16 + 5] = 1;
        WidenGlowTiles(coverage.get(), coverage->lit, c.reachX, c.reachY);
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const bool inside = x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY;
                EXPECT_EQ(coverage->reached[y * 16 + x], inside ? 1 : 0)
                    << "reach " << c.reachX << "," << c.reachY << " tile " << x << "," << y;
            }
        }
        // Widening in place widens again from the result.
        WidenGlowTiles(coverage.get(), coverage->reached, 0, 4);
        EXPECT_EQ(coverage->reached[(c.maxY < 15 ? c.maxY + 1 : 15) * 16 + c.maxX], 1);
    }
}

TEST(GlowCoverage, FillsOnlyShortGapsBetweenReachedTiles) {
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
            std::memset(coverage->reached, 0, sizeof coverage->reached);
            for (int32_t i = 0; i < 16; ++i) {
                coverage->reached[columns ? i * 16 + 5 : 5 * 16 + i] = c.before[i] == '#';
            }
            FillGlowGaps(coverage.get(), 2);
            std::string after;
            for (int32_t i = 0; i < 16; ++i) after += coverage->reached[columns ? i * 16 + 5 : 5 * 16 + i] ? '#' : '.';
            EXPECT_EQ(after, c.after) << c.before << (columns ? " down a column" : " along a row");
            int32_t elsewhere = 0;
            for (int32_t i = 0; i < 16 * 16; ++i) elsewhere += coverage->reached[i];
            EXPECT_EQ(elsewhere, static_cast<int32_t>(std::count(after.begin(), after.end(), '#')));
        }
    }
}

TEST(GlowCoverage, RectanglesCoverTheReachedTilesOnceEach) {
    CoveragePtr coverage(CreateGlowCoverage(512));  // 128 by 128 tiles
    const int32_t n = coverage->tiles;
    SeedRandom(3);
    for (int32_t round = 0; round < 20; ++round) {
        // Blobs of light of random sizes, widened as a pass would.
        ClearGlowLit(coverage.get());
        const int32_t blobs = RandomInt(0, 40);
        for (int32_t b = 0; b < blobs; ++b) coverage->lit[RandomInt(0, n * n - 1)] = 1;
        WidenGlowTiles(coverage.get(), coverage->lit, RandomInt(0, 12), RandomInt(0, 12));
        FillGlowGaps(coverage.get(), RandomInt(0, 3));
        CutGlowRects(coverage.get());
        ASSERT_GE(coverage->rectCount, 0);
        std::vector<int32_t> times(static_cast<size_t>(n * n), 0);
        for (int32_t i = 0; i < coverage->rectCount; ++i) {
            const GlowRect& r = coverage->rects[i];
            ASSERT_GT(r.width, 0);
            ASSERT_GT(r.height, 0);
            ASSERT_LE(r.x + r.width, n);
            ASSERT_LE(r.y + r.height, n);
            for (int32_t y = r.y; y < r.y + r.height; ++y) {
                for (int32_t x = r.x; x < r.x + r.width; ++x) ++times[static_cast<size_t>(y * n + x)];
            }
        }
        for (int32_t i = 0; i < n * n; ++i) {
            ASSERT_EQ(times[static_cast<size_t>(i)], coverage->reached[i]) << "round " << round << " tile " << i;
        }
    }
}

TEST(GlowCoverage, TooManyRectanglesMeanDrawEverything) {
    CoveragePtr coverage(CreateGlowCoverage(512));
    const int32_t n = coverage->tiles;
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) coverage->reached[y * n + x] = (x + y) % 2 == 0;  // 8192 single tiles
    }
    CutGlowRects(coverage.get());
    EXPECT_EQ(coverage->rectCount, -1);
    // A full image is one rectangle.
    std::memset(coverage->reached, 1, sizeof coverage->reached);
    CutGlowRects(coverage.get());
    ASSERT_EQ(coverage->rectCount, 1);
    EXPECT_EQ(coverage->rects[0].width, n);
    EXPECT_EQ(coverage->rects[0].height, n);
}

}  // namespace
