// The settle rule of a window's size.
#include "host/posix/size_settle.h"

void StartFollowingSize(SizeFollower* follower, int32_t width, int32_t height)
{
    *follower = SizeFollower{width, height, width, height, 0};
}

void NoteWindowSize(SizeFollower* follower, int32_t width, int32_t height, uint64_t nowNs)
{
    if (width == follower->seenWidth && height == follower->seenHeight) return;
    follower->seenWidth = width;
    follower->seenHeight = height;
    follower->seenAtNs = nowNs;
}

bool TakeSettledSize(SizeFollower* follower, uint64_t nowNs, int32_t* width, int32_t* height)
{
    // A tick's time may be older than the latest event's (taken before the events were
    // served): the size has not held at all then.
    uint64_t settlesAtNs = SizeSettlesAtNs(follower);
    if (settlesAtNs == UINT64_MAX || nowNs < settlesAtNs) return false;
    follower->builtWidth = follower->seenWidth;
    follower->builtHeight = follower->seenHeight;
    *width = follower->builtWidth;
    *height = follower->builtHeight;
    return true;
}

uint64_t SizeSettlesAtNs(const SizeFollower* follower)
{
    if (follower->seenWidth == follower->builtWidth &&
        follower->seenHeight == follower->builtHeight) {
        return UINT64_MAX;
    }
    return follower->seenAtNs + kSizeSettleNs;
}
