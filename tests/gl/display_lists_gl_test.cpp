// The two wing lists: their names, and the sprite as they lay it over the model.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_scene.h"
#include "render/opengl.h"

namespace {

// True when every texel within one texel of (column, row) of the sprite equals value.
bool SpriteAround(double column, double row, int value)
{
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            const int c = static_cast<int>(column) + dc, r = static_cast<int>(row) + dr;
            if (c < 0 || r < 0 || c > 255 || r > 255) return false;
            if (kSpriteImage[r * 256 + c] != value) return false;
        }
    }
    return true;
}

TEST(DisplayLists, ThreeConsecutiveNames)
{
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, 16, 16, false));
    EXPECT_NE(scene.graphics.lists.baseList, 0u);
    EXPECT_EQ(scene.graphics.lists.leftWing, scene.graphics.lists.baseList + 1);
    EXPECT_EQ(scene.graphics.lists.rightWing, scene.graphics.lists.baseList + 2);
    EXPECT_TRUE(glIsList(scene.graphics.lists.leftWing));
    EXPECT_TRUE(glIsList(scene.graphics.lists.rightWing));
    DestroyScene(&scene);
}

TEST(DisplayLists, WingsShowTheSpriteRootAtTheHingeAndMirrorEachOther)
{
    const int w = 512, h = 256;
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, w, h, false));
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, 0, 1, -1, 1);  // the two wings' rectangle fills the window exactly
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, scene.graphics.textures.sprite);
    glColor4f(1, 1, 1, 1);
    glCallList(scene.graphics.lists.leftWing);
    glCallList(scene.graphics.lists.rightWing);
    ReadScene(&scene);

    int lit = 0, dark = 0;
    for (int row = 0; row < h; ++row) {
        const double y = 1.0 - (row + 0.5) / h;
        const double t = 0.99 - 0.98 * y;
        for (int k = 0; k < w / 2; ++k) {
            const unsigned char* right = PixelAt(&scene, w / 2 + k, row);
            const unsigned char* left = PixelAt(&scene, w / 2 - 1 - k, row);
            ASSERT_LE(std::abs(right[0] - left[0]), 2) << "not mirrored at " << k << "," << row;
            const double s = 0.01 + 0.98 * (k + 0.5) / (w / 2);
            const double column = s * 256 - 0.5, texRow = t * 256 - 0.5;
            if (SpriteAround(column, texRow, 255)) {
                ++lit;
                ASSERT_GE(right[0], 250) << "wing dark at " << k << "," << row;
            } else if (SpriteAround(column, texRow, 0)) {
                ++dark;
                ASSERT_LE(right[0], 5) << "wing lit at " << k << "," << row;
            }
        }
    }
    EXPECT_GT(lit, 20000);
    EXPECT_GT(dark, 20000);
    // The root: lit at the hinge half-way down, dark at the hinge near the bottom.
    EXPECT_GE(PixelAt(&scene, w / 2, 118)[0], 250);
    EXPECT_LE(PixelAt(&scene, w / 2, 230)[0], 5);
    DestroyScene(&scene);
}

}  // namespace
