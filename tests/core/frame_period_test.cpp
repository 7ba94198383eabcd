// The frame period's choice: the default doubles while saving power, an explicit
// interval and the switch keep it, an unknown state is mains at the full rate.
#include <gtest/gtest.h>

#include "shell/frame_period.h"

namespace {

// Nothing is known about either the profile or the source, which must not count as a reason to
// save power.
constexpr PowerState kUnknown = {PowerProfileUnknown, PowerSourceUnknown};

// Either sign of saving is enough to double the default period: the power saver profile or running
// on battery. Both together still double it only once, from 10000 to 20000 us.
TEST(FramePeriod, FollowsTheProfileAndTheSourceUnlessGivenOrSwitchedOff)
{
    struct Case {
        const char* name;
        FramePeriodRequest request;
        PowerState power;
        uint32_t expectedUs;
    };
    // The three values are the interval in microseconds, whether it was given explicitly, and
    // whether power saving is switched on. The first request is the only one of the three that
    // power may change.
    const FramePeriodRequest byDefault = {10000, false, true};
    const FramePeriodRequest given = {10000, true, true};
    const FramePeriodRequest switchedOff = {10000, false, false};
    // An explicit interval is kept whatever its value, so a given 0 stays 0 and a given 30000 is
    // not doubled on battery. With the switch off, even the default stays at 10000.
    const Case cases[] = {
        {"nothing known", byDefault, kUnknown, 10000},
        {"balanced on mains", byDefault, {PowerProfileBalanced, PowerSourceMains}, 10000},
        {"performance on mains", byDefault, {PowerProfilePerformance, PowerSourceMains}, 10000},
        {"balanced, source unknown", byDefault, {PowerProfileBalanced, PowerSourceUnknown}, 10000},
        {"mains, profile unknown", byDefault, {PowerProfileUnknown, PowerSourceMains}, 10000},
        {"power saver on mains", byDefault, {PowerProfilePowerSaver, PowerSourceMains}, 20000},
        {"power saver, source unknown",
         byDefault,
         {PowerProfilePowerSaver, PowerSourceUnknown},
         20000},
        {"battery, profile unknown", byDefault, {PowerProfileUnknown, PowerSourceBattery}, 20000},
        {"battery, balanced", byDefault, {PowerProfileBalanced, PowerSourceBattery}, 20000},
        {"battery, performance", byDefault, {PowerProfilePerformance, PowerSourceBattery}, 20000},
        {"battery and power saver", byDefault, {PowerProfilePowerSaver, PowerSourceBattery}, 20000},
        {"given, battery and power saver",
         given,
         {PowerProfilePowerSaver, PowerSourceBattery},
         10000},
        {"given 0, power saver", {0, true, true}, {PowerProfilePowerSaver, PowerSourceMains}, 0},
        {"given 30000, battery",
         {30000, true, true},
         {PowerProfileUnknown, PowerSourceBattery},
         30000},
        {"switched off, battery and power saver",
         switchedOff,
         {PowerProfilePowerSaver, PowerSourceBattery},
         10000},
        {"switched off and given",
         {20000, true, false},
         {PowerProfilePowerSaver, PowerSourceMains},
         20000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseFramePeriodUs(c.request, c.power), c.expectedUs) << c.name;
    }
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
