// glimmerwing_virtual_pointer: moves and clicks a virtual pointer on the Wayland display
// of $WAYLAND_DISPLAY, through the wlr virtual-pointer protocol, for the end-to-end
// tests. Each argument is one step, and with no arguments each line of stdin is one,
// answered by "ok" on stdout once the compositor has it (so one device can serve a whole
// test, present before the clients start, like a real mouse):
//   abs:X,Y,W,H   the pointer to (X, Y) of a W by H extent (the layout's size)
//   rel:DX,DY     moved by (DX, DY)
//   click         the left button pressed and released
//   wait:MS       a pause
// The new pointer device first settles for 200 ms: the compositor announces it to its
// clients, and a step sent before they have bound it would be lost. Exit status 0, or
// 1 with one line on stderr.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "wlr_virtual_pointer_client.h"

namespace {

constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT
constexpr long kSettleMs = 200;

wl_seat* gSeat = nullptr;
zwlr_virtual_pointer_manager_v1* gManager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && gSeat == nullptr) {
        gSeat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        gManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void SleepMs(long ms)
{
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

uint32_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

bool RunStep(wl_display* display, zwlr_virtual_pointer_v1* pointer, const char* step)
{
    unsigned x = 0, y = 0, w = 0, h = 0;
    int dx = 0, dy = 0;
    long ms = 0;
    if (std::sscanf(step, "abs:%u,%u,%u,%u", &x, &y, &w, &h) == 4) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), x, y, w, h);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else if (std::sscanf(step, "rel:%d,%d", &dx, &dy) == 2) {
        zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_int(dx),
                                       wl_fixed_from_int(dy));
        zwlr_virtual_pointer_v1_frame(pointer);
    } else if (std::strcmp(step, "click") == 0) {
        zwlr_virtual_pointer_v1_button(pointer, NowMs(), kLeftButton,
                                       WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        zwlr_virtual_pointer_v1_button(pointer, NowMs(), kLeftButton,
                                       WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else if (std::sscanf(step, "wait:%ld", &ms) == 1) {
        SleepMs(ms);
    } else {
        std::fprintf(stderr, "glimmerwing_virtual_pointer: unknown step: %s\n", step);
        return false;
    }
    return wl_display_roundtrip(display) >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "glimmerwing_virtual_pointer: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (gManager == nullptr) {
        std::fprintf(stderr,
                     "glimmerwing_virtual_pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(gManager, gSeat);
    wl_display_roundtrip(display);
    SleepMs(kSettleMs);
    for (int i = 1; i < argc; ++i) {
        if (!RunStep(display, pointer, argv[i])) return 1;
    }
    char line[256];
    while (argc == 1 && std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (!RunStep(display, pointer, line)) return 1;
        std::printf("ok\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(gManager);
    if (gSeat != nullptr) wl_seat_destroy(gSeat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
