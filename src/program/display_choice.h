// Which display system runs the saver: -x11 and -wayland force one (host/posix/
// run_options.h); otherwise the full screen and -window go to Wayland when
// $WAYLAND_DISPLAY names a compositor that answers (a desktop with both runs native
// Wayland; Xwayland is what -x11 is for), and every other mode to X11 (the preview and
// XScreenSaver's modes need X windows).
#pragma once

#include "host/posix/run_options.h"

// Whether a saver of this kind runs on Wayland: forced, or of a kind with a Wayland form
// (full screen, -window) with a Wayland compositor there. compositorAnswers is asked
// only when it matters.
bool UseWayland(DisplayChoice choice, bool waylandForm, bool (*compositorAnswers)());
// Whether no display system is named at all, so that neither can be tried: no choice
// forced, and $WAYLAND_DISPLAY and the X display (-display or $DISPLAY) null or empty.
bool NoDisplayNamed(DisplayChoice choice, const char* waylandDisplay, const char* x11Display);
