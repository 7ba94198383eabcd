// The wing sprite carried as program data: its layout, landmarks and outline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/textures.h"

namespace {

const int kSide = 256;

struct Point {
    double x, y;
};

// The wing outline (column, row) that the sprite must follow.
const Point kOutline[] = {
    {167, 4},   {186, 7},   {197, 18},  {200, 37},  {196, 55},  {160, 128}, {148, 143},
    {130, 145}, {139, 155}, {140, 173}, {136, 178}, {142, 191}, {137, 197}, {126, 201},
    {136, 210}, {137, 217}, {123, 223}, {125, 249}, {115, 251}, {100, 231}, {95, 231},
    {92, 239},  {88, 239},  {77, 226},  {70, 232},  {62, 232},  {58, 224},  {36, 202},
    {29, 199},  {16, 183},  {0, 148},   {0, 90},    {29, 70},   {88, 38},   {152, 6},
};
const int kOutlineCount = static_cast<int>(sizeof kOutline / sizeof kOutline[0]);

int At(int c, int r) { return kSpriteImage[r * kSide + c]; }

bool InsideOutline(double x, double y)
{
    bool inside = false;
    for (int i = 0, j = kOutlineCount - 1; i < kOutlineCount; j = i++) {
        const Point a = kOutline[i];
        const Point b = kOutline[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

double DistanceToOutline(double x, double y)
{
    double best = 1e9;
    for (int i = 0; i < kOutlineCount; ++i) {
        const Point a = kOutline[i];
        const Point b = kOutline[(i + 1) % kOutlineCount];
        const double dx = b.x - a.x, dy = b.y - a.y;
        double t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        best = std::fmin(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
    return best;
}

// Number of 4-connected regions of pixels for which covered(value) holds; regions
// touching the border are counted in *touchingBorder.
template <typename Pred>
int CountRegions(Pred covered, int* touchingBorder)
{
    std::vector<int> label(kSide * kSide, 0);
    std::vector<int> stack;
    int regions = 0;
    *touchingBorder = 0;
    for (int start = 0; start < kSide * kSide; ++start) {
        if (label[start] != 0 || !covered(kSpriteImage[start])) continue;
        ++regions;
        bool border = false;
        stack.push_back(start);
        label[start] = regions;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int c = p % kSide, r = p / kSide;
            if (c == 0 || r == 0 || c == kSide - 1 || r == kSide - 1) border = true;
            const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= kSide || n[1] >= kSide) continue;
                const int q = n[1] * kSide + n[0];
                if (label[q] == 0 && covered(kSpriteImage[q])) {
                    label[q] = regions;
                    stack.push_back(q);
                }
            }
        }
        if (border) ++*touchingBorder;
    }
    return regions;
}

TEST(SpriteImage, IsMostlySolidWithAThinAntialiasedEdge)
{
    int zeros = 0, full = 0, edge = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
        if (kSpriteImage[i] == 0)
            ++zeros;
        else if (kSpriteImage[i] == 255)
            ++full;
        else
            ++edge;
    }
    // A wing of about 29,000 pixels whose edge is about one pixel wide.
    EXPECT_GT(full, 27000);
    EXPECT_LT(full, 31000);
    EXPECT_GT(edge, 400);
    EXPECT_LT(edge, 1200);
    EXPECT_EQ(zeros + full + edge, kSide * kSide);
    // Every partly covered pixel lies on the edge: within 2 pixels of an empty pixel.
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            const int v = At(c, r);
            if (v == 0 || v == 255) continue;
            bool nearEmpty = false;
            for (int dr = -2; dr <= 2 && !nearEmpty; ++dr) {
                for (int dc = -2; dc <= 2 && !nearEmpty; ++dc) {
                    const int cc = c + dc, rr = r + dr;
                    nearEmpty = cc < 0 || rr < 0 || cc >= kSide || rr >= kSide || At(cc, rr) == 0;
                }
            }
            EXPECT_TRUE(nearEmpty) << "value " << v << " inside the wing at " << c << "," << r;
        }
    }
}

TEST(SpriteImage, LandmarksOfTheWing)
{
    // The root: column 0 is covered in rows 88 to 149 and nowhere else.
    for (int r = 0; r < kSide; ++r) EXPECT_EQ(At(0, r) > 0, r >= 88 && r <= 149) << "row " << r;
    // Empty margins: rows 0-3 and 252-255, and every column right of 200.
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            if (r <= 3 || r >= 252 || c > 200) {
                ASSERT_EQ(At(c, r), 0) << c << "," << r;
            }
        }
    }
    // The extremes: forewing tip on column 200, the top in row 4, the bottom in row 251.
    int topRow = kSide, bottomRow = -1, rightColumn = -1;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            if (At(c, r) == 0) continue;
            topRow = std::min(topRow, r);
            bottomRow = std::max(bottomRow, r);
            rightColumn = std::max(rightColumn, c);
        }
    }
    EXPECT_EQ(topRow, 4);
    EXPECT_EQ(bottomRow, 251);
    EXPECT_EQ(rightColumn, 200);
    // Forewing tip on column 200 in rows 29 to 39, the top in row 4 over columns 164 to
    // 177, the lowest lobe in row 251 over columns 115 to 120.
    for (int r = 29; r <= 39; ++r) EXPECT_GT(At(200, r), 0) << "row " << r;
    for (int c = 164; c <= 177; ++c) EXPECT_GT(At(c, 4), 0) << "column " << c;
    for (int c = 115; c <= 120; ++c) EXPECT_GT(At(c, 251), 0) << "column " << c;
}

TEST(SpriteImage, IsOneShapeWithoutHoles)
{
    int touching = 0;
    EXPECT_EQ(CountRegions([](unsigned char v) { return v > 0; }, &touching), 1);
    // Every empty pixel is reachable from the border: the wing has no holes.
    const int emptyRegions = CountRegions([](unsigned char v) { return v == 0; }, &touching);
    EXPECT_EQ(emptyRegions, touching);
}

TEST(SpriteImage, FollowsTheOutlineWithinTwoPixels)
{
    int checked = 0;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            if (DistanceToOutline(c, r) <= 2.0) continue;
            ++checked;
            EXPECT_EQ(At(c, r) >= 128, InsideOutline(c, r)) << "pixel " << c << "," << r;
            // Away from the outline the image is solid: 255 inside, 0 outside.
            EXPECT_TRUE(At(c, r) == 0 || At(c, r) == 255) << "pixel " << c << "," << r;
        }
    }
    EXPECT_GT(checked, 60000);
}

}  // namespace
