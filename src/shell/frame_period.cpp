// The frame period's choice: pure, so that both hosts share it and a table tests it.
#include "shell/frame_period.h"

#include "text/ascii_case.h"

// The period doubles only when the request allows it and the power state calls for it; nothing is
// remembered between calls.
const char* const kPowerSavingVariable = "GLIMMERWING_POWER_SAVING";

bool PowerSavingWanted(const char* setting)
{
    if (setting == nullptr) return true;
    return !EqualIgnoringCase(setting, "0") && !EqualIgnoringCase(setting, "off");
}

bool SavingPower(PowerState power)
{
    // Either sign is enough, so a performance profile on battery still saves.
    return power.profile == PowerProfilePowerSaver || power.source == PowerSourceBattery;
}

bool FramePeriodFollowsPower(FramePeriodRequest request)
{
    return request.powerSavingOn && !request.intervalGiven;
}

uint32_t ChooseFramePeriodUs(FramePeriodRequest request, PowerState power)
{
    if (!FramePeriodFollowsPower(request) || !SavingPower(power)) return request.intervalUs;
    // Tested before doubling, which could wrap: 2147483647 still gives 4294967294, but 2147483648
    // would become 0.
    const uint32_t limit = UINT32_MAX / 2;
    return request.intervalUs > limit ? UINT32_MAX : request.intervalUs * 2;
}
