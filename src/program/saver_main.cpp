// The Linux saver program's main: -help, the display host's option words, the saver's
// own command line, and the choice of what runs: the settings dialog, the password
// notice, or the saver through a display host.
#include <cstdio>
#include <cstdlib>

#include "color/ascii_case.h"
#include "host/gtk/config_dialog.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/request_settings.h"
#include "host/posix/signals.h"
#include "host/wayland/wayland_saver.h"
#include "host/x11/x11_saver.h"
#include "program/display_choice.h"
#include "program/heap_retention.h"
#include "program/renderer_threads.h"
#include "shell/command_line.h"

namespace {

// One line, so that an error is always two lines: what is wrong, and this.
const char kUsage[] =
    "usage: glimmerwing [-s | -p WINDOW | -l WINDOW | -c[:WINDOW] | -a WINDOW | -window | "
    "-root | -window-id WINDOW] [-quantity 0..100] [-colors NAME] [-glow | -no-glow] "
    "[-delay MICROSECONDS] [-fps] [-display NAME] [-visual ID|default|best] "
    "[-install | -noinstall] [-mono] [-x11 | -wayland] [-help]\n";

const char kHelp[] =
    "Modes (one; options in either case, after - or /):\n"
    "  -s                    full screen; a key, a click or pointer motion ends it\n"
    "  -p WINDOW, -l WINDOW  preview: a child filling the given window\n"
    "  -c, -c:WINDOW         the settings dialog (also with no option at all)\n"
    "  -a WINDOW             nothing: under X11 the session's locker owns the password\n"
    "  -window               an ordinary window for trying the saver out\n"
    "  -root                 as an XScreenSaver hack: into $XSCREENSAVER_WINDOW, else\n"
    "                        the root window\n"
    "  -window-id WINDOW     as an XScreenSaver hack: into the given window (wins over\n"
    "                        -root)\n"
    "Settings for this run only (-root and -window-id start from the defaults, the\n"
    "other modes from the stored settings; the dialog ignores them):\n"
    "  -quantity PERCENT     how many butterflies: 0 (20) to 100 (150)\n"
    "  -colors NAME          Emerald, Lapis, Amber, Amethyst, Ruby, Random or Cycle\n"
    "  -glow, -no-glow       the glow on or off\n"
    "XScreenSaver's hack options:\n"
    "  -delay MICROSECONDS   time between frames, 0 to 10000000 (default 10000, and\n"
    "                        20000 in the power-saver profile or on battery unless\n"
    "                        GLIMMERWING_POWER_SAVING=0)\n"
    "  -fps                  draw the frame rate in the window's corner\n"
    "  -display NAME         the X display to draw on (default $DISPLAY)\n"
    "  -visual ID|default|best, -install, -noinstall, -mono\n"
    "                        accepted and ignored: the saver chooses its own visual\n"
    "                        and colormap, and always draws in colour\n"
    "Display system (default: Wayland for -s and -window when $WAYLAND_DISPLAY names a\n"
    "compositor that answers, else X11):\n"
    "  -x11, -wayland        use this one; -s and -window have a Wayland form (the\n"
    "                        preview, -root and -window-id need X11)\n"
    "  -help, --help         this text\n"
    "WINDOW is an X window id, decimal or hexadecimal after 0x.\n";

bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (EqualIgnoringCase(argv[i], "-help") || EqualIgnoringCase(argv[i], "--help"))
            return true;
    }
    return false;
}

int FailWithUsage()
{
    std::fflush(stdout);
    std::fputs(kUsage, stderr);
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
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }

    // The display system, then the display host's option words; the rest is the saver's
    // own command line.
    int32_t count = argc;
    DisplayChoice display = TakeDisplayChoice(&count, argv);
    if (display == DisplayChoiceConflict) {
        LogLine("-x11 and -wayland exclude each other");
        return FailWithUsage();
    }
    SaverRequest request{};
    request.kind = SaverWindowFullScreen;
    request.frameIntervalUs = kDefaultFrameIntervalUs;
    if (TakeX11Options(&count, argv, &request) != 0) return FailWithUsage();

    SaverCommand command{};
    bool hackMode = IsHackKind(request.kind);
    if (ParseSaverCommandLine(count, argv, &command) != 0 || (hackMode && count > 1)) {
        const char* error = command.error != nullptr ? command.error : "unexpected argument";
        const char* argument = command.errorArgument != nullptr ? command.errorArgument : argv[1];
        LogLine("%s: \"%s\"", error, QuoteArgument(argument).text);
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
