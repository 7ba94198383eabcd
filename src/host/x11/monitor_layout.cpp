// Cleaning and matching monitor rectangles.
#include "host/x11/monitor_layout.h"

namespace {

// The part of the rectangle within the screen; empty (no width or height) when none.
// The far edges are summed in 64 bits: a server may give any 32-bit place and size.
MonitorRect CutToScreen(MonitorRect rect, MonitorRect screen)
{
    if (rect.width <= 0 || rect.height <= 0) return MonitorRect{0, 0, 0, 0};
    int64_t left = rect.x > screen.x ? rect.x : screen.x;
    int64_t top = rect.y > screen.y ? rect.y : screen.y;
    int64_t right = int64_t{rect.x} + rect.width;
    int64_t bottom = int64_t{rect.y} + rect.height;
    int64_t screenRight = int64_t{screen.x} + screen.width;
    int64_t screenBottom = int64_t{screen.y} + screen.height;
    if (right > screenRight) right = screenRight;
    if (bottom > screenBottom) bottom = screenBottom;
    // A rectangle that only touches the edge is empty too: at x 1920 on a screen 1920 wide from 0,
    // left and right are both 1920.
    if (right <= left || bottom <= top) return MonitorRect{0, 0, 0, 0};
    // The casts lose nothing: left and top are 32-bit inputs, and the cut size is never larger
    // than the rectangle's own.
    return MonitorRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                       static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

}  // namespace

int32_t AddMonitor(MonitorRect* monitors, int32_t count, MonitorRect found, MonitorRect screen)
{
    MonitorRect rect = CutToScreen(found, screen);
    // Testing the width is enough, since CutToScreen clears both sizes together.
    if (rect.width <= 0 || count >= kMaxMonitors) return count;
    for (int32_t i = 0; i < count; ++i) {
        // Compared after the cut, so monitors that differ only outside the screen count as one.
        if (SameRect(monitors[i], rect)) return count;
    }
    monitors[count] = rect;
    return count + 1;
}

void MatchMonitors(const MonitorRect* old, int32_t oldCount, const MonitorRect* now,
                   int32_t nowCount, int32_t* taken)
{
    // Exact matches are settled for all monitors before any leftover is handed out. With old {A,
    // B} and now {C, B}, B keeps window 1 and C then takes window 0.
    bool used[kMaxMonitors] = {};
    for (int32_t i = 0; i < nowCount; ++i) {
        taken[i] = -1;
        for (int32_t j = 0; j < oldCount && j < kMaxMonitors; ++j) {
            if (!used[j] && SameRect(old[j], now[i])) {
                taken[i] = j;
                used[j] = true;
                break;
            }
        }
    }
    int32_t next = 0;
    for (int32_t i = 0; i < nowCount; ++i) {
        if (taken[i] >= 0) continue;
        while (next < oldCount && next < kMaxMonitors && used[next]) ++next;
        if (next < oldCount && next < kMaxMonitors) {
            taken[i] = next;
            used[next] = true;
        }
    }
}
