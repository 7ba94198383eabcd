// The registry: binding the globals, and outputs added or removed at any time.
#include "host/wayland/wayland_globals.h"

#include <cstdio>
#include <cstring>

#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/signals.h"
#include "host/wayland/wayland_input.h"
#include "host/wayland/wayland_round_trip.h"
#include "host/wayland/wayland_view.h"
#include "fractional_scale_client.h"
#include "viewporter_client.h"
#include "wlr_layer_shell_client.h"
#include "xdg_shell_client.h"

namespace {

// The newest versions whose requests and events the host knows.
constexpr uint32_t kCompositorVersion = 4;
constexpr uint32_t kLayerShellVersion = 4;
constexpr uint32_t kWmBaseVersion = 2;
constexpr uint32_t kSeatVersion = 7;
constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kShmVersion = 1;
constexpr uint32_t kViewporterVersion = 1;
constexpr uint32_t kFractionalScaleVersion = 1;

uint32_t Lower(uint32_t a, uint32_t b) { return a < b ? a : b; }

// The bound version is the lower of the two because the server refuses a version above its offer,
// while a version above the known one could bring events the listeners have no entry for. A
// wl_seat offered at 9 is bound at 7, one offered at 5 stays at 5.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t known)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, Lower(offered, known)));
}

// --- outputs -------------------------------------------------------------------------

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t)
{
}

// Unlike the scale, the size is stored at once, without waiting for OutputDone.
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    // A compositor may list modes the output is not using; only the current one gives the size.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    view->modeWidth = width;
    view->modeHeight = height;
}

// A new scale counts once the output's description is complete; a running saver
// follows it at once, and so does the window shown on it.
void OutputDone(void* data, wl_output*)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    // The done event also closes changes of mode or name, so an unchanged scale ends here and
    // nothing is resized.
    if (view->scale == view->pendingScale) return;
    // Stored before the two calls, which are handed the view and the output but not the factor.
    view->scale = view->pendingScale;
    FollowOutputScale(view->host, view);
    if (view->host->windowed) FollowWindowOutput(view->host, view->output);
}

void OutputScale(void* data, wl_output*, int32_t factor)
{
    // Held back until OutputDone. A factor below 1 counts as 1, so 0 gives 1 and 2 stays 2.
    static_cast<WaylandView*>(data)->pendingScale = factor > 1 ? factor : 1;
}
void OutputName(void* data, wl_output*, const char* name)
{
    WaylandView* view = static_cast<WaylandView*>(data);
    // Copied because libwayland's string lasts only as long as the event; a name too long for the
    // field is cut and still terminated.
    std::snprintf(view->name, sizeof view->name, "%s", name);
}
void OutputDescription(void*, wl_output*, const char*) {}

// The empty handlers are needed: libwayland aborts the process when an event arrives whose
// listener entry is null.
const wl_output_listener kOutputListener = {
    .geometry = OutputGeometry,
    .mode = OutputMode,
    .done = OutputDone,
    .scale = OutputScale,
    .name = OutputName,
    .description = OutputDescription,
};

// Takes the first free slot. The views sit in a fixed array inside the host, so the slot's address
// can serve as listener data for as long as the output is bound.
void AddOutput(WaylandHost* host, uint32_t name, uint32_t version)
{
    for (WaylandView& view : host->views) {
        if (view.used) continue;
        // Clears whatever an earlier output left in the slot, so this must come before the fields
        // are set.
        view = WaylandView{};
        view.used = true;
        view.host = host;
        view.globalName = name;
        // Both scales start at 1, so an output that reports no scale, as wl_output version 1 does,
        // is drawn at 1, and a first done event with factor 1 changes nothing.
        view.pendingScale = 1;
        view.scale = 1;
        view.output =
            Bind<wl_output>(host->registry, name, &wl_output_interface, version, kOutputVersion);
        wl_output_add_listener(view.output, &kOutputListener, &view);
        // During start-up the output is only recorded. Later the view is made right here, when the
        // bind has only just been requested and the output's mode and scale have not arrived yet.
        if (host->surfacesWanted) CreateView(host, &view);
        return;
    }
    if (!host->tooManyOutputsTold) {
        LogLine("more than %d outputs: the others stay uncovered",
                static_cast<int>(kMaxWaylandViews));
        host->tooManyOutputsTold = true;
    }
}

// The output's view, then the output; the window forgets it was shown there.
void RemoveOutput(WaylandHost* host, WaylandView* view)
{
    // The view goes first, while the output it was made for still exists.
    DestroyView(host, view);
    if (view->output != nullptr) {
        // Any view may hold this output as the one it entered, so all slots are searched before
        // the proxy is freed and the pointer would dangle.
        for (WaylandView& window : host->views) {
            if (window.enteredOutput == view->output) window.enteredOutput = nullptr;
        }
        // The release request exists only from version 3 on, and the version that counts is the
        // bound one. Below it the proxy is freed on this side alone, without telling the
        // compositor.
        if (wl_output_get_version(view->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(view->output);
        } else {
            wl_output_destroy(view->output);
        }
    }
    *view = WaylandView{};
}

// --- registry ------------------------------------------------------------------------

void WmBasePing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }

const xdg_wm_base_listener kWmBaseListener = {
    .ping = WmBasePing,
};

// Runs for each global announced in the first round trip, and again for any that appears later.
// The null checks keep the first of each kind; a second seat, for example, is ignored.
void RegistryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version)
{
    WaylandHost* host = static_cast<WaylandHost*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && host->compositor == nullptr) {
        host->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                               kCompositorVersion);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 &&
               host->layerShell == nullptr && !host->ignoreLayerShell) {
        // With ignoreLayerShell set this stays null, and CreateWaylandGlobals then insists on
        // xdg_wm_base.
        host->layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                     version, kLayerShellVersion);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && host->wmBase == nullptr) {
        host->wmBase =
            Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
        xdg_wm_base_add_listener(host->wmBase, &kWmBaseListener, host);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 &&
               host->viewporter == nullptr) {
        host->viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version,
                                               kViewporterVersion);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 &&
               host->fractionalScaleManager == nullptr) {
        host->fractionalScaleManager = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version,
            kFractionalScaleVersion);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && host->shm == nullptr) {
        host->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, kShmVersion);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && host->seat == nullptr) {
        host->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
        // The listener has to be in place before the next dispatch, or the seat's first
        // capabilities event would be lost.
        WatchSeat(host);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // No null check here, since every output gets its own view.
        AddOutput(host, name, version);
    }
}

// An output that went away takes its surface and saver with it; the others go on.
void RegistryGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    WaylandHost* host = static_cast<WaylandHost*>(data);
    // The event carries only the number, so it is compared with each view's globalName. The number
    // of any other kind of global matches no view and changes nothing.
    for (WaylandView& view : host->views) {
        if (view.used && view.output != nullptr && view.globalName == name) {
            RemoveOutput(host, &view);
        }
    }
}

const wl_registry_listener kRegistryListener = {
    .global = RegistryGlobal,
    .global_remove = RegistryGlobalRemove,
};

// Clearing both pointers lets this run twice, once when CreateWaylandGlobals drops a lone half and
// again in DestroyWaylandGlobals.
void ReleaseFractionalScaling(WaylandHost* host)
{
    if (host->viewporter != nullptr) wp_viewporter_destroy(host->viewporter);
    if (host->fractionalScaleManager != nullptr) {
        wp_fractional_scale_manager_v1_destroy(host->fractionalScaleManager);
    }
    host->viewporter = nullptr;
    host->fractionalScaleManager = nullptr;
}

}  // namespace

// A signal during the round trips skips the checks below, so 0 can be returned with globals still
// null. After a failure, whatever was bound stays in the host for DestroyWaylandGlobals, which
// tests each pointer.
int32_t CreateWaylandGlobals(WaylandHost* host)
{
    host->registry = wl_display_get_registry(host->display);
    wl_registry_add_listener(host->registry, &kRegistryListener, host);
    // The globals, then the outputs' modes and the seat's capabilities.
    RoundTripResult result = RoundTripWithin(host->display, kPeerDeadlineMs);
    // The binds are sent while the first answer is being handled, so the events of the new objects
    // arrive only with a second round trip.
    if (result == RoundTripAnswered) result = RoundTripWithin(host->display, kPeerDeadlineMs);
    if (result == RoundTripSignalled) return 0;  // the saver ends before it starts
    if (result != RoundTripAnswered) {
        LogLine("the Wayland compositor \"%s\" does not answer",
                QuoteArgument(WaylandDisplayName()).text);
        return 1;
    }
    if (host->compositor == nullptr) {
        LogLine("the Wayland compositor offers no wl_compositor");
        return 1;
    }
    // Tested before the general case below, so that a window gets the message naming what it
    // lacks.
    if (host->windowed && host->wmBase == nullptr) {
        LogLine("the Wayland compositor offers no xdg-shell for a window");
        return 1;
    }
    if (host->layerShell == nullptr && host->wmBase == nullptr) {
        LogLine("the Wayland compositor offers neither the layer shell nor xdg-shell");
        return 1;
    }
    // A fractional scale is drawn only through a viewport: one without the other is
    // of no use.
    if (host->viewporter == nullptr || host->fractionalScaleManager == nullptr) {
        ReleaseFractionalScaling(host);
    }
    return 0;
}

// Views go before the globals their surfaces come from, and the registry goes last. The display
// itself is left connected.
void DestroyWaylandGlobals(WaylandHost* host)
{
    for (WaylandView& view : host->views) {
        if (view.used) RemoveOutput(host, &view);
    }
    ReleaseSeat(host);
    ReleaseFractionalScaling(host);
    if (host->layerShell != nullptr) {
        // The layer shell's destroy request came with version 3; an older one is only freed on
        // this side.
        if (zwlr_layer_shell_v1_get_version(host->layerShell) >=
            ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
            zwlr_layer_shell_v1_destroy(host->layerShell);
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(host->layerShell));
        }
    }
    if (host->wmBase != nullptr) xdg_wm_base_destroy(host->wmBase);
    if (host->shm != nullptr) wl_shm_destroy(host->shm);
    if (host->compositor != nullptr) wl_compositor_destroy(host->compositor);
    if (host->registry != nullptr) wl_registry_destroy(host->registry);
    // With the pointers cleared, a second call finds nothing left to release.
    host->layerShell = nullptr;
    host->wmBase = nullptr;
    host->compositor = nullptr;
    host->shm = nullptr;
    host->registry = nullptr;
}
