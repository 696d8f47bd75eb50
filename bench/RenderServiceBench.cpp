// The full-size render service on a 24 MP picture, 8 and 16 bits: the same tiles on 1, 2, 4
// and 8 workers, for a light filter and the heavy ones. Wall-clock time (UseRealTime): the
// workers' CPU time is not the caller's.
//   build/bench/render_service_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "core/DynamicParameters.h"
#include "filter_host/FullSizeRenderService.h"
#include "filter_interface/FilterRegistry.h"
#include "preview/PreviewTestSupport.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// A ramp with a little noise, at either depth (16-bit samples fill their low byte too).
struct Picture {
    explicit Picture(int bps) : host(kWidth, kHeight, bps == 2 ? 11 : 3) {
        rowBytes = (size_t(kWidth) * size_t(bps) + 15) / 16 * 16;
        planeBytes = rowBytes * kHeight;
        memory.reset(new uint8_t[3 * planeBytes + 15]);
        uint8_t* data = memory.get() + (16 - reinterpret_cast<uintptr_t>(memory.get()) % 16) % 16;
        uint32_t seed = 7;
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const unsigned v8 = (x / 24 + (seed >> 28)) & 255u;
                    const unsigned v = bps == 1 ? v8 : v8 * 257u + (seed >> 8) % 257u;
                    uint8_t* at = data + size_t(p) * planeBytes + size_t(y) * rowBytes + size_t(x) * size_t(bps);
                    if (bps == 1) *at = uint8_t(v);
                    else std::memcpy(at, &v, 2);  // little-endian: the low two bytes
                    host.Set(x, y, p, v);
                }
        source = RenderSource{data, rowBytes, planeBytes, kWidth, kHeight, bps};
    }
    std::unique_ptr<uint8_t[]> memory;
    size_t rowBytes, planeBytes;
    RenderSource source;
    tlv::test::PlaneHost host;  // the picture through a host record, for the filter's prepare
};

rusage Usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u;
}

void Render(benchmark::State& state, const char* classId, int bps) {
    static Picture eight(1), sixteen(2);
    Picture& picture = bps == 2 ? sixteen : eight;
    const int workers = int(state.range(0));
    DynamicParametersHostIPM params;
    FullSizeRenderService service(workers);
    // The first image of a batch, untimed: its workers' pools are empty, so its work buffers
    // fault in page by page. Timed, it made the slow cases (one iteration) pay it in full and
    // the fast ones a share; the timed runs are the batch's later images, alike for every case.
    const long coldFaults = Usage().ru_minflt;
    const auto cold = std::chrono::steady_clock::now();
    if (service.Start(GetModuleTable(), classId, params, picture.source, &picture.host.record, nullptr)) {
        FinishedTile t;
        while (service.Next(&t)) benchmark::DoNotOptimize(t.data);
        service.Finish();
    }
    const double firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cold).count();
    const double firstFaults = double(Usage().ru_minflt - coldFaults);
    // The process's CPU time and page faults over the timed runs: on a shared machine the
    // wall-clock time alone does not say whether the workers had their cores.
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    const rusage before = Usage();
    // Start's own time: the filters made and prepared before any tile renders.
    double startSeconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        if (!service.Start(GetModuleTable(), classId, params, picture.source, &picture.host.record, nullptr)) {
            state.SkipWithError("no such filter");
            break;
        }
        startSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        FinishedTile t;
        while (service.Next(&t)) benchmark::DoNotOptimize(t.data);
        service.Finish();
    }
    const rusage after = Usage();
    const double sys = seconds(after.ru_stime) - seconds(before.ru_stime);
    const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + sys;
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms/worker"] = benchmark::Counter(cpu * 1000 / workers, benchmark::Counter::kAvgIterations);
    // Kernel time: page faults, and the threads' start and wake-ups.
    state.counters["sys_ms"] = benchmark::Counter(sys * 1000, benchmark::Counter::kAvgIterations);
    state.counters["first_ms"] = firstSeconds * 1000;
    state.counters["first_faults"] = firstFaults;
    state.counters["start_ms"] = benchmark::Counter(startSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["faults"] = benchmark::Counter(double(after.ru_minflt - before.ru_minflt), benchmark::Counter::kAvgIterations);
}

void Cases(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

// The light filter, and the heavy ones whose goal is 5x on 8 workers.
#define RENDER_CASES(name)                                                             \
    BENCHMARK_CAPTURE(Render, name##_8bit, "tlv3::" #name, 1)->Apply(Cases);          \
    BENCHMARK_CAPTURE(Render, name##_16bit, "tlv3::" #name, 2)->Apply(Cases)
RENDER_CASES(ContrastOnly);
RENDER_CASES(GlamourGlow);
RENDER_CASES(FilmGrain);
RENDER_CASES(PolaroidTransfer);
RENDER_CASES(FilmEffectsFT);
RENDER_CASES(DynamicSkinSoftener);
RENDER_CASES(TonalContrast);
RENDER_CASES(BleachBypass);
