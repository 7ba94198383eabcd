// The frame cadence of a display host's loop, following the machine's power state as the
// system bus tells it: power-profiles-daemon's active profile (under its name
// org.freedesktop.UPower.PowerProfiles, or the older net.hadess.PowerProfiles) and
// UPower's OnBattery. Everything on the bus is asynchronous (GDBus, answering on a main
// context of its own that the loop serves without blocking once per wakeup), so no frame
// ever waits for the bus; no bus, or no service, leaves the state unknown: mains power
// and every tick drawn. The choice itself is the core's (saver/frame_period.h).
#pragma once

#include <cstdint>

#include "saver/frame_period.h"

struct PowerWatch;  // the bus, the services' proxies and their main context

struct FramePace {
    FramePeriodRequest request;
    PowerWatch* watch;  // null: the cadence never changes (an explicit -delay, the saving
                        // switched off), or the watch could not be allocated
};

// Starts the pace for the requested interval (microseconds; given: the user's own) with
// the switch of kPowerSavingVariable, watching the power state when the cadence may
// follow it. Must be called on the loop's thread, which then serves and stops the pace.
// Returns 0, or 1 when the watch could not be allocated or the address space cannot take
// its threads (every tick then draws).
int32_t StartFramePace(FramePace* pace, uint32_t intervalUs, bool intervalGiven);

// Takes in, without blocking, whatever the bus has sent since the last call, and returns
// the cadence for the power state known now (its period in nanoseconds: FrameIntervalNs).
FrameCadence ServeFramePace(FramePace* pace);

// The power state as known now: unknown while the services have not answered.
PowerState FramePacePower(const FramePace* pace);

// Stops the watch and releases it.
void StopFramePace(FramePace* pace);

// The profile of power-profiles-daemon's name for it; unknown for any other name.
PowerProfile PowerProfileNamed(const char* name);
