// glimmerwing-icongen: draws the Windows icon from the saver's own wing sprite. Two
// wings, the sprite and its mirror image, meet in the middle, tinted with the Amethyst
// scheme's glow colour and ringed by a faint glow; each size is an area average of the
// large picture. Writes an .ico file (32-bit images with alpha) to stdout.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "color/color_scheme.h"
#include "render/textures.h"

namespace {

const int32_t kSprite = 256;     // the sprite's side
const int32_t kCanvas = 448;     // the large picture: two wings, centred
const int32_t kSupersample = 8;  // samples per output pixel and axis
const int32_t kSizes[] = {16, 24, 32, 48, 64};
const float kGlowShare = 0.45f;            // the glow's alpha next to a wing
const int32_t kGlowRadius = kCanvas / 24;  // the glow's reach on the large picture

// Coverage of one canvas pixel: the right wing is the sprite as it is (its root at
// the sprite's left edge), the left wing its mirror image.
float WingCoverage(int32_t x, int32_t y)
{
    int32_t top = (kCanvas - kSprite) / 2;
    int32_t row = y - top;
    if (row < 0 || row >= kSprite) return 0.0f;
    int32_t fromMiddle = x - kCanvas / 2;
    int32_t column = fromMiddle >= 0 ? fromMiddle : -1 - fromMiddle;
    if (column >= kSprite) return 0.0f;
    return static_cast<float>(kSpriteImage[row * kSprite + column]) / 255.0f;
}

// One box blur pass along rows (dx 1) or columns (dx 0).
std::vector<float> BoxBlur(const std::vector<float>& in, bool alongRows)
{
    std::vector<float> out(in.size(), 0.0f);
    for (int32_t y = 0; y < kCanvas; ++y) {
        for (int32_t x = 0; x < kCanvas; ++x) {
            float sum = 0.0f;
            for (int32_t d = -kGlowRadius; d <= kGlowRadius; ++d) {
                int32_t sx = alongRows ? x + d : x;
                int32_t sy = alongRows ? y : y + d;
                if (sx >= 0 && sx < kCanvas && sy >= 0 && sy < kCanvas)
                    sum += in[sy * kCanvas + sx];
            }
            out[y * kCanvas + x] = sum / static_cast<float>(2 * kGlowRadius + 1);
        }
    }
    return out;
}

struct Picture {
    std::vector<float> wing;  // coverage of the wings
    std::vector<float> glow;  // the blurred wings
};

Picture DrawPicture()
{
    Picture picture;
    picture.wing.resize(kCanvas * kCanvas);
    for (int32_t y = 0; y < kCanvas; ++y) {
        for (int32_t x = 0; x < kCanvas; ++x) picture.wing[y * kCanvas + x] = WingCoverage(x, y);
    }
    picture.glow = BoxBlur(BoxBlur(picture.wing, true), false);
    return picture;
}

uint8_t ToByte(float value)
{
    float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

// One image, top row first, as blue, green, red, alpha.
std::vector<uint8_t> ShrinkTo(const Picture& picture, int32_t size, Vec3 color)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            float wing = 0.0f, glow = 0.0f;
            for (int32_t j = 0; j < kSupersample; ++j) {
                for (int32_t i = 0; i < kSupersample; ++i) {
                    int32_t cx = (x * kSupersample + i) * kCanvas / (size * kSupersample);
                    int32_t cy = (y * kSupersample + j) * kCanvas / (size * kSupersample);
                    wing += picture.wing[cy * kCanvas + cx];
                    glow += picture.glow[cy * kCanvas + cx];
                }
            }
            float samples = static_cast<float>(kSupersample * kSupersample);
            wing /= samples;
            glow /= samples;
            float alpha = wing + (1.0f - wing) * kGlowShare * glow;
            // The wings whiten towards their inside, as additive light does.
            float lift = 0.35f * wing;
            uint8_t* out = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            out[0] = ToByte(color.z + (1.0f - color.z) * lift);
            out[1] = ToByte(color.y + (1.0f - color.y) * lift);
            out[2] = ToByte(color.x + (1.0f - color.x) * lift);
            out[3] = ToByte(alpha);
        }
    }
    return pixels;
}

void PutWord(std::vector<uint8_t>* out, uint32_t value)
{
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}
void PutDword(std::vector<uint8_t>* out, uint32_t value)
{
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

// An icon image: the bitmap header (height doubled for the mask), the colour rows
// bottom up, then the 1-bit mask rows (set where fully transparent), each padded to 4
// bytes.
std::vector<uint8_t> IconImage(const std::vector<uint8_t>& pixels, int32_t size)
{
    std::vector<uint8_t> image;
    uint32_t maskStride = static_cast<uint32_t>((size + 31) / 32 * 4);
    PutDword(&image, 40);
    PutDword(&image, static_cast<uint32_t>(size));
    PutDword(&image, static_cast<uint32_t>(size * 2));
    PutWord(&image, 1);   // planes
    PutWord(&image, 32);  // bits per pixel
    PutDword(&image, 0);  // no compression
    PutDword(&image, static_cast<uint32_t>(size * size * 4) + maskStride * size);
    for (int i = 0; i < 4; ++i) PutDword(&image, 0);
    for (int32_t y = size - 1; y >= 0; --y) {
        const uint8_t* row = &pixels[static_cast<size_t>(y) * size * 4];
        image.insert(image.end(), row, row + size * 4);
    }
    for (int32_t y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> mask(maskStride, 0);
        for (int32_t x = 0; x < size; ++x) {
            if (pixels[(static_cast<size_t>(y) * size + x) * 4 + 3] == 0) {
                mask[x / 8] = static_cast<uint8_t>(mask[x / 8] | (0x80 >> (x % 8)));
            }
        }
        image.insert(image.end(), mask.begin(), mask.end());
    }
    return image;
}

}  // namespace

int main()
{
    Picture picture = DrawPicture();
    Vec3 color = PrimaryColor(Amethyst, true);
    const uint32_t count = sizeof kSizes / sizeof kSizes[0];
    std::vector<std::vector<uint8_t>> images;
    for (int32_t size : kSizes) images.push_back(IconImage(ShrinkTo(picture, size, color), size));

    // The icon directory: a header, one entry per image, then the images.
    std::vector<uint8_t> file;
    PutWord(&file, 0);
    PutWord(&file, 1);  // an icon
    PutWord(&file, count);
    uint32_t offset = 6 + 16 * count;
    for (uint32_t i = 0; i < count; ++i) {
        file.push_back(static_cast<uint8_t>(kSizes[i]));
        file.push_back(static_cast<uint8_t>(kSizes[i]));
        file.push_back(0);  // no palette
        file.push_back(0);
        PutWord(&file, 1);
        PutWord(&file, 32);
        PutDword(&file, static_cast<uint32_t>(images[i].size()));
        PutDword(&file, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::vector<uint8_t>& image : images)
        file.insert(file.end(), image.begin(), image.end());
    return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
