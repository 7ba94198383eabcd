// The frame timer's period from the requested interval and the machine's power state:
// while the machine saves power (a power-saver profile, or running on battery) the
// default period doubles, so the saver costs half as much; an interval the user asked
// for explicitly is kept as given, and so is every period once the user switches the
// saving off. A state nobody reports counts as mains power at the full rate.
#pragma once

#include <cstdint>

enum PowerProfile : int32_t {
    PowerProfileUnknown = 0,  // no service, or a profile of no known name
    PowerProfilePowerSaver = 1,
    PowerProfileBalanced = 2,
    PowerProfilePerformance = 3,
};

enum PowerSource : int32_t {
    PowerSourceUnknown = 0,  // no service, or it does not say
    PowerSourceMains = 1,
    PowerSourceBattery = 2,
};

struct PowerState {
    PowerProfile profile;
    PowerSource source;
};

// What the frame period is chosen from, besides the power state.
struct FramePeriodRequest {
    uint32_t intervalUs;  // the requested interval (the default, or the user's)
    bool intervalGiven;   // the user gave the interval explicitly: it is kept
    bool powerSavingOn;   // false: the user switched the saving off
};

// The environment variable that switches the saving off with the value 0 or off.
extern const char* const kPowerSavingVariable;

// Whether the variable's value (null when unset) leaves the saving on: anything but "0"
// and "off" (in any case).
bool PowerSavingWanted(const char* setting);

// Whether the state asks the saver to save power.
bool SavingPower(PowerState power);

// Whether the period can change with the power state at all; when not, a host need not
// watch the power state.
bool FramePeriodFollowsPower(FramePeriodRequest request);

// The frame period in microseconds: the requested interval, doubled while saving power
// when FramePeriodFollowsPower.
uint32_t ChooseFramePeriodUs(FramePeriodRequest request, PowerState power);
