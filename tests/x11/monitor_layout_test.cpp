// The monitors' rectangles cut to the screen, cleaned and matched against the open windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/x11/monitor_layout.h"

// Found by argument lookup from inside the standard library's comparisons.
static bool operator==(MonitorRect a, MonitorRect b) { return SameRect(a, b); }

namespace {

// Rectangles are x, y, width, height.
const MonitorRect kLeft = {0, 0, 1920, 1080};
const MonitorRect kRight = {1920, 0, 1920, 1080};
const MonitorRect kThird = {3840, 0, 2560, 1440};
// The width is 3840 + 2560 = 6400 and the height that of the tallest monitor, so the area below
// the first two, from 1080 to 1440, belongs to the screen but to no monitor.
const MonitorRect kScreen = {0, 0, 6400, 1440};  // the three side by side

// The monitors AddMonitor keeps of those found, one after the other.
std::vector<MonitorRect> Kept(const std::vector<MonitorRect>& found, MonitorRect screen)
{
    MonitorRect monitors[kMaxMonitors];
    int32_t count = 0;
    // Each call sees the monitors kept so far, which is how repeats are found, and returns the new
    // count, unchanged when the rectangle is dropped.
    for (MonitorRect rect : found) count = AddMonitor(monitors, count, rect, screen);
    return std::vector<MonitorRect>(monitors, monitors + count);
}

TEST(MonitorLayout, KeepsEachPlaceOnTheScreenOnce)
{
    struct Case {
        const char* name;
        std::vector<MonitorRect> found, kept;
    };
    // Added to a positive position, this width or height gives a far edge that does not fit in 32
    // bits.
    const int32_t kMax = INT32_MAX;
    // Cutting moves the near edges as well as the far ones. From -100,-50 sized 1920 by 1080 the
    // far edges are 1820 and 1030, and with the near edges moved to 0 these become the size.
    const Case cases[] = {
        {"side by side", {kLeft, kRight, kThird}, {kLeft, kRight, kThird}},
        {"repeats kept once, in order", {kLeft, kLeft, kRight, kLeft}, {kLeft, kRight}},
        {"empty ones dropped", {{0, 0, 0, 1080}, kRight, {5, 5, 100, -1}}, {kRight}},
        {"nothing found", {}, {}},
        {"wholly right of the screen", {kLeft, {6400, 0, 1920, 1080}}, {kLeft}},
        {"wholly above and left of it",
         {{-1920, 0, 1920, 1080}, {0, -1440, 800, 1440}, kRight},
         {kRight}},
        {"partly off the right and the bottom: cut to the screen",
         {{5400, 1000, 1920, 1080}},
         {{5400, 1000, 1000, 440}}},
        {"partly off the left and the top", {{-100, -50, 1920, 1080}}, {{0, 0, 1820, 1030}}},
        {"larger than the screen: the screen", {{-10, -10, 9000, 3000}}, {kScreen}},
        {"two that are the same once cut: one",
         {{5400, 0, 1000, 1440}, {5400, 0, 1920, 2000}},
         {{5400, 0, 1000, 1440}}},
        {"far edges past 32 bits", {{kMax - 10, 0, kMax, 100}, {100, kMax, 100, kMax}}, {}},
        {"the far edge past 32 bits, from on the screen",
         {{6000, 0, kMax, 100}},
         {{6000, 0, 400, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Kept(c.found, kScreen), c.kept);
    }
}

TEST(MonitorLayout, KeepsAtMostTheLimitOfThoseOnTheScreen)
{
    // Those off the screen take no place: all 16 that are on it are kept.
    std::vector<MonitorRect> found;
    for (int32_t i = 0; i < kMaxMonitors; ++i) {
        // Starts beyond the screen's right edge at 6400, so it must be dropped without using up a
        // place.
        found.push_back({7000 + i, 0, 100, 100});
        found.push_back({i * 100, 0, 100, 100});
    }
    // One more than the limit, on the screen and unlike the others, so only the full list can keep
    // it out.
    found.push_back({0, 200, 100, 100});
    std::vector<MonitorRect> kept = Kept(found, kScreen);
    ASSERT_EQ(kept.size(), static_cast<size_t>(kMaxMonitors));
    EXPECT_EQ(kept.back(), (MonitorRect{(kMaxMonitors - 1) * 100, 0, 100, 100}));
}

TEST(MonitorLayout, AMonitorThatStaysKeepsItsWindow)
{
    struct Case {
        const char* name;
        std::vector<MonitorRect> old, now;
        // For each monitor in now, the index of the old window it takes over, or -1 where a new
        // one has to be opened. An old index that does not appear is a window to close.
        std::vector<int32_t> taken;
    };
    // Equal rectangles are paired before the leftovers are handed out in order. With kRight before
    // and kLeft, kRight now, kLeft gets -1 although it comes first, because window 0 already
    // belongs to kRight.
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
        // -2 is neither an index nor the mark for a new window, so an entry that MatchMonitors
        // leaves unwritten shows up in the comparison.
        std::vector<int32_t> taken(c.now.size(), -2);
        MatchMonitors(c.old.data(), static_cast<int32_t>(c.old.size()), c.now.data(),
                      static_cast<int32_t>(c.now.size()), taken.data());
        EXPECT_EQ(taken, c.taken);
    }
}

}  // namespace
