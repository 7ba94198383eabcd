// Without OpenGL the saver still covers each output and closes by its rules, drawing
// nothing: its surface shows one black buffer of shared memory.
#pragma once

#include <cstdint>

#include "host/wayland/wayland_host.h"

// Attaches a black buffer of width by height (buffer scale 1) to the view's surface
// and commits it; the previous one, if any, is destroyed. false when none can be made.
bool ShowBlackBuffer(WaylandHost* host, WaylandView* view, int32_t width, int32_t height);
void DestroyBlackBuffer(WaylandView* view);
