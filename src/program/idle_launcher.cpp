// The launcher's loop: the backend's idle and loss, the saver child's end, the signals,
// and what the session (session_watch.h) and the clients of the launcher's
// org.freedesktop.ScreenSaver service (screensaver_service.h) say about running a saver
// now.
#include "program/idle_launcher.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "host/posix/log_line.h"
#include "host/posix/screensaver_service.h"
#include "host/posix/session_watch.h"
#include "host/posix/signals.h"
#include "program/saver_child.h"

namespace {

// How long a saver told to end may take before it is killed: it ends within half a
// second of a signal by its own rule, and so must the launcher (signals.h's watchdog).
constexpr guint kSaverEndMs = 300;
// How long a saver ended for a lock or sleep may take: a lock program is waiting for the
// keyboard and the pointer.
constexpr guint kSaverYieldMs = 100;

struct Launcher {
    IdleLaunch* launch;
    GMainLoop* loop;
    pid_t child;            // 0: none runs
    guint killTimer;        // the SIGKILL of a child told to end, 0: none due
    guint killAfterMs;      // and its delay
    guint signalWatch;      // 0 once it has served
    SessionWatch* session;  // null: nothing is followed
    const char* held;       // why no saver may run, as last decided; null: one may
    bool ending;
    int status;
    ScreenSaverService* screenSaver;  // null where the session bus is out of reach
    char inhibitedWhy[512];           // which client's inhibition holds the saver back
};

// One launcher per process: the backend's callbacks and GLib's carry it.
Launcher gLauncher;

uint32_t TimeoutMs(const IdleLaunch* launch) { return launch->timeoutS * 1000u; }

void Arm(Launcher* launcher)
{
    IdleLaunch* launch = launcher->launch;
    launch->backend->arm(launch->watch, TimeoutMs(launch));
}

// Why no saver may run now, or null when one may: the one decision every start passes,
// taken again at every change of what it depends on. *ends: a saver that runs must end at
// once.
const char* SaverHeld(Launcher* launcher, bool* ends)
{
    *ends = false;
    if (launcher->session != nullptr) {
        const char* held = SessionHoldsSaver(SessionWatchState(launcher->session), ends);
        if (held != nullptr) return held;
    }
    // A player's or a browser's inhibition holds the next saver back, never a running one.
    if (ScreenSaverInhibited(launcher->screenSaver, launcher->inhibitedWhy,
                             sizeof launcher->inhibitedWhy)) {
        return launcher->inhibitedWhy;
    }
    return nullptr;
}

void SaverEnded(GPid pid, gint waitStatus, gpointer data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    launcher->child = 0;
    SetScreenSaverActive(launcher->screenSaver, false);
    g_spawn_close_pid(pid);
    if (launcher->killTimer != 0) g_source_remove(launcher->killTimer);
    launcher->killTimer = 0;
    char next[160];
    if (launcher->held != nullptr) {
        std::snprintf(next, sizeof next, "no saver while %s", launcher->held);
    } else {
        std::snprintf(next, sizeof next, "the next one after %u s without input",
                      launcher->launch->timeoutS);
    }
    char line[512];
    if (DescribeSaverEnd(pid, waitStatus, line, sizeof line)) {
        if (launcher->ending) {
            LogLine("%s", line);
        } else {
            LogLine("%s; %s", line, next);
        }
    } else if (launcher->launch->verbose && !launcher->ending) {
        LogLine("the saver (pid %d) ended; %s", static_cast<int>(pid), next);
    }
    if (launcher->ending) {
        g_main_loop_quit(launcher->loop);
        return;
    }
    if (launcher->held == nullptr) Arm(launcher);
}

void Idled(void* data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    IdleLaunch* launch = launcher->launch;
    launch->backend->disarm(launch->watch);
    if (launcher->ending || launcher->child != 0) return;
    bool ends = false;
    if (const char* held = SaverHeld(launcher, &ends)) {  // armed again once it clears
        launcher->held = held;
        if (launch->verbose)
            LogLine("idle for %u s, but no saver while %s", launch->timeoutS, held);
        return;
    }
    pid_t pid = 0;
    int32_t error = StartSaverChild(launch->saver, &pid);
    if (error != 0) {
        LogLine("cannot start the saver \"%s\": %s; the next try after %u s without input",
                launch->saver, std::strerror(error), launch->timeoutS);
        Arm(launcher);
        return;
    }
    if (launch->verbose) {
        LogLine("idle for %u s: started %s -s (pid %d)", launch->timeoutS, launch->saver,
                static_cast<int>(pid));
    }
    launcher->child = pid;
    SetScreenSaverActive(launcher->screenSaver, true);
    g_child_watch_add(pid, SaverEnded, launcher);
}

gboolean KillSaver(gpointer data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    launcher->killTimer = 0;
    if (launcher->child != 0) {
        LogLine("the saver (pid %d) did not end within %u ms: killed",
                static_cast<int>(launcher->child), launcher->killAfterMs);
        kill(launcher->child, SIGKILL);
    }
    return G_SOURCE_REMOVE;
}

// SIGTERM to the child, and SIGKILL after withinMs unless a kill is due already.
void EndSaver(Launcher* launcher, guint withinMs)
{
    if (launcher->child == 0) return;
    kill(launcher->child, SIGTERM);
    if (launcher->killTimer != 0) return;
    launcher->killTimer = g_timeout_add(withinMs, KillSaver, launcher);
    launcher->killAfterMs = withinMs;
}

// Ends the child first (its end then ends the loop), or the loop at once.
void EndLauncher(Launcher* launcher)
{
    if (launcher->ending) return;
    launcher->ending = true;
    launcher->launch->backend->disarm(launcher->launch->watch);
    if (launcher->child == 0) {
        g_main_loop_quit(launcher->loop);
        return;
    }
    EndSaver(launcher, kSaverEndMs);
}

// After a change of what SaverHeld depends on: a saver that must not run is ended at once;
// while one is held back the backend is disarmed, and once nothing holds it, armed again,
// so that the next saver comes only after a whole timeout without input from then.
void Reconsider(Launcher* launcher)
{
    if (launcher->ending) return;
    bool ends = false;
    const char* held = SaverHeld(launcher, &ends);
    IdleLaunch* launch = launcher->launch;
    if (ends && launcher->child != 0) {
        if (launch->verbose) {
            LogLine("%s: the saver (pid %d) is told to end", held,
                    static_cast<int>(launcher->child));
        }
        EndSaver(launcher, kSaverYieldMs);
    }
    if (held == launcher->held) return;
    launcher->held = held;
    if (held != nullptr) {
        if (launch->verbose) LogLine("no saver while %s", held);
        launch->backend->disarm(launch->watch);
        return;
    }
    if (launch->verbose) {
        LogLine("nothing holds the saver back any more: the next one after %u s without input",
                launch->timeoutS);
    }
    if (launcher->child == 0) Arm(launcher);
}

void SessionChanged(void* data) { Reconsider(static_cast<Launcher*>(data)); }

// An inhibition of the ScreenSaver service began or ended.
void HoldsChanged(void* data) { Reconsider(static_cast<Launcher*>(data)); }

// A client says the user is active: the count starts anew, as input would start it.
void ActivitySimulated(void* data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    IdleLaunch* launch = launcher->launch;
    if (launcher->ending || launcher->child != 0 || launcher->held != nullptr) {
        return;  // the saver ends by its own rules; a hold's end restarts the count
    }
    if (launch->verbose) {
        LogLine("activity told on the session bus: the next saver after %u s without input",
                launch->timeoutS);
    }
    launch->backend->restart(launch->watch, TimeoutMs(launch));
}

void SessionNote(void* data, const char* line)
{
    if (static_cast<Launcher*>(data)->launch->verbose) LogLine("%s", line);
}

void Lost(void* data, const char* line)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    LogLine("%s", line);
    launcher->status = 1;
    EndLauncher(launcher);
}

// Another screen saver runs the session now: the launcher stands aside (status 0), as
// where one ran at its start.
void Supplanted(void* data, const char* line)
{
    LogLine("%s", line);
    EndLauncher(static_cast<Launcher*>(data));
}

gboolean SignalCame(gint fd, GIOCondition, gpointer data)
{
    char bytes[16];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    Launcher* launcher = static_cast<Launcher*>(data);
    launcher->signalWatch = 0;
    if (launcher->launch->verbose) LogLine("a signal came: ending");
    EndLauncher(launcher);
    return G_SOURCE_REMOVE;
}

}  // namespace

IdleCallbacks IdleLauncherCallbacks(IdleLaunch* launch)
{
    gLauncher = Launcher{launch, nullptr, 0, 0, 0, 0, nullptr, nullptr, false, 0, nullptr, {}};
    return IdleCallbacks{Idled, Lost, Supplanted, &gLauncher};
}

int RunIdleLauncher(IdleLaunch* launch)
{
    Launcher* launcher = &gLauncher;
    launcher->launch = launch;
    launcher->loop = g_main_loop_new(nullptr, FALSE);
    launcher->signalWatch = g_unix_fd_add(SignalWakeFd(), G_IO_IN, SignalCame, launcher);
    LogLine("watching idle time through %s (timeout %u s)", launch->backend->name,
            launch->timeoutS);
    const SessionCallbacks session{SessionChanged, SessionNote, launcher};
    if (OpenSessionWatch(&launcher->session, &session, launch->sessionBus) != 0) {
        launcher->session = nullptr;
        LogLine("out of memory: the session's locks and inhibitors are not followed");
    }
    const ScreenSaverCallbacks screenSaver{HoldsChanged, ActivitySimulated, launcher};
    OpenScreenSaverService(&screenSaver, launch->verbose, launch->sessionBus,
                           &launcher->screenSaver);
    Arm(launcher);
    if (!launcher->ending) g_main_loop_run(launcher->loop);
    if (launcher->signalWatch != 0) g_source_remove(launcher->signalWatch);
    CloseScreenSaverService(launcher->screenSaver);
    if (launcher->session != nullptr) CloseSessionWatch(launcher->session);
    launch->backend->close(launch->watch);
    g_main_loop_unref(launcher->loop);
    return launcher->status;
}
