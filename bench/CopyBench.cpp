// Masked copy of a 6000 x 4000 RGB photograph, whole pixels and one plane, at each level
// and both sample depths. Run: build/bench/copy_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/ImageBuffer.h"
#include "core/MaskedCopy.h"

namespace {

// Times CopyRectToAtLevel over a whole picture. Each case builds a source and a destination Image
// at their own sample depths before the timed loop, then repeats the same copy from corner to
// corner. Levels registers every combination of mask, depths and level.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// memory is declared before buffer because members are initialised in that order and buffer points
// into it.
struct Image {
    explicit Image(int bytes)
        : memory(static_cast<std::size_t>(kWidth) * kHeight * 3 * bytes + 16, 0),
          buffer(NewImageBufferTile(kWidth, kHeight, 0, 0, kWidth, kHeight, kColourRgb, bytes, kWidth * bytes,
                                    kWidth * kHeight * bytes, memory.data(), true)) {
        // Writing every byte also touches the destination's pages before timing. The values wrap
        // at 256: index 37 gives 259, stored as 3.
        for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7);
    }
    // Runs before the vector is destroyed, so the samples outlive the buffer that refers to them.
    ~Image() { FreeImageBuffer(buffer); }
    std::vector<std::uint8_t> memory;
    ImageBuffer* buffer;
};

// Args: level, source bytes, destination bytes, channel mask.
void BM_CopyRect(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const auto mask = static_cast<unsigned>(state.range(3));
    Image src(static_cast<int>(state.range(1))), dst(static_cast<int>(state.range(2)));
    const TileRect rect{0, 0, kWidth, kHeight};
    const int point[2] = {0, 0};
    for (auto _ : state) {
        const IPMResult status = CopyRectToAtLevel(level, src.buffer, dst.buffer, &rect, point, mask);
        benchmark::DoNotOptimize(status);
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void Levels(benchmark::internal::Benchmark* b) {
    b->ArgNames({"level", "from", "to", "mask"});
    // Mask 7 sets bits 0 to 2 for whole pixels; 2 sets bit 1 alone for one plane.
    for (int mask : {7, 2})
        for (int from : {1, 2})
            for (int to : {1, 2})
                for (int level : {1, 2, 3}) b->Args({level, from, to, mask});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CopyRect)->Apply(Levels);

}  // namespace
