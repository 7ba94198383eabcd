// The event loop: X events become saver-window messages for the closing rules, a frame
// comes on a fixed 10 ms schedule (a slow frame leaves one tick pending, never a burst), and a
// signal or the closing rules end the loop.
#include "host/x11/x11_event_loop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "host/x11/frame_schedule.h"
#include "settings/settings.h"
#include "shell/frame_driver.h"
#include "shell/saver_window.h"

namespace {

// The core's state of the one saver this process runs; its clock and swarm live until
// the process ends.
SaverState gSaver{};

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

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

bool MovedFarFromStart(const X11SaverWindow* host, const XMotionEvent* motion)
{
    if (!host->pointerStartKnown) return false;
    return Distance(motion->x_root, host->pointerStartX) > kMotionCloseThreshold ||
           Distance(motion->y_root, host->pointerStartY) > kMotionCloseThreshold;
}

// One X event as a saver-window message, for the closing rules.
void DispatchEvent(X11SaverWindow* host, XEvent* event)
{
    intptr_t eventParam = reinterpret_cast<intptr_t>(event);
    switch (event->type) {
    case KeyPress: {
        KeySym key = XLookupKeysym(&event->xkey, 0);
        DefaultSaverProc(host, kSaverMessageKeyDown, static_cast<uintptr_t>(key), eventParam);
        break;
    }
    case ButtonPress:
        DefaultSaverProc(host, kSaverMessageButtonDown, event->xbutton.button, eventParam);
        break;
    case MotionNotify:
        DefaultSaverProc(host, kSaverMessageMouseMove, 0, eventParam);
        break;
    case ClientMessage:
        if (event->xclient.message_type == host->wmProtocols &&
            static_cast<Atom>(event->xclient.data.l[0]) == host->wmDeleteWindow) {
            DefaultSaverProc(host, kSaverMessageClose, 0, eventParam);
        } else {
            DefaultSaverProc(host, kX11MessageOtherEvent, 0, eventParam);
        }
        break;
    case DestroyNotify:
        // The given window, or the saver's own window with it.
        if (event->xdestroywindow.window == host->parent || event->xdestroywindow.window == host->window) {
            DefaultSaverProc(host, kSaverMessageClose, 0, eventParam);
        }
        break;
    default:
        DefaultSaverProc(host, kX11MessageOtherEvent, 0, eventParam);
        break;
    }
}

void DispatchPendingEvents(X11SaverWindow* host)
{
    while (!host->closing && XPending(host->display) > 0) {
        XEvent event{};
        XNextEvent(host->display, &event);
        DispatchEvent(host, &event);
    }
}

void RunDueTick(X11SaverWindow* host, uint64_t now)
{
    uint64_t due = host->nextTickNs;
    if (now < due) return;
    if (host->framesRun == 0) {
        host->firstFrameNs = now;
        host->firstFrameCpuNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    }
    RunSaverFrame(&gSaver);
    SwapX11Buffers(host);
    uint64_t after = NowNs();
    ++host->framesRun;
    host->lastFrameNs = after;
    host->lastFrameCpuNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    if (!host->timerRunning) return;
    host->nextTickNs = NextTickTime(due, host->timerIntervalNs, now, after);
}

}  // namespace

int32_t InstallSignalHandlers()
{
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    struct sigaction action{};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigaction(signal, &action, nullptr) != 0) return 1;
    }
    return 0;
}

bool SignalArrived() { return gSignalled != 0; }

void StartFrameTimer(X11SaverWindow* host, uint32_t timerId, uint32_t intervalMs)
{
    host->timerId = timerId;
    host->timerIntervalNs = static_cast<uint64_t>(intervalMs > 0 ? intervalMs : 1) * 1000000u;
    host->nextTickNs = NowNs() + host->timerIntervalNs;
    host->timerRunning = true;
}

intptr_t DefaultSaverProc(X11SaverWindow* host, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const XEvent* event = reinterpret_cast<const XEvent*>(lParam);
    switch (host->kind) {
    case X11WindowFullScreen:
        if (message == kSaverMessageKeyDown || message == kSaverMessageButtonDown) {
            host->closing = true;
        } else if (message == kSaverMessageMouseMove && event != nullptr &&
                   MovedFarFromStart(host, &event->xmotion)) {
            host->closing = true;
        } else if (message == kSaverMessageClose) {
            host->closing = true;
        } else if (message == kX11MessageOtherEvent && event != nullptr &&
                   event->type == VisibilityNotify && event->xvisibility.state != VisibilityUnobscured) {
            XRaiseWindow(host->display, host->window);  // stays above all others
        }
        break;
    case X11WindowInside:
        if (message == kSaverMessageClose) host->closing = true;
        break;
    case X11WindowStandalone:
        if (message == kSaverMessageClose) host->closing = true;
        if (message == kSaverMessageKeyDown && (wParam == XK_Escape || wParam == XK_q || wParam == XK_Q)) {
            host->closing = true;
        }
        break;
    }
    return 0;
}

void ReportFrameStatistics(const X11SaverWindow* host)
{
    double seconds = static_cast<double>(host->lastFrameNs - host->firstFrameNs) / 1e9;
    double cpuMs = static_cast<double>(host->lastFrameCpuNs - host->firstFrameCpuNs) / 1e6;
    double frames = static_cast<double>(host->framesRun);
    std::fprintf(stderr, "%s: %llu frames in %.2f s: %.1f frames per second, %.2f ms CPU per frame\n",
                 program_invocation_short_name, static_cast<unsigned long long>(host->framesRun), seconds,
                 seconds > 0 ? frames / seconds : 0.0, frames > 0 ? cpuMs / frames : 0.0);
}

void RunSaverLoop(X11SaverWindow* host)
{
    const int xFd = ConnectionNumber(host->display);
    while (!host->closing && !gSignalled) {
        DispatchPendingEvents(host);
        if (host->closing || gSignalled) break;
        uint64_t now = NowNs();
        if (host->timerRunning && now >= host->nextTickNs) {
            // A window another client owns (a preview's) may vanish at any moment, and
            // with it ours; the driver must not start a frame on a drawable that is gone
            // (it asks for the drawable's size and trusts the answer). The round trip
            // brings every event the server has sent so far, so a destruction that has
            // happened ends the saver here instead.
            XSync(host->display, False);
            DispatchPendingEvents(host);
            if (host->closing || gSignalled) break;
            RunDueTick(host, now);
            continue;  // serve the connection before the next tick
        }
        XFlush(host->display);
        pollfd fds[2] = {{xFd, POLLIN, 0}, {gSignalPipe[0], POLLIN, 0}};
        timespec timeout{};
        const timespec* wait = nullptr;  // no timer: sleep until an event or a signal
        if (host->timerRunning) {
            uint64_t left = host->nextTickNs - now;
            timeout.tv_sec = static_cast<time_t>(left / 1000000000u);
            timeout.tv_nsec = static_cast<long>(left % 1000000000u);
            wait = &timeout;
        }
        nfds_t count = gSignalPipe[0] >= 0 ? 2 : 1;
        if (ppoll(fds, count, wait, nullptr) < 0 && errno != EINTR) break;
        if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) break;  // the server went away
    }
}

void RunSaverWindow(X11SaverWindow* host, const SettingsOverrides* overrides)
{
    int32_t width = 0;
    int32_t height = 0;
    ReadClientSize(host, &width, &height);
    LoadSettings(&gSaver.settings);
    ApplySettingsOverrides(overrides, &gSaver.settings);  // this run only
    CreateX11RenderingContext(host);
    CreateSaver(&gSaver, width, height);
    // Last, so that no frame runs against a half-built state.
    StartFrameTimer(host, kFrameTimerId, kFrameTimerIntervalMs);
    RunSaverLoop(host);
    host->timerRunning = false;
    DestroySaver(&gSaver);
    ReleaseX11RenderingContext(host);
    const char* report = std::getenv("GLIMMERWING_FRAME_REPORT");
    if (report != nullptr && report[0] == '1') ReportFrameStatistics(host);
}
