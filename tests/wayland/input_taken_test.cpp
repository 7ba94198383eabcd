// The Wayland overlay's judgement of its input taken by another client: a moment after
// the keyboard left its surfaces, the saver ends when the keyboard is still away, or when
// the pointer left in that moment and is still away (a locker's input inhibitor that
// hands the keyboard back); a pointer that left long before (a compositor hiding an idle
// cursor) or came back, or a keyboard back on a surface of the saver's, keeps it.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_input.h"

namespace {

constexpr uint64_t kLeftNs = 60000000000;  // when the keyboard left, a minute in
constexpr uint64_t kMsNs = 1000000;
constexpr int64_t kPointerStayed = INT64_MIN;  // the pointer never left

struct TakenCase {
    const char* what;
    bool keyboardBack;
    int64_t pointerLeftMs;  // relative to the keyboard's leave, or kPointerStayed
    bool pointerBack;
    uint64_t judgedAfterMs;
    bool ends;
};

const TakenCase kCases[] = {
    {"keyboard away, within the moment", false, kPointerStayed, false, 299, false},
    {"keyboard away past the moment", false, kPointerStayed, false, 300, true},
    {"keyboard back, pointer stayed", true, kPointerStayed, false, 300, false},
    {"keyboard back, pointer left with it, away", true, 0, false, 300, true},
    {"keyboard back, pointer left just before it, away", true, -200, false, 300, true},
    {"keyboard back, pointer left after it, away", true, 100, false, 300, true},
    {"keyboard back, pointer left long before (a hidden cursor)", true, -5000, false, 300, false},
    {"keyboard back, pointer left with it, back on a surface", true, 0, true, 300, false},
};

// Large (a saver per view): one for the whole test.
WaylandHost gHost;

TEST(InputTaken, JudgedAMomentAfterTheKeyboardLeft)
{
    static char surfaceStandIn;  // only its being null is read
    wl_surface* surface = reinterpret_cast<wl_surface*>(&surfaceStandIn);
    for (const TakenCase& c : kCases) {
        gHost = WaylandHost{};
        gHost.keyboardOnSaver = c.keyboardBack;
        gHost.keyboardLeftNs = kLeftNs;
        if (c.pointerLeftMs != kPointerStayed) {
            gHost.pointerLeftNs = static_cast<uint64_t>(
                static_cast<int64_t>(kLeftNs) + c.pointerLeftMs * static_cast<int64_t>(kMsNs));
        }
        bool pointerOn = c.pointerLeftMs == kPointerStayed || c.pointerBack;
        gHost.pointerSurface = pointerOn ? surface : nullptr;
        EXPECT_EQ(InputTakenDeadline(&gHost), kLeftNs + 300 * kMsNs) << c.what;
        JudgeInputTaken(&gHost, kLeftNs + c.judgedAfterMs * kMsNs);
        EXPECT_EQ(gHost.closing, c.ends) << c.what;
        bool judged = c.judgedAfterMs >= 300;
        EXPECT_EQ(gHost.keyboardLeftNs == 0, judged) << c.what << ": judged once";
        EXPECT_EQ(InputTakenDeadline(&gHost) == UINT64_MAX, judged) << c.what;
    }
}

}  // namespace
