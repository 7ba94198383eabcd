// The Wayland saver's life: connect, bind, EGL, a surface per output, the loop, and
// everything released again before the status is returned.
#include "host/wayland/wayland_saver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/wayland/wayland_egl.h"
#include "host/wayland/wayland_globals.h"
#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_loop.h"
#include "host/wayland/wayland_surfaces.h"

namespace {

bool EnvironmentSays(const char* name, const char* value)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::strcmp(text, value) == 0;
}

// The host lives for the whole run and is large (a saver state per output slot).
WaylandHost gHost;

// Every surface, context and global released, and the compositor told. The connection
// stays open under the EGL display, which lives until the process ends.
void CloseHost(WaylandHost* host)
{
    ReleaseWaylandGlobals(host);
    CloseWaylandEgl(host);
    wl_display_flush(host->display);
}

}  // namespace

bool WaylandCompositorAnswers()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool answers = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answers;
}

int32_t RunWaylandSaver(const Settings* settings)
{
    WaylandHost* host = &gHost;
    *host = WaylandHost{};
    host->settings = *settings;
    host->ignoreLayerShell = EnvironmentSays("GLIMMERWING_NO_LAYER_SHELL", "1");
    // First, so that an idle daemon's SIGTERM during the start-up still ends it cleanly.
    if (InstallWaylandSignalHandlers() != 0) {
        std::fprintf(stderr, "%s: cannot install the signal handlers\n", program_invocation_short_name);
        return 1;
    }
    host->display = wl_display_connect(nullptr);
    if (host->display == nullptr) {
        std::fprintf(stderr, "%s: cannot connect to a Wayland compositor\n", program_invocation_short_name);
        return 1;
    }
    if (BindWaylandGlobals(host) != 0 || OpenWaylandEgl(host) != 0) {
        CloseHost(host);
        return 1;
    }
    host->surfacesWanted = true;
    for (WaylandOutput& output : host->outputs) {
        if (output.used) CreateOutputSurface(host, &output);
    }
    RunWaylandLoop(host);
    bool lost = host->connectionLost && !host->closing;
    if (lost) std::fprintf(stderr, "%s: lost the connection to the Wayland compositor\n", program_invocation_short_name);
    if (EnvironmentSays("GLIMMERWING_FRAME_REPORT", "1")) ReportWaylandFrameStatistics(host);
    CloseHost(host);
    return lost ? 1 : 0;
}
