// The X server's screen-saver timer as the idle launcher's backend: the timeout set
// through XSetScreenSaver, a 1 by 1 input-only window off the screen registered as the
// external saver (so that the server's "saver on" shows nothing and blanks nothing),
// ScreenSaverNotify's "on" as the idle notification, and the root windows' property
// changes, where the XScreenSaver daemon's start shows.
#include "host/x11/x11_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "host/posix/quoted_argument.h"
#include "host/x11/x11_display.h"
#include "host/x11/xscreensaver_daemon.h"

namespace {

// What XSetScreenSaver sets.
struct ServerSaverSettings {
    int timeout;
    int interval;
    int preferBlanking;
    int allowExposures;
};

}  // namespace

struct IdleWatch {
    Display* display;
    IdleCallbacks callbacks;
    int eventBase;
    GSource* source;  // the connection's file descriptor
    bool armed;
    bool lost;        // the connection is gone: no Xlib call on it any more
    bool supplanted;  // the XScreenSaver daemon has started: nothing more to watch
    Atom daemonStatus;
    // The server's settings before the launcher's, put back at close; and the ones last
    // set, which tell whether another client has set its own timer since.
    ServerSaverSettings before;
    ServerSaverSettings set;
};

namespace {

ServerSaverSettings GetServerSaver(Display* display)
{
    ServerSaverSettings settings{};
    XGetScreenSaver(display, &settings.timeout, &settings.interval, &settings.preferBlanking,
                    &settings.allowExposures);
    return settings;
}

void SetServerSaver(IdleWatch* watch, const ServerSaverSettings& settings)
{
    XSetScreenSaver(watch->display, settings.timeout, settings.interval, settings.preferBlanking,
                    settings.allowExposures);
    watch->set = settings;
}

// The server's timeout is a 16-bit count of seconds.
constexpr uint32_t kMaxServerTimeoutS = 32767;

int32_t gXErrors = 0;

// The only X errors expected are a refused registration (another client holds the
// screen's saver attributes); they are counted, never fatal.
int CountXError(Display*, XErrorEvent*)
{
    ++gXErrors;
    return 0;
}

// Xlib's fatal-error hook must stay quiet: the exit handler below says what happened.
int QuietIOError(Display*) { return 0; }

// Called by Xlib in place of exit() once the connection is gone; Xlib returns from the
// call that found it, and the display is used no more.
void LoseConnection(Display*, void* data)
{
    IdleWatch* watch = static_cast<IdleWatch*>(data);
    watch->lost = true;
    watch->armed = false;
    watch->callbacks.lost(watch->callbacks.data, "lost the connection to the X server");
}

// Every event Xlib holds or can read without blocking; with `deliver`, an "on" while
// armed is the idle notification, otherwise everything is dropped.
void TakeEvents(IdleWatch* watch, bool deliver)
{
    while (!watch->lost && XPending(watch->display) > 0) {
        XEvent event;
        XNextEvent(watch->display, &event);
        if (!watch->supplanted &&
            XScreenSaverDaemonStarted(watch->display, &event, watch->daemonStatus)) {
            // The daemon takes the server's timer (it sets the timeout to 0) and the
            // session's saver over.
            watch->supplanted = true;
            watch->armed = false;
            char line[2048];
            DescribeXScreenSaverDaemon(true, line, sizeof line);
            watch->callbacks.supplanted(watch->callbacks.data, line);
            continue;
        }
        if (event.type != watch->eventBase + ScreenSaverNotify) continue;
        const auto* notify = reinterpret_cast<const XScreenSaverNotifyEvent*>(&event);
        if (deliver && watch->armed && notify->state == ScreenSaverOn) {
            watch->armed = false;
            watch->callbacks.idled(watch->callbacks.data);
        }
    }
}

gboolean ServeConnection(gint, GIOCondition, gpointer data)
{
    IdleWatch* watch = static_cast<IdleWatch*>(data);
    TakeEvents(watch, true);
    return watch->lost ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Whether the server's screen saver is on now (on the first screen: the server turns
// all of them on and off together).
bool ServerSaverOn(Display* display)
{
    XScreenSaverInfo info{};
    return XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info) != 0 &&
           info.state == ScreenSaverOn;
}

void Unregister(Display* display)
{
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        Window root = RootWindow(display, screen);
        XScreenSaverSelectInput(display, root, 0);
        XScreenSaverUnsetAttributes(display, root);
    }
}

int32_t OpenX11Idle(IdleWatch** watchOut, const IdleCallbacks* callbacks, const SessionBus*,
                    char* reason, size_t reasonSize)
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        std::snprintf(reason, reasonSize, "DISPLAY is not set");
        return 1;
    }
    Display* display = ConnectX11Display(nullptr);
    if (display == nullptr) {
        std::snprintf(reason, reasonSize, "cannot open display \"%s\"", QuoteArgument(name).text);
        return 1;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        std::snprintf(reason, reasonSize, "the X server has no MIT-SCREEN-SAVER extension");
        XCloseDisplay(display);
        return 1;
    }
    IdleWatch* watch = new (std::nothrow) IdleWatch{};
    if (watch == nullptr) {
        std::snprintf(reason, reasonSize, "out of memory");
        XCloseDisplay(display);
        return 1;
    }
    watch->display = display;
    watch->callbacks = *callbacks;
    watch->eventBase = eventBase;
    watch->before = GetServerSaver(display);
    watch->set = watch->before;

    XSetErrorHandler(CountXError);
    gXErrors = 0;
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        Window root = RootWindow(display, screen);
        XSetWindowAttributes attributes{};
        XScreenSaverSetAttributes(display, root, -1, -1, 1, 1, 0, 0, InputOnly,
                                  static_cast<Visual*>(CopyFromParent), 0, &attributes);
        XScreenSaverSelectInput(display, root, ScreenSaverNotifyMask);
    }
    watch->daemonStatus = WatchForXScreenSaverDaemon(display);
    XSync(display, False);
    if (gXErrors != 0) {
        std::snprintf(reason, reasonSize,
                      "another client holds the X server's screen saver (MIT-SCREEN-SAVER)");
        Unregister(display);
        XCloseDisplay(display);
        delete watch;
        return 1;
    }
    XSetIOErrorHandler(QuietIOError);
    XSetIOErrorExitHandler(display, LoseConnection, watch);

    // The thread-default context (null: the global default one).
    watch->source = g_unix_fd_source_new(ConnectionNumber(display),
                                         static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    g_source_set_callback(watch->source, G_SOURCE_FUNC(ServeConnection), watch, nullptr);
    g_source_attach(watch->source, g_main_context_get_thread_default());
    *watchOut = watch;
    return 0;
}

void ArmX11Idle(IdleWatch* watch, uint32_t timeoutMs)
{
    if (watch->lost || watch->supplanted) return;
    uint32_t seconds = (timeoutMs + 999) / 1000;
    if (seconds < 1) seconds = 1;
    if (seconds > kMaxServerTimeoutS) seconds = kMaxServerTimeoutS;
    // No cycling: one "on" per stretch without input. The server starts its timer anew
    // from here, so no "on" can come within the round trip: whatever is queued by its end
    // is of before and dropped. The server's saver still on (the last saver ended, or
    // the launcher held one back, without input since) is turned off, which starts the
    // timer from now too: its next "on" would otherwise wait for input.
    SetServerSaver(watch,
                   ServerSaverSettings{static_cast<int>(seconds), 0, watch->before.preferBlanking,
                                       watch->before.allowExposures});
    if (ServerSaverOn(watch->display)) XResetScreenSaver(watch->display);
    XSync(watch->display, False);
    TakeEvents(watch, false);
    watch->armed = !watch->lost && !watch->supplanted;
}

// The server's saver turned off and its timer started anew (XResetScreenSaver, as
// input does), so that a stretch that has given its "on" gives another.
void RestartX11Idle(IdleWatch* watch, uint32_t timeoutMs)
{
    if (watch->lost || watch->supplanted) return;
    XResetScreenSaver(watch->display);
    ArmX11Idle(watch, timeoutMs);
}

void DisarmX11Idle(IdleWatch* watch) { watch->armed = false; }

void CloseX11Idle(IdleWatch* watch)
{
    if (!watch->lost) {
        Unregister(watch->display);
        // The timer is put back only where the launcher's own still runs: one that another
        // client has set since (the XScreenSaver daemon's timeout of 0, a user's xset) is
        // newer and stays, as do the blanking and exposures, which the launcher never
        // changes. The grab keeps another client's from coming in between.
        XGrabServer(watch->display);
        ServerSaverSettings now = GetServerSaver(watch->display);
        if (now.timeout == watch->set.timeout && now.interval == watch->set.interval) {
            SetServerSaver(watch, ServerSaverSettings{watch->before.timeout, watch->before.interval,
                                                      now.preferBlanking, now.allowExposures});
        }
        XUngrabServer(watch->display);
        XCloseDisplay(watch->display);
    }
    g_source_destroy(watch->source);
    g_source_unref(watch->source);
    delete watch;
}

}  // namespace

const IdleBackend kX11IdleBackend = {
    .name = "the X server's screen-saver timer (MIT-SCREEN-SAVER)",
    .open = OpenX11Idle,
    .arm = ArmX11Idle,
    .restart = RestartX11Idle,
    .disarm = DisarmX11Idle,
    .close = CloseX11Idle,
};
