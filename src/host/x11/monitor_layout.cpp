// Cleaning and matching monitor rectangles.
#include "host/x11/monitor_layout.h"

// Works on plain rectangles without asking X: one function compacts a monitor list in place, the
// other pairs new monitors with old windows by index.
int32_t KeepDistinctMonitors(MonitorRect* monitors, int32_t count)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool keep = monitors[i].width > 0 && monitors[i].height > 0;
        for (int32_t j = 0; keep && j < kept; ++j) keep = !SameRect(monitors[j], monitors[i]);
        if (keep) monitors[kept++] = monitors[i];
    }
    return kept;
}

void MatchMonitors(const MonitorRect* old, int32_t oldCount, const MonitorRect* now,
                   int32_t nowCount, int32_t* taken)
{
    bool used[kMaxMonitors] = {};
    // Exact matches are settled for the whole list first, so a new monitor cannot take the window
    // of one that stays: with old A, B and new C, B, B keeps index 1 and C then gets 0.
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
