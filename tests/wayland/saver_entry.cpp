// glimmerwing_wayland_saver: the Wayland host on its own, full screen with the stored
// settings, for the end-to-end tests and the frame-rate bench.
#include "host/wayland/wayland_saver.h"

int main()
{
    Settings settings = DefaultSettings();
    LoadSettings(&settings);
    return RunWaylandSaver(&settings);
}
