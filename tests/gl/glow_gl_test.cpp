// The glow pass drawn for real: the light it adds and the state it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gl_call_counter.h"
#include "gl_scene.h"
#include "render/glow_pass.h"
#include "render/opengl.h"

namespace {

GLint WidthOf(uint32_t texture)
{
    GLint width = -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

GLint HeightOf(uint32_t texture)
{
    GLint height = -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    return height;
}

TEST(GlowPass, PutsLightAroundAButterflyWhereNoGlowLeavesBlack)
{
    const int32_t w = 640, h = 480;
    GlScene off, on;
    ASSERT_TRUE(CreateScene(&off, w, h, false));
    AddButterfly(&off, Vec3Set(0.5f, 0.5f, 0.5f), Vec3Set(1, 1, 1));
    RenderScene(&off);
    const std::vector<unsigned char> sharp = off.pixels;
    DestroyScene(&off);
    ASSERT_TRUE(CreateScene(&on, w, h, true));
    AddButterfly(&on, Vec3Set(0.5f, 0.5f, 0.5f), Vec3Set(1, 1, 1));
    RenderScene(&on);

    const LitArea lit = MeasureLit(&on, 8);
    int haloNear = 0, litFar = 0;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            const size_t i = (static_cast<size_t>(r) * w + c) * 4;
            const bool darkWithout = sharp[i] <= 2 && sharp[i + 1] <= 2 && sharp[i + 2] <= 2;
            const bool litWith = on.pixels[i] > 8 || on.pixels[i + 1] > 8 || on.pixels[i + 2] > 8;
            const double distance = std::hypot(c - lit.meanColumn, r - lit.meanRow);
            if (darkWithout && litWith && distance < 60) ++haloNear;
            if (litWith && distance > 90) ++litFar;
        }
    }
    EXPECT_GT(haloNear, 100);
    EXPECT_EQ(litFar, 0);
    // The sharp butterfly is still drawn on top of its glow.
    for (size_t i = 0; i < sharp.size(); i += 4) {
        ASSERT_GE(on.pixels[i] + 2, sharp[i]) << "pixel " << i / 4;
    }
    DestroyScene(&on);
}

TEST(GlowPass, LeavesTargetsAtTheirSizesAndTheFrameStateRestored)
{
    const int32_t w = 1024, h = 768;
    for (bool glow : {true, false}) {
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, w, h, glow));
        AddButterfly(&scene, Vec3Set(0.4f, 0.6f, 0.3f), Vec3Set(0.2f, 0.9f, 0.4f));
        glClear(GL_COLOR_BUFFER_BIT);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        DrawSwarmWithGlow(&scene.swarm, &scene.graphics.textures, &scene.graphics.lists, 1.0f,
                          scene.graphics.coverage);

        GLint viewport[4], projectionDepth = 0, modelviewDepth = 0, source = 0, destination = 0,
                           mode = 0;
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        SCOPED_TRACE(glow ? "glow on" : "glow off");
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], w);
        EXPECT_EQ(viewport[3], h);
        EXPECT_EQ(projectionDepth, 1);
        EXPECT_EQ(modelviewDepth, 1);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // With glow A is P by P and B Q by Q; without glow nothing is copied and B keeps
        // its 2Q by 2Q from creation.
        EXPECT_EQ(WidthOf(scene.graphics.textures.glowTargetA), 512);
        EXPECT_EQ(HeightOf(scene.graphics.textures.glowTargetA), 512);
        EXPECT_EQ(WidthOf(scene.graphics.textures.glowTargetB), glow ? 256 : 512);
        EXPECT_EQ(HeightOf(scene.graphics.textures.glowTargetB), glow ? 256 : 512);
        DestroyScene(&scene);
    }
}

TEST(GlowPass, TwoRendersAndFourCopiesWithGlowOneRenderWithout)
{
    const int32_t w = 800, h = 600;
    for (bool glow : {true, false}) {
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, w, h, glow));
        AddButterfly(&scene, Vec3Set(0.5f, 0.5f, 0.5f), Vec3Set(1, 1, 1));
        for (int frame = 0; frame < 2; ++frame) {  // the first frame and a later one
            ResetGlCallCounts(scene.graphics.textures.glowTargetA,
                              scene.graphics.textures.glowTargetB);
            RenderScene(&scene);
            const GlCallCounts counts = TakeGlCallCounts();
            SCOPED_TRACE(std::string(glow ? "glow on" : "glow off") + ", frame " +
                         std::to_string(frame));
            EXPECT_EQ(counts.butterflyRenders, glow ? 2 : 1);
            // With a coverage (a software renderer) the first frame's four copies go
            // through memory, in bands: no copy of the renderer's own before the first
            // frame is shown.
            const bool throughMemory = glow && frame == 0 && scene.graphics.coverage != nullptr;
            EXPECT_EQ(counts.copiesIntoA, glow && !throughMemory ? 1 : 0);
            EXPECT_EQ(counts.copiesIntoB, glow && !throughMemory ? 3 : 0);
            EXPECT_EQ(counts.uploadsIntoA > 0, throughMemory);
            EXPECT_EQ(counts.uploadsIntoB > 0, throughMemory);
            // With glow the first render goes into the P by P square, the second (and
            // without glow the only one) over the whole window.
            const int32_t* last = counts.renderViewports[counts.butterflyRenders - 1];
            EXPECT_EQ(last[2], w);
            EXPECT_EQ(last[3], h);
            if (glow) {
                EXPECT_EQ(counts.renderViewports[0][2], 512);
                EXPECT_EQ(counts.renderViewports[0][3], 512);
            }
        }
        DestroyScene(&scene);
    }
}

TEST(GlowPass, CopiesIntoTargetsOfTheRightSizeGiveTheSamePixels)
{
    // Targets made for a larger window: the first frame must redefine both (A from 512
    // to 256, B from 512 to 128), later frames copy into them in place.
    const int32_t w = 640, h = 480;
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, w, h, true));
    CreateTextures(&scene.graphics.textures, 1024, 768);
    AddButterfly(&scene, Vec3Set(0.3f, 0.6f, 0.2f), Vec3Set(1.0f, 0.6f, 0.2f));
    AddButterfly(&scene, Vec3Set(0.7f, 0.4f, 0.8f), Vec3Set(1.0f, 0.6f, 0.2f));
    RenderScene(&scene);
    const std::vector<unsigned char> first = scene.pixels;
    EXPECT_EQ(WidthOf(scene.graphics.textures.glowTargetA), 256);
    EXPECT_EQ(WidthOf(scene.graphics.textures.glowTargetB), 128);
    RenderScene(&scene);
    EXPECT_EQ(scene.pixels, first);
    EXPECT_GT(MeasureLit(&scene, 8).count, 100);
    DestroyScene(&scene);
}

TEST(GlowPass, WindowsUnderTwoPixelsDrawWithoutGlow)
{
    struct Case {
        int32_t w, h;
    };
    const Case cases[] = {{1, 1}, {1, 40}, {40, 1}, {2, 2}};
    for (const Case& c : cases) {
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, c.w, c.h, true));
        AddButterfly(&scene, Vec3Set(0.5f, 0.5f, 0.5f), Vec3Set(1, 1, 1));
        RenderScene(&scene);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.w);
        EXPECT_EQ(viewport[3], c.h);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.w << "x" << c.h;
        // Only a window with a half size of at least 1 copies into target B.
        EXPECT_EQ(WidthOf(scene.graphics.textures.glowTargetB), c.w >= 2 && c.h >= 2 ? 1 : 0);
        DestroyScene(&scene);
    }
}

}  // namespace
