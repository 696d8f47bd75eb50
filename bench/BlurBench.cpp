// The host's box and Gaussian blurs over a whole 6000 x 4000 RGB image, per implementation
// level and sample depth, single-threaded. Counter MP/s: megapixels blurred per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/BoxBlur.h"
#include "core/GaussianBlur.h"

namespace {

// Times the host's blurs on noise held in memory. Each case takes its source from Image, which
// builds both sample depths on the first call and keeps them for every later case, then allocates
// a destination and calls one implementation through a level-indexed table. Box and Gaussian share
// the BM_Blur template, and Args supplies the combinations to run.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// One tile of noise-like samples, the same every run.
OwnedImageBuffer NoiseImage(int bytes) {
    const int rowStride = kWidth * bytes;
    // The stride stays an int: at two bytes a sample it is 12000 * 4000 = 48,000,000.
    const int planeStride = rowStride * kHeight;
    const std::size_t size = static_cast<std::size_t>(planeStride) * 3 + 15;
    std::uint8_t* data = AllocateTileMemory(size);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 214013u + 2531011u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after short
        // periods.
        data[i] = static_cast<std::uint8_t>(state >> 16);
    }
    return OwnedImageBuffer(NewImageBufferTile(kWidth, kHeight, 0, 0, kWidth, kHeight, kColourRgb, bytes, rowStride,
                                        planeStride, data, false));
}

const OwnedImageBuffer& Image(int bytes) {
    static const OwnedImageBuffer images[2] = {NoiseImage(1), NoiseImage(2)};
    // The depth is the index, so bytes must be 1 or 2.
    return images[bytes - 1];
}

using BoxLevel = IPMResult (*)(const BoxBlurArgs&);
using GaussianLevel = IPMResult (*)(const GaussianBlurArgs&);
// A level indexes these tables and kLevelNames alike, so their orders must agree.
constexpr BoxLevel kBoxLevels[] = {BoxBlurColorPlain, BoxBlurColorSse, BoxBlurColorSse2};
constexpr GaussianLevel kGaussianLevels[] = {GaussianBlurPlain, GaussianBlurSse, GaussianBlurSse2,
                                             GaussianBlurSse2Wide};
const char* const kLevelNames[] = {"plain", "sse", "sse2", "sse2 wide"};

// Arguments: sample bytes, radius or sigma, level (0 plain, 1 SSE, 2 SSE2, 3 SSE2 eight
// lanes wide: the Gaussian only).
template <bool Box>
void BM_Blur(benchmark::State& state) {
    const int bytes = static_cast<int>(state.range(0));
    const double radius = static_cast<double>(state.range(1));
    const int level = static_cast<int>(state.range(2));
    ImageBuffer* source = Image(bytes).get();
    const TileRect rect{0, 0, kWidth, kHeight};
    // Allocated before the loop, so its cost stays out of the timing.
    const OwnedImageBuffer destination(NewWorkBuffer(source, rect));
    for (auto _ : state) {
        const IPMResult status = Box ? kBoxLevels[level]({source, destination.get(), radius, &rect})
                                     : kGaussianLevels[level]({source, destination.get(), radius, &rect});
        if (status != IPM_OK) state.SkipWithError("blur failed");
    }
    state.SetLabel(kLevelNames[level]);
    // Each iteration counts as 24 megapixels; one taking 120 ms would report 200 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

template <int Levels>
void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bytes", "radius", "level"})->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int bytes : {1, 2})
        for (int radius : {2, 10, 40, 50})
            for (int level = 0; level < Levels; ++level) b->Args({bytes, radius, level});
}

// Levels must equal the table's length: 3 here, 4 for the Gaussian.
BENCHMARK(BM_Blur<true>)->Name("BoxBlur")->Apply(Args<3>);
BENCHMARK(BM_Blur<false>)->Name("GaussianBlur")->Apply(Args<4>);

}  // namespace
