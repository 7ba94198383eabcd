// The glow coverage's record and its bitmaps: the lit pixels of the half-size glow
// image, their widening by a pass's reach, the tiles they touch, and the cutting of
// those tiles into disjoint rectangles. No OpenGL here.
#include "render/glow_coverage.h"

#include <cstdlib>
#include <cstring>

namespace {

// The colour bytes of a 4-byte pixel read as one 32-bit word, whatever the byte order.
uint32_t ColourMask()
{
    const unsigned char bytes[4] = {0xFF, 0xFF, 0xFF, 0x00};
    uint32_t mask = 0;
    std::memcpy(&mask, bytes, sizeof mask);
    return mask;
}

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

size_t BitmapWords(const GlowCoverage* c)
{
    return static_cast<size_t>(c->side) * static_cast<size_t>(c->rowWords);
}

// The bits of the last word of a row that are pixels of the image.
uint64_t LastWordMask(int32_t side)
{
    const int32_t used = side % 64;
    return used == 0 ? ~0ull : (1ull << used) - 1;
}

// out = the row with every set bit spread `reach` bits both ways.
void WidenRow(const uint64_t* row, uint64_t* out, int32_t words, int32_t reach, uint64_t lastMask)
{
    uint64_t any = 0;
    for (int32_t i = 0; i < words; ++i) {
        out[i] = row[i];
        any |= row[i];
    }
    if (any == 0) return;  // a dark row stays dark
    for (int32_t k = 1; k <= reach; ++k) {
        const int32_t whole = k / 64;  // reaches of 64 or more move whole words
        const int32_t bits = k % 64;
        for (int32_t i = 0; i < words; ++i) {
            const int32_t up = i - whole;    // the word whose bits land here moving up
            const int32_t down = i + whole;  // ... moving down
            uint64_t v = 0;
            if (up >= 0) {
                v |= row[up] << bits;
                if (bits != 0 && up - 1 >= 0) v |= row[up - 1] >> (64 - bits);
            }
            if (down < words) {
                v |= row[down] >> bits;
                if (bits != 0 && down + 1 < words) v |= row[down + 1] << (64 - bits);
            }
            out[i] |= v;
        }
    }
    out[words - 1] &= lastMask;
}

void MarkTiles(GlowCoverage* c)
{
    std::memset(c->tileReached, 0, sizeof c->tileReached);
    // Tiles are powers of two: one under 64 pixels lies within a word, a larger one
    // spans whole words.
    const int32_t t = c->tileSide;
    const uint64_t tileBits = t >= 64 ? ~0ull : (1ull << t) - 1;
    for (int32_t y = 0; y < c->side; ++y) {
        const uint64_t* row =
            c->reached + static_cast<size_t>(y) * static_cast<size_t>(c->rowWords);
        uint8_t* tileRow = c->tileReached + (y / t) * c->tiles;
        for (int32_t tx = 0; tx < c->tiles; ++tx) {
            const int32_t x = tx * t;
            uint64_t any = 0;
            if (t < 64) {
                any = (row[x / 64] >> (x % 64)) & tileBits;
            } else {
                for (int32_t i = x / 64; i < (x + t) / 64; ++i) any |= row[i];
            }
            if (any != 0) tileRow[tx] = 1;
        }
    }
}

}  // namespace

GlowCoverage* CreateGlowCoverage(int32_t side)
{
    if (side < 4) return nullptr;
    auto* c = static_cast<GlowCoverage*>(std::calloc(1, sizeof(GlowCoverage)));
    if (c == nullptr) return nullptr;
    c->side = side;
    c->rowWords = (side + 63) / 64;
    c->tileSide = Max(4, side / kGlowTilesPerSide);
    c->tiles = side / c->tileSide;
    const size_t words = BitmapWords(c);
    c->rows = static_cast<uint32_t*>(
        std::malloc(static_cast<size_t>(side) * kGlowReadRows * sizeof(uint32_t)));
    c->lit = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
    c->reached = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
    c->scratch = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
    if (c->rows == nullptr || c->lit == nullptr || c->reached == nullptr || c->scratch == nullptr) {
        DestroyGlowCoverage(c);
        return nullptr;
    }
    return c;
}

void DestroyGlowCoverage(GlowCoverage* coverage)
{
    if (coverage == nullptr) return;
    std::free(coverage->rows);
    std::free(coverage->lit);
    std::free(coverage->reached);
    std::free(coverage->scratch);
    std::free(coverage);
}

void ClearGlowLit(GlowCoverage* coverage)
{
    std::memset(coverage->lit, 0, BitmapWords(coverage) * sizeof(uint64_t));
}

void MarkGlowLit(GlowCoverage* coverage, const uint32_t* pixels, int32_t firstRow, int32_t count)
{
    const uint32_t colour = ColourMask();
    const int32_t side = coverage->side;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t y = firstRow + r;
        if (y < 0 || y >= side) continue;
        const uint32_t* row = pixels + static_cast<size_t>(r) * static_cast<size_t>(side);
        uint64_t* bits =
            coverage->lit + static_cast<size_t>(y) * static_cast<size_t>(coverage->rowWords);
        for (int32_t x0 = 0; x0 < side; x0 += 64) {
            const int32_t n = Min(64, side - x0);
            // Most of the image is black: one test for the whole word first.
            uint32_t any = 0;
            for (int32_t i = 0; i < n; ++i) any |= row[x0 + i];
            uint64_t word = 0;
            if ((any & colour) != 0) {
                for (int32_t i = 0; i < n; ++i)
                    word |= static_cast<uint64_t>((row[x0 + i] & colour) != 0) << i;
            }
            bits[x0 / 64] = word;
        }
    }
}

void WidenGlowPixels(GlowCoverage* coverage, const uint64_t* from, int32_t reachX, int32_t reachY)
{
    const int32_t side = coverage->side;
    const int32_t words = coverage->rowWords;
    const uint64_t lastMask = LastWordMask(side);
    reachX = Min(Max(reachX, 0), side);
    reachY = Min(Max(reachY, 0), side);
    // Across into the scratch first, so that `from` may be `reached` itself.
    for (int32_t y = 0; y < side; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(words);
        WidenRow(from + at, coverage->scratch + at, words, reachX, lastMask);
    }
    for (int32_t y = 0; y < side; ++y) {
        uint64_t* out = coverage->reached + static_cast<size_t>(y) * static_cast<size_t>(words);
        for (int32_t i = 0; i < words; ++i) out[i] = 0;
        for (int32_t yy = Max(0, y - reachY); yy <= Min(side - 1, y + reachY); ++yy) {
            const uint64_t* in =
                coverage->scratch + static_cast<size_t>(yy) * static_cast<size_t>(words);
            for (int32_t i = 0; i < words; ++i) out[i] |= in[i];
        }
    }
    MarkTiles(coverage);
}

void FillGlowGaps(GlowCoverage* coverage, int32_t gap)
{
    const int32_t n = coverage->tiles;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t along = pass == 0 ? 1 : n;  // the next cell on a row, or on a column
        const int32_t across = pass == 0 ? n : 1;
        for (int32_t line = 0; line < n; ++line) {
            uint8_t* cells = coverage->tileReached + line * across;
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

void CutGlowRects(GlowCoverage* coverage)
{
    const int32_t n = coverage->tiles;
    const uint8_t* reached = coverage->tileReached;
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
            for (int32_t j = y; j < y1; ++j)
                std::memset(taken + j * n + x0, 1, static_cast<size_t>(x - x0));
            coverage->rects[coverage->rectCount++] = GlowRect{x0, y, x - x0, y1 - y};
        }
    }
}
