// Frame clock over the host's tick count. Unsigned subtraction gives the right step
// across the wrap of the 32-bit counter.
#include "saver/frame_clock.h"

#include "platform.h"

void FrameClockInit(FrameClock* clock, uint32_t maxStepMs)
{
    uint32_t now = PlatformTickCount();
    clock->startTick = now;
    clock->currentTick = now;
    clock->previousTick = now;
    clock->stepMs = 1;
    clock->maxStepMs = maxStepMs;
}

uint32_t FrameClockTick(FrameClock* clock)
{
    clock->previousTick = clock->currentTick;
    clock->currentTick = PlatformTickCount();
    uint32_t d = clock->currentTick - clock->previousTick;
    if (d == 0) {
        d = 1;
    }
    if (d >= clock->maxStepMs) {
        d = clock->maxStepMs;
    }
    clock->stepMs = d;
    return d;
}
