// The frame timer's cadence on Windows, following the power state: GetSystemPowerStatus
// says whether the machine runs on battery and whether the battery saver is on; the
// state is read again on every WM_POWERBROADCAST and every few seconds. The timer keeps
// its period; while saving power every other tick only advances the flock. The choice
// is the core's (saver/frame_period.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "saver/frame_period.h"

// The state a status record tells: on battery when ACLineStatus is 0 (mains when 1,
// unknown otherwise, 255 included); the power-saver profile when SystemStatusFlag is 1
// (the battery saver), else unknown.
PowerState PowerStateOfStatus(const SYSTEM_POWER_STATUS* status);

// The frame timer's cadence (its period in microseconds) for the interval the saver asks
// for in milliseconds, the state of the status record and the value of
// kPowerSavingVariable (null when unset).
FrameCadence FrameTimerCadence(uint32_t intervalMs, const SYSTEM_POWER_STATUS* status,
                               const char* setting);

// Starts the window's frame timer at the interval, with the cadence for the power state
// now, and follows the state until StopFrameTimer.
void StartFrameTimer(HWND window, UINT_PTR timerId, uint32_t intervalMs);
// Reads the power state again and takes its cadence; nothing when no frame timer runs.
void FollowPowerState();
// Whether this tick of the frame timer draws, as the cadence says (TickDraws); every
// tick does when no frame timer runs.
bool FrameTimerTickDraws();
void StopFrameTimer(HWND window, UINT_PTR timerId);
