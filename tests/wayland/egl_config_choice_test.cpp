// The EGL configuration choice of the Wayland host: only exact XRGB8888 configurations
// for desktop OpenGL on a window are taken, and the scoring decides among them.
#include "host/wayland/egl_config_choice.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

namespace {

EglConfigTraits Config(int32_t r, int32_t g, int32_t b, int32_t a, int32_t depth = 0,
                       int32_t visual = kDrmFormatXrgb8888, int32_t caveat = EGL_NONE)
{
    EglConfigTraits config{};
    config.red = r;
    config.green = g;
    config.blue = b;
    config.alpha = a;
    config.bufferSize = r + g + b + a;
    config.depth = depth;
    config.surfaceTypes = EGL_WINDOW_BIT | EGL_PBUFFER_BIT;
    config.renderableTypes = EGL_OPENGL_BIT | EGL_OPENGL_ES2_BIT;
    config.caveat = caveat;
    config.nativeVisual = visual;
    return config;
}

struct ExactCase {
    const char* what;
    EglConfigTraits config;
    bool exact;
};

TEST(EglConfigChoice, OnlyEightBitsAChannelWithoutAlpha)
{
    EglConfigTraits noWindow = Config(8, 8, 8, 0);
    noWindow.surfaceTypes = EGL_PBUFFER_BIT;
    EglConfigTraits noDesktopGl = Config(8, 8, 8, 0);
    noDesktopGl.renderableTypes = EGL_OPENGL_ES2_BIT;
    const ExactCase cases[] = {
        {"XRGB8888", Config(8, 8, 8, 0), true},
        {"XRGB8888 without a named format", Config(8, 8, 8, 0, 24, 0), true},
        {"ARGB8888", Config(8, 8, 8, 8, 0, 0x34325241), false},
        {"alpha under the XRGB8888 name", Config(8, 8, 8, 8), false},
        {"XRGB2101010", Config(10, 10, 10, 0, 0, 0x30335258), false},
        {"ARGB2101010", Config(10, 10, 10, 2, 0, 0x30335241), false},
        {"RGB565", Config(5, 6, 5, 0, 0, 0x36314752), false},
        {"8/8/8 named as another format", Config(8, 8, 8, 0, 0, 0x34324258), false},
        {"no window surfaces", noWindow, false},
        {"no desktop OpenGL", noDesktopGl, false},
    };
    for (const ExactCase& c : cases) {
        EXPECT_EQ(IsExactXrgb8888(&c.config), c.exact) << c.what;
    }
}

TEST(EglConfigChoice, SkipsWhatEglChooseConfigWouldPutFirst)
{
    // eglChooseConfig sorts deeper colour first: a 10-bit and an alpha configuration
    // come before the one the saver must use.
    const EglConfigTraits configs[] = {
        Config(10, 10, 10, 2, 0, 0x30335241), Config(10, 10, 10, 0, 0, 0x30335258),
        Config(8, 8, 8, 8, 0, 0x34325241), Config(8, 8, 8, 0), Config(5, 6, 5, 0, 0, 0x36314752)};
    EXPECT_EQ(ChooseEglConfig(configs, 5), 3);
}

TEST(EglConfigChoice, ScoringDecidesAmongExactOnes)
{
    // Same colour: a 16-bit depth buffer scores above 24 bits and none, and an
    // accelerated configuration above a slow one; the first of equals stays.
    const EglConfigTraits depths[] = {Config(8, 8, 8, 0, 0), Config(8, 8, 8, 0, 24),
                                      Config(8, 8, 8, 0, 16)};
    EXPECT_EQ(ChooseEglConfig(depths, 3), 2);
    const EglConfigTraits speeds[] = {Config(8, 8, 8, 0, 0, kDrmFormatXrgb8888, EGL_SLOW_CONFIG),
                                      Config(8, 8, 8, 0, 0)};
    EXPECT_EQ(ChooseEglConfig(speeds, 2), 1);
    const EglConfigTraits equals[] = {Config(8, 8, 8, 0, 24), Config(8, 8, 8, 0, 24)};
    EXPECT_EQ(ChooseEglConfig(equals, 2), 0);
}

TEST(EglConfigChoice, NoneWhenNothingIsExact)
{
    const EglConfigTraits configs[] = {Config(8, 8, 8, 8, 0, 0x34325241),
                                       Config(10, 10, 10, 0, 0, 0x30335258)};
    EXPECT_EQ(ChooseEglConfig(configs, 2), -1);
    EXPECT_EQ(ChooseEglConfig(configs, 0), -1);
}

}  // namespace
