// The X screen's scale for the -fps text: the rule from dots per inch to a whole factor,
// the resolution of a screen's size, and Xft.dpi read from a resource database's text.
#include <gtest/gtest.h>

#include <limits>

#include "host/x11/screen_scale.h"

namespace {

TEST(ScreenScale, DpiToAWholeFactorFromOneToFour)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double dpi;
        int32_t scale;
    } cases[] = {
        {0, 1},   {-96, 1}, {nan, 1}, {48, 1},  {96, 1},  {143.9, 1}, {144, 2}, {192, 2},
        {239, 2}, {240, 3}, {288, 3}, {336, 4}, {384, 4}, {480, 4},   {1e9, 4}, {inf, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaleOfDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST(ScreenScale, DpiOfAScreensSize)
{
    EXPECT_DOUBLE_EQ(DpiOfSize(1920, 508), 96.0);
    EXPECT_DOUBLE_EQ(DpiOfSize(3840, 508), 192.0);
    EXPECT_EQ(DpiOfSize(1920, 0), 0.0);  // a server that knows no size
    EXPECT_EQ(DpiOfSize(1920, -1), 0.0);
    EXPECT_EQ(DpiOfSize(0, 508), 0.0);
}

TEST(ScreenScale, XftDpiFromTheResourceDatabase)
{
    const struct {
        const char* resources;
        double dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144.5\nXft.hinting:\t1\n", 144.5},
        {"Xft.dpi: 120   \n", 120},
        {"*dpi: 168\n", 168},  // a loose binding names it too
        {"Xcursor.size: 48\n", 0},
        {"Xft.dpi: large\n", 0},
        {"Xft.dpi: 96x\n", 0},
        {"Xft.dpi: -192\n", 0},
        {"Xft.dpi:\n", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(XftDpiOfResources(c.resources), c.dpi) << c.resources;
}

}  // namespace
