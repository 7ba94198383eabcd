// Writes the wing sprite as a binary PGM image: 256 by 256 bytes of luminance of the
// wing outline below, 255 inside, 0 outside, and on the edge the exact share of the
// pixel that the polygon covers (pixel (c, r) is the square of side 1 centred on
// (c, r)). The build turns the committed image into the program's array.
//
//   glimmerwing-spritegen > data/wing_sprite.pgm
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

struct Point {
    double x;  // column
    double y;  // row, growing downwards
};

// The wing, clockwise on screen from the forewing tip: forewing outer edge, hindwing
// outer edge, the scalloped trailing edge, the root on column 0 and the leading edge.
// Four points fill out the drawn shape within a pixel or two of the traced outline: the
// top (177, 4.4), the forewing tip (200, 31), the lowest lobe (120, 251) and the upper
// root corner at row 88.4, so that column 0 is covered from row 88.
const Point kOutline[] = {
    {167, 4},   {177, 4.4}, {186, 7},   {197, 18},  {200, 31},  {200, 37},  {196, 55},  {160, 128},
    {148, 143}, {130, 145}, {139, 155}, {140, 173}, {136, 178}, {142, 191}, {137, 197}, {126, 201},
    {136, 210}, {137, 217}, {123, 223}, {125, 249}, {120, 251}, {115, 251}, {100, 231}, {95, 231},
    {92, 239},  {88, 239},  {77, 226},  {70, 232},  {62, 232},  {58, 224},  {36, 202},  {29, 199},
    {16, 183},  {0, 148},   {0, 88.4},  {29, 70},   {88, 38},   {152, 6},
};
const int kOutlineCount = static_cast<int>(sizeof kOutline / sizeof kOutline[0]);
const int kSide = 256;
const int kMaxClipped = 2 * kOutlineCount + 8;

// Keeps the part of polygon in (count points) on the side of the line where
// sign * (p.x or p.y - limit) <= 0; axis 0 clips on x, axis 1 on y.
int ClipAgainst(const Point* in, int count, int axis, double limit, double sign, Point* out)
{
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        Point a = in[i];
        Point b = in[(i + 1) % count];
        double da = sign * ((axis == 0 ? a.x : a.y) - limit);
        double db = sign * ((axis == 0 ? b.x : b.y) - limit);
        if (da <= 0) out[kept++] = a;
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            double t = da / (da - db);
            out[kept++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
    }
    return kept;
}

double AreaOf(const Point* poly, int count)
{
    double twice = 0;
    for (int i = 0; i < count; ++i) {
        Point a = poly[i];
        Point b = poly[(i + 1) % count];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5;
}

// Share of pixel (c, r) inside the outline. Clipping a concave polygon to a convex
// window can leave zero-width bridges, which add no area.
double CoverageOf(int c, int r)
{
    Point a[kMaxClipped];
    Point b[kMaxClipped];
    int n = kOutlineCount;
    for (int i = 0; i < n; ++i) a[i] = kOutline[i];
    n = ClipAgainst(a, n, 0, c - 0.5, -1, b);
    n = ClipAgainst(b, n, 0, c + 0.5, +1, a);
    n = ClipAgainst(a, n, 1, r - 0.5, -1, b);
    n = ClipAgainst(b, n, 1, r + 0.5, +1, a);
    return n < 3 ? 0.0 : AreaOf(a, n);
}

}  // namespace

int main()
{
    static uint8_t image[kSide * kSide];
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            double value = std::floor(CoverageOf(c, r) * 255.0 + 0.5);
            image[r * kSide + c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
    // Rows top to bottom: the first becomes texture row t = 0.
    std::printf("P5\n# Glimmerwing wing sprite, written by tools/spritegen\n%d %d\n255\n", kSide,
                kSide);
    if (std::fwrite(image, 1, sizeof image, stdout) != sizeof image) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
