// The sprite texture (one wing, luminance) and the two glow targets.
#pragma once

#include <cstdint>

struct TextureSet {
    uint32_t sprite;
    uint32_t glowTargetA;
    uint32_t glowTargetB;
};

// The 256 by 256 luminance wing image carried as program data.
extern const unsigned char kSpriteImage[65536];

// Creates the three textures for a client area of width by height (context current).
void CreateTextures(TextureSet* textures, int32_t windowWidth, int32_t windowHeight);
// Deletes the three textures in the current context (theirs) and zeroes the names; a
// zeroed set is left alone.
void DestroyTextures(TextureSet* textures);
void UploadSprite(const unsigned char* image, int32_t index, TextureSet* set);
// Largest power of two not above the smaller side, and half of it.
int32_t GlowSize(int32_t w, int32_t h);
int32_t GlowHalfSize(int32_t w, int32_t h);
