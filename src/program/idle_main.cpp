// glimmerwing-idle's main: its command line, the saver it runs, its one connection to the
// session bus, the choice of who tells it that the session is idle, then the launcher's
// loop.
#include <cstdio>

#include "host/posix/log_line.h"
#include "host/posix/session_bus.h"
#include "host/posix/signals.h"
#include "program/idle_backends.h"
#include "program/idle_launcher.h"
#include "program/idle_options.h"
#include "program/saver_child.h"

#include "glimmerwing_build_info.h"  // generated: the version

namespace {

// One line, so that an error is always two lines: what is wrong, and this.
const char kUsage[] =
    "usage: glimmerwing-idle [-timeout SECONDS] [-saver PATH] [-verbose] [-help | -version]\n";

const char kHelp[] =
    "Runs \"glimmerwing -s\" once the session has had no input for the timeout, and again\n"
    "after each whole timeout without input once it has ended.\n"
    "Options (after - or --, in any case):\n"
    "  -timeout SECONDS  the time without input, 1 to 32767 (default 600)\n"
    "  -saver PATH       the program run with -s (default: the glimmerwing beside this\n"
    "                    program, else the first on PATH)\n"
    "  -verbose          a line on stderr for every decision\n"
    "  -help, --help     this text\n"
    "  -version, --version\n"
    "                    the version, one line\n"
    "Who tells it the session is idle, the first that answers: the Wayland compositor\n"
    "(ext_idle_notifier_v1, else org_kde_kwin_idle), GNOME's idle monitor on the session\n"
    "bus, the X server's screen-saver timer (MIT-SCREEN-SAVER: a client holding\n"
    "XScreenSaverSuspend keeps the saver away). Where the XScreenSaver daemon runs, or\n"
    "once it starts, it ends with status 0; where none answers, with one line and\n"
    "status 1.\n"
    "No saver starts while the session is locked, the machine goes to sleep, another\n"
    "session is in front (logind) or an idle inhibitor is held (logind's, GNOME's); a\n"
    "lock, sleep or switch ends a running saver at once. -verbose says why none started.\n"
    "Where no desktop serves org.freedesktop.ScreenSaver on the session bus, it serves\n"
    "it: a client's Inhibit keeps the saver away until UnInhibit or the client's end.\n";

const char kVersion[] = "glimmerwing-idle " GLIMMERWING_VERSION_TEXT "\n";

int FailWithUsage()
{
    std::fflush(stdout);
    std::fputs(kUsage, stderr);
    return 255;
}

}  // namespace

int main(int argc, char** argv)
{
    IdleOptions options{};
    char error[512];
    if (ParseIdleOptions(argc, argv, &options, error, sizeof error) != 0) {
        LogLine("%s", error);
        return FailWithUsage();
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(kVersion, stdout);
        return 0;
    }
    // Before any display is opened, so that a signal during the start-up is not lost.
    if (InstallSignalHandlers() != 0) {
        LogLine("cannot install the signal handlers");
        return 1;
    }
    static char saver[kSaverPathSize];
    if (FindSaverProgram(options.saver, saver, error, sizeof error) != 0) {
        LogLine("%s", error);
        return 1;
    }

    // Before the backends are probed, GNOME's among them; where there is none, each of its
    // users says so in its own words.
    static SessionBus sessionBus{};
    OpenSessionBus(&sessionBus);

    static IdleLaunch launch{};
    launch.saver = saver;
    launch.timeoutS = options.timeoutS;
    launch.verbose = options.verbose;
    launch.sessionBus = &sessionBus;
    IdleCallbacks callbacks = IdleLauncherCallbacks(&launch);
    static IdleBackendChoice choice{};
    int status = 0;
    switch (ChooseIdleBackend(&callbacks, &sessionBus, &choice)) {
    case IdleChoiceStandAside:
        LogLine("%s", choice.line);
        break;
    case IdleChoiceNone:
        LogLine("%s", choice.line);
        status = 1;
        break;
    case IdleChoiceOpened:
        launch.backend = choice.backend;
        launch.watch = choice.watch;
        if (options.verbose) LogLine("the saver: %s -s", saver);
        status = RunIdleLauncher(&launch);
        break;
    }
    CloseSessionBus(&sessionBus);  // last: every part that borrowed it has let it go
    return status;
}
