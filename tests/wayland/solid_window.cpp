// glimmerwing_solid_window: another client's window for the end-to-end tests, a
// fullscreen xdg_toplevel painted in one flat colour (white, or the 0xRRGGBB given as
// the first argument) through wl_shm, at whatever size the compositor configures. Runs
// until killed or the compositor closes it.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xdg_shell_client.h"

namespace {

// Holds the state that the Wayland callbacks and main share through the listeners' data pointer.
// The registry callback fills in the globals, main builds a fullscreen toplevel on them and
// commits it bare, and from then on the dispatch loop drives everything. A toplevel configure
// records a size, the surface configure that follows acknowledges it and paints a fresh buffer,
// and a close event ends the loop. Main's struct must therefore outlive all dispatching.
struct Window {
    wl_compositor* compositor;
    wl_shm* shm;
    xdg_wm_base* wmBase;
    wl_surface* surface;
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    int32_t pendingWidth;
    int32_t pendingHeight;
    uint32_t color;
    bool closed;
};

// Called once for each global the compositor announces. An interface that is never announced
// leaves its pointer null, which main checks after the first roundtrip.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    Window* window = static_cast<Window*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        window->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        window->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window->wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// The pong echoes the ping's serial; a compositor may treat a client that does not answer as hung.
void Ping(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
const xdg_wm_base_listener kWmBaseListener = {Ping};

// Buffers are not reused: each paint makes its own, and it is destroyed here once the compositor
// has finished reading it.
void ReleaseBuffer(void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); }
const wl_buffer_listener kBufferListener = {ReleaseBuffer};

// A new buffer of the given size in the window's colour, attached and committed.
void Paint(Window* window, int32_t width, int32_t height)
{
    // Four bytes a pixel with no row padding, so 640 by 480 takes 1,228,800 bytes.
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    int fd = memfd_create("glimmerwing-solid", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) std::exit(1);
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) std::exit(1);
    uint32_t* pixels = static_cast<uint32_t*>(mapped);
    for (size_t i = 0; i < size / 4u; ++i) pixels[i] = 0xFF000000u | window->color;
    munmap(mapped, size);
    wl_shm_pool* pool = wl_shm_create_pool(window->shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer, &kBufferListener, nullptr);
    // The buffer keeps the pool's memory alive, so the pool object can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(window->surface, buffer, 0, 0);
    wl_surface_damage(window->surface, 0, 0, width, height);
    wl_surface_commit(window->surface);
}

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    Window* window = static_cast<Window*>(data);
    // Only noted here: the size takes effect with the xdg_surface configure that closes the
    // sequence.
    window->pendingWidth = width;
    window->pendingHeight = height;
}

void ToplevelClose(void* data, xdg_toplevel*) { static_cast<Window*>(data)->closed = true; }
// The two null entries belong to events of later protocol versions, which a compositor does not
// send to an xdg_wm_base bound at version 1.
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr,
                                                 nullptr};

void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    Window* window = static_cast<Window*>(data);
    // The acknowledgement has to come before the commit inside Paint, so that the commit counts as
    // the answer to this configure.
    xdg_surface_ack_configure(surface, serial);
    // A zero dimension leaves the choice to the client, and each one falls back separately.
    Paint(window, window->pendingWidth > 0 ? window->pendingWidth : 640,
          window->pendingHeight > 0 ? window->pendingHeight : 480);
}

const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

}  // namespace

int main(int argc, char** argv)
{
    Window window{};
    // Parsed as hexadecimal with or without 0x, so "FF8000" gives 0xFF8000; text with no hex
    // digits gives 0, black.
    window.color = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16)) : 0xFFFFFFu;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "glimmerwing_solid_window: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &window);
    // Blocks until the compositor has sent its current globals, so the pointers can be tested
    // right after.
    wl_display_roundtrip(display);
    if (window.compositor == nullptr || window.shm == nullptr || window.wmBase == nullptr) {
        std::fprintf(stderr,
                     "glimmerwing_solid_window: the compositor lacks wl_shm or xdg-shell\n");
        return 1;
    }
    xdg_wm_base_add_listener(window.wmBase, &kWmBaseListener, nullptr);
    window.surface = wl_compositor_create_surface(window.compositor);
    window.xdgSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
    xdg_surface_add_listener(window.xdgSurface, &kSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
    xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
    xdg_toplevel_set_app_id(window.toplevel, "glimmerwing-solid-window");
    xdg_toplevel_set_fullscreen(window.toplevel, nullptr);
    // This first commit carries no buffer on purpose: it asks for the initial configure, and
    // attaching a buffer before that is a protocol error.
    wl_surface_commit(window.surface);
    // Each dispatch blocks until events arrive and runs the callbacks above; a lost connection
    // returns -1 and ends the loop as a close does, with exit status 0.
    while (!window.closed && wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
