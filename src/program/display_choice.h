// Which display system runs the saver: -x11 and -wayland force one; otherwise the full
// screen goes to Wayland when $WAYLAND_DISPLAY names a compositor that answers, and
// every other mode to X11 (the preview, -window and XScreenSaver's modes need X windows).
#pragma once

#include <cstdint>

enum DisplayChoice : int32_t {
    DisplayChoiceAuto = 0,
    DisplayChoiceX11 = 1,
    DisplayChoiceWayland = 2,
    DisplayChoiceConflict = 3,  // both words given
};

// Takes -x11 and -wayland (either case, after -, -- or /) out of argv, keeping the rest in
// order with argv[*argc] set to null.
DisplayChoice TakeDisplayChoice(int32_t* argc, char** argv);
// Whether a saver of this kind runs on Wayland: forced, or full screen with a Wayland
// compositor there. compositorAnswers is asked only when it matters.
bool UseWayland(DisplayChoice choice, bool fullScreen, bool (*compositorAnswers)());
