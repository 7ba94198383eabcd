// The launcher's loop: the backend's idle and loss, the saver child's end, the signals.
#include "program/idle_launcher.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "host/posix/log_line.h"
#include "host/posix/screensaver_service.h"
#include "host/posix/signals.h"
#include "program/saver_child.h"

namespace {

// How long a saver told to end may take before it is killed: it ends within half a
// second of a signal by its own rule, and so must the launcher (signals.h's watchdog).
constexpr guint kSaverEndMs = 300;

struct Launcher {
    IdleLaunch* launch;
    GMainLoop* loop;
    pid_t child;        // 0: none runs
    guint signalWatch;  // 0 once it has served
    bool ending;
    int status;
    ScreenSaverService* screenSaver;  // null where the session bus is out of reach
};

// One launcher per process: the backend's callbacks and GLib's carry it.
Launcher gLauncher;

uint32_t TimeoutMs(const IdleLaunch* launch) { return launch->timeoutS * 1000u; }

void Arm(Launcher* launcher)
{
    IdleLaunch* launch = launcher->launch;
    launch->backend->arm(launch->watch, TimeoutMs(launch));
}

// Whether something holds every saver back now; what, for the log line, in why.
bool SaverHeldBack(const Launcher* launcher, char* why, size_t whySize)
{
    return ScreenSaverInhibited(launcher->screenSaver, why, whySize);
}

// Something that holds savers back began or ended: once nothing does, the count of a
// full timeout without input starts anew from now.
void HoldsChanged(void* data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    char why[512];
    if (launcher->ending || launcher->child != 0 || SaverHeldBack(launcher, why, sizeof why)) {
        return;
    }
    IdleLaunch* launch = launcher->launch;
    if (launch->verbose) {
        LogLine("nothing holds the saver back any more: the next one after %u s without input",
                launch->timeoutS);
    }
    launch->backend->restart(launch->watch, TimeoutMs(launch));
}

// A client says the user is active: the count starts anew, as input would start it.
void ActivitySimulated(void* data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    IdleLaunch* launch = launcher->launch;
    char why[512];
    if (launcher->ending || launcher->child != 0 || SaverHeldBack(launcher, why, sizeof why)) {
        return;  // the saver ends by its own rules; a hold restarts the count as it ends
    }
    if (launch->verbose) {
        LogLine("activity told on the session bus: the next saver after %u s without input",
                launch->timeoutS);
    }
    launch->backend->restart(launch->watch, TimeoutMs(launch));
}

void SaverEnded(GPid pid, gint waitStatus, gpointer data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    launcher->child = 0;
    SetScreenSaverActive(launcher->screenSaver, false);
    g_spawn_close_pid(pid);
    char line[512];
    if (DescribeSaverEnd(pid, waitStatus, line, sizeof line)) {
        if (launcher->ending) {
            LogLine("%s", line);
        } else {
            LogLine("%s; the next one after %u s without input", line, launcher->launch->timeoutS);
        }
    } else if (launcher->launch->verbose && !launcher->ending) {
        LogLine("the saver (pid %d) ended; the next one after %u s without input",
                static_cast<int>(pid), launcher->launch->timeoutS);
    }
    if (launcher->ending) {
        g_main_loop_quit(launcher->loop);
        return;
    }
    Arm(launcher);
}

void Idled(void* data)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    IdleLaunch* launch = launcher->launch;
    launch->backend->disarm(launch->watch);
    if (launcher->ending || launcher->child != 0) return;
    char why[512];
    if (SaverHeldBack(launcher, why, sizeof why)) {
        if (launch->verbose) {
            LogLine("idle for %u s, but %s: no saver until it ends", launch->timeoutS, why);
        }
        return;  // disarmed until the hold ends (HoldsChanged)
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
    if (launcher->child != 0) {
        LogLine("the saver (pid %d) did not end within %u ms: killed",
                static_cast<int>(launcher->child), kSaverEndMs);
        kill(launcher->child, SIGKILL);
    }
    return G_SOURCE_REMOVE;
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
    kill(launcher->child, SIGTERM);
    g_timeout_add(kSaverEndMs, KillSaver, launcher);
}

void Lost(void* data, const char* line)
{
    Launcher* launcher = static_cast<Launcher*>(data);
    LogLine("%s", line);
    launcher->status = 1;
    EndLauncher(launcher);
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
    gLauncher = Launcher{launch, nullptr, 0, 0, false, 0, nullptr};
    return IdleCallbacks{Idled, Lost, &gLauncher};
}

int RunIdleLauncher(IdleLaunch* launch)
{
    Launcher* launcher = &gLauncher;
    launcher->launch = launch;
    launcher->loop = g_main_loop_new(nullptr, FALSE);
    launcher->signalWatch = g_unix_fd_add(SignalWakeFd(), G_IO_IN, SignalCame, launcher);
    LogLine("watching idle time through %s (timeout %u s)", launch->backend->name,
            launch->timeoutS);
    const ScreenSaverCallbacks screenSaver{HoldsChanged, ActivitySimulated, launcher};
    OpenScreenSaverService(&screenSaver, launch->verbose, &launcher->screenSaver);
    Arm(launcher);
    if (!launcher->ending) g_main_loop_run(launcher->loop);
    if (launcher->signalWatch != 0) g_source_remove(launcher->signalWatch);
    CloseScreenSaverService(launcher->screenSaver);
    launch->backend->close(launch->watch);
    g_main_loop_unref(launcher->loop);
    return launcher->status;
}
