// The GL tests' scene: context, textures, lists and a hand-built swarm.
#include "gl_scene.h"

#include <cmath>

#include "host/egl/offscreen_frame.h"
#include "saver/frame_drawing.h"

// Builds a small drawable world inside the caller's GlScene and measures what it puts on screen.
// CreateScene comes first, AddButterfly then fills the swarm, and RenderScene draws one frame and
// refreshes the pixel copy. PixelAt and MeasureLit look at that copy, so they show the last read,
// not later changes to the swarm.
bool CreateScene(GlScene* scene, int32_t width, int32_t height, bool glow)
{
    *scene = GlScene{};
    if (CreateOffscreenContext(&scene->context, width, height) != 0) return false;
    CreateWindowGraphics(&scene->graphics, width, height);
    Swarm& s = scene->swarm;
    s.butterflySize = 0.12f;
    s.viewWidth = width;
    s.viewHeight = height;
    s.primaryColor = Vec3Set(1, 1, 1);
    s.secondaryColor = Vec3Set(1, 1, 1);
    s.count = 0;
    // The swarm points into this same GlScene, so a copied or moved scene would still draw the old
    // one's butterflies.
    s.butterflies = scene->butterflies;
    s.glow = glow;
    return true;
}

void DestroyScene(GlScene* scene)
{
    // The textures and lists belong to the context, so they go while it still exists.
    DestroyWindowGraphics(&scene->graphics);
    DestroyOffscreenContext(&scene->context);
}

int32_t AddButterfly(GlScene* scene, Vec3 position, Vec3 color)
{
    const int32_t i = scene->swarm.count++;
    Butterfly& b = scene->butterflies[i];
    b = Butterfly{};
    b.active = 1;
    b.fade = 1.0f;
    b.position = position;
    b.heading = Vec3Set(0, 0, -1);
    // The colours belong to the whole swarm: the last butterfly added recolours those before it.
    scene->swarm.primaryColor = color;
    scene->swarm.secondaryColor = color;
    return i;
}

void RenderScene(GlScene* scene)
{
    const WindowGraphics& g = scene->graphics;
    DrawOffscreenFrame(&scene->swarm, &g.textures, &g.lists, g.coverage);
    ReadScene(scene);
}

void ReadScene(GlScene* scene)
{
    scene->pixels.assign(static_cast<size_t>(scene->context.width) * scene->context.height * 4, 0);
    ReadOffscreenPixels(&scene->context, scene->pixels.data());
}

WindowPoint ProjectToWindow(Vec3 eye, int32_t width, int32_t height)
{
    // 17.5 is half of a 35 degree vertical field of view. The eye looks down -z, so eye.z must be
    // negative: (0, 0, -1) in 640 by 480 lands at column 320, row 240.
    const double f = 1.0 / std::tan(17.5 * 3.14159265358979323846 / 180.0);
    const double aspect = static_cast<double>(width) / height;
    const double ndcX = f / aspect * eye.x / -eye.z;
    const double ndcY = f * eye.y / -eye.z;
    return {(ndcX + 1) * 0.5 * width, height - (ndcY + 1) * 0.5 * height};
}

const unsigned char* PixelAt(const GlScene* scene, int32_t column, int32_t row)
{
    return scene->pixels.data() + (static_cast<size_t>(row) * scene->context.width + column) * 4;
}

LitArea MeasureLit(const GlScene* scene, int32_t threshold)
{
    // The minimums start above and the maximums below any pixel position; with nothing lit they
    // stay so and the means stay 0.
    LitArea lit = {0, 1 << 30, -1, 1 << 30, -1, 0, 0, 0, 0, 0};
    double sumColumn = 0, sumRow = 0;
    for (int32_t r = 0; r < scene->context.height; ++r) {
        for (int32_t c = 0; c < scene->context.width; ++c) {
            const unsigned char* p = PixelAt(scene, c, r);
            if (p[0] > lit.maxRed) lit.maxRed = p[0];
            if (p[1] > lit.maxGreen) lit.maxGreen = p[1];
            if (p[2] > lit.maxBlue) lit.maxBlue = p[2];
            // The channel maximums above include dark pixels too; a channel equal to the threshold
            // is not lit.
            if (p[0] <= threshold && p[1] <= threshold && p[2] <= threshold) continue;
            ++lit.count;
            sumColumn += c;
            sumRow += r;
            if (c < lit.minColumn) lit.minColumn = c;
            if (c > lit.maxColumn) lit.maxColumn = c;
            if (r < lit.minRow) lit.minRow = r;
            if (r > lit.maxRow) lit.maxRow = r;
        }
    }
    if (lit.count > 0) {
        lit.meanColumn = sumColumn / lit.count;
        lit.meanRow = sumRow / lit.count;
    }
    return lit;
}
