// The settle rule of the size a saver draws at, for both Linux display hosts: the saver
// is built anew at a new size only once that size has held for a moment, so that a
// window dragged larger is rebuilt once, not at every step of the drag.
#pragma once

#include <cstdint>

// How long a new size must hold before the saver is rebuilt at it: longer than the
// steps of a drag (a pointer motion or a compositor frame apart) and short enough to
// seem at once when the drag ends.
constexpr uint64_t kSizeSettleNs = 150000000;

struct SizeFollower {
    int32_t builtWidth;  // the size the saver was last built at
    int32_t builtHeight;
    int32_t seenWidth;  // the latest size the window was seen at
    int32_t seenHeight;
    uint64_t seenAtNs;  // when the seen size last changed
};

// The saver has just been built at width by height.
void StartFollowingSize(SizeFollower* follower, int32_t width, int32_t height);
// The window was seen at width by height (an X ConfigureNotify, a Wayland configure) at
// nowNs, on the clock the ticks use.
void NoteWindowSize(SizeFollower* follower, int32_t width, int32_t height, uint64_t nowNs);
// Whether the saver is to be rebuilt now: the seen size differs from the built one and
// has held for kSizeSettleNs. When it is, *width and *height get that size and it counts
// as built.
bool TakeSettledSize(SizeFollower* follower, uint64_t nowNs, int32_t* width, int32_t* height);
// When TakeSettledSize will next say yes, if nothing more is seen; UINT64_MAX when the
// seen size is the built one.
uint64_t SizeSettlesAtNs(const SizeFollower* follower);
