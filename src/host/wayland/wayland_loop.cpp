// The loop over the Wayland connection, the frame ticks and the signal pipe; each tick
// draws every output whose surface is shown and commits it with a frame callback.
#include "host/wayland/wayland_loop.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/frame_schedule.h"
#include "host/posix/monotonic_clock.h"
#include "host/posix/signals.h"
#include "host/wayland/wayland_egl.h"
#include "shell/frame_driver.h"

namespace {

void FrameDone(void* data, wl_callback* callback, uint32_t)
{
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    wl_callback_destroy(callback);
    output->frameCallback = nullptr;
}

const wl_callback_listener kFrameListener = {
    .done = FrameDone,
};

// Shown, as far as the compositor tells: no frame callback has been waiting for long.
bool SurfaceShown(const WaylandOutput* output, uint64_t now)
{
    return output->frameCallback == nullptr || now - output->frameRequestedNs < kHiddenAfterNs;
}

// One frame on the output and its commit; a frame callback is asked for when none is
// pending, so that a hidden surface shows itself by never answering.
bool DrawOutput(WaylandHost* host, WaylandOutput* output, uint64_t now)
{
    if (!output->saverRunning || !SurfaceShown(output, now)) return false;
    if (!MakeOutputCurrent(host, output)) return false;
    RunSaverFrame(&output->saver);
    if (host->showFrameRate) DrawFrameRate(&host->meter, output->width, output->height);
    if (output->frameCallback == nullptr) {
        output->frameCallback = wl_surface_frame(output->surface);
        wl_callback_add_listener(output->frameCallback, &kFrameListener, output);
        output->frameRequestedNs = now;
    }
    eglSwapBuffers(host->eglDisplay, output->eglSurface);
    return true;
}

void RunDueTick(WaylandHost* host, uint64_t now)
{
    uint64_t due = host->nextTickNs;
    FrameStatistics started = host->statistics;
    NoteFrameStart(&started, now);
    bool drew = false;
    for (WaylandOutput& output : host->outputs) {
        if (output.used && DrawOutput(host, &output, now)) drew = true;
    }
    uint64_t after = MonotonicNs();
    if (drew) {  // a tick that drew nothing (every surface hidden) is no frame
        host->statistics = started;
        NoteFrameEnd(&host->statistics, after);
        if (host->showFrameRate) CountFrame(&host->meter, after);
    }
    host->nextTickNs = NextTickTime(due, host->tickIntervalNs, now, after);
}

// Reads what the compositor sent, without blocking, and dispatches it.
void ServeConnection(WaylandHost* host, bool readable)
{
    if (readable) {
        if (wl_display_read_events(host->display) < 0) host->connectionLost = true;
    } else {
        wl_display_cancel_read(host->display);
    }
    if (wl_display_dispatch_pending(host->display) < 0) host->connectionLost = true;
}

timespec TimeUntil(uint64_t now, uint64_t then)
{
    return TimespecOfNs(then > now ? then - now : 0);
}

bool Ending(const WaylandHost* host)
{
    return host->closing || host->connectionLost || SignalArrived();
}

}  // namespace

void RunWaylandLoop(WaylandHost* host)
{
    host->nextTickNs = MonotonicNs() + host->tickIntervalNs;
    const int fd = wl_display_get_fd(host->display);
    const int signalFd = SignalWakeFd();
    while (!Ending(host)) {
        host->tickIntervalNs = ServeFramePace(&host->pace);
        while (wl_display_prepare_read(host->display) != 0) {
            if (wl_display_dispatch_pending(host->display) < 0) host->connectionLost = true;
            if (host->connectionLost) return;
        }
        bool flushBlocked = wl_display_flush(host->display) < 0 && errno == EAGAIN;
        if (Ending(host)) {
            wl_display_cancel_read(host->display);
            break;
        }
        timespec timeout = TimeUntil(MonotonicNs(), host->nextTickNs);
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (flushBlocked ? POLLOUT : 0)), 0},
                         {signalFd, POLLIN, 0}};
        int ready = ppoll(fds, signalFd >= 0 ? 2 : 1, &timeout, nullptr);
        bool broken = (ready < 0 && errno != EINTR) ||
                      (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0);
        if (broken) {
            wl_display_cancel_read(host->display);
            host->connectionLost = true;
            break;
        }
        ServeConnection(host, ready > 0 && (fds[0].revents & POLLIN) != 0);
        if (Ending(host)) break;
        uint64_t now = MonotonicNs();
        if (now >= host->nextTickNs) RunDueTick(host, now);
    }
}
