// The loop over the Wayland connection, the frame ticks and the signal pipe; each tick
// draws every output whose surface is shown and commits it with a frame callback.
#include "host/wayland/wayland_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "host/posix/frame_schedule.h"
#include "host/wayland/wayland_egl.h"
#include "shell/frame_driver.h"
#include "shell/saver_window.h"

namespace {

int gSignalPipe[2] = {-1, -1};
volatile sig_atomic_t gSignalled = 0;

void NoteSignal(int)
{
    int saved = errno;
    gSignalled = 1;
    char byte = 1;
    ssize_t ignored = write(gSignalPipe[1], &byte, 1);  // wakes the loop's poll
    (void)ignored;
    errno = saved;
}

uint64_t ClockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t NowNs() { return ClockNs(CLOCK_MONOTONIC); }

void FrameDone(void* data, wl_callback* callback, uint32_t)
{
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    wl_callback_destroy(callback);
    output->frameCallback = nullptr;
}

const wl_callback_listener kFrameListener = {FrameDone};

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
    uint64_t cpu = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    bool drew = false;
    for (WaylandOutput& output : host->outputs) {
        if (output.used && DrawOutput(host, &output, now)) drew = true;
    }
    uint64_t after = NowNs();
    if (drew) {
        if (host->framesRun == 0) {
            host->firstFrameNs = now;
            host->firstFrameCpuNs = cpu;
        }
        ++host->framesRun;
        host->lastFrameNs = after;
        host->lastFrameCpuNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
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
    uint64_t left = then > now ? then - now : 0;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(left / 1000000000u);
    timeout.tv_nsec = static_cast<long>(left % 1000000000u);
    return timeout;
}

}  // namespace

int32_t InstallWaylandSignalHandlers()
{
    if (gSignalPipe[0] < 0 && pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    struct sigaction action{};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigaction(signal, &action, nullptr) != 0) return 1;
    }
    return 0;
}

void RunWaylandLoop(WaylandHost* host)
{
    host->tickIntervalNs = static_cast<uint64_t>(kFrameTimerIntervalMs) * 1000000u;
    host->nextTickNs = NowNs() + host->tickIntervalNs;
    const int fd = wl_display_get_fd(host->display);
    while (!host->closing && !gSignalled && !host->connectionLost) {
        while (wl_display_prepare_read(host->display) != 0) {
            if (wl_display_dispatch_pending(host->display) < 0) host->connectionLost = true;
            if (host->connectionLost) return;
        }
        bool flushBlocked = wl_display_flush(host->display) < 0 && errno == EAGAIN;
        if (host->closing || gSignalled) {
            wl_display_cancel_read(host->display);
            break;
        }
        uint64_t now = NowNs();
        timespec timeout = TimeUntil(now, host->nextTickNs);
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (flushBlocked ? POLLOUT : 0)), 0},
                         {gSignalPipe[0], POLLIN, 0}};
        int ready = ppoll(fds, gSignalPipe[0] >= 0 ? 2 : 1, &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            wl_display_cancel_read(host->display);
            host->connectionLost = true;
            break;
        }
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            wl_display_cancel_read(host->display);
            host->connectionLost = true;
            break;
        }
        ServeConnection(host, ready > 0 && (fds[0].revents & POLLIN) != 0);
        if (host->closing || gSignalled || host->connectionLost) break;
        now = NowNs();
        if (now >= host->nextTickNs) RunDueTick(host, now);
    }
}

void ReportWaylandFrameStatistics(const WaylandHost* host)
{
    double seconds = static_cast<double>(host->lastFrameNs - host->firstFrameNs) / 1e9;
    double cpuMs = static_cast<double>(host->lastFrameCpuNs - host->firstFrameCpuNs) / 1e6;
    double frames = static_cast<double>(host->framesRun);
    std::fprintf(stderr, "%s: %llu frames in %.2f s: %.1f frames per second, %.2f ms CPU per frame\n",
                 program_invocation_short_name, static_cast<unsigned long long>(host->framesRun), seconds,
                 seconds > 0 ? frames / seconds : 0.0, frames > 0 ? cpuMs / frames : 0.0);
}
