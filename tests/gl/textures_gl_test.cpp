// The sprite texture and the glow targets as the context holds them after creation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gl_scene.h"
#include "render/opengl.h"

namespace {

// Asks GL itself what each texture holds after CreateScene and compares that with the expected
// size, format, sampling state and texels. Inspect leaves its texture bound, and the glGetTexImage
// calls rely on this to read the texture just inspected. Every test builds its own scene, so
// nothing has been drawn into the glow targets when they are read.
struct TextureInfo {
    GLint width, height, internalFormat, wrapS, wrapT, minFilter, magFilter;
};

TextureInfo Inspect(uint32_t name)
{
    TextureInfo info{};
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &info.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &info.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &info.internalFormat);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &info.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &info.wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &info.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &info.magFilter);
    return info;
}

TEST(Textures, SpriteHoldsTheImageUnchanged)
{
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, 64, 64, false));
    const TextureInfo info = Inspect(scene.graphics.textures.sprite);
    EXPECT_EQ(info.width, 256);
    EXPECT_EQ(info.height, 256);
    EXPECT_EQ(info.internalFormat, GL_LUMINANCE8);
    EXPECT_EQ(info.wrapS, GL_REPEAT);
    EXPECT_EQ(info.wrapT, GL_REPEAT);
    EXPECT_EQ(info.minFilter, GL_LINEAR);
    EXPECT_EQ(info.magFilter, GL_LINEAR);
    // Texel (row r, column c) is byte 256 r + c of the image.
    std::vector<unsigned char> texels(65536, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // One byte per texel: 256 rows of 256 fill the 65536 bytes exactly.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::memcmp(texels.data(), kSpriteImage, texels.size()), 0);
    // GL holds an error until it is asked for, so one check at the end also catches a failure in
    // an earlier call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyScene(&scene);
}

TEST(Textures, GlowTargetsStartBlackAtTheirSizes)
{
    struct Case {
        int32_t w, h, sideA, sideB;
    };
    // Both sides are the largest power of two within the window's smaller dimension: 768 gives
    // 512, 480 gives 256 and 112 gives 64.
    const Case cases[] = {{1024, 768, 512, 512}, {640, 480, 256, 256}, {152, 112, 64, 64}};
    for (const Case& c : cases) {
        GlScene scene;
        ASSERT_TRUE(CreateScene(&scene, c.w, c.h, true));
        const uint32_t names[2] = {scene.graphics.textures.glowTargetA,
                                   scene.graphics.textures.glowTargetB};
        const int32_t sides[2] = {c.sideA, c.sideB};
        EXPECT_NE(scene.graphics.textures.sprite, 0u);
        // With one name for both, the loop below would inspect the same texture twice.
        EXPECT_NE(names[0], names[1]);
        for (int t = 0; t < 2; ++t) {
            const TextureInfo info = Inspect(names[t]);
            EXPECT_EQ(info.width, sides[t]) << c.w << "x" << c.h << " target " << t;
            EXPECT_EQ(info.height, sides[t]) << c.w << "x" << c.h << " target " << t;
            EXPECT_EQ(info.internalFormat, GL_RGB8);
            // Unlike the sprite's repeat, clamping keeps a sample past one edge from wrapping
            // round to the opposite one.
            EXPECT_EQ(info.wrapS, GL_CLAMP);
            EXPECT_EQ(info.wrapT, GL_CLAMP);
            EXPECT_EQ(info.minFilter, GL_LINEAR);
            EXPECT_EQ(info.magFilter, GL_LINEAR);
            // Filled with 9 so that a read that writes nothing cannot pass for black. The smallest
            // row is 64 * 3 = 192 bytes, a multiple of GL's default pack alignment of 4, so rows
            // carry no padding and the buffer fits exactly.
            std::vector<unsigned char> rgb(static_cast<size_t>(sides[t]) * sides[t] * 3, 9);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), static_cast<long>(rgb.size()));
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        DestroyScene(&scene);
    }
}

TEST(Textures, AWindowUnderTwoPixelsGetsNoHalfSizeTarget)
{
    GlScene scene;
    ASSERT_TRUE(CreateScene(&scene, 1, 1, true));
    EXPECT_EQ(Inspect(scene.graphics.textures.sprite).width, 256);
    EXPECT_EQ(Inspect(scene.graphics.textures.glowTargetA).width, 1);
    // GL reports width 0 for a level that was never given an image, so the name can be bound and
    // queried without an error.
    EXPECT_EQ(Inspect(scene.graphics.textures.glowTargetB).width, 0);  // no zero-sized image
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyScene(&scene);
}

}  // namespace
