// The -fps meter drawn for real (offscreen, llvmpipe): white text in the top-left box,
// and every piece of GL state the next frame relies on given back as it was.
#include <gtest/gtest.h>

#include <vector>

#include "host/egl/offscreen_context.h"
#include "host/posix/frame_rate_overlay.h"
#include "render/opengl.h"

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;

TEST(FrameRateOverlayGl, DrawsItsTextAndGivesBackTheFramesState)
{
    OffscreenContext offscreen{};
    ASSERT_EQ(CreateOffscreenContext(&offscreen, kWidth, kHeight), 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    const GLfloat colour[4] = {0.25f, 0.5f, 0.75f, 0.5f};  // as the last butterfly left it
    glColor4fv(colour);

    FrameRateMeter meter{};
    CountFrame(&meter, 1000000000u);
    DrawFrameRate(&meter, kWidth, kHeight);

    GLfloat after[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, after);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(after[i], colour[i]) << "colour component " << i;
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    ReadOffscreenPixels(&offscreen, rgba.data());
    int whiteInCorner = 0, litElsewhere = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            bool lit = p[0] != 0 || p[1] != 0 || p[2] != 0;
            if (x < 89 && y < 23)  // "0.0 fps": 27 cells of 3 px and the 4 px margins
                whiteInCorner += white ? 1 : 0;
            else
                litElsewhere += lit ? 1 : 0;
        }
    }
    EXPECT_GT(whiteInCorner, 50) << "the text \"" << meter.text << "\" is not in the corner";
    EXPECT_EQ(litElsewhere, 0) << "the meter drew outside its corner";
    DestroyOffscreenContext(&offscreen);
}

}  // namespace
