// The loop: poll on the X connection and the signal pipe until the next tick is due.
#include "host/x11/x11_loop.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <ctime>

#include "host/posix/frame_schedule.h"
#include "host/posix/monotonic_clock.h"
#include "host/posix/signals.h"
#include "host/x11/closing_rules.h"

namespace {

bool Over(const X11Loop* loop) { return loop->ending || SignalArrived(); }

void JudgeForView(X11Loop* loop, const X11View* view, XEvent* event)
{
    KeySym key = event->type == KeyPress ? XLookupKeysym(&event->xkey, 0) : NoSymbol;
    switch (JudgeEvent(&view->window, event, key)) {
    case ClosingEndSaver:
        loop->ending = true;
        break;
    case ClosingRaiseWindow:
        XRaiseWindow(loop->display, view->window.window);  // stays above all others
        break;
    case ClosingKeepRunning:
        break;
    }
}

void ServeEvent(X11Loop* loop, XEvent* event)
{
    if (loop->full != nullptr && FollowMonitors(loop->full, loop->views, event)) return;
    X11View* view = ViewOfEvent(loop->views, event);
    if (view == nullptr) return;
    JudgeForView(loop, view, event);
    NoteViewEvent(view, event, MonotonicNs());
}

void ServePendingEvents(X11Loop* loop)
{
    while (!loop->ending && XPending(loop->display) > 0) {
        XEvent event{};
        XNextEvent(loop->display, &event);
        ServeEvent(loop, &event);
    }
}

// Every view's tick, drawn where the cadence lets it; the frame statistics count every
// tick, and with the -fps meter the ticks that drew.
void RunDueTick(X11Loop* loop, uint64_t now)
{
    const FrameRateMeter* meter = loop->showFrameRate ? &loop->meter : nullptr;
    NoteTick(&loop->statistics, now);
    FrameStatistics started = loop->statistics;  // kept only once a tick has drawn
    NoteFrameStart(&started, now);
    const bool mayDraw = TickDraws(loop->cadence, &loop->ticksToSkip);
    bool drew = false;
    for (int32_t i = 0; i < loop->views->count; ++i) {
        if (RunViewTick(&loop->views->view[i], now, meter, mayDraw)) drew = true;
    }
    uint64_t after = MonotonicNs();
    if (drew) {
        loop->statistics = started;
        NoteFrameEnd(&loop->statistics, after);
        if (loop->showFrameRate) CountFrame(&loop->meter, after);
    }
    uint64_t intervalNs = FrameIntervalNs(loop->cadence.tickPeriodUs);
    loop->nextTickNs = NextTickTime(loop->nextTickNs, intervalNs, now, after);
}

}  // namespace

void RunX11Loop(X11Loop* loop)
{
    Display* display = loop->display;
    const int xFd = ConnectionNumber(display);
    loop->nextTickNs = MonotonicNs() + FrameIntervalNs(loop->cadence.tickPeriodUs);
    while (!Over(loop)) {
        loop->cadence = ServeFramePace(&loop->pace);
        ServePendingEvents(loop);
        if (Over(loop)) break;
        uint64_t now = MonotonicNs();
        if (now >= loop->nextTickNs) {
            // A window another client owns (a preview's) may vanish at any moment, and
            // with it ours; no frame may start on a drawable that is gone. The round
            // trip brings every event the server has sent so far, so a destruction that
            // has happened ends the saver here instead.
            XSync(display, False);
            ServePendingEvents(loop);
            if (Over(loop)) break;
            RunDueTick(loop, now);
            continue;  // serve the connection before the next tick
        }
        XFlush(display);
        pollfd fds[2] = {{xFd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
        uint64_t left = loop->nextTickNs - now;
        timespec timeout = TimespecOfNs(left);
        nfds_t count = SignalWakeFd() >= 0 ? 2 : 1;
        if (ppoll(fds, count, &timeout, nullptr) < 0 && errno != EINTR) break;
        if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) break;  // the server went away
    }
}
