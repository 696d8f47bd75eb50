// Every registered filter at its defaults over a 6000 x 4000 image, at 8 and 16 bits and
// every level, in megapixels per second. New filters are picked up by themselves:
//   build/bench/filter_bench --benchmark_counters_tabular=true [--benchmark_filter=ContrastOnly]
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DynamicParameters.h"
#include "core/WorkMemoryPool.h"
#include "filter_host/IPMHost.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/ChannelHistograms.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/KernelPass.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

struct Image {
    explicit Image(int bytesPerSample) {
        const int rowStride = (kWidth * bytesPerSample + 63) / 64 * 64;
        const int planeStride = rowStride * kHeight;
        std::uint8_t* data = AllocateTileMemory(static_cast<std::size_t>(planeStride) * 3 + 16);
        buffer = NewImageBufferTile(kWidth, kHeight, 0, 0, kWidth, kHeight, kColourRgb, bytesPerSample, rowStride,
                                    planeStride, data, false);
        for (int k = 0; k < 3; ++k)  // a smooth, varied picture so curves see every tone
            for (int y = 0; y < kHeight; ++y) {
                std::uint8_t* row = buffer->tileData[0] + k * planeStride + y * rowStride;
                for (int x = 0; x < kWidth * bytesPerSample; ++x) row[x] = static_cast<std::uint8_t>(x * (k + 1) + y);
            }
    }
    ~Image() { FreeImageBuffer(buffer); }
    ImageBuffer* buffer;
};

// One source and one destination per depth, made on first use and kept for the run.
std::pair<ImageBuffer*, ImageBuffer*> Images(int bytesPerSample) {
    static std::unique_ptr<Image> images[2][2];
    auto& pair = images[bytesPerSample - 1];
    if (!pair[0]) {
        pair[0] = std::make_unique<Image>(bytesPerSample);
        pair[1] = std::make_unique<Image>(bytesPerSample);
    }
    return {pair[0]->buffer, pair[1]->buffer};
}

// A second destination per depth, for the passes that fill two buffers at once.
ImageBuffer* SecondDestination(int bytesPerSample) {
    static std::unique_ptr<Image> images[2];
    auto& image = images[bytesPerSample - 1];
    if (!image) image = std::make_unique<Image>(bytesPerSample);
    return image->buffer;
}

// With `pooled`, the thread's work memory is kept from one call to the next, as the render
// service's workers keep theirs (the pool is large enough for full-size work buffers).
// `ints` are set after the filter is made, which writes its defaults, and before it is
// prepared (such as a method other than the default).
void RunFilter(benchmark::State& state, std::string classId, ImplementationLevel level, int bytesPerSample,
               bool pooled, std::vector<std::pair<std::string, int>> ints) {
    WorkMemoryPool pool(std::size_t{6} << 30);
    const WorkMemoryPool::Scope bound(pooled ? &pool : nullptr);
    DynamicParameters params;
    IPMHost host(nullptr, wxString::FromUTF8(classId), &params);
    FilterInterface* f = GetModuleTable()->createfilter(host.GetInterface(), classId.c_str());
    if (f == nullptr) {
        state.SkipWithError("not created");
        return;
    }
    for (const auto& [name, value] : ints) params.SetInt(wxString::FromUTF8(classId + "." + name), value, false);
    const auto [src, dst] = Images(bytesPerSample);
    PrepareRequest prep{src, 0, 1.0, 1, 0, 1, 0, 0};
    ProcessRequest rq{src, dst, {0, 0, kWidth, kHeight}, 1.0, 4, 0};
    ScopedKernelLevel use(level);
    int status = f->prepare(f, &prep);
    if (pooled) status |= f->process(f, &rq);  // fills the pool, as earlier calls of a host's worker have
    for (auto _ : state) status |= f->process(f, &rq);
    if (status != IPM_OK) state.SkipWithError("filter failed");
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
    f->destroy(f, nullptr);
}

// The yardsticks of the point filters, over the same images: a plain planar lookup-table
// loop (one table per depth, one lookup per sample) and a copy of the bytes.
void LookupTableLoop(benchmark::State& state, int bytesPerSample) {
    const auto [src, dst] = Images(bytesPerSample);
    const int rowStride = src->rowStrides[0], planeStride = src->planeStrides[0];
    std::vector<std::uint16_t> table(bytesPerSample == 1 ? 256 : 65536);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint16_t>(table.size() - 1 - i / 2);  // any table does
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k)
            for (int y = 0; y < kHeight; ++y) {
                const std::uint8_t* in = src->tileData[0] + k * planeStride + y * rowStride;
                std::uint8_t* out = dst->tileData[0] + k * planeStride + y * rowStride;
                if (bytesPerSample == 1) {
                    for (int x = 0; x < kWidth; ++x) out[x] = static_cast<std::uint8_t>(table[in[x]]);
                } else {
                    const auto* in16 = reinterpret_cast<const std::uint16_t*>(in);
                    auto* out16 = reinterpret_cast<std::uint16_t*>(out);
                    for (int x = 0; x < kWidth; ++x) out16[x] = table[in16[x]];
                }
            }
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// The look-ups of Solarization's default method alone, in the yardstick's plain loop: one on
// the pixel's weighted mean, then one a sample at an index that adds its result. Four
// look-ups a pixel where the yardstick has three; no arithmetic beyond the indices.
void DependentLookupLoop(benchmark::State& state, int bytesPerSample) {
    const auto [src, dst] = Images(bytesPerSample);
    const int rowStride = src->rowStrides[0], planeStride = src->planeStrides[0];
    const int shift = bytesPerSample == 1 ? 0 : 8;
    std::vector<std::uint16_t> first(256), second(512);
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint16_t>((i * 7) & 255);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<std::uint16_t>(second.size() - 1 - i);
    auto run = [&](auto sample) {
        using S = decltype(sample);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* row = src->tileData[0] + y * rowStride;
            const S* in[3];
            S* out[3];
            for (int k = 0; k < 3; ++k) {
                in[k] = reinterpret_cast<const S*>(row + k * planeStride);
                out[k] = reinterpret_cast<S*>(dst->tileData[0] + k * planeStride + y * rowStride);
            }
            for (int x = 0; x < kWidth; ++x) {
                const int r = in[0][x] >> shift, g = in[1][x] >> shift, b = in[2][x] >> shift;
                const int f = first[(2 * r + g + b) >> 2];
                out[0][x] = static_cast<S>(second[f + r]);
                out[1][x] = static_cast<S>(second[f + g]);
                out[2][x] = static_cast<S>(second[f + b]);
            }
        }
    };
    for (auto _ : state) {
        if (bytesPerSample == 1) run(std::uint8_t{});
        else run(std::uint16_t{});
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void MemoryCopy(benchmark::State& state, int bytesPerSample) {
    const auto [src, dst] = Images(bytesPerSample);
    const std::size_t bytes = static_cast<std::size_t>(src->planeStrides[0]) * 3;
    for (auto _ : state) {
        std::memcpy(dst->tileData[0], src->tileData[0], bytes);
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// The frame's other row loops on their own, with light per-pixel work, so the loop's shape
// shows: a two-buffer pass over the source (as the transfer filter's field pass) and a
// read-only visit (the channel histograms).
void FramePass(benchmark::State& state, int bytesPerSample) {
    const auto [src, dst] = Images(bytesPerSample);
    ImageBuffer* second = SecondDestination(bytesPerSample);
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::ContrastOnly", &params);
    const HostProxy proxy(host.GetInterface());
    const TileRect all{0, 0, kWidth, kHeight};
    const ProcessRequest rq{src, dst, all, 1.0, 4, 0};
    int status = IPM_OK;
    for (auto _ : state) {
        status |= DispatchKernel(rq, [&](auto variant) {
            KernelRowReader in;
            if (const int st = in.Open(src, all); st != IPM_OK) return st;
            auto px = [](int x, int y, Rgb s) {
                return std::array<Rgb, 2>{Rgb{s.g, s.r, s.b}, Rgb{(x + s.r) >> 1, (y + s.g) >> 1, s.b - 100}};
            };
            return KernelPass<decltype(variant)>(proxy, all, std::array{dst, second}, px, in);
        });
        benchmark::ClobberMemory();
    }
    if (status != IPM_OK) state.SkipWithError("pass failed");
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// The point filters' row loop with a functor that keeps every pixel: what the frame itself
// costs (reading, scaling in and out, writing), beside the memory copy.
template <class Sample>
struct KeepPixel {
    Rgb operator()(Rgb in) const { return in; }
};

void FrameRows(benchmark::State& state, int bytesPerSample) {
    const auto [src, dst] = Images(bytesPerSample);
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::ContrastOnly", &params);
    const HostProxy proxy(host.GetInterface());
    const ProcessRequest rq{src, dst, {0, 0, kWidth, kHeight}, 1.0, 4, 0};
    int status = IPM_OK;
    for (auto _ : state) {
        status |= DispatchKernel(rq, [&](auto variant) {
            using V = decltype(variant);
            return KernelRows<V>(rq, proxy, KeepPixel<typename V::Sample>{});
        });
        benchmark::ClobberMemory();
    }
    if (status != IPM_OK) state.SkipWithError("rows failed");
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void FrameVisit(benchmark::State& state, int bytesPerSample) {
    ImageBuffer* src = Images(bytesPerSample).first;
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::ContrastOnly", &params);
    ChannelHistograms h;
    int status = IPM_OK;
    for (auto _ : state) {
        status |= CountChannels(src, HostProxy(host.GetInterface()), h);
        benchmark::DoNotOptimize(h.pixels);
    }
    if (status != IPM_OK) state.SkipWithError("visit failed");
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    // Registered here, after static initialization has filled the filter registry.
    const struct {
        const char* name;
        ImplementationLevel level;
    } kLevels[] = {{"ANSIC", kImplAnsiC}, {"SSE", kImplSse}, {"SSE2", kImplSse2}};
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        for (int bps : {1, 2})
            for (const auto& l : kLevels) {
                const std::string name = std::string(n->classId).substr(6) + "/" + std::to_string(8 * bps) + "bit/" + l.name;
                benchmark::RegisterBenchmark(name.c_str(), RunFilter, std::string(n->classId), l.level, bps, false,
                                             std::vector<std::pair<std::string, int>>{})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        for (int bps : {1, 2}) {
            const std::string name = "Pooled/" + std::string(n->classId).substr(6) + "/" + std::to_string(8 * bps) + "bit/SSE2";
            benchmark::RegisterBenchmark(name.c_str(), RunFilter, std::string(n->classId), kImplSse2, bps, true,
                                         std::vector<std::pair<std::string, int>>{})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    // Solarization's twelve methods each run their own pixel loop (7 is the group header).
    for (int method = 1; method <= 13; ++method)
        for (int bps : {1, 2}) {
            if (method == 7) continue;
            const std::string name = "SolarizationMethod/" + std::to_string(method) + "/" + std::to_string(8 * bps) + "bit/SSE2";
            benchmark::RegisterBenchmark(name.c_str(), RunFilter, std::string("tlv3::Solarization"), kImplSse2, bps,
                                         false, std::vector<std::pair<std::string, int>>{{"popup", method}})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    // Film grain with grain saturation and medium grain: every noise layer reads its channels'
    // own entries, and the layers are blurred.
    for (int bps : {1, 2}) {
        const std::string name = "FilmGrainSaturation/" + std::to_string(8 * bps) + "bit/SSE2";
        benchmark::RegisterBenchmark(name.c_str(), RunFilter, std::string("tlv3::FilmGrain"), kImplSse2, bps, false,
                                     std::vector<std::pair<std::string, int>>{{"slider4val", 50}, {"popup", 2}})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (int bps : {1, 2}) {
        const std::string depth = std::to_string(8 * bps) + "bit";
        benchmark::RegisterBenchmark(("Yardstick/LookupTable/" + depth).c_str(), LookupTableLoop, bps)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Yardstick/DependentLookups/" + depth).c_str(), DependentLookupLoop, bps)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Yardstick/MemoryCopy/" + depth).c_str(), MemoryCopy, bps)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Frame/Pass/" + depth).c_str(), FramePass, bps)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Frame/Rows/" + depth).c_str(), FrameRows, bps)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Frame/Visit/" + depth).c_str(), FrameVisit, bps)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
