// The butterflies drawn for real: placement, hue, fade, the flat-square fallback and
// the state the drawing leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "gl_call_counter.h"
#include "gl_scene.h"
#include "render/butterfly_pose.h"
#include "render/draw_butterflies.h"
#include "render/opengl.h"

namespace {

// The 4 to 3 shape matters as much as the size: it is where the 0.75 and 1.0 in the flat-square
// test come from.
const int32_t kW = 640, kH = 480;
// At depth 3.5 in a 640 by 480 window one world unit spans about 217 pixels.
const Vec3 kPosition = {0.75f, 0.25f, 0.5f};

// Expected places come from PlaceOnScreen with the multipliers for this window size, not from
// fixed pixel numbers. Offsets added to the result are in eye units, so the multipliers no longer
// scale them.
Vec3 EyeOf(Vec3 position, int32_t w, int32_t h)
{
    return PlaceOnScreen(position, ComputeViewMultipliers(w, h));
}

// Runs an empty swarm and one that holds two butterflies switched off, since a loop that skips on
// the count alone would pass the first and fail the second.
TEST(DrawButterflies, NoActiveButterflyLeavesTheFrameBlack)
{
    for (bool glow : {false, true}) {
        for (int32_t count : {0, 2}) {
            GlScene scene;
            ASSERT_TRUE(CreateScene(&scene, kW, kH, glow));
            for (int32_t i = 0; i < count; ++i) {
                AddButterfly(&scene, kPosition, Vec3Set(1, 0, 0));
                scene.butterflies[i].active = 0;
            }
            RenderScene(&scene);
            EXPECT_EQ(MeasureLit(&scene, 0).count, 0) << "glow " << glow << " count " << count;
            // Inactive butterflies leave the drawing's starting white.
            GLfloat color[4];
            // OpenGL itself starts with white at alpha 1, so the alpha of 0.9 is what shows that
            // this white was set by the drawing.
            glGetFloatv(GL_CURRENT_COLOR, color);
            EXPECT_FLOAT_EQ(color[0], 1.0f);
            EXPECT_FLOAT_EQ(color[2], 1.0f);
            EXPECT_FLOAT_EQ(color[3], 0.9f);
            DestroyScene(&scene);
        }
    }
}

// Brackets the lit area from both sides: the outer limits catch a butterfly that is too large or
// misplaced, the inner ones a missing wing.
TEST(DrawButterflies, OneButterflyLightsItsPlaceInItsHue)
{
    for (bool glow : {false, true}) {
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, kW, kH, glow));
        AddButterfly(&scene, kPosition, Vec3Set(1.0f, 0.5f, 0.25f));
        RenderScene(&scene);
        // The wings spread 0.12 to either side of the body and rise 0.09 above it.
        const Vec3 eye = EyeOf(kPosition, kW, kH);
        // The limits below leave some room around the wings: 0.13 against a spread of 0.12 is
        // about 2 pixels at 217 pixels a unit, and 0.13 against a rise of 0.09 is about 9. Rows
        // count downwards, so the top has the smaller row.
        const WindowPoint centre = ProjectToWindow(Vec3Add(eye, Vec3Set(0, 0.046f, 0)), kW, kH);
        const WindowPoint left = ProjectToWindow(Vec3Add(eye, Vec3Set(-0.13f, 0, 0)), kW, kH);
        const WindowPoint right = ProjectToWindow(Vec3Add(eye, Vec3Set(0.13f, 0, 0)), kW, kH);
        const WindowPoint top = ProjectToWindow(Vec3Add(eye, Vec3Set(0, 0.13f, 0)), kW, kH);
        const WindowPoint bottom = ProjectToWindow(Vec3Add(eye, Vec3Set(0, -0.03f, 0)), kW, kH);
        const double slack = glow ? 6 : 0;  // the glow spreads a few pixels further
        const LitArea lit = MeasureLit(&scene, 8);
        SCOPED_TRACE(glow ? "glow on" : "glow off");
        ASSERT_GT(lit.count, 300);
        EXPECT_NEAR(lit.meanColumn, centre.column, 4);
        EXPECT_NEAR(lit.meanRow, centre.row, 4);
        EXPECT_GE(lit.minColumn, left.column - slack);
        EXPECT_LE(lit.maxColumn, right.column + slack);
        EXPECT_GE(lit.minRow, top.row - slack);
        EXPECT_LE(lit.maxRow, bottom.row + slack);
        // 15 pixels are about 0.07 units, a little over half of a wing's 0.12, so a single wing
        // cannot satisfy both lines.
        EXPECT_LT(lit.minColumn, centre.column - 15);  // both wings are there
        EXPECT_GT(lit.maxColumn, centre.column + 15);
        // The colour ratios are compared only without the glow. This early way out skips the
        // DestroyScene at the end of the loop, so it needs its own.
        if (glow) {
            DestroyScene(&scene);
            continue;
        }
        // Fully lit wing pixels carry the butterfly's colour: 1, 0.5, 0.25.
        EXPECT_EQ(lit.maxRed, 255);
        int bright = 0;
        // Blending over black scales the three channels alike, so the ratio holds on partly lit
        // pixels too: a red of 200 expects a green of 100 and a blue of 50. Dim pixels are left
        // out because rounding weighs more there.
        for (int32_t r = lit.minRow; r <= lit.maxRow; ++r) {
            for (int32_t c = lit.minColumn; c <= lit.maxColumn; ++c) {
                const unsigned char* p = PixelAt(&scene, c, r);
                if (p[0] < 100) continue;
                ++bright;
                EXPECT_NEAR(p[1], p[0] * 0.5, 2.0) << c << "," << r;
                EXPECT_NEAR(p[2], p[0] * 0.25, 2.0) << c << "," << r;
            }
        }
        // Without this count the loop would also pass if it had compared no pixel.
        EXPECT_GT(bright, 300);
        DestroyScene(&scene);
    }
}

TEST(DrawButterflies, FadeEasesTheButterflysBrightness)
{
    struct Case {
        float fade;
        int maxRed;  // 255 * (2 fade - fade^2)
    };
    // At fade 0.25 the formula gives 0.5 - 0.0625 = 0.4375, and 255 times that is 111.6, hence
    // 112. A linear fade would give 64, far outside the tolerance of 2.
    const Case cases[] = {{0.0f, 0}, {0.25f, 112}, {0.5f, 191}, {1.0f, 255}};
    for (const Case& c : cases) {
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, kW, kH, false));
        const int32_t i = AddButterfly(&scene, kPosition, Vec3Set(1, 0, 0));
        scene.butterflies[i].fade = c.fade;
        RenderScene(&scene);
        EXPECT_NEAR(MeasureLit(&scene, 0).maxRed, c.maxRed, 2) << "fade " << c.fade;
        DestroyScene(&scene);
    }
}

TEST(DrawButterflies, WithoutWingListsEachButterflyIsAFlatSquare)
{
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, kW, kH, false));
    // Zero is not a valid list name, so clearing the set after creation selects the fallback while
    // the textures stay in place.
    scene.graphics.lists = DisplayListSet{};
    AddButterfly(&scene, kPosition, Vec3Set(0, 1, 0));
    RenderScene(&scene);
    // The square spans s*my across and s*mx up on each side; the sprite fills columns
    // 0 to 200 (s left to right) and rows 4 to 251 (t bottom to top) of it.
    const float s = 0.12f, my = 0.75f, mx = 1.0f;
    // The half sizes are 0.12 * 0.75 = 0.09 across and 0.12 up. The lit part therefore runs from
    // -0.09 to -0.09 + 0.18 * 201 / 256 = 0.051 across, and from -0.116 to 0.116 up. 201 and 252
    // are the far edges of texels 200 and 251.
    const Vec3 eye = EyeOf(kPosition, kW, kH);
    const WindowPoint low = ProjectToWindow(
        Vec3Add(eye, Vec3Set(-s * my, -s * mx + 2 * s * mx * 4.0f / 256, 0)), kW, kH);
    const WindowPoint high =
        ProjectToWindow(Vec3Add(eye, Vec3Set(-s * my + 2 * s * my * 201.0f / 256,
                                             -s * mx + 2 * s * mx * 252.0f / 256, 0)),
                        kW, kH);
    const LitArea lit = MeasureLit(&scene, 8);
    ASSERT_GT(lit.count, 500);
    // The lower left corner gives the first column but the last row, because rows count downwards.
    // The + 1 turns the last lit pixel's index into its far edge, which is what the projected
    // corner marks.
    EXPECT_NEAR(lit.minColumn, low.column, 2);
    EXPECT_NEAR(lit.maxColumn + 1, high.column, 2);
    EXPECT_NEAR(lit.minRow, high.row, 2);
    EXPECT_NEAR(lit.maxRow + 1, low.row, 2);
    EXPECT_EQ(lit.maxRed, 0);
    EXPECT_EQ(lit.maxGreen, 255);
    DestroyScene(&scene);
}

// Every butterfly has its own colour, yet the wings are drawn without a current value
// changing between draws (a software renderer copies its whole state for each change):
// the colour is set once before and once after, and no list is called.
TEST(DrawButterflies, ChangesNoCurrentValueBetweenItsDraws)
{
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, kW, kH, false));
    // The lists must exist here, or a count of no list calls would only show that the flat-square
    // fallback ran.
    ASSERT_NE(scene.graphics.lists.baseList, 0u);
    scene.swarm.primaryColor = Vec3Set(1, 0, 0);
    scene.swarm.secondaryColor = Vec3Set(0, 0, 1);
    for (int i = 0; i < 4; ++i) {
        // Filled in by hand so that each butterfly gets its own mix of the two swarm colours: 0,
        // 0.25, 0.5 and 0.75.
        Butterfly& b = scene.butterflies[scene.swarm.count++];
        b = Butterfly{};
        b.active = 1;
        b.position = Vec3Set(0.2f * static_cast<float>(i + 1), 0.5f, 0.5f);
        b.colorMix = 0.25f * static_cast<float>(i);
        b.fade = 1.0f;
    }
    // Resetting after CreateScene keeps the calls that built the scene out of the counts. The
    // zeros stand in for glow targets, whose counts are not read here.
    ResetGlCallCounts(0, 0);
    DrawButterflies(&scene.swarm, &scene.graphics.textures, &scene.graphics.lists, 1.0f);
    const GlCallCounts counts = TakeGlCallCounts();
    EXPECT_EQ(counts.listCalls, 0);
    // glColor4f and glColor4fv both add to this count.
    EXPECT_LE(counts.colourSets, 2);
    ReadScene(&scene);
    // Drawing nothing would meet both limits above, so some light has to reach the frame.
    EXPECT_GT(MeasureLit(&scene, 0).count, 0);
    DestroyScene(&scene);
}

// Sets state that differs from what the drawing should leave, draws once, then reads everything
// back. Matrices must return unchanged, while blending, texture and colour must hold the drawing's
// own values.
TEST(DrawButterflies, RestoresMatricesAndLeavesTheLastButterflysColour)
{
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, kW, kH, false));
    scene.swarm.primaryColor = Vec3Set(1, 0, 0);
    scene.swarm.secondaryColor = Vec3Set(0, 0, 1);
    const float mixes[3] = {0.0f, 1.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        Butterfly& b = scene.butterflies[scene.swarm.count++];
        b = Butterfly{};
        // The inactive butterfly comes last and has a mix and fade of its own. If it were coloured
        // by mistake, the final alpha would be 1 instead of 0.75.
        b.active = i < 2 ? 1 : 0;
        b.position = Vec3Set(0.3f * static_cast<float>(i + 1), 0.5f, 0.5f);
        b.colorMix = mixes[i];
        b.fade = i == 1 ? 0.5f : 1.0f;
    }
    // Distinctive matrices on both stacks, which the drawing must give back.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(2, 3, 4);
    GLfloat projectionBefore[16], modelviewBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);
    // Blend function, blending and texture start out wrong on purpose, so the checks below pass
    // only if the drawing sets them itself.
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);

    DrawButterflies(&scene.swarm, &scene.graphics.textures, &scene.graphics.lists, 1.0f);

    GLfloat projection[16], modelview[16], color[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Exact comparison is right here: a pushed and popped matrix comes back bit for bit, whereas
    // undoing a transform by its inverse could leave rounding errors.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projection[i], projectionBefore[i]);
        EXPECT_EQ(modelview[i], modelviewBefore[i]);
    }
    GLint mode = 0, projectionDepth = 0, modelviewDepth = 0, source = 0, destination = 0, bound = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // A depth of 1 is the bottom of the stack; a push without its pop would leave 2 and, repeated
    // every frame, overflow the stack.
    EXPECT_EQ(projectionDepth, 1);
    EXPECT_EQ(modelviewDepth, 1);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(static_cast<uint32_t>(bound), scene.graphics.textures.sprite);
    GLint shading = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(shading, GL_SMOOTH);
    // An array left enabled would make later array draws read through a pointer that may no longer
    // be valid.
    for (GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
        EXPECT_FALSE(glIsEnabled(array)) << "array " << array;
    // Butterfly 1 (colorMix 1, fade 0.5) was the last drawn; 2 is inactive.
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.0f);
    EXPECT_FLOAT_EQ(color[1], 0.0f);
    EXPECT_FLOAT_EQ(color[2], 1.0f);
    // Fade 0.5 eases to 2 * 0.5 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(color[3], 0.75f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyScene(&scene);
}

// Only the view size stored in the swarm is degenerate; the surface stays 16 by 16. The cases put
// zero on both axes and on each one alone, where an aspect ratio would divide by zero or become
// zero, and add a negative width.
TEST(DrawButterflies, DegenerateViewSizesDrawWithoutErrors)
{
    struct Case {
        int32_t viewWidth, viewHeight;
    };
    const Case cases[] = {{0, 0}, {0, 16}, {16, 0}, {-4, 16}, {1, 1}};
    for (const Case& c : cases) {
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, 16, 16, true));
        AddButterfly(&scene, Vec3Set(0.5f, 0.5f, 0.5f), Vec3Set(1, 1, 1));
        scene.swarm.viewWidth = c.viewWidth;
        scene.swarm.viewHeight = c.viewHeight;
        RenderScene(&scene);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The viewport must end at the surface's size, not the swarm's; a negative width passed to
        // glViewport would also raise an error, which the check below would see.
        EXPECT_EQ(viewport[2], 16) << c.viewWidth << "x" << c.viewHeight;
        EXPECT_EQ(viewport[3], 16) << c.viewWidth << "x" << c.viewHeight;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
            << c.viewWidth << "x" << c.viewHeight;
        DestroyScene(&scene);
    }
}

}  // namespace
