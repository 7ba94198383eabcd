// The frame timer's period from the system's power status: on battery (ACLineStatus 0)
// or with the battery saver on (SystemStatusFlag 1) the 10 ms timer runs at 20 ms,
// unless GLIMMERWING_POWER_SAVING switches that off; an unknown status is mains power.
#include <windows.h>

#include <gtest/gtest.h>

#include "power_state.h"

namespace {

SYSTEM_POWER_STATUS Status(BYTE acLine, BYTE systemStatus)
{
    SYSTEM_POWER_STATUS status{};
    status.ACLineStatus = acLine;
    status.Reserved1 = systemStatus;  // SystemStatusFlag in newer headers
    return status;
}

TEST(WindowsPowerState, FrameTimerPeriodFollowsTheStatus)
{
    struct Case {
        const char* name;
        BYTE acLine;
        BYTE systemStatus;
        const char* setting;
        uint32_t expectedMs;
    };
    const Case cases[] = {
        {"mains", 1, 0, nullptr, 10},
        {"status unknown", 255, 0, nullptr, 10},
        {"a value of no meaning", 7, 0, nullptr, 10},
        {"battery", 0, 0, nullptr, 20},
        {"battery saver on mains", 1, 1, nullptr, 20},
        {"battery saver, line unknown", 255, 1, nullptr, 20},
        {"battery and the battery saver", 0, 1, nullptr, 20},
        {"battery, saving switched off", 0, 1, "0", 10},
        {"battery, saving left on", 0, 0, "1", 20},
    };
    for (const Case& c : cases) {
        SYSTEM_POWER_STATUS status = Status(c.acLine, c.systemStatus);
        EXPECT_EQ(FrameTimerPeriodMs(10, &status, c.setting), c.expectedMs) << c.name;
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
