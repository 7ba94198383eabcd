// glimmerwing-render: builds the swarm exactly as glimmerwing-sim does, advances it by
// the same frame steps, and draws the last frame (with --every K, every frame the sim
// would print) through the saver's real drawing code into PNG files.
// Exit status: 0 done, 1 set-up, rendering or output failure, 2 bad command line.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/egl/offscreen_context.h"
#include "host/egl/offscreen_frame.h"
#include "host/posix/log_line.h"
#include "png_file.h"
#include "render_options.h"
#include "saver/frame_drawing.h"
#include "saver/window_graphics.h"
#include "sim_swarm.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/swarm_storage.h"

namespace {

Swarm gSwarm;

struct Renderer {
    OffscreenContext context;
    WindowGraphics graphics;
    unsigned char* pixels;
};

int32_t DrawAndWrite(Renderer* r, const std::string& pattern, uint64_t frame)
{
    const WindowGraphics& g = r->graphics;
    DrawOffscreenFrame(&gSwarm, &g.textures, &g.lists, g.coverage);
    ReadOffscreenPixels(&r->context, r->pixels);
    const std::string path = OutputPathFor(pattern, frame);
    char error[PATH_MAX + 256];
    if (WritePngFile(path.c_str(), r->pixels, r->context.width, r->context.height, error,
                     sizeof error) != 0) {
        LogLine("%s", error);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    RenderOptions options;
    char error[256];
    if (ParseRenderOptions(argc, argv, &options, error, sizeof error) != 0) {
        LogLine("%s (try --help)", error);
        return 2;
    }
    if (options.sim.help) {
        // The sim's option lines, without its own usage line.
        const char* simOptions = std::strchr(kSimUsage, '\n');
        std::fputs(kRenderUsage, stdout);
        std::fputs(simOptions != nullptr ? simOptions + 1 : kSimUsage, stdout);
        return 0;
    }
    const SimOptions& sim = options.sim;
    const uint64_t frames = sim.explicitSteps ? sim.stepsMs.size() : sim.frames;

    // The first picture's target is refused now, not after all the frames before it.
    char targetError[PATH_MAX + 256];
    const uint64_t firstPicture = sim.every > 0 || frames == 0 ? 0 : frames;
    if (CheckPngTarget(OutputPathFor(options.out, firstPicture).c_str(), targetError,
                       sizeof targetError) != 0) {
        LogLine("%s", targetError);
        return 1;
    }

    if (BuildSimSwarm(&sim, &gSwarm) != 0) return 1;  // the diagnostic hook has said why

    Renderer r{};
    if (CreateOffscreenContext(&r.context, sim.viewWidth, sim.viewHeight) != 0) return 1;
    r.pixels = static_cast<unsigned char*>(
        std::malloc(static_cast<size_t>(sim.viewWidth) * static_cast<size_t>(sim.viewHeight) * 4));
    if (r.pixels == nullptr) {
        LogLine("no memory for a %dx%d picture", sim.viewWidth, sim.viewHeight);
        return 1;
    }
    CreateWindowGraphics(&r.graphics, sim.viewWidth, sim.viewHeight);  // as the saver's window

    int32_t status = 0;
    if (sim.every > 0 || frames == 0) status = DrawAndWrite(&r, options.out, 0);
    for (uint64_t frame = 1; frame <= frames && status == 0; ++frame) {
        const uint32_t stepMs = sim.explicitSteps ? sim.stepsMs[frame - 1] : sim.stepMs;
        UpdateSwarm(&gSwarm, stepMs * 1000u);
        if ((sim.every > 0 && frame % sim.every == 0) || frame == frames) {
            status = DrawAndWrite(&r, options.out, frame);
        }
    }
    std::free(r.pixels);
    DestroyWindowGraphics(&r.graphics);
    DestroyOffscreenContext(&r.context);
    DestroySwarm(&gSwarm);
    return status;
}
