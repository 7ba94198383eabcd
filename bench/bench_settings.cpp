// Cost of the settings file: loading and saving through the real store in a temporary
// folder (a save flushes to disk), and looking a value up in a large hand-kept file.
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/reg_file.h"
#include "settings/settings.h"

namespace {

const char kKey[] = "HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing";

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

struct TempConfig {
    std::string root;
    TempConfig()
    {
        char pattern[] = "/tmp/gwbench-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    ~TempConfig() { nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }
};

// A file of `keys` other keys of ten values each, with ours at the end.
std::string LargeFile(int keys)
{
    std::string text = "REGEDIT4\n\n";
    for (int k = 0; k < keys; ++k) {
        text += "[HKEY_CURRENT_USER\\Software\\Other\\Key" + std::to_string(k) + "]\n";
        for (int v = 0; v < 10; ++v) {
            text += "\"Value" + std::to_string(v) + "\"=dword:0000000" + std::to_string(v) + "\n";
        }
        text += "\n";
    }
    return text + "[" + kKey + "]\n\"Quantity\"=dword:00000035\n";
}

}  // namespace

static void BM_LoadSettings(benchmark::State& state)
{
    TempConfig config;
    Settings settings = DefaultSettings();
    SaveSettings(&settings);
    for (auto _ : state) {
        LoadSettings(&settings);
        benchmark::DoNotOptimize(settings);
    }
}
BENCHMARK(BM_LoadSettings);

static void BM_SaveSettings(benchmark::State& state)
{
    TempConfig config;
    Settings settings = DefaultSettings();
    for (auto _ : state) {
        SaveSettings(&settings);
    }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

static void BM_FindValueInLargeFile(benchmark::State& state)
{
    std::string text = LargeFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RegValueData data{};
        benchmark::DoNotOptimize(RegFindValue(text.data(), text.size(), kKey, "Quantity", &data));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindValueInLargeFile)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
