// The frame driver on a real OpenGL context (Mesa, EGL pbuffer; the fake host hands
// back no context of its own): the fixed state after creation, what each frame leaves
// behind with the glow off and on, and the GL names of a saver rebuilt many times.
#include <gtest/gtest.h>

#include <vector>

#include "host/egl/offscreen_context.h"
#include "render/opengl.h"
#include "saver/frame_driver.h"
#include "saver/saver_window.h"
#include "settings/settings.h"
#include "support/fake_platform.h"
#include "support/fake_store.h"
#include "swarm/swarm_storage.h"

namespace {

// Drives ScreenSaverProc through one create message, 150 timer messages and one destroy message,
// once per glow setting, and queries GL directly in between. Each pass makes its own context and
// resets the fake store and gSaverState first, so the second does not start from the first's
// leftovers. The same resting-state check runs after creation and after the frames, which shows
// that drawing put back what it changed.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;
// Just a non-null token: the test hands it on and never dereferences it.
PlatformWindow* const kWindow = reinterpret_cast<PlatformWindow*>(0x1);

struct Viewport {
    GLint x, y, width, height;
};

Viewport CurrentViewport()
{
    // A failed query writes nothing, so the -1 presets would remain and fail the comparisons.
    GLint v[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, v);
    return Viewport{v[0], v[1], v[2], v[3]};
}

void ExpectRestingState(const char* when)
{
    SCOPED_TRACE(when);
    Viewport viewport = CurrentViewport();
    EXPECT_EQ(viewport.x, 0);
    EXPECT_EQ(viewport.y, 0);
    EXPECT_EQ(viewport.width, kWidth);
    EXPECT_EQ(viewport.height, kHeight);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    // GL keeps an error flag set until it is read, so this also catches errors left by earlier
    // calls, not just by the queries above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

int64_t LitPixels(const OffscreenContext* context)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    ReadOffscreenPixels(context, rgba.data());
    int64_t lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Alpha is ignored and 16 itself counts as dark: (16, 16, 16) is unlit, (17, 0, 0) is lit.
        if (rgba[i] > 16 || rgba[i + 1] > 16 || rgba[i + 2] > 16) ++lit;
    }
    return lit;
}

TEST(FrameDriverGl, FixedStateHoldsAcrossFramesWithAndWithoutGlow)
{
    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow ? "glow on" : "glow off");
        OffscreenContext context{};
        ASSERT_EQ(CreateOffscreenContext(&context, kWidth, kHeight), 0);
        FakeStoreReset();
        FakeStoreCreateKey();
        FakeStorePutDword("Quantity", 100);  // 150 butterflies
        FakeStorePutDword("Glow", glow ? 1 : 0);
        FakeSetClientSize(kWidth, kHeight);
        FakeSetTickCount(1000);
        gSaverState = SaverState{};

        ScreenSaverProc(kWindow, kSaverMessageCreate, 0, 0);
        ASSERT_NE(gSaverState.swarm, nullptr);
        EXPECT_EQ(gSaverState.swarm->glow, glow);
        GLfloat clear[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
        GLint shading = 0;
        glGetIntegerv(GL_SHADE_MODEL, &shading);
        EXPECT_EQ(shading, GL_SMOOTH);
        ExpectRestingState("after creation");

        // Let the flock fade in, a frame every 10 ms of clock time.
        for (uint32_t frame = 1; frame <= 150; ++frame) {
            FakeSetTickCount(1000 + frame * 10);
            ScreenSaverProc(kWindow, kSaverMessageTimer, kFrameTimerId, 0);
        }
        glFinish();
        ExpectRestingState("after the frames");
        EXPECT_GT(LitPixels(&context), 0);

        ScreenSaverProc(kWindow, kSaverMessageDestroy, 0, 0);
        DestroySwarm(gSaverState.swarm);
        delete gSaverState.swarm;
        delete gSaverState.frameClock;
        gSaverState = SaverState{};
        DestroyOffscreenContext(&context);
        FakeTakeWindowCalls();
    }
}

// The texture and list names alive in the current context, among the first kNameProbe.
struct LiveNames {
    int32_t textures;
    int32_t lists;
};
constexpr GLuint kNameProbe = 4096;

LiveNames CountLiveNames()
{
    LiveNames live{0, 0};
    for (GLuint name = 1; name <= kNameProbe; ++name) {
        if (glIsTexture(name)) ++live.textures;
        if (glIsList(name)) ++live.lists;
    }
    return live;
}

// A saver rebuilt in the same context, as the X11 and Wayland hosts rebuild one at every
// settled size (the glow's textures of no size among them), keeps to one saver's names,
// and its last teardown leaves none.
TEST(FrameDriverGl, RebuildsInOneContextKeepOneSaversNames)
{
    struct Size {
        int32_t width, height;
    };
    const Size kSizes[] = {{kWidth, kHeight}, {1, 1}, {640, 400}, {2, 1}, {97, 203}};
    OffscreenContext context{};
    ASSERT_EQ(CreateOffscreenContext(&context, kWidth, kHeight), 0);
    FakeSetTickCount(1000);
    SaverState saver{};
    saver.settings = DefaultSettings();
    saver.settings.glow = true;
    CreateSaver(&saver, kWidth, kHeight);
    const LiveNames one = CountLiveNames();
    EXPECT_EQ(one.textures, 3);
    EXPECT_EQ(one.lists, 3);
    for (int32_t rebuild = 1; rebuild <= 40; ++rebuild) {
        const Size size = kSizes[rebuild % 5];
        DestroySaver(&saver);
        CreateSaver(&saver, size.width, size.height);
        for (uint32_t frame = 1; frame <= 3; ++frame) {
            FakeSetTickCount(1000 + rebuild * 100 + frame * 10);
            RunSaverFrame(&saver);
        }
        const LiveNames live = CountLiveNames();
        ASSERT_EQ(live.textures, one.textures) << "rebuild " << rebuild;
        ASSERT_EQ(live.lists, one.lists) << "rebuild " << rebuild;
    }
    // The last build (kWidth by kHeight) draws as the first did.
    glFinish();
    EXPECT_GT(LitPixels(&context), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    DestroySaver(&saver);  // the one teardown: the GL names, the clock and the swarm
    const LiveNames left = CountLiveNames();
    EXPECT_EQ(left.textures, 0);
    EXPECT_EQ(left.lists, 0);
    EXPECT_EQ(saver.swarm, nullptr);
    EXPECT_EQ(saver.frameClock, nullptr);
    DestroySaver(&saver);  // a second teardown frees nothing more
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyOffscreenContext(&context);
}

}  // namespace
