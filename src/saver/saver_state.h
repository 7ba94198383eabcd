// SaverState: the state of one running saver, all zero before CreateSaver.
#pragma once

#include <cstdint>

#include "platform.h"
#include "saver/frame_clock.h"
#include "saver/window_graphics.h"
#include "settings/settings.h"
#include "swarm/swarm.h"

struct SaverState {
    int32_t windowWidth;  // client size, taken once at window creation
    int32_t windowHeight;
    PlatformDrawable* deviceContext;       // the host's drawable (HDC on Windows)
    PlatformRenderContext* renderContext;  // the host's OpenGL context
    Settings settings;                     // filled by the host before CreateSaver
    FrameClock* frameClock;                // created by CreateSaver, freed by DestroySaver
    Swarm* swarm;                          // likewise (on Windows both last to the end)
    WindowGraphics graphics;               // textures, lists and glow coverage of the window
};
