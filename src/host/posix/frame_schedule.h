// The frame timer's schedule: ticks due at start + k * interval, never drifting, and
// like a window-system timer at most one tick pending however long a frame takes.
#pragma once

#include <cstdint>

// The frame timer's interval in nanoseconds for an interval in microseconds (-delay); 0
// runs the frames back to back (the least interval the schedule can divide by).
inline uint64_t FrameIntervalNs(uint32_t intervalUs)
{
    return intervalUs == 0 ? 1 : static_cast<uint64_t>(intervalUs) * 1000u;
}

// When the next tick is due, given the slot the last tick was due at, when it was
// delivered and when its frame finished (due <= delivered <= finished, all in the same
// unit). A slot that passed while the frame ran leaves one tick pending, due at once
// (the answer is not after finished); slots that passed before the delivery were
// already answered by it.
inline uint64_t NextTickTime(uint64_t due, uint64_t interval, uint64_t delivered, uint64_t finished)
{
    uint64_t latestSlot = due + interval * ((finished - due) / interval);
    return latestSlot > delivered ? latestSlot : latestSlot + interval;
}
