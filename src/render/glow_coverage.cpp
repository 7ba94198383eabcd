// The tiles of the half-size glow image that hold light, their widening by a pass's
// reach, and their cutting into disjoint rectangles.
#include "render/glow_coverage.h"

#include <cstdlib>
#include <cstring>

namespace {

// The colour bytes of an RGBA pixel read as one 32-bit word, whatever the byte order.
uint32_t ColourMask() {
    const unsigned char bytes[4] = {0xFF, 0xFF, 0xFF, 0x00};
    uint32_t mask = 0;
    std::memcpy(&mask, bytes, sizeof mask);
    return mask;
}

// Tiles needed to cover `pixels` pixels: a pixel that far away lies at most this many
// tiles away.
int32_t TilesFor(int32_t pixels, int32_t tileSide) {
    return pixels <= 0 ? 0 : (pixels + tileSide - 1) / tileSide;
}

uint8_t AnyInRange(const uint8_t* cells, int32_t stride, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) {
        if (cells[i * stride] != 0) return 1;
    }
    return 0;
}

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

GlowCoverage* CreateGlowCoverage(int32_t side) {
    if (side < 4) return nullptr;
    auto* coverage = static_cast<GlowCoverage*>(std::calloc(1, sizeof(GlowCoverage)));
    if (coverage == nullptr) return nullptr;
    const size_t pixels = static_cast<size_t>(side) * static_cast<size_t>(kGlowReadRows);
    coverage->rows = static_cast<uint32_t*>(std::malloc(pixels * sizeof(uint32_t)));
    if (coverage->rows == nullptr) {
        std::free(coverage);
        return nullptr;
    }
    coverage->side = side;
    coverage->tileSide = Max(4, side / kGlowTilesPerSide);
    coverage->tiles = side / coverage->tileSide;
    return coverage;
}

void ReleaseGlowCoverage(GlowCoverage* coverage) {
    if (coverage == nullptr) return;
    std::free(coverage->rows);
    std::free(coverage);
}

void ClearGlowLit(GlowCoverage* coverage) {
    std::memset(coverage->lit, 0, sizeof coverage->lit);
}

void MarkGlowLit(GlowCoverage* coverage, const uint32_t* pixels, int32_t firstRow, int32_t count) {
    const uint32_t colour = ColourMask();
    const int32_t side = coverage->side;
    const int32_t tileSide = coverage->tileSide;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t y = firstRow + r;
        if (y < 0 || y >= side) continue;
        const uint32_t* row = pixels + static_cast<size_t>(r) * static_cast<size_t>(side);
        uint8_t* tileRow = coverage->lit + (y / tileSide) * coverage->tiles;
        for (int32_t tx = 0; tx < coverage->tiles; ++tx) {
            uint32_t any = 0;
            const uint32_t* p = row + tx * tileSide;
            for (int32_t i = 0; i < tileSide; ++i) any |= p[i];
            if ((any & colour) != 0) tileRow[tx] = 1;
        }
    }
}

void WidenGlowTiles(GlowCoverage* coverage, const uint8_t* from, int32_t reachX, int32_t reachY) {
    const int32_t n = coverage->tiles;
    const int32_t rx = TilesFor(reachX, coverage->tileSide);
    const int32_t ry = TilesFor(reachY, coverage->tileSide);
    // Across into the scratch first, so that `from` may be `reached` itself.
    for (int32_t y = 0; y < n; ++y) {
        const uint8_t* row = from + y * n;
        for (int32_t x = 0; x < n; ++x) {
            coverage->taken[y * n + x] = AnyInRange(row, 1, Max(0, x - rx), Min(n - 1, x + rx));
        }
    }
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            coverage->reached[y * n + x] =
                AnyInRange(coverage->taken + x, n, Max(0, y - ry), Min(n - 1, y + ry));
        }
    }
}

void FillGlowGaps(GlowCoverage* coverage, int32_t gap) {
    const int32_t n = coverage->tiles;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t along = pass == 0 ? 1 : n;  // the next cell on a row, or on a column
        const int32_t across = pass == 0 ? n : 1;
        for (int32_t line = 0; line < n; ++line) {
            uint8_t* cells = coverage->reached + line * across;
            int32_t last = -1;  // the last reached cell seen on this line
            for (int32_t i = 0; i < n; ++i) {
                if (cells[i * along] == 0) continue;
                if (last >= 0 && i - last - 1 <= gap) {
                    for (int32_t j = last + 1; j < i; ++j) cells[j * along] = 1;
                }
                last = i;
            }
        }
    }
}

void CutGlowRects(GlowCoverage* coverage) {
    const int32_t n = coverage->tiles;
    const uint8_t* reached = coverage->reached;
    uint8_t* taken = coverage->taken;
    std::memset(taken, 0, sizeof coverage->taken);
    coverage->rectCount = 0;
    for (int32_t y = 0; y < n; ++y) {
        int32_t x = 0;
        while (x < n) {
            const int32_t at = y * n + x;
            if (reached[at] == 0 || taken[at] != 0) {
                ++x;
                continue;
            }
            // The longest free run on this row, then as many rows up as repeat it.
            const int32_t x0 = x;
            while (x < n && reached[y * n + x] != 0 && taken[y * n + x] == 0) ++x;
            int32_t y1 = y + 1;
            for (; y1 < n; ++y1) {
                bool whole = true;
                for (int32_t i = x0; i < x && whole; ++i) {
                    whole = reached[y1 * n + i] != 0 && taken[y1 * n + i] == 0;
                }
                if (!whole) break;
            }
            if (coverage->rectCount == kGlowMaxRects) {
                coverage->rectCount = -1;
                return;
            }
            for (int32_t j = y; j < y1; ++j) std::memset(taken + j * n + x0, 1, static_cast<size_t>(x - x0));
            coverage->rects[coverage->rectCount++] = GlowRect{x0, y, x - x0, y1 - y};
        }
    }
}
