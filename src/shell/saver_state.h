// SaverState: the one program-wide state, all zero at program start.
#pragma once

#include <cstdint>

#include "render/display_lists.h"
#include "render/textures.h"
#include "settings/settings.h"
#include "shell/frame_clock.h"
#include "shell/hack_options.h"
#include "swarm/swarm.h"

struct SaverState {
    int32_t windowWidth;   // client size, taken once at window creation
    int32_t windowHeight;
    void* deviceContext;   // host's drawable handle (HDC on Windows)
    void* renderContext;   // host's OpenGL context handle
    Settings settings;
    FrameClock* frameClock;  // created by the simulation set-up, lives to process end
    Swarm* swarm;            // likewise
    TextureSet textures;
    DisplayListSet displayLists;
    SettingsOverrides overrides;  // command-line values laid over the loaded settings
};
