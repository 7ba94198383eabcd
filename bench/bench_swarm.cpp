// Cost of one UpdateSwarm (10 ms step) at 20, 85 and 150 butterflies, the saver's range,
// and at 1,500 as a stress figure; and of building a 150-butterfly swarm.
#include <benchmark/benchmark.h>

#include "color/color_scheme.h"
#include "swarm/flight.h"
#include "swarm/random.h"
#include "swarm/setup.h"
#include "swarm/swarm_storage.h"

static void BM_UpdateSwarm(benchmark::State& state)
{
    Swarm swarm{};
    SeedRandom(1);
    int32_t count = static_cast<int32_t>(state.range(0));
    if (CreateSwarm(&swarm, count, 1e-7f, 0.12f, 800, 600, Cycle, true) != 0) {
        state.SkipWithError("CreateSwarm failed");
        return;
    }
    // Ten simulated seconds first, so the flock is measured as it flies, not as drawn.
    for (int i = 0; i < 1000; ++i) {
        UpdateSwarm(&swarm, 10000);
    }
    for (auto _ : state) {
        UpdateSwarm(&swarm, 10000);
        benchmark::ClobberMemory();
    }
    state.counters["butterflies"] = count;
    DestroySwarm(&swarm);
}
// The cost depends on how the flock clumps, so every run times the same trajectory:
// a fixed number of frames (30 simulated seconds; 3 for the stress figure).
BENCHMARK(BM_UpdateSwarm)
    ->Arg(20)
    ->Arg(85)
    ->Arg(150)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateSwarm)->Arg(1500)->Iterations(300)->Unit(benchmark::kMicrosecond);

static void BM_CreateSwarm(benchmark::State& state)
{
    SeedRandom(1);
    for (auto _ : state) {
        Swarm swarm{};
        CreateSwarm(&swarm, 150, 1e-7f, 0.12f, 800, 600, Cycle, true);
        benchmark::DoNotOptimize(swarm.butterflies);
        DestroySwarm(&swarm);
    }
}
BENCHMARK(BM_CreateSwarm)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
