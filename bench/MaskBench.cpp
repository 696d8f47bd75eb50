// Control-point mask and blend over a 6000 x 4000 RGB photograph at full size, with 1, 8
// and 32 points, at each level and both sample depths.
// Run: build/bench/mask_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/ControlPointMask.h"
#include "core/ImageBuffer.h"
#include "core/WorkMemoryPool.h"

namespace {

// The plane size handed to NewImageBufferTile is computed in int: 6000 x 4000 x 2 bytes is
// 48,000,000, well within range, but much larger dimensions would overflow it.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Pixel memory with an ImageBuffer laid over it, planes one after another. The order of the
// members matters: memory is declared first, so it exists when buffer takes its address, and it is
// released only after the destructor has freed buffer.
struct Image {
    Image(int bytes, int colourType, int planes)
        : memory(static_cast<std::size_t>(kWidth) * kHeight * planes * bytes + 16, 0),
          buffer(NewImageBufferTile(kWidth, kHeight, 0, 0, kWidth, kHeight, colourType, bytes, kWidth * bytes,
                                    kWidth * kHeight * bytes, memory.data(), true)) {
        // A photograph-like spread of colours: the points weigh pixels differently.
        for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>((i / 97) * 13 + i % 5);
    }
    ~Image() { FreeImageBuffer(buffer); }
    // A copy would hold the same buffer pointer, and both destructors would free it.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    std::vector<std::uint8_t> memory;
    ImageBuffer* buffer;
};

// Fixed arithmetic instead of random numbers gives the same points on every run, and a smaller set
// is the start of a larger one. The remainders keep positions inside the image: point 5 lands at x
// = 9355 % 6000 = 3355, y = 4985 % 4000 = 985. The last three values repeat after 30 points.
std::vector<MaskControlPoint> Points(int count) {
    std::vector<MaskControlPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({(i * 1871) % kWidth, (i * 997) % kHeight, 0.1f + 0.8f * static_cast<float>(i % 5) / 4,
                          static_cast<float>(i % 3) / 2, 0.2 + 0.02 * (i % 30), 0.5, 0.8 - 0.02 * (i % 30)});
    return points;
}

const TileRect kRect{0, 0, kWidth, kHeight};
const RegionSize kRegion{kWidth, kHeight};

// Args: level, bytes per sample, control points. Pooled: the thread keeps its work memory
// from a first call, as the render service's workers do.
template <bool Pooled>
void BM_ControlPointMask(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0)), bytes = static_cast<int>(state.range(1));
    const std::vector<MaskControlPoint> points = Points(static_cast<int>(state.range(2)));
    Image src(bytes, kColourRgb, 3), mask(bytes, kColourGrey, 1);
    WorkMemoryPool pool(std::size_t{1} << 30);
    // Declared after the pool, so the binding ends before the pool is destroyed.
    const WorkMemoryPool::Scope bound(Pooled ? &pool : nullptr);
    const auto run = [&] {
        return ControlPointMaskAtLevel(level, static_cast<int>(points.size()), points.data(), 0.8f, 1.0, &kRegion,
                                       &kRect, src.buffer, src.buffer, mask.buffer);
    };
    // This untimed call lets the pool fill first; with a single timed iteration, that iteration
    // would otherwise include the first allocations. The unpooled variant skips it.
    if (Pooled && run() != IPM_OK) state.SkipWithError("ControlPointMask failed");
    for (auto _ : state) {
        if (run() != IPM_OK) state.SkipWithError("ControlPointMask failed");
        benchmark::ClobberMemory();
    }
    // The library multiplies the 24 megapixels by the iterations and divides by the time: 0.5 s
    // per iteration gives 48 MP/s.
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Args: level, bytes per sample. Output in place over the filtered image, as at full size.
void BM_BlendByMask(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0)), bytes = static_cast<int>(state.range(1));
    // The filtered image is not restored between iterations, so from the second one on the blend
    // starts from the previous output.
    Image src(bytes, kColourRgb, 3), flt(bytes, kColourRgb, 3), mask(bytes, kColourGrey, 1);
    for (auto _ : state) {
        const IPMResult status = BlendByMaskAtLevel(level, &kRect, src.buffer, flt.buffer, mask.buffer, flt.buffer);
        if (status != IPM_OK) state.SkipWithError("BlendByMask failed");
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// The order in Args must match the range() indices read in the benchmark. This makes 3 x 2 x 3 =
// 18 cases, each timed once.
void MaskArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"level", "bytes", "points"});
    for (int points : {1, 8, 32})
        for (int bytes : {1, 2})
            for (int level : {1, 2, 3}) b->Args({level, bytes, points});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

void BlendArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"level", "bytes"});
    for (int bytes : {1, 2})
        for (int level : {1, 2, 3}) b->Args({level, bytes});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// Both variants share MaskArgs, so each unpooled row has a pooled row with the same arguments to
// compare.
BENCHMARK(BM_ControlPointMask<false>)->Name("BM_ControlPointMask")->Apply(MaskArgs);
BENCHMARK(BM_ControlPointMask<true>)->Name("BM_ControlPointMaskPooled")->Apply(MaskArgs);
BENCHMARK(BM_BlendByMask)->Apply(BlendArgs);
