// Following a window's size: the saver is built anew at a new size only once that size
// has held for a moment, so that a window dragged larger is rebuilt once, not at every
// step of the drag.
#pragma once

#include <cstdint>

// How long a new size must hold before the saver is rebuilt at it.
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
// The window was seen at width by height (a ConfigureNotify) at nowNs.
void NoteWindowSize(SizeFollower* follower, int32_t width, int32_t height, uint64_t nowNs);
// Whether the saver is to be rebuilt now: the seen size differs from the built one and
// has held for kSizeSettleNs. When it is, *width and *height get that size and it counts
// as built.
bool TakeSettledSize(SizeFollower* follower, uint64_t nowNs, int32_t* width, int32_t* height);
