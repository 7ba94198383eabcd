// The -fps meter drawn for real (offscreen, llvmpipe): white text in the top-left box,
// every piece of GL state the next frame relies on given back as it was, and the box
// and its text grown with the output's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ostream>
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

// The pixels of one colour in a frame: how many, and the rectangle around them (top
// row first, right and bottom past the last).
struct Extent {
    int32_t count, left, top, right, bottom;
};

bool operator==(const Extent& a, const Extent& b)
{
    return a.count == b.count && a.left == b.left && a.top == b.top && a.right == b.right &&
           a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const Extent& e)
{
    return out << e.count << " pixels in x " << e.left << ".." << e.right << ", y " << e.top << ".."
               << e.bottom;
}

Extent ExtentOf(const std::vector<unsigned char>& rgba, int32_t width, unsigned char value)
{
    Extent e{0, INT32_MAX, INT32_MAX, -1, -1};
    int32_t height = static_cast<int32_t>(rgba.size() / 4) / width;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            if (p[0] != value || p[1] != value || p[2] != value) continue;
            ++e.count;
            e.left = std::min(e.left, x);
            e.top = std::min(e.top, y);
            e.right = std::max(e.right, x + 1);
            e.bottom = std::max(e.bottom, y + 1);
        }
    }
    return e;
}

Extent Scaled(Extent e, int32_t by)
{
    return {e.count * by * by, e.left * by, e.top * by, e.right * by, e.bottom * by};
}

TEST(FrameRateOverlayGl, GrowsWithTheOutputsScale)
{
    constexpr int32_t kSide = 400;
    OffscreenContext offscreen{};
    ASSERT_EQ(CreateOffscreenContext(&offscreen, kSide, kSide), 0);
    glViewport(0, 0, kSide, kSide);
    FrameRateMeter meter{};
    std::snprintf(meter.text, sizeof meter.text, "%s", "58.4 fps");
    // Black box and white text on a grey frame, at 1x, at 2x and 3x; a meter whose host
    // set no scale draws at 1x.
    Extent box[4], text[4];
    for (int32_t scale : {0, 1, 2, 3}) {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        meter.scale = scale;
        DrawFrameRate(&meter, kSide, kSide);
        std::vector<unsigned char> rgba(static_cast<size_t>(kSide) * kSide * 4);
        ReadOffscreenPixels(&offscreen, rgba.data());
        box[scale] = ExtentOf(rgba, kSide, 0);
        text[scale] = ExtentOf(rgba, kSide, 255);
    }
    // At 1x: 8 glyphs of 3 cells and 7 gaps of 1, 3 px a cell, 4 px of margin.
    EXPECT_EQ(box[1].left, 0);
    EXPECT_EQ(box[1].top, 0);
    EXPECT_EQ(box[1].right, 31 * 3 + 2 * 4);
    EXPECT_EQ(box[1].bottom, 5 * 3 + 2 * 4);
    EXPECT_EQ(text[1].top, 4);
    EXPECT_EQ(text[1].bottom, 4 + 5 * 3);
    EXPECT_EQ(box[0], box[1]);
    EXPECT_EQ(text[0], text[1]);
    for (int32_t scale : {2, 3}) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(box[scale], Scaled(box[1], scale));
        EXPECT_EQ(text[scale], Scaled(text[1], scale));
    }
    DestroyOffscreenContext(&offscreen);
}

}  // namespace
