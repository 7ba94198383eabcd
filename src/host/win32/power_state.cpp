// Following the power state with the frame timer's cadence: one timer at a time, the
// saver window's.
#include "host/win32/power_state.h"

#include <cstdlib>

namespace {

// How often the state is read besides WM_POWERBROADCAST, on a thread timer of its own
// (a window timer would run a frame: every timer message of the saver window does).
const UINT kPowerCheckMs = 5000;

struct FrameTimer {
    HWND window;  // null: no frame timer runs
    UINT_PTR timerId;
    uint32_t intervalMs;   // what the saver asked for, and what the timer runs at
    FrameCadence cadence;  // for the power state last read
    uint32_t ticksToSkip;  // ticks still to go undrawn before the next drawn one
    UINT_PTR checkTimer;   // the thread timer of the checks
};
FrameTimer gFrameTimer{};

FrameCadence CurrentCadence(uint32_t intervalMs)
{
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status)) {
        status.ACLineStatus = 255;  // unknown: mains and the full rate
    }
    return FrameTimerCadence(intervalMs, &status, std::getenv(kPowerSavingVariable));
}

// The record's fourth byte: SystemStatusFlag since Windows 10, Reserved1 in the headers
// of older systems (and of this tool chain).
BYTE SystemStatusFlag(const SYSTEM_POWER_STATUS* status) { return status->Reserved1; }

void CALLBACK CheckPowerState(HWND, UINT, UINT_PTR, DWORD) { FollowPowerState(); }

}  // namespace

PowerState PowerStateOfStatus(const SYSTEM_POWER_STATUS* status)
{
    PowerState state{PowerProfileUnknown, PowerSourceUnknown};
    if (status->ACLineStatus == 0) state.source = PowerSourceBattery;
    if (status->ACLineStatus == 1) state.source = PowerSourceMains;
    if (SystemStatusFlag(status) == SYSTEM_STATUS_FLAG_POWER_SAVING_ON) {
        state.profile = PowerProfilePowerSaver;
    }
    return state;
}

FrameCadence FrameTimerCadence(uint32_t intervalMs, const SYSTEM_POWER_STATUS* status,
                               const char* setting)
{
    const FramePeriodRequest request = {intervalMs * 1000u, false, PowerSavingWanted(setting)};
    return ChooseFrameCadence(request, PowerStateOfStatus(status));
}

void StartFrameTimer(HWND window, UINT_PTR timerId, uint32_t intervalMs)
{
    gFrameTimer = {window, timerId, intervalMs, CurrentCadence(intervalMs), 0, 0};
    SetTimer(window, timerId, intervalMs, nullptr);
    gFrameTimer.checkTimer = SetTimer(nullptr, 0, kPowerCheckMs, CheckPowerState);
}

void FollowPowerState()
{
    if (gFrameTimer.window != nullptr) gFrameTimer.cadence = CurrentCadence(gFrameTimer.intervalMs);
}

bool FrameTimerTickDraws()
{
    if (gFrameTimer.window == nullptr) return true;
    return TickDraws(gFrameTimer.cadence, &gFrameTimer.ticksToSkip);
}

void StopFrameTimer(HWND window, UINT_PTR timerId)
{
    KillTimer(window, timerId);
    if (gFrameTimer.checkTimer != 0) KillTimer(nullptr, gFrameTimer.checkTimer);
    gFrameTimer = FrameTimer{};
}
