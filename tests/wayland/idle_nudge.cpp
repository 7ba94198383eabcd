// glimmerwing_idle_nudge: user activity on the seat of the Wayland compositor at
// $WAYLAND_DISPLAY, for the idle tests on KWin, which offers its clients neither a
// virtual pointer nor a virtual keyboard: org_kde_kwin_idle_timeout's
// simulate_user_activity, which KWin applies to every idle timer of the seat
// (ext_idle_notifier_v1's too). Exit status 0 once the compositor has it, or 1 with
// one line on stderr.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "kde_idle_client.h"

namespace {

struct Globals {
    wl_seat* seat;
    org_kde_kwin_idle* idle;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    Globals* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        globals->idle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {.global = Global, .global_remove = GlobalRemove};

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "glimmerwing_idle_nudge: no Wayland display\n");
        return 1;
    }
    Globals globals{};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || globals.idle == nullptr) {
        std::fprintf(stderr, "glimmerwing_idle_nudge: the compositor has no org_kde_kwin_idle\n");
        return 1;
    }
    const uint32_t kHourMs = 3600000;  // never comes: the timeout is only the way in
    org_kde_kwin_idle_timeout* timeout =
        org_kde_kwin_idle_get_idle_timeout(globals.idle, globals.seat, kHourMs);
    org_kde_kwin_idle_timeout_simulate_user_activity(timeout);
    org_kde_kwin_idle_timeout_release(timeout);
    bool answered = wl_display_roundtrip(display) >= 0;
    org_kde_kwin_idle_destroy(globals.idle);
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) std::fprintf(stderr, "glimmerwing_idle_nudge: the connection failed\n");
    return answered ? 0 : 1;
}
