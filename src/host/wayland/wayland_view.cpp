// The views: a surface per output (or the one window), the configure events of the
// layer shell and of xdg-shell, and on each the saver created, built anew at a size once
// it has settled, and destroyed.
#include "host/wayland/wayland_view.h"

#include "host/posix/frame_statistics.h"
#include "host/posix/monotonic_clock.h"
#include "host/wayland/surface_scaling.h"
#include "host/wayland/wayland_black_buffer.h"
#include "host/wayland/wayland_egl.h"
#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_input.h"
#include "saver/frame_driver.h"
#include "fractional_scale_client.h"
#include "viewporter_client.h"
#include "wlr_layer_shell_client.h"
#include "xdg_shell_client.h"

namespace {

// Used when the compositor leaves the size to the client and the output's mode is not
// known yet.
constexpr int32_t kFallbackWidth = 1280;
constexpr int32_t kFallbackHeight = 720;

void DestroyViewSaver(WaylandHost* host, WaylandView* view)
{
    if (!view->saverRunning) return;
    // Failing that, none is current: the teardown deletes nothing of another view's, and
    // this view's names go with its context.
    MakeViewCurrent(host, view);
    // Its clock and swarm too: a saver started again (at another size) builds new ones,
    // and an output that went away leaves none.
    DestroySaver(&view->saver);
    view->saverRunning = false;
}

// With a viewport its destination is the surface's size, whatever the buffer's: taken
// with the next commit.
void SetViewportDestination(WaylandView* view, int32_t width, int32_t height)
{
    if (view->viewport == nullptr) return;
    if (width == view->viewportWidth && height == view->viewportHeight) return;
    wp_viewport_set_destination(view->viewport, width, height);
    view->viewportWidth = width;
    view->viewportHeight = height;
}

// A saver on the view's surface of width by height (surface coordinates), drawn in
// buffer pixels at the surface's scale (the fractional one the compositor prefers, else
// the output's): the EGL window and context on the first configure, a resized window
// and a saver built anew for every later size or scale.
void RunSaverAtSize(WaylandHost* host, WaylandView* view, int32_t width, int32_t height)
{
    view->logicalWidth = width;
    view->logicalHeight = height;
    SetViewportDestination(view, width, height);
    if (host->withoutOpenGL) {
        ShowBlackBuffer(host, view, width, height);
        return;
    }
    SurfaceScaling scaling = ChooseSurfaceScaling(
        width, height, view->preferredScale, view->scale,
        wl_surface_get_version(view->surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION);
    int32_t scale = scaling.bufferScale;
    int32_t bufferWidth = scaling.bufferWidth;
    int32_t bufferHeight = scaling.bufferHeight;
    if (view->saverRunning && bufferWidth == view->width && bufferHeight == view->height &&
        scale == view->bufferScale) {
        return;
    }
    // Taken with the next commit, the swap of the first buffer at the new size.
    if (scale != view->bufferScale) wl_surface_set_buffer_scale(view->surface, scale);
    view->bufferScale = scale;
    view->meter.scale = scaling.textScale;  // -fps as large to the eye at every scale
    if (view->eglWindow == nullptr) {
        if (CreateViewContext(host, view, bufferWidth, bufferHeight) != 0) {
            host->withoutOpenGL = true;  // said once; this view and later ones show black
            ShowBlackBuffer(host, view, width, height);
            return;
        }
    } else {
        DestroyViewSaver(host, view);
        wl_egl_window_resize(view->eglWindow, bufferWidth, bufferHeight, 0, 0);
        if (!MakeViewCurrent(host, view)) return;
    }
    view->width = bufferWidth;
    view->height = bufferHeight;
    view->saver = SaverState{};
    view->saver.settings = host->settings;
    CreateSaver(&view->saver, bufferWidth, bufferHeight);
    view->saverRunning = true;  // the next tick draws and commits its first buffer
    view->ticksToSkip = 0;      // whatever the cadence: a commit takes the new scale
}

// The size the compositor asks for: the first starts the saver at once; a later one is
// taken once it has settled (the loop calls FollowSettledSize).
void ConfigureSize(WaylandHost* host, WaylandView* view, int32_t width, int32_t height)
{
    if (!view->saverRunning) {
        StartFollowingSize(&view->size, width, height);
        RunSaverAtSize(host, view, width, height);
        return;
    }
    NoteWindowSize(&view->size, width, height, MonotonicNs());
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
    WaylandView* view = static_cast<WaylandView*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    ConfigureSize(view->host, view, SizeOr(width, view->modeWidth, view->scale, kFallbackWidth),
                  SizeOr(height, view->modeHeight, view->scale, kFallbackHeight));
}

// The compositor will not show the surface again: its window is gone.
void LayerClosed(void* data, zwlr_layer_surface_v1*)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    NoteClosingInput(view->host, {ClosingInputWindowGone, 0.0});
}

const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure = LayerConfigure,
    .closed = LayerClosed,
};

void CreateLayerSurface(WaylandHost* host, WaylandView* view)
{
    view->layerSurface =
        zwlr_layer_shell_v1_get_layer_surface(host->layerShell, view->surface, view->output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "glimmerwing");
    zwlr_layer_surface_v1_add_listener(view->layerSurface, &kLayerListener, view);
    zwlr_layer_surface_v1_set_anchor(view->layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(view->layerSurface, 0, 0);          // the whole output
    zwlr_layer_surface_v1_set_exclusive_zone(view->layerSurface, -1);  // over panels too
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        view->layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

// --- xdg-shell -----------------------------------------------------------------------

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    view->pendingWidth = width;
    view->pendingHeight = height;
}

void ToplevelClose(void* data, xdg_toplevel*)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    NoteClosingInput(view->host, {ClosingInputCloseRequest, 0.0});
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
    WaylandView* view = static_cast<WaylandView*>(data);
    xdg_surface_ack_configure(surface, serial);
    ConfigureSize(view->host, view,
                  SizeOr(view->pendingWidth, view->modeWidth, view->scale, kFallbackWidth),
                  SizeOr(view->pendingHeight, view->modeHeight, view->scale, kFallbackHeight));
}

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = XdgSurfaceConfigure,
};

// The fullscreen toplevel on its output, or the window (no output), an ordinary one.
void CreateToplevel(WaylandHost* host, WaylandView* view)
{
    view->xdgSurface = xdg_wm_base_get_xdg_surface(host->wmBase, view->surface);
    xdg_surface_add_listener(view->xdgSurface, &kXdgSurfaceListener, view);
    view->toplevel = xdg_surface_get_toplevel(view->xdgSurface);
    xdg_toplevel_add_listener(view->toplevel, &kToplevelListener, view);
    xdg_toplevel_set_title(view->toplevel, "Glimmerwing");
    xdg_toplevel_set_app_id(view->toplevel, "glimmerwing");
    if (view->output != nullptr) xdg_toplevel_set_fullscreen(view->toplevel, view->output);
}

// --- fractional scale ----------------------------------------------------------------

// The scale the compositor prefers for the surface: a running saver follows it at once.
void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    if (scale == view->preferredScale) return;
    view->preferredScale = scale;
    FollowOutputScale(view->host, view);
}

const wp_fractional_scale_v1_listener kFractionalScaleListener = {
    .preferred_scale = PreferredScale,
};

// Where the compositor offers fractional scales, the surface's viewport and its
// fractional scale object.
void WatchFractionalScale(WaylandHost* host, WaylandView* view)
{
    if (host->viewporter == nullptr || host->fractionalScaleManager == nullptr) return;
    view->viewport = wp_viewporter_get_viewport(host->viewporter, view->surface);
    view->fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
        host->fractionalScaleManager, view->surface);
    wp_fractional_scale_v1_add_listener(view->fractionalScale, &kFractionalScaleListener, view);
}

// --- the window's output -------------------------------------------------------------

// The window takes the scale of the output it was last shown on.
void WindowEnter(void* data, wl_surface*, wl_output* shown)
{
    WaylandView* window = static_cast<WaylandView*>(data);
    window->enteredOutput = shown;
    FollowWindowOutput(window->host, shown);
}

void WindowLeave(void*, wl_surface*, wl_output*) {}

const wl_surface_listener kWindowSurfaceListener = {
    .enter = WindowEnter,
    .leave = WindowLeave,
};

}  // namespace

void CreateView(WaylandHost* host, WaylandView* view)
{
    if (view->surface != nullptr) return;
    view->host = host;
    view->surface = wl_compositor_create_surface(host->compositor);
    view->bufferScale = 1;
    // Nothing behind the saver shows through: the whole surface is opaque.
    wl_region* opaque = wl_compositor_create_region(host->compositor);
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(view->surface, opaque);
    wl_region_destroy(opaque);
    WatchFractionalScale(host, view);
    if (view->output == nullptr) {
        wl_surface_add_listener(view->surface, &kWindowSurfaceListener, view);
        CreateToplevel(host, view);
    } else if (host->layerShell != nullptr) {
        CreateLayerSurface(host, view);
    } else {
        CreateToplevel(host, view);
    }
    wl_surface_commit(view->surface);  // no buffer: asks for the first configure
}

void DestroyView(WaylandHost* host, WaylandView* view)
{
    DestroyViewSaver(host, view);
    DestroyViewContext(host, view);
    DestroyBlackBuffer(view);
    if (view->frameCallback != nullptr) wl_callback_destroy(view->frameCallback);
    if (view->layerSurface != nullptr) zwlr_layer_surface_v1_destroy(view->layerSurface);
    if (view->toplevel != nullptr) xdg_toplevel_destroy(view->toplevel);
    if (view->xdgSurface != nullptr) xdg_surface_destroy(view->xdgSurface);
    if (view->fractionalScale != nullptr) wp_fractional_scale_v1_destroy(view->fractionalScale);
    if (view->viewport != nullptr) wp_viewport_destroy(view->viewport);
    if (view->surface != nullptr) wl_surface_destroy(view->surface);
    view->frameCallback = nullptr;
    view->layerSurface = nullptr;
    view->toplevel = nullptr;
    view->xdgSurface = nullptr;
    view->surface = nullptr;
    view->fractionalScale = nullptr;
    view->viewport = nullptr;
    view->preferredScale = 0;
    view->viewportWidth = 0;
    view->viewportHeight = 0;
    view->logicalWidth = 0;
    view->logicalHeight = 0;
    view->bufferScale = 1;
    view->width = 0;
    view->height = 0;
    view->size = SizeFollower{};
}

void FollowOutputScale(WaylandHost* host, WaylandView* view)
{
    if (!view->saverRunning) return;
    RunSaverAtSize(host, view, view->logicalWidth, view->logicalHeight);
}

void FollowWindowOutput(WaylandHost* host, wl_output* changed)
{
    for (WaylandView& window : host->views) {
        if (!window.used || window.output != nullptr || window.enteredOutput != changed) continue;
        for (const WaylandView& view : host->views) {
            if (view.used && view.output == changed) window.scale = view.scale;
        }
        FollowOutputScale(host, &window);
    }
}

void FollowSettledSize(WaylandHost* host, WaylandView* view, uint64_t now)
{
    int32_t width = 0, height = 0;
    if (TakeSettledSize(&view->size, now, &width, &height)) {
        RunSaverAtSize(host, view, width, height);
    }
}
