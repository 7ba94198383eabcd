// The Wayland host's entry: the full-screen saver on every output of the compositor
// that $WAYLAND_DISPLAY names.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// Whether $WAYLAND_DISPLAY (or the default socket) names a compositor that answers.
bool WaylandCompositorAnswers();
// Runs the saver until a key, a button, pointer motion, the compositor's closing of a
// surface or a signal ends it; every output's saver starts from the given settings.
// GLIMMERWING_NO_LAYER_SHELL=1 ignores the layer shell (fullscreen xdg_toplevels).
// Returns 0, or 1 after one line on stderr (no compositor, nothing to draw with).
int32_t RunWaylandSaver(const Settings* settings);
