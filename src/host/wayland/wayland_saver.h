// The Wayland host's entries from the program's main (src/program): whether a compositor
// answers, and the saver on every output.
#pragma once

#include "host/posix/saver_request.h"
#include "settings/settings.h"

// Whether $WAYLAND_DISPLAY names a compositor that answers.
bool WaylandCompositorAnswers();
// The full-screen saver on every output, or -window's ordinary toplevel, with the
// request's settings (the store and its overrides), interval and -fps, the signal
// handlers already installed; returns the exit status.
int RunWaylandSaver(const SaverRequest* request, const Settings* settings);
