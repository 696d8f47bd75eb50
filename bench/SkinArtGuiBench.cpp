// Painting every skin picture and making the shared sets, as the application does once
// at start-up. Needs a display: run it under xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>

#include <cstdio>

#include "controls/SkinArt.h"
#include "support/GuiBenchMain.h"

static void BM_BuildAllSkins(benchmark::State& state) {
    for (auto _ : state) {
        SkinArt::Reset();
        SkinArt::Build();
        benchmark::DoNotOptimize(SkinArt::Pictures().size());
    }
    state.counters["pictures"] = static_cast<double>(SkinArt::Pictures().size());
}
BENCHMARK(BM_BuildAllSkins)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.buildSkins = false;
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
