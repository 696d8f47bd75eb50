// Each filter's combobox pictures, rendered as the panel builder first asks for them:
// created filter, every item's value, the scene through it. Goal: 20 ms a filter.
//   build/bench/filter_pictures_bench [--benchmark_filter=CrossProcessing]
#include <benchmark/benchmark.h>

#include <string>

#include "filter_host/FilterPictures.h"
#include "filter_interface/FilterRegistry.h"

int main(int argc, char** argv) {
    // Registered here, once the filter registry is complete; filters without pictures are left out.
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next) {
        const std::string id = n->classId;
        if (RenderFilterPictures(id).empty()) continue;
        benchmark::RegisterBenchmark(("Pictures/" + id.substr(id.find(':') + 2)).c_str(), [id](benchmark::State& state) {
            std::size_t count = 0;
            for (auto _ : state) {
                auto pictures = RenderFilterPictures(id);
                count = pictures.size();
                benchmark::DoNotOptimize(pictures);
            }
            state.counters["pictures"] = static_cast<double>(count);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
