// The frame cadence's choice: the ticks keep the requested period, and while saving
// power one in two draws; an explicit interval and the switch draw every tick, an
// unknown state is mains at the full rate. Which ticks draw, as the cadence changes.
#include <gtest/gtest.h>

#include <string>

#include "saver/frame_period.h"

namespace {

// Nothing is known about either the profile or the source, which must not count as a reason to
// save power.
constexpr PowerState kUnknown = {PowerProfileUnknown, PowerSourceUnknown};

TEST(FramePeriod, TicksKeepThePeriodAndSavingPowerDrawsOneInTwo)
{
    struct Case {
        const char* name;
        FramePeriodRequest request;
        PowerState power;
        uint32_t ticksPerFrame;
    };
    const FramePeriodRequest byDefault = {kDefaultFramePeriodUs, false, true};
    const FramePeriodRequest given = {10000, true, true};
    const FramePeriodRequest switchedOff = {10000, false, false};
    const Case cases[] = {
        {"nothing known", byDefault, kUnknown, 1},
        {"balanced on mains", byDefault, {PowerProfileBalanced, PowerSourceMains}, 1},
        {"performance on mains", byDefault, {PowerProfilePerformance, PowerSourceMains}, 1},
        {"balanced, source unknown", byDefault, {PowerProfileBalanced, PowerSourceUnknown}, 1},
        {"mains, profile unknown", byDefault, {PowerProfileUnknown, PowerSourceMains}, 1},
        {"power saver on mains", byDefault, {PowerProfilePowerSaver, PowerSourceMains}, 2},
        {"power saver, source unknown", byDefault, {PowerProfilePowerSaver, PowerSourceUnknown}, 2},
        {"battery, profile unknown", byDefault, {PowerProfileUnknown, PowerSourceBattery}, 2},
        {"battery, balanced", byDefault, {PowerProfileBalanced, PowerSourceBattery}, 2},
        {"battery, performance", byDefault, {PowerProfilePerformance, PowerSourceBattery}, 2},
        {"battery and power saver", byDefault, {PowerProfilePowerSaver, PowerSourceBattery}, 2},
        {"given, battery and power saver", given, {PowerProfilePowerSaver, PowerSourceBattery}, 1},
        {"given 0, power saver", {0, true, true}, {PowerProfilePowerSaver, PowerSourceMains}, 1},
        {"given 30000, battery", {30000, true, true}, {PowerProfileUnknown, PowerSourceBattery}, 1},
        {"switched off, battery and power saver",
         switchedOff,
         {PowerProfilePowerSaver, PowerSourceBattery},
         1},
        {"switched off and given",
         {20000, true, false},
         {PowerProfilePowerSaver, PowerSourceMains},
         1},
        {"default interval 0, battery",
         {0, false, true},
         {PowerProfileUnknown, PowerSourceBattery},
         2},
    };
    for (const Case& c : cases) {
        FrameCadence cadence = ChooseFrameCadence(c.request, c.power);
        EXPECT_EQ(cadence.tickPeriodUs, c.request.intervalUs) << c.name;
        EXPECT_EQ(cadence.ticksPerFrame, c.ticksPerFrame) << c.name;
    }
}

// The drawn ticks ('d') and the undrawn ones ('-') as the cadence goes from one drawn
// tick in ticksPerFrame to another.
std::string DrawnTicks(const uint32_t* ticksPerFrame, int count)
{
    std::string drawn;
    uint32_t ticksToSkip = 0;
    for (int i = 0; i < count; ++i) {
        drawn += TickDraws({kDefaultFramePeriodUs, ticksPerFrame[i]}, &ticksToSkip) ? 'd' : '-';
    }
    return drawn;
}

TEST(FramePeriod, DrawsTheFirstTickThenOneInTicksPerFrameAndFollowsAChangeAtOnce)
{
    const uint32_t full[] = {1, 1, 1, 1};
    EXPECT_EQ(DrawnTicks(full, 4), "dddd");
    const uint32_t saving[] = {2, 2, 2, 2, 2, 2};
    EXPECT_EQ(DrawnTicks(saving, 6), "d-d-d-");
    // Back to the full rate right after a drawn tick, and right after an undrawn one.
    const uint32_t back[] = {2, 1, 2, 2, 1};
    EXPECT_EQ(DrawnTicks(back, 5), "ddd-d");
    const uint32_t three[] = {3, 3, 3, 3, 3, 1};
    EXPECT_EQ(DrawnTicks(three, 6), "d--d-d");
    const uint32_t none[] = {0, 0};  // no cadence of 0 is chosen; it draws every tick
    EXPECT_EQ(DrawnTicks(none, 2), "dd");
}

// This answers from the request alone whether the power state can matter, and it has to agree with
// the choice above: true just where saving power would double the period.
TEST(FramePeriod, FollowsPowerOnlyWithTheDefaultIntervalAndTheSwitchOn)
{
    EXPECT_TRUE(FramePeriodFollowsPower({10000, false, true}));
    EXPECT_FALSE(FramePeriodFollowsPower({10000, true, true}));
    EXPECT_FALSE(FramePeriodFollowsPower({10000, false, false}));
}

TEST(FramePeriod, OnlyZeroOrOffSwitchesTheSavingOff)
{
    struct Case {
        const char* setting;
        bool wanted;
    };
    // The whole text has to match, so "00", "0 " with a trailing space and "offline" leave saving
    // on. An unset or empty setting leaves it on too.
    const Case cases[] = {
        {nullptr, true}, {"", true},     {"1", true},    {"on", true}, {"00", true},
        {"0", false},    {"off", false}, {"OFF", false}, {"0 ", true}, {"offline", true},
    };
    for (const Case& c : cases) {
        // The name is replaced when the setting is null, because streaming a null char pointer is
        // undefined behaviour.
        EXPECT_EQ(PowerSavingWanted(c.setting), c.wanted)
            << (c.setting != nullptr ? c.setting : "(unset)");
    }
}

}  // namespace
