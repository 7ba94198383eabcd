// The Linux saver program: reads the command line, then runs the saver full screen,
// inside a given window or in a window of its own, or answers the other modes.
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/x11/x11_event_loop.h"
#include "host/x11/x11_saver_window.h"
#include "shell/command_line.h"
#include "shell/saver_window.h"

namespace {

const char kUsage[] = "usage: %s [-s | -p WINDOW | -l WINDOW | -c[:WINDOW] | -a WINDOW | -window]\n";

int RunSaver(X11WindowKind kind, Window parent)
{
    X11SaverWindow host{};
    if (OpenSaverDisplay(&host) != 0) return 1;
    if (InstallSignalHandlers() != 0) {
        std::fprintf(stderr, "%s: cannot install the signal handlers\n", program_invocation_short_name);
        DestroyHostWindow(&host);
        return 1;
    }
    if (CreateHostWindow(&host, kind, parent) != 0) {
        DestroyHostWindow(&host);
        return 1;
    }
    ScreenSaverProc(&host, kSaverMessageCreate, 0, 0);
    RunSaverLoop(&host);
    ScreenSaverProc(&host, kSaverMessageDestroy, 0, 0);
    DestroyHostWindow(&host);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SaverCommand command{};
    if (ParseSaverCommandLine(argc, argv, &command) != 0) {
        std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, command.error,
                     command.errorArgument != nullptr ? command.errorArgument : "");
        std::fprintf(stderr, kUsage, program_invocation_short_name);
        return -1;
    }
    switch (command.mode) {
    case SaverModeFullScreen:
        return RunSaver(X11WindowFullScreen, None);
    case SaverModePreview:
        return RunSaver(X11WindowInside, static_cast<Window>(command.windowHandle));
    case SaverModeWindow:
        return RunSaver(X11WindowStandalone, None);
    case SaverModePassword:
        std::fprintf(stderr, "%s: no password to change: under X11 the session's locker owns it\n",
                     program_invocation_short_name);
        return 0;
    case SaverModeConfigure:
        std::fprintf(stderr, "%s: the configuration dialog is not part of this build yet\n",
                     program_invocation_short_name);
        return 0;
    }
    return 0;
}
