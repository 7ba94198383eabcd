// The frame driver's ticks drawn and undrawn: a saver whose window nobody sees only
// advances, and once shown again it is where an always-drawn saver would be, down to
// the last byte of the frame; a saver saving power draws every other tick of the same
// period and flies exactly as at the full rate.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "color/color_scheme.h"
#include "host/egl/offscreen_context.h"
#include "host/egl/offscreen_frame.h"
#include "saver/frame_driver.h"
#include "saver/frame_period.h"
#include "support/fake_platform.h"
#include "swarm/random.h"

namespace {

const int32_t kW = 320, kH = 240;
const uint32_t kStartTick = 5000;
const int kTicks = 90;
const Settings kSettings = {0.5f, 4.0f, 10.0f, Cycle, true};

struct FlightRun {
    std::vector<Butterfly> butterflies;
    std::vector<unsigned char> pixels;  // the last frame
    uint32_t lastStepMs;
};

// A saver built afresh from the same seed, ticked every 16 ms; the ticks in [hideFrom,
// hideUntil) only advance it.
FlightRun FlyAndShow(const OffscreenContext* context, bool glow, int hideFrom, int hideUntil)
{
    ResetRandom();
    FakeSetTickCount(kStartTick);
    SaverState saver{};
    saver.settings = kSettings;
    saver.settings.glow = glow;
    CreateSaver(&saver, kW, kH);
    uint32_t tick = kStartTick;
    for (int i = 0; i < kTicks; ++i) {
        tick += 16;
        FakeSetTickCount(tick);
        if (i >= hideFrom && i < hideUntil) {
            AdvanceSaverFrame(&saver);
        } else {
            RunSaverFrame(&saver);
        }
    }
    FlightRun run{};
    run.butterflies.assign(saver.swarm->butterflies, saver.swarm->butterflies + saver.swarm->count);
    run.lastStepMs = saver.frameClock->stepMs;
    run.pixels.assign(static_cast<size_t>(kW) * kH * 4, 0);
    ReadOffscreenPixels(context, run.pixels.data());
    DestroySaver(&saver);
    EXPECT_EQ(saver.swarm, nullptr);
    EXPECT_EQ(saver.frameClock, nullptr);
    return run;
}

int64_t LitPixels(const std::vector<unsigned char>& pixels)
{
    int64_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] > 16 || pixels[i + 1] > 16 || pixels[i + 2] > 16) ++lit;
    }
    return lit;
}

TEST(FrameDriver, UndrawnTicksFlyTheFlockOnAsDrawnOnesDo)
{
    OffscreenContext context{};
    ASSERT_EQ(CreateOffscreenContext(&context, kW, kH), 0);
    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow ? "with glow" : "without glow");
        FlightRun drawn = FlyAndShow(&context, glow, 0, 0);
        FlightRun hidden = FlyAndShow(&context, glow, 20, 80);
        ASSERT_EQ(hidden.butterflies.size(), drawn.butterflies.size());
        ASSERT_FALSE(drawn.butterflies.empty());
        // Every butterfly where it would be had every tick been drawn, bit for bit.
        EXPECT_EQ(std::memcmp(hidden.butterflies.data(), drawn.butterflies.data(),
                              drawn.butterflies.size() * sizeof(Butterfly)),
                  0);
        EXPECT_EQ(hidden.lastStepMs, 16u) << "the first frame shown again jumped";
        EXPECT_GT(LitPixels(drawn.pixels), 0);
        EXPECT_TRUE(hidden.pixels == drawn.pixels)
            << "the frame after the hidden ticks differs from the always-drawn one";
    }
    DestroyOffscreenContext(&context);
}

TEST(FrameDriver, TheFlockOfAHiddenRunMovesOnFromWhereItWasHidden)
{
    OffscreenContext context{};
    ASSERT_EQ(CreateOffscreenContext(&context, kW, kH), 0);
    // Hidden from tick 20 to the end: its last frame is the one of tick 19, while the
    // flock itself flew on 70 ticks.
    ResetRandom();
    FakeSetTickCount(kStartTick);
    SaverState saver{};
    saver.settings = kSettings;
    CreateSaver(&saver, kW, kH);
    uint32_t tick = kStartTick;
    std::vector<Butterfly> atHiding;
    for (int i = 0; i < kTicks; ++i) {
        tick += 16;
        FakeSetTickCount(tick);
        if (i == 20)
            atHiding.assign(saver.swarm->butterflies,
                            saver.swarm->butterflies + saver.swarm->count);
        if (i < 20) {
            RunSaverFrame(&saver);
        } else {
            AdvanceSaverFrame(&saver);
        }
    }
    int32_t moved = 0;
    for (int32_t i = 0; i < saver.swarm->count; ++i) {
        const Vec3 a = atHiding[static_cast<size_t>(i)].position;
        const Vec3 b = saver.swarm->butterflies[i].position;
        if (a.x != b.x || a.y != b.y || a.z != b.z) ++moved;
    }
    EXPECT_EQ(moved, saver.swarm->count) << "butterflies stood still while hidden";
    DestroySaver(&saver);
    DestroyOffscreenContext(&context);
}

// A saver flown for kFlightMs on the fake clock at the cadence the hosts choose for the
// default period in this power state, each tick drawn or only advanced as TickDraws
// says: its flock at the end, and the ticks that drew.
struct PacedRun {
    std::vector<Butterfly> butterflies;
    std::vector<uint32_t> drawnTicks;  // 1 for the first tick
    uint32_t ticks;
};

const uint32_t kFlightMs = 2000;

PacedRun FlyPaced(PowerState power)
{
    ResetRandom();
    FakeSetTickCount(kStartTick);
    SaverState saver{};
    saver.settings = kSettings;
    CreateSaver(&saver, kW, kH);
    const FrameCadence cadence = ChooseFrameCadence({kDefaultFramePeriodUs, false, true}, power);
    const uint32_t periodMs = cadence.tickPeriodUs / 1000u;
    PacedRun run{};
    uint32_t ticksToSkip = 0;
    for (uint32_t elapsedMs = periodMs; elapsedMs <= kFlightMs; elapsedMs += periodMs) {
        FakeSetTickCount(kStartTick + elapsedMs);
        ++run.ticks;
        if (TickDraws(cadence, &ticksToSkip)) {
            RunSaverFrame(&saver);
            run.drawnTicks.push_back(run.ticks);
        } else {
            AdvanceSaverFrame(&saver);
        }
    }
    run.butterflies.assign(saver.swarm->butterflies, saver.swarm->butterflies + saver.swarm->count);
    DestroySaver(&saver);
    return run;
}

TEST(FrameDriver, SavingPowerDrawsEveryOtherTickAndFliesAsTheFullRate)
{
    OffscreenContext context{};
    ASSERT_EQ(CreateOffscreenContext(&context, kW, kH), 0);
    const PacedRun full = FlyPaced({PowerProfileBalanced, PowerSourceMains});
    const PacedRun saving = FlyPaced({PowerProfilePowerSaver, PowerSourceBattery});
    // 2N ticks of 10 ms both; N of them drawn while saving power, each two ticks after
    // the one before.
    ASSERT_EQ(full.ticks, kFlightMs / 10u);
    EXPECT_EQ(full.drawnTicks.size(), full.ticks);
    EXPECT_EQ(saving.ticks, full.ticks);
    EXPECT_EQ(saving.drawnTicks.size(), full.ticks / 2u);
    size_t otherGaps = 0;
    for (size_t i = 1; i < saving.drawnTicks.size(); ++i) {
        if (saving.drawnTicks[i] - saving.drawnTicks[i - 1] != 2u) ++otherGaps;
    }
    EXPECT_EQ(otherGaps, 0u) << "drawn frames not two ticks apart";
    // After its N drawn frames the flock is where the full rate's is after 2N ticks,
    // every butterfly bit for bit.
    ASSERT_EQ(saving.butterflies.size(), full.butterflies.size());
    ASSERT_FALSE(full.butterflies.empty());
    EXPECT_EQ(std::memcmp(saving.butterflies.data(), full.butterflies.data(),
                          full.butterflies.size() * sizeof(Butterfly)),
              0)
        << "saving power changed the flight";
    DestroyOffscreenContext(&context);
}

}  // namespace
