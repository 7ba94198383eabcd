// The glow pass: the butterflies rendered small into a square, shrunk to half, blurred
// across and then down by shifted additive copies, stretched behind the frame, and the
// butterflies drawn sharp on top. With a coverage (glow_coverage.h) the blurs and the
// stretch are drawn only where the half-size image has light within their reach:
// elsewhere they would write black over black.
#include "render/glow_pass.h"

#include <cmath>

#include "render/butterfly_pose.h"
#include "render/draw_butterflies.h"
#include "render/glow_coverage.h"
#include "render/matrix_stacks.h"
#include "render/opengl.h"

namespace {

const float kBlurStep = 0.0015f;  // texture units of the half-size image per tap
const int32_t kBlurTaps = 4;      // on each side of the centre

// A quad over the unit square, textured from (s0, t0) over sw by sh.
void DrawTextureWindowQuad(float sw, float sh, float s0, float t0)
{
    glTexCoord2f(s0, t0);
    glVertex3f(0, 1, -1);
    glTexCoord2f(s0, t0 + sh);
    glVertex3f(0, 0, -1);
    glTexCoord2f(s0 + sw, t0 + sh);
    glVertex3f(1, 0, -1);
    glTexCoord2f(s0 + sw, t0);
    glVertex3f(1, 1, -1);
}

// A qw by qh quad at (x0, y0), textured with the whole texture.
void DrawPlacedQuad(float qw, float qh, float x0, float y0)
{
    glTexCoord2f(0, 0);
    glVertex3f(x0, y0 + qh, -1);
    glTexCoord2f(0, 1);
    glVertex3f(x0, y0, -1);
    glTexCoord2f(1, 1);
    glVertex3f(x0 + qw, y0, -1);
    glTexCoord2f(1, 0);
    glVertex3f(x0 + qw, y0 + qh, -1);
}

// The window's first glow frame with a coverage (a software renderer) copies through
// client memory: the renderer compiles its own copy path at its first copy, which would
// hold the first frame back. That set-up then falls on the second frame, while the
// first is already on the screen.
bool CopiesThroughMemory(const GlowCoverage* coverage)
{
    return coverage != nullptr && !coverage->glowDrawn;
}

// Makes the texture's image the side by side square at the frame's lower left. When
// the image already has that size (every frame after the first) the pixels are copied
// into it in place, which gives the same texels without the driver reallocating the
// texture's storage on every copy.
void CopyFrameInto(uint32_t texture, int32_t side, GlowCoverage* coverage)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    const bool sized = width == side && height == side;
    if (CopiesThroughMemory(coverage)) {
        if (!sized)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         nullptr);
        CopyFrameThroughMemory(coverage, side);
    } else if (sized) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, side, side);
    } else {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, side, side, 0);
    }
}

// Brings the texture, a copy of the same square made earlier in this frame, up to date
// after a pass that drew only in the coverage's boxes: only the rectangle around them
// has changed since.
void CopyBoxesInto(uint32_t texture, int32_t side, GlowCoverage* coverage)
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (CopiesThroughMemory(coverage) || !GlowBoxesBounds(coverage, &x, &y, &width, &height)) {
        CopyFrameInto(texture, side, coverage);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    if (width > 0 && height > 0) glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, width, height);
}

void DrawShrunk()
{
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    DrawTextureWindowQuad(1, 1, 0, 0);  // in the current colour: the last butterfly's
    glEnd();
    glEnable(GL_BLEND);
}

// The coverage of this frame's half-size image, or nullptr to draw every pixel.
GlowCoverage* CoverageFor(GlowCoverage* coverage, int32_t q)
{
    return coverage != nullptr && coverage->side == q ? coverage : nullptr;
}

// Pixels a blur pass reaches on each side: its widest tap, one texel of filtering and
// one of rounding.
int32_t BlurReach(float step, int32_t q)
{
    return static_cast<int32_t>(std::ceil(kBlurTaps * static_cast<double>(step) * q)) + 2;
}

// Copies of the image inside each box in turn: with `taps` 0 the unshifted copy, else
// the copies k = 1 to `taps` steps across or down on each side.
void DrawCopiesInBoxes(const GlowCoverage* coverage, float step, bool across, int32_t taps)
{
    BeginGlowBoxes(coverage);
    for (int32_t i = 0; i < GlowBoxCount(coverage); ++i) {
        SelectGlowBox(coverage, i);
        glBegin(GL_QUADS);
        if (taps == 0) DrawTextureWindowQuad(1, 1, 0, 0);
        for (int32_t k = 1; k <= taps; ++k) {
            const float offset = static_cast<float>(k) * step;
            if (across) {
                DrawTextureWindowQuad(1, 1, offset, 0);
                DrawTextureWindowQuad(1, 1, -offset, 0);
            } else {
                DrawTextureWindowQuad(1, 1, 0, offset);
                DrawTextureWindowQuad(1, 1, 0, -offset);
            }
        }
        glEnd();
    }
    EndGlowBoxes(coverage);
}

// The replacing copy is drawn in the same boxes as the added ones: outside them the
// image is black, and black is what the copy would write there (its alpha aside, which
// no later step reads: the copies take colour only and the background replaces it).
void BlurAcross(const GlowCoverage* coverage, float step)
{
    glColor4f(1, 1, 1, 0.2f);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    DrawCopiesInBoxes(coverage, step, true, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawCopiesInBoxes(coverage, step, true, kBlurTaps);
}

// Adds on top of the horizontal result still in the frame: no replacing quad first.
void BlurDown(const GlowCoverage* coverage, float step)
{
    glColor4f(1, 1, 1, 0.2f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawCopiesInBoxes(coverage, step, false, kBlurTaps);
}

// Without light a texel stretches to black in the current colour's alpha, so when only
// the boxes are drawn, a clear to that colour first does the rest of the window.
void ClearToUnlitBackground()
{
    GLfloat colour[4];
    GLfloat clearColour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(0, 0, 0, colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

// Stretches glowTargetB over the window, replacing everything.
void DrawBackground(const GlowCoverage* coverage, int32_t w, int32_t h)
{
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    if (GlowBoxesCut(coverage)) ClearToUnlitBackground();
    BeginGlowBoxes(coverage);
    for (int32_t i = 0; i < GlowBoxCount(coverage); ++i) {
        SelectStretchedGlowBox(coverage, i, w, h);
        glBegin(GL_QUADS);
        DrawPlacedQuad(1, 1, 0, 0);
        glEnd();
    }
    EndGlowBoxes(coverage);
    glEnable(GL_BLEND);
}

}  // namespace

void ClearForSwarm(const Swarm* swarm)
{
    const int32_t p = GlowSize(swarm->viewWidth, swarm->viewHeight);
    if (!swarm->glow || GlowHalfSize(swarm->viewWidth, swarm->viewHeight) < 1) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glScissor(0, 0, p, p);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void DrawSwarmWithGlow(const Swarm* swarm, const TextureSet* textures, const DisplayListSet* lists,
                       float frameFade, GlowCoverage* windowCoverage)
{
    const int32_t w = swarm->viewWidth;
    const int32_t h = swarm->viewHeight;
    const int32_t p = GlowSize(w, h);
    const int32_t q = GlowHalfSize(w, h);
    const ViewMultipliers view = ComputeViewMultipliers(w, h);

    // A window under 2 pixels on its smaller side has no half-size image to blur.
    if (!swarm->glow || q < 1) {
        DrawButterflies(swarm, textures, lists, frameFade);
        return;
    }

    GlowCoverage* coverage = CoverageFor(windowCoverage, q);
    glViewport(0, 0, p, p);
    DrawButterflies(swarm, textures, lists, frameFade);

    CopyFrameInto(textures->glowTargetA, p, coverage);
    PushIdentityMatrices();
    glOrtho(0, 1, 1, 0, 0.1, 100);  // y runs downwards: the copies come out upright

    glViewport(0, 0, q, q);
    DrawShrunk();
    CopyFrameInto(textures->glowTargetB, q, coverage);

    // Offsets scaled by the other axis' multiplier reach the same distance in window
    // pixels once the half-size image is stretched over the window.
    const float across = kBlurStep * view.my;
    const float down = kBlurStep * view.mx;
    MeasureGlowLight(coverage);
    PlaceGlowBoxes(coverage, true, BlurReach(across, q), 2);
    BlurAcross(coverage, across);
    CopyBoxesInto(textures->glowTargetB, q, coverage);
    PlaceGlowBoxes(coverage, false, 2, BlurReach(down, q));
    BlurDown(coverage, down);
    CopyBoxesInto(textures->glowTargetB, q, coverage);
    // A stretched pixel filters the two nearest texels each way.
    PlaceGlowBoxes(coverage, false, 2, 2);
    DrawBackground(coverage, w, h);

    PopMatrices();

    DrawButterflies(swarm, textures, lists, frameFade);
    if (coverage != nullptr) coverage->glowDrawn = true;
}
