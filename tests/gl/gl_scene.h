// A small scene for the GL tests: an offscreen context of a given size with the
// textures, the wing lists and a hand-built swarm of up to four butterflies.
#pragma once

#include <cstdint>
#include <vector>

#include "host/egl/offscreen_context.h"
#include "saver/window_graphics.h"
#include "swarm/swarm.h"

struct GlScene {
    OffscreenContext context;
    WindowGraphics graphics;  // the window's, as the saver creates them
    Swarm swarm;
    Butterfly butterflies[4];
    std::vector<unsigned char> pixels;  // RGBA, top row first, after ReadScene
};

// Opens the context and creates everything as the saver does at start; the swarm has
// no butterfly until AddButterfly. Returns false when no context could be made.
bool CreateScene(GlScene* scene, int32_t width, int32_t height, bool glow);
void DestroyScene(GlScene* scene);
// A fully faded-in butterfly facing away from the viewer (wings spread across the
// screen) at position, in colour (primary and secondary both), returning its index.
int32_t AddButterfly(GlScene* scene, Vec3 position, Vec3 color);
// One whole frame as the frame driver draws it, then the pixels into scene->pixels.
void RenderScene(GlScene* scene);
void ReadScene(GlScene* scene);

// Where an eye-space point lands in the window: column and row from the top left.
struct WindowPoint {
    double column;
    double row;
};
WindowPoint ProjectToWindow(Vec3 eye, int32_t width, int32_t height);

// What is lit (any channel above threshold) in the pixels of a scene.
struct LitArea {
    int32_t count;
    int32_t minColumn, maxColumn, minRow, maxRow;
    double meanColumn, meanRow;
    int32_t maxRed, maxGreen, maxBlue;
};
LitArea MeasureLit(const GlScene* scene, int32_t threshold);
// The pixel at column, row (from the top left): 4 bytes RGBA.
const unsigned char* PixelAt(const GlScene* scene, int32_t column, int32_t row);
