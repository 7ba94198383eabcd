// A black XRGB8888 buffer in a sealed memory file: zero bytes are black.
#include "host/wayland/wayland_black_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

// Sizes a memory file that ftruncate leaves zero-filled, so no pixel is mapped or written, and
// wraps it in a buffer the view keeps until the next call or DestroyBlackBuffer; each failure
// returns before the view is touched.
bool ShowBlackBuffer(WaylandHost* host, WaylandView* view, int32_t width, int32_t height)
{
    if (host->shm == nullptr || width <= 0 || height <= 0 || width > INT32_MAX / 4) return false;
    const int32_t stride = width * 4;
    const int64_t size = int64_t{stride} * height;
    // A pool's size travels as an int32: 1920 by 1080 takes 7680 * 1080 = 8294400 bytes.
    if (size > INT32_MAX) return false;
    int fd = memfd_create("glimmerwing-black", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, size) != 0) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(host->shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when
    // queuing the request.
    wl_shm_pool_destroy(pool);
    close(fd);
    DestroyBlackBuffer(view);
    view->blackBuffer = buffer;
    wl_surface_set_buffer_scale(view->surface, 1);
    view->bufferScale = 1;
    wl_surface_attach(view->surface, buffer, 0, 0);
    wl_surface_damage(view->surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(view->surface);
    return true;
}

void DestroyBlackBuffer(WaylandView* view)
{
    if (view->blackBuffer != nullptr) wl_buffer_destroy(view->blackBuffer);
    // Cleared so that a repeated call destroys nothing twice.
    view->blackBuffer = nullptr;
}
