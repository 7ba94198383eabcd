// The Wayland saver's life: settings, connect, bind, EGL, a surface per output (or the
// one window), the loop, and everything released again before the status is returned.
#include "host/wayland/wayland_saver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/posix/frame_schedule.h"
#include "host/posix/frame_statistics.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/renderer_room.h"
#include "host/posix/signals.h"
#include "host/wayland/wayland_egl.h"
#include "host/wayland/wayland_globals.h"
#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_loop.h"
#include "host/wayland/wayland_round_trip.h"
#include "host/wayland/wayland_view.h"

namespace {

// The line of a failed wl_display_connect, which tried WaylandDisplayName()'s socket.
void SayNoCompositor(int error)
{
    const char* set = std::getenv("WAYLAND_DISPLAY");
    const QuotedArgument name = QuoteArgument(WaylandDisplayName());
    if (set == nullptr || set[0] == '\0') {
        LogLine(
            "cannot connect to a Wayland compositor: WAYLAND_DISPLAY is not set, and "
            "there is none at \"%s\" (%s)",
            name.text, std::strerror(error));
        return;
    }
    LogLine("cannot connect to a Wayland compositor at \"%s\" (%s)", name.text,
            std::strerror(error));
}

bool EnvironmentSays(const char* name, const char* value)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::strcmp(text, value) == 0;
}

// The host lives for the whole run and is large (a saver state per view).
WaylandHost gHost;

// Every surface, context and global released, and the compositor told. The connection
// stays open under the EGL display, which lives until the process ends.
void CloseHost(WaylandHost* host)
{
    DestroyWaylandGlobals(host);
    CloseWaylandEgl(host);
    wl_display_flush(host->display);
}

// The outputs known by now (or the one window): their count, the pixels of all, and the
// largest, which the renderer is prepared for (each output has a context of its own, and
// all share the renderer's settings).
struct OutputSizes {
    int32_t count;
    int64_t pixels;
    int32_t width;
    int32_t height;
};

OutputSizes SizesOfOutputs(const WaylandHost* host)
{
    OutputSizes sizes{};
    for (const WaylandView& view : host->views) {
        if (!view.used) continue;
        const int64_t pixels = int64_t{view.modeWidth} * view.modeHeight;
        ++sizes.count;
        sizes.pixels += pixels;
        if (pixels > int64_t{sizes.width} * sizes.height) {
            sizes.width = view.modeWidth;
            sizes.height = view.modeHeight;
        }
    }
    return sizes;
}

}  // namespace

int RunWaylandSaver(const SaverRequest* request, const Settings* settings)
{
    WaylandHost* host = &gHost;
    *host = WaylandHost{};
    host->settings = *settings;  // from the store and the command line
    host->showFrameRate = request->showFrameRate;
    host->windowed = request->kind == SaverWindowStandalone;
    host->ignoreLayerShell = host->windowed || EnvironmentSays("GLIMMERWING_NO_LAYER_SHELL", "1");
    if (host->windowed) {
        // The window's slot, before the outputs take the others: it has no output.
        WaylandView* window = &host->views[0];
        window->used = true;
        window->host = host;
        window->pendingScale = 1;
        window->scale = 1;
    }
    host->display = wl_display_connect(nullptr);
    if (host->display == nullptr) {
        SayNoCompositor(errno);
        return 1;
    }
    if (CreateWaylandGlobals(host) != 0) {
        CloseHost(host);
        return 1;
    }
    if (SignalArrived()) {  // before any surface or EGL: only the globals to give back
        DestroyWaylandGlobals(host);
        return 0;
    }
    const OutputSizes sizes = SizesOfOutputs(host);
    if (request->prepareRenderer != nullptr) {
        request->prepareRenderer(&host->settings, sizes.width, sizes.height,
                                 kWaylandFrameBytesPerPixel);
    }
    // Without OpenGL the saver runs on, black, and closes as usual.
    host->withoutOpenGL =
        OpenWaylandEgl(host, sizes.count > 0 ? sizes.count : 1, sizes.pixels) != 0;
    if (host->windowed) {
        CreateView(host, &host->views[0]);
    } else {
        host->surfacesWanted = true;
        for (WaylandView& view : host->views) {
            if (view.used) CreateView(host, &view);
        }
    }
    WatchFrameStatistics(&host->statistics);  // an early end reports it too
    StartFramePace(&host->pace, request->frameIntervalUs, request->frameIntervalGiven);
    host->cadence = ServeFramePace(&host->pace);
    RunWaylandLoop(host);
    StopFramePace(&host->pace);
    bool lost = host->connectionLost && !host->closing;
    if (lost) LogLine("lost the connection to the Wayland compositor");
    ReportFrameStatistics(&host->statistics);
    ReportViewFrames(host);
    CloseHost(host);
    return lost ? 1 : 0;
}
