// The loop over the Wayland connection, the surfaces' ticks and the signal pipe: each
// surface ticks when the compositor has answered its last commit and its slot on the
// host's schedule has come, and commits with a frame callback for the next: a drawn
// frame, or while saving power every other tick nothing but the callback.
#include "host/wayland/wayland_loop.h"

#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/frame_schedule.h"
#include "host/posix/log_line.h"
#include "host/posix/monotonic_clock.h"
#include "host/posix/signals.h"
#include "host/wayland/wayland_egl.h"
#include "host/wayland/wayland_input.h"
#include "host/wayland/wayland_view.h"
#include "saver/frame_driver.h"

namespace {

// No deadline: the loop sleeps until the compositor or a signal wakes it.
constexpr uint64_t kNoDeadline = UINT64_MAX;

void FrameDone(void* data, wl_callback* callback, uint32_t)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    wl_callback_destroy(callback);
    view->frameCallback = nullptr;
}

const wl_callback_listener kFrameListener = {
    .done = FrameDone,
};

// When the surface's next tick may start: at its slot, once the compositor has
// answered the frame callback of its last commit; a hidden surface gets no answer, so
// it ticks no more until it shows again (its clock measures the gap, so the flock has
// flown on). kNoDeadline while it waits for the compositor or runs no saver.
uint64_t FrameDueAt(const WaylandView* view)
{
    if (!view->used || !view->saverRunning || view->frameCallback != nullptr) {
        return kNoDeadline;
    }
    return view->nextFrameNs;
}

void AskForFrameCallback(WaylandView* view)
{
    view->frameCallback = wl_surface_frame(view->surface);
    wl_callback_add_listener(view->frameCallback, &kFrameListener, view);
}

// One frame on the surface and its commit, with a frame callback that paces the next
// tick. Returns whether it drew: not when its context cannot be made current.
bool DrawView(WaylandHost* host, WaylandView* view, uint64_t now)
{
    if (!MakeViewCurrent(host, view)) return false;
    NoteFrameStart(&host->statistics, now);
    NoteFrameStart(&view->statistics, now);
    RunSaverFrame(&view->saver);
    if (host->showFrameRate) DrawFrameRate(&view->meter, view->width, view->height);
    AskForFrameCallback(view);
    eglSwapBuffers(host->eglDisplay, view->eglSurface);
    uint64_t after = MonotonicNs();
    NoteFrameEnd(&host->statistics, after);
    NoteFrameEnd(&view->statistics, after);
    if (host->showFrameRate) CountFrame(&view->meter, after);
    return true;
}

// One tick of the surface: a frame drawn, or where the cadence skips it the flock only
// advanced and a commit of the frame callback alone, so that the compositor paces the
// ticks as it paces the frames and the flock flies as at the full rate. Returns when
// the tick ended.
uint64_t RunViewTick(WaylandHost* host, WaylandView* view, uint64_t now)
{
    NoteTick(&host->statistics, now);
    NoteTick(&view->statistics, now);
    if (TickDraws(host->cadence, &view->ticksToSkip)) {
        DrawView(host, view, now);
    } else {
        AdvanceSaverFrame(&view->saver);
        AskForFrameCallback(view);
        wl_surface_commit(view->surface);
    }
    uint64_t after = MonotonicNs();
    // A context that cannot be made current waits for its next slot, not at once again.
    uint64_t intervalNs = FrameIntervalNs(host->cadence.tickPeriodUs);
    view->nextFrameNs = NextTickTime(view->nextFrameNs, intervalNs, now, after);
    return after;
}

// Every surface whose tick is due, and every size that has settled; each surface on
// its own pace, so one that waits holds back no other.
void RunDueFrames(WaylandHost* host)
{
    uint64_t now = MonotonicNs();
    for (WaylandView& view : host->views) {
        if (!view.used) continue;
        FollowSettledSize(host, &view, now);
        if (FrameDueAt(&view) <= now) now = RunViewTick(host, &view, now);
    }
}

// The earliest time something is due: a surface's tick, a settled size, or the
// judgement of the input taken from the overlay (which must come while nothing draws).
uint64_t NextDeadline(const WaylandHost* host)
{
    uint64_t next = InputTakenDeadline(host);
    for (const WaylandView& view : host->views) {
        uint64_t frame = FrameDueAt(&view);
        if (frame < next) next = frame;
        uint64_t settles = SizeSettlesAtNs(&view.size);
        if (view.used && settles < next) next = settles;
    }
    return next;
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
    const int fd = wl_display_get_fd(host->display);
    const int signalFd = SignalWakeFd();
    while (!Ending(host)) {
        host->cadence = ServeFramePace(&host->pace);
        while (wl_display_prepare_read(host->display) != 0) {
            if (wl_display_dispatch_pending(host->display) < 0) host->connectionLost = true;
            if (host->connectionLost) return;
        }
        bool flushBlocked = wl_display_flush(host->display) < 0 && errno == EAGAIN;
        if (Ending(host)) {
            wl_display_cancel_read(host->display);
            break;
        }
        uint64_t deadline = NextDeadline(host);
        timespec timeout = TimeUntil(MonotonicNs(), deadline);
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (flushBlocked ? POLLOUT : 0)), 0},
                         {signalFd, POLLIN, 0}};
        int ready = ppoll(fds, signalFd >= 0 ? 2 : 1, deadline == kNoDeadline ? nullptr : &timeout,
                          nullptr);
        bool broken = (ready < 0 && errno != EINTR) ||
                      (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0);
        if (broken) {
            wl_display_cancel_read(host->display);
            host->connectionLost = true;
            break;
        }
        ServeConnection(host, ready > 0 && (fds[0].revents & POLLIN) != 0);
        JudgeInputTaken(host, MonotonicNs());
        if (Ending(host)) break;
        RunDueFrames(host);
    }
}

void ReportViewFrames(const WaylandHost* host)
{
    if (!FrameReportWanted() || host->withoutOpenGL) return;  // no surface draws then
    int32_t index = 0;
    for (const WaylandView& view : host->views) {
        if (!view.used || view.surface == nullptr) continue;
        ++index;
        const FrameStatistics* counted = &view.statistics;
        double seconds = static_cast<double>(counted->lastEndNs - counted->firstStartNs) / 1e9;
        double frames = static_cast<double>(counted->frames);
        const char* name = view.output == nullptr ? "window" : view.name;
        LogLine("surface %d (%s): %llu frames, %.1f per second; %.1f ticks per second",
                static_cast<int>(index), name[0] != '\0' ? name : "output",
                static_cast<unsigned long long>(counted->frames),
                seconds > 0 ? frames / seconds : 0.0, TickRate(counted));
    }
}
