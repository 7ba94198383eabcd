// The frame cadence from the requested interval and the machine's power state: the
// ticks always keep the requested period, since each tick steps the flock once and its
// steering is summed per tick; while the machine saves power (a power-saver profile, or
// running on battery) only every other tick draws and the others only advance the
// flock, so the saver draws half as many frames and flies exactly as at the full rate.
// An interval the user asked for explicitly draws every tick, and so does every
// interval once the user switches the saving off. A state nobody reports counts as
// mains power at the full rate.
#pragma once

#include <cstdint>

// The frame period when the user gives none: 10 ms, 100 ticks a second.
constexpr uint32_t kDefaultFramePeriodUs = 10000;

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

// What the cadence is chosen from, besides the power state.
struct FramePeriodRequest {
    uint32_t intervalUs;  // the requested interval (the default, or the user's)
    bool intervalGiven;   // the user gave the interval explicitly: every tick draws
    bool powerSavingOn;   // false: the user switched the saving off
};

// How a host runs its ticks.
struct FrameCadence {
    uint32_t tickPeriodUs;   // between two ticks: always the requested interval
    uint32_t ticksPerFrame;  // one tick in this many draws (1 or more); the rest only advance
};

// The environment variable that switches the saving off with the value 0 or off.
extern const char* const kPowerSavingVariable;

// Whether the variable's value (null when unset) leaves the saving on: anything but "0"
// and "off" (in any case).
bool PowerSavingWanted(const char* setting);

// Whether the state asks the saver to save power.
bool SavingPower(PowerState power);

// Whether the cadence can change with the power state at all; when not, a host need not
// watch the power state.
bool FramePeriodFollowsPower(FramePeriodRequest request);

// The ticks at the requested interval; one in two drawn while saving power when
// FramePeriodFollowsPower, else every one.
FrameCadence ChooseFrameCadence(FramePeriodRequest request, PowerState power);

// Whether a tick that could be seen draws, and counts it: *ticksToSkip holds how many
// such ticks are still to go undrawn before the next drawn one (0 at the start, so the
// first draws). A cadence that drew more often since takes effect at once.
bool TickDraws(FrameCadence cadence, uint32_t* ticksToSkip);
