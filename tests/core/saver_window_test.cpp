// The saver window's handler over the fake host: the order of creation with the timer
// last, one frame per timer message whatever its identifier, the clock's step handed
// on in microseconds, destruction, the default handler for everything else, and the
// exit with -1 when the swarm cannot be built.
#include <gtest/gtest.h>

#include <cstdlib>

#include "saver/frame_driver.h"
#include "saver/saver_window.h"
#include "saver/simulation_setup.h"
#include "settings/settings.h"
#include "support/fake_platform.h"
#include "support/fake_store.h"
#include "swarm/random.h"
#include "swarm/swarm_storage.h"

namespace {

PlatformWindow* const kWindow = reinterpret_cast<PlatformWindow*>(0x1);
PlatformDrawable* const kDeviceContext = reinterpret_cast<PlatformDrawable*>(0x10);
PlatformRenderContext* const kRenderContext = reinterpret_cast<PlatformRenderContext*>(0x20);

void* NoStorage(size_t, size_t) { return nullptr; }

class SaverWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSaverState = SaverState{};
        ResetRandom();     // this saver is the process's first
        FakeStoreReset();  // no stored settings: the defaults
        FakeSetClientSize(640, 360);
        FakeSetRenderingContext(kDeviceContext, kRenderContext);
        FakeSetTickCount(5000);
        FakeTakeWindowCalls();
    }
    void TearDown() override
    {
        DestroySaver(&gSaverState);  // what the window's end leaves, or all of it
        gSaverState = SaverState{};
        SetSwarmAllocator(nullptr);
    }
};

TEST_F(SaverWindow, CreationTakesItsStepsInOrderWithTheTimerLast)
{
    EXPECT_EQ(ScreenSaverProc(kWindow, kSaverMessageCreate, 0, 0), 0);
    EXPECT_EQ(FakeTakeWindowCalls(),
              "GetClientSize 0x1\n"
              "CreateRenderingContext 0x1\n"
              "StartTimer 0x1 1 10\n");
    const SaverState& state = gSaverState;
    EXPECT_EQ(state.windowWidth, 640);
    EXPECT_EQ(state.windowHeight, 360);
    EXPECT_EQ(state.deviceContext, kDeviceContext);
    EXPECT_EQ(state.renderContext, kRenderContext);
    Settings defaults = DefaultSettings();
    EXPECT_EQ(state.settings.quantity, defaults.quantity);
    EXPECT_EQ(state.settings.colorScheme, defaults.colorScheme);
    EXPECT_EQ(state.settings.glow, defaults.glow);
    ASSERT_NE(state.frameClock, nullptr);
    EXPECT_EQ(state.frameClock->startTick, 5000u);
    EXPECT_EQ(state.frameClock->maxStepMs, 60000u);
    ASSERT_NE(state.swarm, nullptr);
    EXPECT_EQ(state.swarm->viewWidth, 640);
    EXPECT_EQ(state.swarm->viewHeight, 360);
    EXPECT_EQ(state.swarm->count, SwarmCountFromQuantity(defaults.quantity));

    // Seeded with the clock's start tick: the same seed and settings build the same swarm.
    SeedRandom(5000);
    Swarm expected{};
    ASSERT_EQ(BuildSwarm(&expected, &defaults, 640, 360), 0);
    ASSERT_EQ(expected.count, state.swarm->count);
    for (int32_t i = 0; i < expected.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected.butterflies[i].position.x, state.swarm->butterflies[i].position.x);
        EXPECT_EQ(expected.butterflies[i].position.z, state.swarm->butterflies[i].position.z);
        EXPECT_EQ(expected.butterflies[i].wingRate, state.swarm->butterflies[i].wingRate);
    }
    EXPECT_EQ(expected.currentScheme, state.swarm->currentScheme);
    DestroySwarm(&expected);
}

// Two savers of one process started in the same millisecond (two outputs, or a rebuild):
// the first is seeded with its clock's start tick, the second draws on from there
// instead of repeating the first's flock.
TEST_F(SaverWindow, OnlyTheProcesssFirstSaverSeedsTheGenerator)
{
    Settings defaults = DefaultSettings();
    SeedRandom(5000);
    Swarm first{};
    ASSERT_EQ(BuildSwarm(&first, &defaults, 640, 360), 0);
    Swarm second{};
    ASSERT_EQ(BuildSwarm(&second, &defaults, 640, 360), 0);
    ResetRandom();

    SaverState states[2] = {};
    const Swarm* expected[2] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        SaverState& state = states[k];
        state.settings = defaults;
        CreateSaver(&state, 640, 360);
        ASSERT_EQ(state.frameClock->startTick, 5000u);
        ASSERT_EQ(state.swarm->count, expected[k]->count);
        for (int32_t i = 0; i < state.swarm->count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(state.swarm->butterflies[i].position.x,
                      expected[k]->butterflies[i].position.x);
            EXPECT_EQ(state.swarm->butterflies[i].position.y,
                      expected[k]->butterflies[i].position.y);
            EXPECT_EQ(state.swarm->butterflies[i].wingPhase, expected[k]->butterflies[i].wingPhase);
        }
    }
    EXPECT_NE(states[0].swarm->butterflies[0].position.x,
              states[1].swarm->butterflies[0].position.x);
    for (SaverState& state : states) DestroySaver(&state);
    DestroySwarm(&first);
    DestroySwarm(&second);
}

// A window nobody sees only advances its saver: the same ticks, with some frames drawn
// and the rest only advanced, fly the same flock as every frame drawn.
TEST_F(SaverWindow, FramesAdvancedWithoutDrawingFlyTheFlockOnAsDrawnOnes)
{
    Settings defaults = DefaultSettings();
    SaverState drawn{}, hidden{};
    for (SaverState* state : {&drawn, &hidden}) {
        ResetRandom();  // the same seed and so the same flock, and the same respawns
        FakeSetTickCount(5000);
        state->settings = defaults;
        CreateSaver(state, 640, 360);
        for (uint32_t frame = 1; frame <= 300; ++frame) {
            FakeSetTickCount(5000 + frame * 37);
            if (state == &drawn || frame % 50 < 10) {
                RunSaverFrame(state);
            } else {
                AdvanceSaverFrame(state);
            }
        }
    }
    EXPECT_EQ(hidden.frameClock->currentTick, drawn.frameClock->currentTick);
    EXPECT_EQ(hidden.swarm->cycleClock, drawn.swarm->cycleClock);
    ASSERT_EQ(hidden.swarm->count, drawn.swarm->count);
    for (int32_t i = 0; i < drawn.swarm->count; ++i) {
        SCOPED_TRACE(i);
        const Butterfly& a = drawn.swarm->butterflies[i];
        const Butterfly& b = hidden.swarm->butterflies[i];
        EXPECT_EQ(b.position.x, a.position.x);
        EXPECT_EQ(b.position.y, a.position.y);
        EXPECT_EQ(b.position.z, a.position.z);
        EXPECT_EQ(b.fade, a.fade);
        EXPECT_EQ(b.wingPhase, a.wingPhase);
    }
    // Eleven seconds of colour cycle went by, most of them undrawn.
    EXPECT_GT(hidden.swarm->cycleClock, 10000000u);
    for (SaverState* state : {&drawn, &hidden}) DestroySaver(state);
}

TEST_F(SaverWindow, EveryTimerMessageRunsOneFrameWithTheClocksStep)
{
    ScreenSaverProc(kWindow, kSaverMessageCreate, 0, 0);
    FakeTakeWindowCalls();
    ASSERT_TRUE(gSaverState.swarm->cycling);  // the default colours cycle

    // Same millisecond as the start: one millisecond, 1000 microseconds of swarm time.
    EXPECT_EQ(ScreenSaverProc(kWindow, kSaverMessageTimer, kFrameTimerId, 0), 0);
    EXPECT_EQ(gSaverState.frameClock->stepMs, 1u);
    EXPECT_EQ(gSaverState.swarm->cycleClock, 1000u);
    EXPECT_EQ(FakeTakeWindowCalls(), "SwapBuffers 0x10\n");

    // Another identifier is a frame all the same.
    FakeSetTickCount(5016);
    EXPECT_EQ(ScreenSaverProc(kWindow, kSaverMessageTimer, 7, 0), 0);
    EXPECT_EQ(gSaverState.frameClock->stepMs, 16u);
    EXPECT_EQ(gSaverState.swarm->cycleClock, 17000u);
    EXPECT_EQ(FakeTakeWindowCalls(), "SwapBuffers 0x10\n");

    // After a sleep the step is capped at a minute.
    FakeSetTickCount(5016 + 90000);
    ScreenSaverProc(kWindow, kSaverMessageTimer, kFrameTimerId, 0);
    EXPECT_EQ(gSaverState.frameClock->stepMs, 60000u);
    EXPECT_EQ(FakeTakeWindowCalls(), "SwapBuffers 0x10\n");
}

TEST_F(SaverWindow, DestructionStopsTheTimerThenDestroysTheContext)
{
    ScreenSaverProc(kWindow, kSaverMessageCreate, 0, 0);
    FakeTakeWindowCalls();
    FrameClock* clock = gSaverState.frameClock;
    Swarm* swarm = gSaverState.swarm;
    EXPECT_EQ(ScreenSaverProc(kWindow, kSaverMessageDestroy, 0, 0), 0);
    EXPECT_EQ(FakeTakeWindowCalls(),
              "StopTimer 0x1 1\n"
              "DestroyRenderingContext 0x1 0x10 0x20\n");
    // The simulation lives until the process ends; the glow's scratch goes with the window.
    EXPECT_EQ(gSaverState.frameClock, clock);
    EXPECT_EQ(gSaverState.swarm, swarm);
    EXPECT_EQ(gSaverState.graphics.coverage, nullptr);
}

TEST_F(SaverWindow, OtherMessagesReachTheDefaultHandlerUnchanged)
{
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        intptr_t result;
        const char* call;
    };
    // Windows' numbers for pointer motion, a key press and the close request among them.
    const Case cases[] = {
        {0x0200, 0, 0x00300020, 0, "DefaultSaverProc 0x1 512 0 3145760\n"},
        {0x0100, 0x1b, -1, 1, "DefaultSaverProc 0x1 256 27 -1\n"},
        {0x0010, 0, 0, -5, "DefaultSaverProc 0x1 16 0 0\n"},
        {0x1234, UINTPTR_MAX, INTPTR_MIN, 42,
         "DefaultSaverProc 0x1 4660 18446744073709551615 -9223372036854775808\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FakeSetDefaultProcResult(c.result);
        EXPECT_EQ(ScreenSaverProc(kWindow, c.message, c.wParam, c.lParam), c.result);
        EXPECT_EQ(FakeTakeWindowCalls(), c.call);
    }
    EXPECT_EQ(gSaverState.swarm, nullptr) << "no message but creation sets up";
}

#if defined(_WIN32)
constexpr int kStatusMinusOne = -1;  // Windows keeps the whole 32-bit exit status
#else
constexpr int kStatusMinusOne = 255;  // POSIX keeps its low 8 bits
#endif

TEST_F(SaverWindow, ASwarmThatCannotBeBuiltEndsTheProcessWithMinusOne)
{
    EXPECT_EXIT(
        {
            SetSwarmAllocator(NoStorage);
            ScreenSaverProc(kWindow, kSaverMessageCreate, 0, 0);
            std::exit(0);  // not reached when the set-up ends the process
        },
        ::testing::ExitedWithCode(kStatusMinusOne), "");
}

}  // namespace
