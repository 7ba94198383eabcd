// The XScreenSaver hack modes: finding the window to draw into, choosing a GLX
// configuration of that window's own visual, and the run from creation to the signal.
#include "host/x11/x11_hack_window.h"

#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "host/x11/x11_event_loop.h"
#include "shell/command_line.h"
#include "shell/pixel_format.h"

namespace {

// What a configuration must offer for the saver's frames to go straight into a window.
constexpr uint32_t kDirectDrawingFlags =
    kPixelFormatSupportOpenGL | kPixelFormatDrawToWindow | kPixelFormatDoubleBuffer;

// The best-scoring configuration whose visual is exactly the window's and that can take
// the saver's double-buffered RGBA frames; false (host untouched) when there is none.
bool ChooseConfigOfVisual(X11SaverWindow* host, VisualID visualId)
{
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(host->display, host->screen, &count);
    if (configs == nullptr || count <= 0) {
        if (configs != nullptr) XFree(configs);
        return false;
    }
    // Described once, at start-up: the only allocation of the choice.
    size_t size = static_cast<size_t>(count);
    PixelFormatDescription* formats = new (std::nothrow) PixelFormatDescription[size];
    int* indices = new (std::nothrow) int[size];
    int32_t matching = 0;
    for (int i = 0; formats != nullptr && indices != nullptr && i < count; ++i) {
        int id = 0;
        glXGetFBConfigAttrib(host->display, configs[i], GLX_VISUAL_ID, &id);
        if (id == 0 || static_cast<VisualID>(id) != visualId) continue;
        PixelFormatDescription format = DescribeConfig(host->display, host->screen, configs[i]);
        if ((format.flags & kDirectDrawingFlags) != kDirectDrawingFlags) continue;
        if (format.pixelType != kPixelTypeRgba) continue;
        formats[matching] = format;
        indices[matching] = i;
        ++matching;
    }
    int32_t pick = PickPixelFormat(formats, matching, &kSaverPixelFormatWishes);
    bool chosen = false;
    if (pick > 0) {
        GLXFBConfig config = configs[indices[pick - 1]];
        XVisualInfo* visual = glXGetVisualFromFBConfig(host->display, config);
        if (visual != nullptr) {
            host->config = config;
            host->visual = visual;
            host->haveConfig = true;
            chosen = true;
        }
    }
    delete[] formats;
    delete[] indices;
    XFree(configs);
    return chosen;
}

// -root: the window the daemon made for the hack, else the screen's root window.
int32_t FindRootTarget(Display* display, Window* target)
{
    const char* given = std::getenv("XSCREENSAVER_WINDOW");
    if (given == nullptr || given[0] == '\0') {
        *target = DefaultRootWindow(display);
        return 0;
    }
    uint32_t id = 0;
    if (ParseWindowHandle(given, &id) != 0) {
        std::fprintf(stderr, "%s: XSCREENSAVER_WINDOW is not a window id: \"%.40s\"\n",
                     program_invocation_short_name, given);
        return 1;
    }
    *target = static_cast<Window>(id);
    return 0;
}

}  // namespace

int32_t CreateHackWindow(X11SaverWindow* host, Window target)
{
    Display* display = host->display;
    XWindowAttributes attributes{};
    if (ReadGivenWindow(display, target, &attributes) != 0) return 1;
    host->screen = XScreenNumberOfScreen(attributes.screen);
    if (attributes.c_class == InputOnly ||
        !ChooseConfigOfVisual(host, XVisualIDFromVisual(attributes.visual))) {
        return CreateHostWindow(host, X11WindowInside, target);  // a child of our own visual
    }
    // Drawn straight into: it closes like a preview, only when the window goes away.
    host->kind = X11WindowInside;
    host->parent = target;
    host->window = target;
    XSelectInput(display, target, StructureNotifyMask);
    if (TakeXErrorCount(display) != 0) {
        std::fprintf(stderr, "%s: 0x%lx is not a window on this display\n",
                     program_invocation_short_name, target);
        return 1;
    }
    return 0;
}

void DestroyHackWindow(X11SaverWindow* host)
{
    if (host->display != nullptr && host->window != None && host->window == host->parent) {
        XSelectInput(host->display, host->window, NoEventMask);
        host->window = None;  // borrowed: the daemon or the caller owns it
    }
    DestroyHostWindow(host);
}

int RunHackSaver(const HackOptions* options)
{
    X11SaverWindow host{};
    // First, so that a daemon's SIGTERM during the start-up still ends it cleanly.
    if (InstallSignalHandlers() != 0) {
        std::fprintf(stderr, "%s: cannot install the signal handlers\n",
                     program_invocation_short_name);
        return 1;
    }
    if (OpenSaverDisplay(&host) != 0) return 1;
    Window target = static_cast<Window>(options->windowId);
    if (options->mode == HackModeRoot && FindRootTarget(host.display, &target) != 0) {
        DestroyHostWindow(&host);
        return 1;
    }
    if (CreateHackWindow(&host, target) != 0) {
        DestroyHackWindow(&host);
        return 1;
    }
    RunSaverWindow(&host, &options->overrides);
    DestroyHackWindow(&host);
    return 0;
}
