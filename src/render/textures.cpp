// The sprite texture and the two glow targets, and the glow size rule.
#include "render/textures.h"

#include <cstdlib>

#include "render/opengl.h"

namespace {

// Number of significant bits of m (0 for m <= 0).
int32_t SignificantBits(int32_t m)
{
    int32_t n = 0;
    while (m > 0) {
        m >>= 1;
        ++n;
    }
    return n;
}

// 2 to the power e, and 0 for a negative e: a client area under 1 (or 2) pixels on its
// smaller side has no glow size (or half size), and callers skip the glow for it.
int32_t PowerOfTwo(int32_t e) { return e < 0 ? 0 : static_cast<int32_t>(1) << e; }

int32_t SmallerSide(int32_t w, int32_t h) { return w < h ? w : h; }

void DefineGlowTarget(uint32_t name, int32_t side, const unsigned char* zeros)
{
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (side < 1) return;  // no glow for this window: keep the name, skip the image
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, zeros);
}

}  // namespace

int32_t GlowSize(int32_t w, int32_t h)
{
    return PowerOfTwo(SignificantBits(SmallerSide(w, h)) - 1);
}

int32_t GlowHalfSize(int32_t w, int32_t h)
{
    return PowerOfTwo(SignificantBits(SmallerSide(w, h)) - 2);
}

void UploadSprite(const unsigned char* image, int32_t index, TextureSet* set)
{
    const uint32_t names[3] = {set->sprite, set->glowTargetA, set->glowTargetB};
    glBindTexture(GL_TEXTURE_2D, names[index >= 0 && index < 3 ? index : 0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, 256, 256, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 image);
}

void CreateTextures(TextureSet* textures, int32_t windowWidth, int32_t windowHeight)
{
    const int32_t p = GlowSize(windowWidth, windowHeight);
    const int32_t q = GlowHalfSize(windowWidth, windowHeight);
    // Both targets start black. Without the buffer they still get their sizes; their
    // contents do not matter, since every frame with glow copies into them first.
    const size_t bytes = static_cast<size_t>(p) * static_cast<size_t>(p) * 3;
    unsigned char* zeros = bytes > 0 ? static_cast<unsigned char*>(std::calloc(bytes, 1)) : nullptr;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint names[3] = {0, 0, 0};
    glGenTextures(3, names);
    textures->sprite = names[0];
    textures->glowTargetA = names[1];
    textures->glowTargetB = names[2];
    UploadSprite(kSpriteImage, 0, textures);
    DefineGlowTarget(textures->glowTargetA, p, zeros);
    DefineGlowTarget(textures->glowTargetB, q < 1 ? 0 : 2 * q, zeros);
    std::free(zeros);
}

void DestroyTextures(TextureSet* textures)
{
    const GLuint names[3] = {textures->sprite, textures->glowTargetA, textures->glowTargetB};
    glDeleteTextures(3, names);  // name 0 is skipped
    *textures = TextureSet{};
}
