// The Linux saver program's main: -help, -version, the display hosts' run options, the
// saver's own command line (its errors in X11's words), and the choice of what runs: the
// settings dialog, the password notice, -xscreensaver-add, or the saver through a display
// host.
#include <cstdio>
#include <cstdlib>

#include "host/gtk/config_dialog.h"
#include "host/posix/command_line_errors.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/request_settings.h"
#include "host/posix/run_options.h"
#include "host/posix/signals.h"
#include "host/posix/xscreensaver_add.h"
#include "host/wayland/wayland_saver.h"
#include "host/x11/x11_saver.h"
#include "program/display_choice.h"
#include "program/heap_retention.h"
#include "program/renderer_threads.h"
#include "saver/command_line.h"
#include "text/ascii_case.h"

namespace {

int FailWithUsage()
{
    std::fflush(stdout);
    std::fputs(kUsageLine, stderr);
    return 255;
}

bool HasSettingsOverrides(const SettingsOverrides* overrides)
{
    return overrides->hasQuantity || overrides->hasColorScheme || overrides->hasGlow;
}

// The X display the X11 host would open: -display, else $DISPLAY.
const char* XDisplayName(const SaverRequest* request)
{
    return request->displayName != nullptr ? request->displayName : std::getenv("DISPLAY");
}

// What only X11 can do, asked of Wayland: the message, and the usage line.
int NoWaylandForm(const char* message)
{
    LogLine("%s", message);
    return FailWithUsage();
}

SaverWindowKind KindOfMode(SaverMode mode)
{
    switch (mode) {
    case SaverModePreview:
        return SaverWindowPreview;
    case SaverModeWindow:
        return SaverWindowStandalone;
    default:
        return SaverWindowFullScreen;
    }
}

// The renderer's thread count from the glow and the frame's size, which the host knows
// only once its display is open.
void PrepareRenderer(const Settings* settings, int32_t width, int32_t height,
                     uint32_t bytesPerPixel)
{
    ChooseRendererThreads(settings->glow, width, height, bytesPerPixel);
}

// Enters a display host with the request's settings, read once; the renderer's thread
// count is chosen once the host knows the frame's size, before it loads any GL.
int RunDisplayHost(const SaverRequest* request, bool wayland)
{
    const Settings settings = SettingsOfRequest(request);
    SaverRequest prepared = *request;
    prepared.prepareRenderer = PrepareRenderer;
    return wayland ? RunWaylandSaver(&prepared, &settings) : RunX11Saver(&prepared, &settings);
}

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedHeapMemory();  // the renderer's memory of one frame serves the next
    LimitHeapArenas();      // under an address-space limit, before any thread starts
    if (AsksForHelp(argc, argv)) {
        std::fputs(kUsageLine, stdout);
        std::fputs(kHelpText, stdout);
        return 0;
    }
    if (AsksForVersion(argc, argv)) {
        std::fputs(kVersionLine, stdout);
        return 0;
    }

    // The run options of the display hosts; the rest is the saver's own command line.
    int32_t count = argc;
    RunOptions options{};
    if (TakeRunOptions(&count, argv, &options) != 0) return FailWithUsage();
    if (options.addToXScreenSaver) {
        if (argc != 2) {
            LogLine("-xscreensaver-add goes alone, with no other option");
            return FailWithUsage();
        }
        return AddToXScreenSaverList();
    }
    const DisplayChoice display = options.display;
    SaverRequest& request = options.request;

    SaverCommand command{};
    bool hackMode = IsHackKind(request.kind);
    if (ParseSaverCommandLine(count, argv, &command) != 0 || (hackMode && count > 1)) {
        // A mode of the saver's own beside -root or -window-id is unexpected too.
        SaverCommandError error =
            command.error != SaverCommandNoError ? command.error : SaverCommandUnexpectedArgument;
        const char* argument = command.errorArgument != nullptr ? command.errorArgument : argv[1];
        LogLine("%s: \"%s\"", SaverCommandErrorText(error), QuoteArgument(argument).text);
        return FailWithUsage();
    }
    // The signal handlers before any display is opened (the Wayland probe, the X
    // connection, the dialog's), so that a daemon's SIGTERM during the start-up already
    // ends every mode, and a display that does not answer cannot hold it.
    if (InstallSignalHandlers() != 0) {
        LogLine("cannot install the signal handlers");
        return 1;
    }
    if (hackMode && display == DisplayChoiceWayland) {
        return NoWaylandForm("-root and -window-id have no Wayland form: they need X11");
    }
    if (hackMode) return RunDisplayHost(&request, false);

    switch (command.mode) {
    case SaverModeFullScreen:
    case SaverModePreview:
    case SaverModeWindow:
        request.kind = KindOfMode(command.mode);
        request.window = command.windowHandle;
        if (request.kind != SaverWindowPreview &&
            NoDisplayNamed(display, std::getenv("WAYLAND_DISPLAY"), XDisplayName(&request))) {
            LogLine(
                "no display: neither WAYLAND_DISPLAY nor DISPLAY is set (or give -display NAME)");
            return 1;
        }
        if (UseWayland(display, request.kind != SaverWindowPreview, WaylandCompositorAnswers)) {
            if (request.kind == SaverWindowPreview) {
                return NoWaylandForm("the preview (-p, -l) has no Wayland form: it needs X11");
            }
            return RunDisplayHost(&request, true);
        }
        // Asked to end while the compositor was being asked (which a signal cuts short):
        // a clean end before anything showed, not a try of X11.
        if (SignalArrived()) return 0;
        return RunDisplayHost(&request, false);
    case SaverModePassword:
        LogLine("no password to change: under X11 the session's locker owns it");
        return 0;
    case SaverModeConfigure:
        if (HasSettingsOverrides(&request.overrides)) {
            LogLine("-quantity, -colors, -glow and -no-glow have no effect on the settings dialog");
        }
        // GTK opens $DISPLAY; -display names another one for the dialog too.
        if (request.displayName != nullptr && setenv("DISPLAY", request.displayName, 1) != 0) {
            LogLine("cannot use display \"%s\"", QuoteArgument(request.displayName).text);
            return 1;
        }
        return RunConfigDialog(command.windowHandle);
    }
    return 0;
}
