// The frame cadence's choice: pure, so that every host shares it and a table tests it.
#include "saver/frame_period.h"

#include "text/ascii_case.h"

// Turns the user's request and the power state into a cadence, then counts ticks against it. Only
// the caller's skip counter carries over from tick to tick.
const char* const kPowerSavingVariable = "GLIMMERWING_POWER_SAVING";

bool PowerSavingWanted(const char* setting)
{
    if (setting == nullptr) return true;
    return !EqualIgnoringCase(setting, "0") && !EqualIgnoringCase(setting, "off");
}

bool SavingPower(PowerState power)
{
    return power.profile == PowerProfilePowerSaver || power.source == PowerSourceBattery;
}

bool FramePeriodFollowsPower(FramePeriodRequest request)
{
    return request.powerSavingOn && !request.intervalGiven;
}

FrameCadence ChooseFrameCadence(FramePeriodRequest request, PowerState power)
{
    const bool saving = FramePeriodFollowsPower(request) && SavingPower(power);
    return {request.intervalUs, saving ? 2u : 1u};
}

bool TickDraws(FrameCadence cadence, uint32_t* ticksToSkip)
{
    // At two ticks per frame the counter goes from 0 to 1 on a drawn tick and back to 0 on an
    // undrawn one. A leftover 1 when every tick should draw meets the second test, so that tick
    // draws.
    if (*ticksToSkip == 0 || *ticksToSkip >= cadence.ticksPerFrame) {
        *ticksToSkip = cadence.ticksPerFrame > 1 ? cadence.ticksPerFrame - 1 : 0;
        return true;
    }
    --*ticksToSkip;
    return false;
}
