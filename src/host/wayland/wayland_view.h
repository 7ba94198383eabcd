// The saver surface of each output: a layer-shell overlay anchored to every edge (exclusive
// zone -1, exclusive keyboard), or a fullscreen xdg_toplevel where there is no layer
// shell; or -window's ordinary xdg_toplevel. Configure events start, resize and stop the
// saver that draws on it.
#pragma once

#include <cstdint>

#include "host/wayland/wayland_host.h"

// Creates the surface that covers the output (the window, for the slot without an
// output) and commits it without a buffer; the compositor's configure starts the saver.
void CreateView(WaylandHost* host, WaylandView* view);
// Stops the output's saver (its simulation given back), then releases its context and
// its surface; the wl_output itself stays.
void DestroyView(WaylandHost* host, WaylandView* view);
// Runs the output's saver again at its surface's size times the output's new scale,
// when a saver runs there.
void FollowOutputScale(WaylandHost* host, WaylandView* view);
// The window, when it was last shown on this output, takes the output's scale anew.
void FollowWindowOutput(WaylandHost* host, wl_output* changed);
// Runs the saver at the size the compositor asked for, once that size has settled
// (host/posix/size_settle.h).
void FollowSettledSize(WaylandHost* host, WaylandView* view, uint64_t now);
