// Cost of the generator's draws (the simulation makes 12 per butterfly at set-up).
#include <benchmark/benchmark.h>

#include "swarm/random.h"

static void BM_RandomFloat(benchmark::State& state)
{
    SeedRandom(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RandomFloat(0.0f, 1.0f));
    }
}
BENCHMARK(BM_RandomFloat);

BENCHMARK_MAIN();
