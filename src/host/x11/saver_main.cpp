// The Linux saver program: reads the command line, then runs the saver full screen,
// inside a given window (preview, or as an XScreenSaver hack), in a window of its own,
// or answers the other modes.
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/x11/config_dialog.h"
#include "host/x11/x11_event_loop.h"
#include "host/x11/x11_hack_window.h"
#include "host/x11/x11_saver_window.h"
#include "shell/command_line.h"
#include "shell/hack_options.h"

namespace {

const char kUsage[] =
    "usage: %s [-s | -p WINDOW | -l WINDOW | -c[:WINDOW] | -a WINDOW | -window | -root | "
    "-window-id WINDOW] [-quantity 0..100] [-colors NAME] [-glow | -no-glow]\n";

int RunSaver(X11WindowKind kind, Window parent, const SettingsOverrides* overrides)
{
    X11SaverWindow host{};
    // First, so that a daemon's SIGTERM during the start-up still ends it cleanly.
    if (InstallSignalHandlers() != 0) {
        std::fprintf(stderr, "%s: cannot install the signal handlers\n", program_invocation_short_name);
        return 1;
    }
    if (OpenSaverDisplay(&host) != 0) return 1;
    if (parent == None && kind == X11WindowInside) parent = DefaultRootWindow(host.display);
    if (CreateHostWindow(&host, kind, parent) != 0) {
        DestroyHostWindow(&host);
        return 1;
    }
    RunSaverWindow(&host, overrides);
    DestroyHostWindow(&host);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // XScreenSaver's option words first; the rest is the saver's own command line.
    HackOptions hack{};
    char errorText[256];
    int32_t count = argc;
    if (ParseHackOptions(&count, argv, &hack, errorText, sizeof errorText) != HackParseOk) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, errorText);
        return -1;
    }

    SaverCommand command{};
    if (ParseSaverCommandLine(count, argv, &command) != 0 ||
        (hack.mode != HackModeNone && count > 1)) {
        const char* error = command.error != nullptr ? command.error : "unexpected argument";
        const char* argument = command.errorArgument != nullptr ? command.errorArgument : argv[1];
        std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, error, argument);
        std::fprintf(stderr, kUsage, program_invocation_short_name);
        return -1;
    }
    if (hack.mode != HackModeNone) return RunHackSaver(&hack);

    switch (command.mode) {
    case SaverModeFullScreen:
        return RunSaver(X11WindowFullScreen, None, &hack.overrides);
    case SaverModePreview:
        return RunSaver(X11WindowInside, static_cast<Window>(command.windowHandle), &hack.overrides);
    case SaverModeWindow:
        return RunSaver(X11WindowStandalone, None, &hack.overrides);
    case SaverModePassword:
        std::fprintf(stderr, "%s: no password to change: under X11 the session's locker owns it\n",
                     program_invocation_short_name);
        return 0;
    case SaverModeConfigure:
        return RunConfigDialog(command.windowHandle);
    }
    return 0;
}
