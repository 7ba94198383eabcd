// The glow pass drawn only where its half-size image has light gives, pixel for pixel,
// the frame it gives when it draws everything: real swarms, window shapes from a
// preview to a very wide or tall one, and butterflies that wander to the edges. And a
// frame's clear, which leaves alone what the glow replaces anyway, keeps nothing of the
// frame before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "color/color_scheme.h"
#include "gl_scene.h"
#include "host/egl/offscreen_context.h"
#include "render/display_lists.h"
#include "render/glow_coverage.h"
#include "render/opengl.h"
#include "render/textures.h"
#include "saver/frame_drawing.h"
#include "saver/simulation_setup.h"
#include "saver/window_graphics.h"
#include "settings/settings.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/swarm_storage.h"

namespace {

std::vector<unsigned char> DrawAndRead(const Swarm* swarm, const TextureSet* textures,
                                       const DisplayListSet* lists, GlowCoverage* coverage,
                                       int32_t w, int32_t h)
{
    DrawFrame(swarm, textures, lists, coverage);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The first differing pixel as "column,row: RGBA against RGBA", or "" when the frames agree.
std::string FirstDifference(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b, int32_t w)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const size_t p = i / 4 * 4;
        char text[96];
        std::snprintf(text, sizeof text, "%zu,%zu: %d %d %d %d against %d %d %d %d",
                      p / 4 % static_cast<size_t>(w), p / 4 / static_cast<size_t>(w), a[p],
                      a[p + 1], a[p + 2], a[p + 3], b[p], b[p + 1], b[p + 2], b[p + 3]);
        return text;
    }
    return "";
}

TEST(GlowCoverage, DrawingOnlyWhereLightCanReachGivesTheSameFrames)
{
    struct Case {
        int32_t w, h;
        float quantity;
        int32_t frames;
    };
    const Case cases[] = {
        {1024, 768, 1.0f, 6},                        // 150 butterflies
        {1920, 1080, 0.5f, 4}, {300, 200, 0.3f, 6},  // a preview
        {768, 1024, 0.6f, 4},  // taller than wide: the blur steps swap their scales
        {1500, 260, 1.0f, 4},  // the stretch nearly six times the half-size image
        {9, 9, 0.2f, 4},       // the smallest tiled image (4 pixels)
    };
    for (const Case& c : cases) {
        OffscreenContext context;
        ASSERT_EQ(CreateOffscreenContext(&context, c.w, c.h), 0);
        TextureSet textures{};
        DisplayListSet lists{};
        CreateTextures(&textures, c.w, c.h);
        CreateDisplayLists(&lists);
        ApplyFixedRenderingState(c.w, c.h);
        GlowCoverage* coverage = CreateGlowCoverage(GlowHalfSize(c.w, c.h));
        ASSERT_NE(coverage, nullptr) << c.w << "x" << c.h;
        Settings settings = DefaultSettings();
        settings.quantity = c.quantity;
        settings.colorScheme = Lapis;
        settings.glow = true;
        SeedRandom(7);
        Swarm swarm{};
        ASSERT_EQ(BuildSwarm(&swarm, &settings, c.w, c.h), 0);
        for (int32_t frame = 0; frame < c.frames; ++frame) {
            // Long steps: the swarm fades in, spreads and reaches the edges quickly.
            for (int32_t i = 0; i < 40; ++i) UpdateSwarm(&swarm, 50000);
            const std::vector<unsigned char> tiled =
                DrawAndRead(&swarm, &textures, &lists, coverage, c.w, c.h);
            const std::vector<unsigned char> whole =
                DrawAndRead(&swarm, &textures, &lists, nullptr, c.w, c.h);
            EXPECT_EQ(FirstDifference(tiled, whole, c.w), "")
                << c.w << "x" << c.h << " frame " << frame;
            EXPECT_GE(coverage->rectCount, 0) << "the tiled frame drew everything";
        }
        if (c.w == 1024) {
            // The comparison means something only if dark tiles were left out.
            int32_t unreached = 0;
            for (int32_t i = 0; i < coverage->tiles * coverage->tiles; ++i)
                unreached += coverage->tileReached[i] == 0;
            EXPECT_GT(unreached, coverage->tiles * coverage->tiles / 10);
        }
        DestroyGlowCoverage(coverage);
        DestroySwarm(&swarm);
        DestroyOffscreenContext(&context);
    }
}

TEST(GlowCoverage, ASpeckOfLightKeepsItsWholeGlowWhereverItFalls)
{
    // One tiny butterfly moved across tile boundaries in steps finer than a tile: any
    // reach or margin cut too short shows as a clipped glow edge somewhere. 2048 by 2048
    // has the longest reach of the cases (taps 6 pixels out, 16-pixel tiles).
    const int32_t sizes[][2] = {{1024, 768}, {2048, 2048}};
    for (const auto& size : sizes) {
        const int32_t w = size[0], h = size[1];
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, w, h, true));
        GlowCoverage* coverage = CreateGlowCoverage(GlowHalfSize(w, h));
        ASSERT_NE(coverage, nullptr);
        scene.swarm.butterflySize = 0.004f;
        const int32_t speck = AddButterfly(&scene, Vec3Set(0, 0, 0), Vec3Set(1, 1, 1));
        for (int32_t step = 0; step < 24; ++step) {
            const float shift = 0.0007f * static_cast<float>(step);
            scene.butterflies[speck].position = Vec3Set(0.45f + shift, 0.52f + 0.6f * shift, 0.5f);
            const std::vector<unsigned char> tiled = DrawAndRead(
                &scene.swarm, &scene.graphics.textures, &scene.graphics.lists, coverage, w, h);
            const std::vector<unsigned char> whole = DrawAndRead(
                &scene.swarm, &scene.graphics.textures, &scene.graphics.lists, nullptr, w, h);
            EXPECT_EQ(FirstDifference(tiled, whole, w), "") << w << "x" << h << " step " << step;
        }
        DestroyGlowCoverage(coverage);
        DestroyScene(&scene);
    }
}

// A swarm drawn for some frames, each 20 long steps apart.
struct SwarmRun {
    uint32_t seed;
    float quantity;
    int32_t frames;
};

// Sets the window up once, as the saver does (the coverage as the renderer chooses it),
// then draws each run's frames in turn in the current context; the last frame's pixels.
std::vector<unsigned char> DrawRuns(const std::vector<SwarmRun>& runs, bool glow, int32_t w,
                                    int32_t h)
{
    WindowGraphics graphics{};
    CreateWindowGraphics(&graphics, w, h);
    std::vector<unsigned char> pixels;
    for (const SwarmRun& run : runs) {
        Settings settings = DefaultSettings();
        settings.quantity = run.quantity;
        settings.glow = glow;
        SeedRandom(run.seed);
        Swarm swarm{};
        if (BuildSwarm(&swarm, &settings, w, h) == 0) {
            for (int32_t frame = 0; frame < run.frames; ++frame) {
                for (int32_t i = 0; i < 20; ++i) UpdateSwarm(&swarm, 50000);
                pixels = DrawAndRead(&swarm, &graphics.textures, &graphics.lists, graphics.coverage,
                                     w, h);
            }
        }
        DestroySwarm(&swarm);
    }
    DestroyWindowGraphics(&graphics);
    return pixels;
}

TEST(FrameClear, AFrameKeepsNothingOfTheFrameBefore)
{
    // A dense swarm drawn first, then another one in the same window, must give the
    // frame that the second alone gives in a fresh window: the clear covers everything
    // the drawing reads, and the glow's background replaces the rest.
    const int32_t sizes[][2] = {{320, 200}, {200, 320}, {301, 173}};
    const SwarmRun dense{3, 1.0f, 3};
    const SwarmRun sparse{5, 0.3f, 1};
    for (bool glow : {false, true}) {
        for (const auto& size : sizes) {
            const int32_t w = size[0], h = size[1];
            OffscreenContext context;
            ASSERT_EQ(CreateOffscreenContext(&context, w, h), 0);
            const std::vector<unsigned char> after = DrawRuns({dense, sparse}, glow, w, h);
            DestroyOffscreenContext(&context);
            ASSERT_EQ(CreateOffscreenContext(&context, w, h), 0);
            const std::vector<unsigned char> alone = DrawRuns({sparse}, glow, w, h);
            DestroyOffscreenContext(&context);
            ASSERT_FALSE(alone.empty());
            EXPECT_EQ(FirstDifference(after, alone, w), "")
                << w << "x" << h << (glow ? " with glow" : " without glow");
        }
    }
}

TEST(GlowCoverage, TheWindowGetsOneOnLlvmpipeUnlessTheVariableSaysOff)
{
    // The variable is this process's own; whatever it held is put back.
    const char* before = std::getenv(kGlowCoverageVariable);
    const std::string saved = before != nullptr ? before : "";
    OffscreenContext context;
    ASSERT_EQ(CreateOffscreenContext(&context, 640, 480), 0);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    struct Case {
        const char* setting;  // nullptr: unset
        bool created;
    };
    const Case cases[] = {{nullptr, true}, {"off", false}, {"0", false}, {"on", true}};
    for (const Case& c : cases) {
        if (c.setting != nullptr) {
            setenv(kGlowCoverageVariable, c.setting, 1);
        } else {
            unsetenv(kGlowCoverageVariable);
        }
        GlowCoverage* coverage = CreateWindowGlowCoverage(640, 480);
        const bool onLlvmpipe = renderer.find("llvmpipe") != std::string::npos;
        if (onLlvmpipe || c.setting != nullptr) {  // unset elsewhere: the renderer decides
            EXPECT_EQ(coverage != nullptr, c.created)
                << renderer << " with " << (c.setting != nullptr ? c.setting : "(unset)");
        }
        if (coverage != nullptr) {
            EXPECT_EQ(coverage->side, GlowHalfSize(640, 480));
        }
        DestroyGlowCoverage(coverage);
    }
    if (before != nullptr) {
        setenv(kGlowCoverageVariable, saved.c_str(), 1);
    } else {
        unsetenv(kGlowCoverageVariable);
    }
    DestroyOffscreenContext(&context);
}

}  // namespace
