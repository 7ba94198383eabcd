// FrameClock: the whole milliseconds each frame advances the simulation by, measured
// from the host's 32-bit wrapping millisecond tick count; never 0, capped at maxStepMs.
#pragma once

#include <cstdint>

struct FrameClock {
    uint32_t startTick;     // tick at FrameClockInit; never changes afterwards
    uint32_t currentTick;   // tick at the latest FrameClockTick
    uint32_t previousTick;  // tick at the one before
    uint32_t stepMs;        // 1 to maxStepMs
    uint32_t maxStepMs;
};

void FrameClockInit(FrameClock* clock, uint32_t maxStepMs);
// Reads the tick count and returns the new stepMs.
uint32_t FrameClockTick(FrameClock* clock);
