// The frame-rate meter and its font: 3 by 5 cells a glyph, each cell drawn as a square
// of 3 pixels a side at 1x.
#include "host/posix/frame_rate_overlay.h"

#include <cstdio>

#include "render/matrix_stacks.h"
#include "render/opengl.h"

namespace {

constexpr int32_t kGlyphWidth = 3;
constexpr int32_t kGlyphHeight = 5;
constexpr int32_t kCellPixels = 3;    // one font cell is 3 by 3 pixels at 1x
constexpr int32_t kMarginPixels = 4;  // black around the text at 1x

struct Glyph {
    char character;
    uint8_t rows[kGlyphHeight];  // top row first; bit 2 is the left column
};

// Each number is one row's three bits. The '4' begins with 5, binary 101, which lights the left
// and right columns, and its 7 lights the whole row. The space in "60.0 fps" has no entry, so it
// comes out as a gap.
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {'f', {3, 4, 6, 4, 4}},
    {'p', {6, 5, 6, 4, 4}}, {'s', {3, 4, 2, 1, 6}},
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == c) return &glyph;
    }
    return nullptr;
}

struct Placement {
    int32_t left;
    int32_t top;   // in GL window coordinates, y upwards
    int32_t cell;  // a font cell's side in pixels
};

void PlotCell(int32_t x, int32_t y, void* data)
{
    const Placement* at = static_cast<const Placement*>(data);
    float side = static_cast<float>(at->cell);
    float x0 = static_cast<float>(at->left + x * at->cell);
    float y0 = static_cast<float>(at->top - (y + 1) * at->cell);
    glVertex2f(x0, y0);
    glVertex2f(x0 + side, y0);
    glVertex2f(x0 + side, y0 + side);
    glVertex2f(x0, y0 + side);
}

// Lets DrawFrameRate learn the text's width without drawing, since the box must be sized and drawn
// before the text that lies on it.
void CountCells(int32_t, int32_t, void*) {}

}  // namespace

void CountFrame(FrameRateMeter* meter, uint64_t nowNs)
{
    // The first call only opens the period and its frame is not counted, so framesInPeriod counts
    // intervals between frame ends: 30 more calls over 0.5 s give 60.0.
    if (meter->periodStartNs == 0) {
        meter->periodStartNs = nowNs;
        std::snprintf(meter->text, sizeof meter->text, "0.0 fps");
        return;
    }
    ++meter->framesInPeriod;
    uint64_t elapsed = nowNs - meter->periodStartNs;
    bool periodFull = elapsed >= 1000000000u;
    // Avoids dividing by zero when two frames end at the same clock reading; the frame stays
    // counted.
    if (elapsed == 0) return;
    double rate = static_cast<double>(meter->framesInPeriod) * 1e9 / static_cast<double>(elapsed);
    // The cap bounds the text at "9999.9 fps", ten characters, which fits the meter's buffer.
    if (rate > 9999.9) rate = 9999.9;
    std::snprintf(meter->text, sizeof meter->text, "%.1f fps", rate);
    if (periodFull) {
        meter->periodStartNs = nowNs;
        meter->framesInPeriod = 0;
    }
}

int32_t LayOutFrameRateText(const char* text, void (*plot)(int32_t x, int32_t y, void* data),
                            void* data)
{
    int32_t x = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const Glyph* glyph = FindGlyph(*c);
        for (int32_t row = 0; glyph != nullptr && row < kGlyphHeight; ++row) {
            for (int32_t column = 0; column < kGlyphWidth; ++column) {
                if ((glyph->rows[row] >> (kGlyphWidth - 1 - column)) & 1)
                    plot(x + column, row, data);
            }
        }
        // An unknown character advances too, keeping its blank place.
        x += kGlyphWidth + 1;
    }
    // Drops the gap after the last glyph: eight characters give 8 * 4 - 1 = 31 cells.
    return x > 0 ? x - 1 : 0;
}

void DrawFrameRate(const FrameRateMeter* meter, int32_t width, int32_t height)
{
    int32_t cells = LayOutFrameRateText(meter->text, CountCells, nullptr);
    int32_t scale = meter->scale > 1 ? meter->scale : 1;
    int32_t cell = kCellPixels * scale;
    int32_t margin = kMarginPixels * scale;
    // The frame's drawing relies on the current colour its last step left (the shrink
    // takes the last butterfly's), so the meter gives back the colour and the enables.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    PushIdentityMatrices();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);

    float right = static_cast<float>(cells * cell + 2 * margin);
    float top = static_cast<float>(height);
    float bottom = top - static_cast<float>(kGlyphHeight * cell + 2 * margin);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glVertex2f(0.0f, top);
    glEnd();

    Placement at = {margin, height - margin, cell};
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    LayOutFrameRateText(meter->text, PlotCell, &at);
    glEnd();

    PopMatrices();
    glPopAttrib();
}
