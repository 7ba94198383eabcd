// The frame timer's period on Windows, following the power state: GetSystemPowerStatus
// says whether the machine runs on battery and whether the battery saver is on; the
// state is read again on every WM_POWERBROADCAST and every few seconds, and the frame
// timer is set again when its period changes. The choice is the core's
// (shell/frame_period.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/frame_period.h"

// The state a status record tells: on battery when ACLineStatus is 0 (mains when 1,
// unknown otherwise, 255 included); the power-saver profile when SystemStatusFlag is 1
// (the battery saver), else unknown.
PowerState PowerStateOfStatus(const SYSTEM_POWER_STATUS* status);

// The frame timer's period in milliseconds for the interval the saver asks for, the
// state of the status record and the value of kPowerSavingVariable (null when unset).
uint32_t FrameTimerPeriodMs(uint32_t intervalMs, const SYSTEM_POWER_STATUS* status,
                            const char* setting);

// Starts the window's frame timer with the period for the power state now and follows
// the state until StopFrameTimer.
void StartFrameTimer(HWND window, UINT_PTR timerId, uint32_t intervalMs);
// Reads the power state again and sets the frame timer again when its period changed;
// nothing when no frame timer runs.
void FollowPowerState();
void StopFrameTimer(HWND window, UINT_PTR timerId);
