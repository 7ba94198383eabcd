// The sync request, its answer, and one poll with a timeout around the reading; and the
// probe of whether a compositor answers at all (for the saver's and the launcher's
// choice of display system).
#include "host/wayland/wayland_round_trip.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>

#include "host/posix/monotonic_clock.h"
#include "host/posix/signals.h"
#include "host/wayland/wayland_saver.h"

namespace {

void SyncDone(void* data, wl_callback* callback, uint32_t)
{
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}

const wl_callback_listener kSyncListener = {.done = SyncDone};

// One wait for the connection (readable, or writable when the flush was blocked) or a
// signal, until the deadline; then what came is read and dispatched.
RoundTripResult WaitAndRead(wl_display* display, uint64_t deadlineNs)
{
    int flushed = wl_display_flush(display);
    bool blocked = flushed < 0 && errno == EAGAIN;
    uint64_t now = MonotonicNs();
    RoundTripResult early = RoundTripAnswered;
    if (flushed < 0 && !blocked) early = RoundTripBroken;
    if (SignalArrived()) early = RoundTripSignalled;
    if (now >= deadlineNs) early = RoundTripSilent;
    if (early != RoundTripAnswered) {
        wl_display_cancel_read(display);
        return early;
    }
    pollfd fds[2] = {
        {wl_display_get_fd(display), static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0},
        {SignalWakeFd(), POLLIN, 0}};
    timespec timeout = TimespecOfNs(deadlineNs - now);
    int ready = ppoll(fds, SignalWakeFd() >= 0 ? 2 : 1, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) {
        wl_display_cancel_read(display);
        return RoundTripBroken;
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        if (wl_display_read_events(display) < 0) return RoundTripBroken;
    } else {
        wl_display_cancel_read(display);
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0) return RoundTripBroken;
    }
    return wl_display_dispatch_pending(display) < 0 ? RoundTripBroken : RoundTripAnswered;
}

}  // namespace

RoundTripResult RoundTripWithin(wl_display* display, uint32_t deadlineMs)
{
    bool answered = false;
    wl_callback* callback = wl_display_sync(display);
    if (callback == nullptr) return RoundTripBroken;
    wl_callback_add_listener(callback, &kSyncListener, &answered);
    const uint64_t deadlineNs = MonotonicNs() + uint64_t{deadlineMs} * 1000000u;
    RoundTripResult result = RoundTripAnswered;
    while (!answered && result == RoundTripAnswered) {
        if (wl_display_prepare_read(display) != 0) {  // events queued: dispatch them first
            if (wl_display_dispatch_pending(display) < 0) result = RoundTripBroken;
            continue;
        }
        result = WaitAndRead(display, deadlineNs);
    }
    if (!answered) wl_callback_destroy(callback);  // its listener's flag goes out of scope
    return answered ? RoundTripAnswered : result;
}

const char* WaylandDisplayName()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && name[0] != '\0' ? name : "wayland-0";
}

bool WaylandCompositorAnswers()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    // A compositor that does not answer in time is taken for none, like a dead socket.
    bool answers = RoundTripWithin(display, kPeerDeadlineMs) == RoundTripAnswered;
    wl_display_disconnect(display);
    return answers;
}
