// The loop: poll on the X connection and the signal pipe until the next frame is due.
#include "host/x11/saver_loop.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <ctime>

#include "host/posix/frame_schedule.h"
#include "host/posix/monotonic_clock.h"
#include "host/posix/signals.h"
#include "host/x11/closing_rules.h"
#include "shell/frame_driver.h"

namespace {

bool Over(const SaverLoop* loop) { return loop->ending || SignalArrived(); }

void ServeEvent(SaverLoop* loop, XEvent* event)
{
    KeySym key = event->type == KeyPress ? XLookupKeysym(&event->xkey, 0) : NoSymbol;
    switch (JudgeEvent(loop->window, event, key)) {
    case ClosingEndSaver:
        loop->ending = true;
        break;
    case ClosingRaiseWindow:
        XRaiseWindow(loop->window->display, loop->window->window);  // stays above all others
        break;
    case ClosingKeepRunning:
        break;
    }
}

void ServePendingEvents(SaverLoop* loop)
{
    Display* display = loop->window->display;
    while (!loop->ending && XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        ServeEvent(loop, &event);
    }
}

void RunDueFrame(SaverLoop* loop, uint64_t now)
{
    if (loop->context == nullptr) {  // no OpenGL: the timer runs on and nothing is drawn
        loop->nextTickNs = NextTickTime(loop->nextTickNs, loop->intervalNs, now, now);
        return;
    }
    NoteFrameStart(&loop->statistics, now);
    RunSaverFrame(loop->saver);
    if (loop->showFrameRate) {
        DrawFrameRate(&loop->meter, loop->saver->windowWidth, loop->saver->windowHeight);
    }
    glXSwapBuffers(loop->window->display, loop->window->window);
    uint64_t after = MonotonicNs();
    NoteFrameEnd(&loop->statistics, after);
    if (loop->showFrameRate) CountFrame(&loop->meter, after);
    loop->nextTickNs = NextTickTime(loop->nextTickNs, loop->intervalNs, now, after);
}

}  // namespace

void RunSaverLoop(SaverLoop* loop)
{
    Display* display = loop->window->display;
    const int xFd = ConnectionNumber(display);
    loop->nextTickNs = MonotonicNs() + loop->intervalNs;
    while (!Over(loop)) {
        loop->intervalNs = ServeFramePace(&loop->pace);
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
            RunDueFrame(loop, now);
            continue;  // serve the connection before the next frame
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
