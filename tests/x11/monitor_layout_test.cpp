// The monitors' rectangles cleaned and matched against the open windows.
#include <gtest/gtest.h>

#include <vector>

#include "host/x11/monitor_layout.h"

// Found by argument lookup from inside the standard library's comparisons.
static bool operator==(MonitorRect a, MonitorRect b) { return SameRect(a, b); }

namespace {

// KeepDistinctMonitors works in place and returns how many it kept; the resize drops what lies
// behind them, so whole vectors can be compared.
std::vector<MonitorRect> Distinct(std::vector<MonitorRect> monitors)
{
    int32_t count = KeepDistinctMonitors(monitors.data(), static_cast<int32_t>(monitors.size()));
    monitors.resize(static_cast<size_t>(count));
    return monitors;
}

// Three places that do not overlap, side by side: 0 to 1920, 1920 to 3840, and 3840 to 6400.
const MonitorRect kLeft = {0, 0, 1920, 1080};
const MonitorRect kRight = {1920, 0, 1920, 1080};
const MonitorRect kThird = {3840, 0, 2560, 1440};

// The first of equal rectangles stays in its position and later copies go, even when they are not
// neighbours. A zero width or a negative height counts as empty.
TEST(MonitorLayout, KeepsEachPlaceOnceAndNothingEmpty)
{
    EXPECT_EQ(Distinct({kLeft, kRight}), (std::vector<MonitorRect>{kLeft, kRight}));
    EXPECT_EQ(Distinct({kLeft, kLeft, kRight, kLeft}), (std::vector<MonitorRect>{kLeft, kRight}));
    EXPECT_EQ(Distinct({{0, 0, 0, 1080}, kRight, {5, 5, 100, -1}}),
              (std::vector<MonitorRect>{kRight}));
    EXPECT_TRUE(Distinct({}).empty());
}

// For each new monitor, taken holds the index of the old window it gets, or -1 when one must be
// opened. An old index that does not appear is a window to close.
TEST(MonitorLayout, AMonitorThatStaysKeepsItsWindow)
{
    struct Case {
        const char* name;
        std::vector<MonitorRect> old, now;
        std::vector<int32_t> taken;
    };
    // Equal rectangles are paired before leftovers. From {left, right} to {right}, the new monitor
    // takes old window 1, not 0, and window 0 closes. In the resized row left keeps window 0, so
    // the changed monitor gets the remaining window 1.
    const Case cases[] = {
        {"unchanged", {kLeft, kRight}, {kLeft, kRight}, {0, 1}},
        {"one added at the end", {kLeft}, {kLeft, kRight}, {0, -1}},
        {"one added in front: the old window stays on its monitor",
         {kRight},
         {kLeft, kRight},
         {-1, 0}},
        {"the first removed: the second keeps its window", {kLeft, kRight}, {kRight}, {1}},
        {"one resized: its window is moved there",
         {kLeft, kRight},
         {kLeft, {1920, 0, 2560, 1440}},
         {0, 1}},
        {"all different: taken in order, the rest opened", {kLeft}, {kRight, kThird}, {0, -1}},
        {"fewer and different: the leftovers close",
         {kLeft, kRight, kThird},
         {{0, 0, 800, 600}},
         {0}},
        {"swapped order", {kLeft, kRight}, {kRight, kLeft}, {1, 0}},
        {"from nothing", {}, {kLeft, kRight}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with -2, which is neither an index nor -1, so an entry that MatchMonitors fails
        // to write shows up in the comparison.
        std::vector<int32_t> taken(c.now.size(), -2);
        MatchMonitors(c.old.data(), static_cast<int32_t>(c.old.size()), c.now.data(),
                      static_cast<int32_t>(c.now.size()), taken.data());
        EXPECT_EQ(taken, c.taken);
    }
}

}  // namespace
