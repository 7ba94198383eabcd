// The -fps meter's text and its font, without GL: the rate shown after each second, and
// the cells each glyph lights.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "host/posix/frame_rate_overlay.h"

namespace {

constexpr uint64_t kSecond = 1000000000u;

TEST(FrameRateMeter, ShowsTheFramesOfEachSecond)
{
    FrameRateMeter meter{};
    uint64_t start = 5 * kSecond;
    CountFrame(&meter, start);
    EXPECT_STREQ(meter.text, "0.0 fps");
    for (int i = 1; i <= 50; ++i)
        CountFrame(&meter, start + static_cast<uint64_t>(i) * kSecond / 50);
    EXPECT_STREQ(meter.text, "50.0 fps");
    // The next second counts afresh: 25 frames in it.
    for (int i = 1; i <= 25; ++i)
        CountFrame(&meter, start + kSecond + static_cast<uint64_t>(i) * kSecond / 25);
    EXPECT_STREQ(meter.text, "25.0 fps");
    // Before a second is full, the rate so far: 3 frames in 100 ms.
    for (int i = 1; i <= 3; ++i)
        CountFrame(&meter, start + 2 * kSecond + static_cast<uint64_t>(i) * kSecond / 30);
    EXPECT_STREQ(meter.text, "30.0 fps");
}

using Cells = std::set<std::pair<int32_t, int32_t>>;

void Collect(int32_t x, int32_t y, void* data) { static_cast<Cells*>(data)->insert({x, y}); }

TEST(FrameRateFont, GlyphsLightTheirCellsSideBySide)
{
    Cells one;
    EXPECT_EQ(LayOutFrameRateText("1", Collect, &one), 3);
    EXPECT_EQ(one, (Cells{{1, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}, {0, 4}, {1, 4}, {2, 4}}));

    Cells dot;
    LayOutFrameRateText(".", Collect, &dot);
    EXPECT_EQ(dot, (Cells{{1, 4}}));

    // "1.1": the second 1 is the first moved by two glyph widths of 3 and a gap of 1.
    Cells text;
    EXPECT_EQ(LayOutFrameRateText("1.1", Collect, &text), 11);
    for (const auto& cell : one) {
        EXPECT_EQ(text.count(cell), 1u);
        EXPECT_EQ(text.count({cell.first + 8, cell.second}), 1u);
    }
    EXPECT_EQ(text.size(), 2 * one.size() + dot.size());

    // Every character a rate can show has a glyph; a space and unknown ones are blank.
    for (char c : std::string("0123456789.fps")) {
        Cells cells;
        const char glyph[2] = {c, '\0'};
        LayOutFrameRateText(glyph, Collect, &cells);
        EXPECT_FALSE(cells.empty()) << c;
    }
    Cells blank;
    EXPECT_EQ(LayOutFrameRateText(" ?", Collect, &blank), 7);
    EXPECT_TRUE(blank.empty());
}

}  // namespace
