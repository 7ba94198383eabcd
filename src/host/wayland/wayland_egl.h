// EGL on the Wayland connection: the display with EGL_PLATFORM_WAYLAND_KHR, desktop
// OpenGL with the compatibility profile, the exact XRGB8888 configuration, and per
// view a window surface (swap interval 0) with a context of its own.
#pragma once

#include <cstdint>

#include "host/wayland/wayland_host.h"

// Opens EGL on host->display and chooses the configuration, when the address space left
// takes the renderer for `contexts` (one a view) with frames of `pixels` in all
// (renderer_room.h); else nothing of EGL is loaded. Returns 0, or 1 after one line on
// stderr.
int32_t OpenWaylandEgl(WaylandHost* host, int32_t contexts, int64_t pixels);
// Creates the view's wl_egl_window at width by height, its EGL surface and context,
// and makes them current with swap interval 0, when the address space left takes the
// context. Returns 0, or 1 after one line.
int32_t CreateViewContext(WaylandHost* host, WaylandView* view, int32_t width, int32_t height);
// Makes the view's context current on its surface; false when that fails, and then no
// context is current, so that no GL call reaches another view's objects.
bool MakeViewCurrent(WaylandHost* host, WaylandView* view);
// No context current, then the view's context, surface and wl_egl_window destroyed.
void DestroyViewContext(WaylandHost* host, WaylandView* view);
// No context current and EGL's record of this thread released; the display stays
// initialised (and with it the Wayland connection) until the process ends.
void CloseWaylandEgl(WaylandHost* host);
