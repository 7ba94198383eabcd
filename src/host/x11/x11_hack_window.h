// The saver as an XScreenSaver hack (-root, -window-id): it draws straight into the
// window it is given (the daemon's, any other, or the root window) when that window's
// visual has a double-buffered RGBA GLX configuration, and otherwise into a child window
// of its own visual that fills it. Input is the daemon's business: only a signal or the
// given window's destruction ends it.
#pragma once

#include <cstdint>

#include "host/x11/x11_saver_window.h"
#include "shell/hack_options.h"

// Sets host up to draw into target: the target itself (then host->window equals
// host->parent, and the window is only borrowed) or a child filling it.
// Returns 0, or 1 after printing one line (a target that is not a window).
int32_t CreateHackWindow(X11SaverWindow* host, Window target);
// DestroyHostWindow, leaving a borrowed window in place.
void DestroyHackWindow(X11SaverWindow* host);

// The whole run in HackModeRoot or HackModeWindowId; returns the exit status: 0 when a
// signal or the window's destruction ended it, 1 when it could not start.
int RunHackSaver(const HackOptions* options);
