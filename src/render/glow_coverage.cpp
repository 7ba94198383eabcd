// The glow coverage in OpenGL: whether a window gets one, the read-back of the lit
// pixels, and the scissor boxes the glow pass draws in.
#include "render/glow_coverage.h"

#include <cstdlib>
#include <cstring>

#include "render/opengl.h"
#include "render/textures.h"

const char* const kGlowCoverageVariable = "GLIMMERWING_GLOW_COVERAGE";

namespace {

// The read-back's byte order, blue first, as 32-bit framebuffers usually hold their
// pixels: read without conversion. Only which pixels are black matters, and alpha stays
// the last byte. Where the order is not supported the read fails, the band keeps its
// fill and counts as lit.
const GLenum kReadFormat = 0x80E1;  // GL_BGRA_EXT

// Renderers that rasterise on the CPU: there the read-back is cheap beside the pixels it
// saves. Mesa's llvmpipe and softpipe, and Windows' own OpenGL 1.1.
const char* const kSoftwareRenderers[] = {"llvmpipe", "softpipe", "GDI Generic"};

bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Window pixels [*from, *to) that may filter image pixels [first, end) of a q-pixel side
// stretched over `size` window pixels: the span scaled, one texel more at the end (a
// pixel filters the texel before its own position too) and a pixel to spare each side.
void StretchedSpan(int32_t first, int32_t end, int32_t q, int32_t size, int32_t* from, int32_t* to)
{
    const int64_t lo = static_cast<int64_t>(first) * size / q - 1;
    const int64_t hi = (static_cast<int64_t>(end + 1) * size + q - 1) / q + 1;
    *from = static_cast<int32_t>(lo < 0 ? 0 : lo);
    *to = static_cast<int32_t>(hi > size ? size : hi);
}

}  // namespace

bool GlowCoverageWanted(const char* renderer, const char* setting)
{
    if (setting != nullptr) {
        if (Same(setting, "1") || Same(setting, "on")) return true;
        if (Same(setting, "0") || Same(setting, "off")) return false;
    }
    if (renderer == nullptr) return false;
    for (const char* name : kSoftwareRenderers) {
        if (std::strstr(renderer, name) != nullptr) return true;
    }
    return false;
}

GlowCoverage* CreateWindowGlowCoverage(int32_t width, int32_t height)
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!GlowCoverageWanted(renderer, std::getenv(kGlowCoverageVariable))) return nullptr;
    return CreateGlowCoverage(GlowHalfSize(width, height));
}

void MeasureGlowLight(GlowCoverage* coverage)
{
    if (coverage == nullptr) return;
    ClearGlowLit(coverage);
    const int32_t side = coverage->side;
    for (int32_t y = 0; y < side; y += kGlowReadRows) {
        const int32_t count = side - y < kGlowReadRows ? side - y : kGlowReadRows;
        std::memset(coverage->rows, 0xFF,
                    static_cast<size_t>(side) * static_cast<size_t>(count) * 4);
        glReadPixels(0, y, side, count, kReadFormat, GL_UNSIGNED_BYTE, coverage->rows);
        MarkGlowLit(coverage, coverage->rows, y, count);
    }
}

void CopyFrameThroughMemory(GlowCoverage* coverage, int32_t side)
{
    // Four bytes a pixel: every row is aligned whatever the pixel-store alignment.
    int32_t band = kGlowReadRows * coverage->side / side;
    if (band < 1) band = 1;  // the rows hold 64 rows of the coverage's side: one of this fits
    for (int32_t y = 0; y < side; y += band) {
        const int32_t count = side - y < band ? side - y : band;
        glReadPixels(0, y, side, count, GL_RGBA, GL_UNSIGNED_BYTE, coverage->rows);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, side, count, GL_RGBA, GL_UNSIGNED_BYTE,
                        coverage->rows);
    }
}

void PlaceGlowBoxes(GlowCoverage* coverage, bool fromLight, int32_t reachX, int32_t reachY)
{
    if (coverage == nullptr) return;
    WidenGlowPixels(coverage, fromLight ? coverage->lit : coverage->reached, reachX, reachY);
    FillGlowGaps(coverage, kGlowGapTiles);
    CutGlowRects(coverage);
}

// The rectangles are disjoint, so no pixel gets a pass's additive copies twice; with too
// many of them the pass draws everything.
bool GlowBoxesCut(const GlowCoverage* coverage)
{
    return coverage != nullptr && coverage->rectCount >= 0;
}

int32_t GlowBoxCount(const GlowCoverage* coverage)
{
    return GlowBoxesCut(coverage) ? coverage->rectCount : 1;
}

void BeginGlowBoxes(const GlowCoverage* coverage)
{
    if (GlowBoxesCut(coverage)) glEnable(GL_SCISSOR_TEST);
}

void EndGlowBoxes(const GlowCoverage* coverage)
{
    if (GlowBoxesCut(coverage)) glDisable(GL_SCISSOR_TEST);
}

bool GlowBoxesBounds(const GlowCoverage* coverage, int32_t* x, int32_t* y, int32_t* width,
                     int32_t* height)
{
    if (!GlowBoxesCut(coverage)) return false;
    int32_t x0 = coverage->tiles, y0 = coverage->tiles, x1 = 0, y1 = 0;
    for (int32_t i = 0; i < coverage->rectCount; ++i) {
        const GlowRect& r = coverage->rects[i];
        if (r.x < x0) x0 = r.x;
        if (r.y < y0) y0 = r.y;
        if (r.x + r.width > x1) x1 = r.x + r.width;
        if (r.y + r.height > y1) y1 = r.y + r.height;
    }
    const int32_t t = coverage->tileSide;
    *x = x0 * t;
    *y = y0 * t;
    *width = x1 > x0 ? (x1 - x0) * t : 0;
    *height = y1 > y0 ? (y1 - y0) * t : 0;
    return true;
}

void SelectGlowBox(const GlowCoverage* coverage, int32_t i)
{
    if (!GlowBoxesCut(coverage)) return;
    const GlowRect& r = coverage->rects[i];
    const int32_t t = coverage->tileSide;
    glScissor(r.x * t, r.y * t, r.width * t, r.height * t);
}

void SelectStretchedGlowBox(const GlowCoverage* coverage, int32_t i, int32_t w, int32_t h)
{
    if (!GlowBoxesCut(coverage)) return;
    const GlowRect& r = coverage->rects[i];
    const int32_t t = coverage->tileSide;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    StretchedSpan(r.x * t, (r.x + r.width) * t, coverage->side, w, &x0, &x1);
    StretchedSpan(r.y * t, (r.y + r.height) * t, coverage->side, h, &y0, &y1);
    glScissor(x0, y0, x1 - x0, y1 - y0);
}
