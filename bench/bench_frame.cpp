// The cost of one whole frame as the saver draws it: UpdateSwarm, clear, the drawing
// with or without glow, and glFinish, with 150 butterflies, on Mesa through an EGL
// pbuffer. CPU time is the whole process's, so that the renderer's worker threads
// (llvmpipe) are counted too.
#include <benchmark/benchmark.h>

#include "color/color_scheme.h"
#include "host/egl/offscreen_context.h"
#include "host/egl/offscreen_frame.h"
#include "saver/frame_drawing.h"
#include "saver/simulation_setup.h"
#include "saver/window_graphics.h"
#include "settings/settings.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/swarm_storage.h"

namespace {

void BM_Frame(benchmark::State& state)
{
    const auto w = static_cast<int32_t>(state.range(0));
    const auto h = static_cast<int32_t>(state.range(1));
    const bool glow = state.range(2) != 0;
    OffscreenContext context;
    if (CreateOffscreenContext(&context, w, h) != 0) {
        state.SkipWithError("no offscreen context");
        return;
    }
    WindowGraphics graphics{};
    CreateWindowGraphics(&graphics, w, h);

    // Quantity 1 gives the largest swarm, 150 butterflies.
    Settings settings = DefaultSettings();
    settings.quantity = 1.0f;
    settings.colorScheme = Lapis;
    settings.glow = glow;
    SeedRandom(1);
    Swarm swarm{};
    if (BuildSwarm(&swarm, &settings, w, h) != 0) {
        state.SkipWithError("no swarm");
        DestroyWindowGraphics(&graphics);
        DestroyOffscreenContext(&context);
        return;
    }
    // Let the swarm fade in before measuring.
    for (int i = 0; i < 300; ++i) UpdateSwarm(&swarm, 10000);
    DrawOffscreenFrame(&swarm, &graphics.textures, &graphics.lists, graphics.coverage);

    for (auto _ : state) {
        UpdateSwarm(&swarm, 10000);
        DrawOffscreenFrame(&swarm, &graphics.textures, &graphics.lists, graphics.coverage);
    }
    state.counters["butterflies"] = swarm.count;
    DestroySwarm(&swarm);
    DestroyWindowGraphics(&graphics);
    DestroyOffscreenContext(&context);
}

}  // namespace

BENCHMARK(BM_Frame)
    ->ArgNames({"w", "h", "glow"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
