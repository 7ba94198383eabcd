// Saver surfaces: creation per output (or the one window), the configure events of the
// layer shell and of xdg-shell, and the saver's start, restart at a new size once the
// size has settled, and end on each.
#include "host/wayland/wayland_surfaces.h"

#include "host/posix/frame_statistics.h"
#include "host/posix/monotonic_clock.h"
#include "host/wayland/wayland_black_buffer.h"
#include "host/wayland/wayland_egl.h"
#include "host/wayland/wayland_input.h"
#include "shell/frame_driver.h"
#include "wlr_layer_shell_client.h"
#include "xdg_shell_client.h"

namespace {

// Used when the compositor leaves the size to the client and the output's mode is not
// known yet.
constexpr int32_t kFallbackWidth = 1280;
constexpr int32_t kFallbackHeight = 720;

void StopSaver(WaylandHost* host, WaylandOutput* output)
{
    if (!output->saverRunning) return;
    // Failing that, none is current: the teardown deletes nothing of another output's,
    // and this output's names go with its context.
    MakeOutputCurrent(host, output);
    DestroySaver(&output->saver);
    // A new simulation is built when the saver starts again (at another size); an output
    // that went away leaves none.
    ReleaseSaverSimulation(&output->saver);
    output->saverRunning = false;
}

// The scale the surface's buffers take: the output's, where the surface can be told
// its buffer scale (wl_surface version 3 on), and where the buffer stays within
// int32_t; 1 otherwise.
int32_t ScaleFor(const WaylandOutput* output, int32_t width, int32_t height)
{
    if (wl_surface_get_version(output->surface) < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        return 1;
    }
    int64_t scale = output->scale > 1 ? output->scale : 1;
    if (int64_t{width} * scale > INT32_MAX || int64_t{height} * scale > INT32_MAX) return 1;
    return static_cast<int32_t>(scale);
}

// A saver on the output's surface of width by height (surface coordinates), drawn in
// buffer pixels at the output's scale: the EGL window and context on the first
// configure, a resized window and a saver built anew for every later size or scale.
void RunSaverAtSize(WaylandHost* host, WaylandOutput* output, int32_t width, int32_t height)
{
    output->logicalWidth = width;
    output->logicalHeight = height;
    if (host->withoutOpenGL) {
        ShowBlackBuffer(host, output, width, height);
        return;
    }
    int32_t scale = ScaleFor(output, width, height);
    int32_t bufferWidth = width * scale;
    int32_t bufferHeight = height * scale;
    if (output->saverRunning && bufferWidth == output->width && bufferHeight == output->height &&
        scale == output->bufferScale) {
        return;
    }
    // Taken with the next commit, the swap of the first buffer at the new size.
    if (scale != output->bufferScale) wl_surface_set_buffer_scale(output->surface, scale);
    output->bufferScale = scale;
    output->meter.scale = scale;  // -fps as large to the eye at every scale
    if (output->eglWindow == nullptr) {
        if (CreateOutputContext(host, output, bufferWidth, bufferHeight) != 0) {
            host->withoutOpenGL = true;  // said once; this output and later ones show black
            ShowBlackBuffer(host, output, width, height);
            return;
        }
    } else {
        StopSaver(host, output);
        wl_egl_window_resize(output->eglWindow, bufferWidth, bufferHeight, 0, 0);
        if (!MakeOutputCurrent(host, output)) return;
    }
    output->width = bufferWidth;
    output->height = bufferHeight;
    output->saver = SaverState{};
    output->saver.settings = host->settings;
    CreateSaver(&output->saver, bufferWidth, bufferHeight);
    output->saverRunning = true;  // the next tick draws and commits its first buffer
    output->ticksToSkip = 0;      // whatever the cadence: a commit takes the new scale
}

// The size the compositor asks for: the first starts the saver at once; a later one is
// taken once it has settled (the loop calls FollowSettledSize).
void ConfigureSize(WaylandHost* host, WaylandOutput* output, int32_t width, int32_t height)
{
    if (!output->saverRunning) {
        StartFollowingSize(&output->size, width, height);
        RunSaverAtSize(host, output, width, height);
        return;
    }
    NoteWindowSize(&output->size, width, height, MonotonicNs());
}

// The compositor's size, or where it gives 0 (the client's choice), the output's mode
// in surface coordinates (the mode is in the output's pixels).
int32_t SizeOr(int64_t given, int32_t mode, int32_t scale, int32_t fallback)
{
    if (given > 0 && given <= INT32_MAX) return static_cast<int32_t>(given);
    int32_t known = mode / (scale > 1 ? scale : 1);
    return known > 0 ? known : fallback;
}

// --- layer shell ---------------------------------------------------------------------

void LayerConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
                    uint32_t height)
{
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    ConfigureSize(output->host, output,
                  SizeOr(width, output->modeWidth, output->scale, kFallbackWidth),
                  SizeOr(height, output->modeHeight, output->scale, kFallbackHeight));
}

// The compositor will not show the surface again: its window is gone.
void LayerClosed(void* data, zwlr_layer_surface_v1*)
{
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    NoteClosingInput(output->host, {ClosingInputWindowGone, 0.0});
}

const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure = LayerConfigure,
    .closed = LayerClosed,
};

void CreateLayerSurface(WaylandHost* host, WaylandOutput* output)
{
    output->layerSurface =
        zwlr_layer_shell_v1_get_layer_surface(host->layerShell, output->surface, output->output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "glimmerwing");
    zwlr_layer_surface_v1_add_listener(output->layerSurface, &kLayerListener, output);
    zwlr_layer_surface_v1_set_anchor(output->layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(output->layerSurface, 0, 0);          // the whole output
    zwlr_layer_surface_v1_set_exclusive_zone(output->layerSurface, -1);  // over panels too
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        output->layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

// --- xdg-shell -----------------------------------------------------------------------

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    output->pendingWidth = width;
    output->pendingHeight = height;
}

void ToplevelClose(void* data, xdg_toplevel*)
{
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    NoteClosingInput(output->host, {ClosingInputCloseRequest, 0.0});
}

void ToplevelConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelWmCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {
    .configure = ToplevelConfigure,
    .close = ToplevelClose,
    .configure_bounds = ToplevelConfigureBounds,
    .wm_capabilities = ToplevelWmCapabilities,
};

// The toplevel's size comes with xdg_surface.configure; a 0x0 leaves it to the client,
// which takes the output's mode (the window, which has none, 1280x720).
void XdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    WaylandOutput* output = static_cast<WaylandOutput*>(data);
    xdg_surface_ack_configure(surface, serial);
    ConfigureSize(
        output->host, output,
        SizeOr(output->pendingWidth, output->modeWidth, output->scale, kFallbackWidth),
        SizeOr(output->pendingHeight, output->modeHeight, output->scale, kFallbackHeight));
}

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = XdgSurfaceConfigure,
};

// The fullscreen toplevel on its output, or the window (no output), an ordinary one.
void CreateToplevel(WaylandHost* host, WaylandOutput* output)
{
    output->xdgSurface = xdg_wm_base_get_xdg_surface(host->wmBase, output->surface);
    xdg_surface_add_listener(output->xdgSurface, &kXdgSurfaceListener, output);
    output->toplevel = xdg_surface_get_toplevel(output->xdgSurface);
    xdg_toplevel_add_listener(output->toplevel, &kToplevelListener, output);
    xdg_toplevel_set_title(output->toplevel, "Glimmerwing");
    xdg_toplevel_set_app_id(output->toplevel, "glimmerwing");
    if (output->output != nullptr) xdg_toplevel_set_fullscreen(output->toplevel, output->output);
}

// --- the window's output -------------------------------------------------------------

// The window takes the scale of the output it was last shown on.
void WindowEnter(void* data, wl_surface*, wl_output* shown)
{
    WaylandOutput* window = static_cast<WaylandOutput*>(data);
    window->enteredOutput = shown;
    FollowWindowOutput(window->host, shown);
}

void WindowLeave(void*, wl_surface*, wl_output*) {}

const wl_surface_listener kWindowSurfaceListener = {
    .enter = WindowEnter,
    .leave = WindowLeave,
};

}  // namespace

void CreateOutputSurface(WaylandHost* host, WaylandOutput* output)
{
    if (output->surface != nullptr) return;
    output->host = host;
    output->surface = wl_compositor_create_surface(host->compositor);
    output->bufferScale = 1;
    // Nothing behind the saver shows through: the whole surface is opaque.
    wl_region* opaque = wl_compositor_create_region(host->compositor);
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(output->surface, opaque);
    wl_region_destroy(opaque);
    if (output->output == nullptr) {
        wl_surface_add_listener(output->surface, &kWindowSurfaceListener, output);
        CreateToplevel(host, output);
    } else if (host->layerShell != nullptr) {
        CreateLayerSurface(host, output);
    } else {
        CreateToplevel(host, output);
    }
    wl_surface_commit(output->surface);  // no buffer: asks for the first configure
}

void DestroyOutputSurface(WaylandHost* host, WaylandOutput* output)
{
    StopSaver(host, output);
    ReleaseOutputContext(host, output);
    ReleaseBlackBuffer(output);
    if (output->frameCallback != nullptr) wl_callback_destroy(output->frameCallback);
    if (output->layerSurface != nullptr) zwlr_layer_surface_v1_destroy(output->layerSurface);
    if (output->toplevel != nullptr) xdg_toplevel_destroy(output->toplevel);
    if (output->xdgSurface != nullptr) xdg_surface_destroy(output->xdgSurface);
    if (output->surface != nullptr) wl_surface_destroy(output->surface);
    output->frameCallback = nullptr;
    output->layerSurface = nullptr;
    output->toplevel = nullptr;
    output->xdgSurface = nullptr;
    output->surface = nullptr;
    output->logicalWidth = 0;
    output->logicalHeight = 0;
    output->bufferScale = 1;
    output->width = 0;
    output->height = 0;
    output->size = SizeFollower{};
}

void FollowOutputScale(WaylandHost* host, WaylandOutput* output)
{
    if (!output->saverRunning) return;
    RunSaverAtSize(host, output, output->logicalWidth, output->logicalHeight);
}

void FollowWindowOutput(WaylandHost* host, wl_output* changed)
{
    for (WaylandOutput& window : host->outputs) {
        if (!window.used || window.output != nullptr || window.enteredOutput != changed) continue;
        for (const WaylandOutput& output : host->outputs) {
            if (output.used && output.output == changed) window.scale = output.scale;
        }
        FollowOutputScale(host, &window);
    }
}

void FollowSettledSize(WaylandHost* host, WaylandOutput* output, uint64_t now)
{
    int32_t width = 0, height = 0;
    if (TakeSettledSize(&output->size, now, &width, &height)) {
        RunSaverAtSize(host, output, width, height);
    }
}
