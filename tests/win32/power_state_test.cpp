// The frame timer's cadence from the system's power status: the 10 ms timer keeps its
// period, and on battery (ACLineStatus 0) or with the battery saver on (SystemStatusFlag
// 1) every other tick draws, unless GLIMMERWING_POWER_SAVING switches that off; an
// unknown status is mains power.
#include <windows.h>

#include <gtest/gtest.h>

#include "host/win32/power_state.h"

namespace {

SYSTEM_POWER_STATUS Status(BYTE acLine, BYTE systemStatus)
{
    SYSTEM_POWER_STATUS status{};
    status.ACLineStatus = acLine;
    status.Reserved1 = systemStatus;  // SystemStatusFlag in newer headers
    return status;
}

TEST(WindowsPowerState, FrameTimerKeepsItsPeriodAndDrawsAsTheStatusSays)
{
    struct Case {
        const char* name;
        BYTE acLine;
        BYTE systemStatus;
        const char* setting;
        uint32_t ticksPerFrame;
    };
    const Case cases[] = {
        {"mains", 1, 0, nullptr, 1},
        {"status unknown", 255, 0, nullptr, 1},
        {"a value of no meaning", 7, 0, nullptr, 1},
        {"battery", 0, 0, nullptr, 2},
        {"battery saver on mains", 1, 1, nullptr, 2},
        {"battery saver, line unknown", 255, 1, nullptr, 2},
        {"battery and the battery saver", 0, 1, nullptr, 2},
        {"battery, saving switched off", 0, 1, "0", 1},
        {"battery, saving left on", 0, 0, "1", 2},
    };
    for (const Case& c : cases) {
        SYSTEM_POWER_STATUS status = Status(c.acLine, c.systemStatus);
        FrameCadence cadence = FrameTimerCadence(10, &status, c.setting);
        EXPECT_EQ(cadence.tickPeriodUs, 10000u) << c.name;
        EXPECT_EQ(cadence.ticksPerFrame, c.ticksPerFrame) << c.name;
    }
}

TEST(WindowsPowerState, StatusGivesSourceAndProfile)
{
    SYSTEM_POWER_STATUS battery = Status(0, 1);
    PowerState state = PowerStateOfStatus(&battery);
    EXPECT_EQ(state.source, PowerSourceBattery);
    EXPECT_EQ(state.profile, PowerProfilePowerSaver);
    SYSTEM_POWER_STATUS unknown = Status(255, 0);
    state = PowerStateOfStatus(&unknown);
    EXPECT_EQ(state.source, PowerSourceUnknown);
    EXPECT_EQ(state.profile, PowerProfileUnknown);
    SYSTEM_POWER_STATUS mains = Status(1, 0);
    EXPECT_EQ(PowerStateOfStatus(&mains).source, PowerSourceMains);
}

}  // namespace
