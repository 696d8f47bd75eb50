// The preview's speed: source fetches at fit zoom, the job queue's overhead, rendering,
// and building the scale-8 buffer set on every filter switch.
//   build/bench/preview_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <wx/image.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/unix/evtloop.h>

#include "../tests/preview/PreviewTestSupport.h"
#include "core/NotificationEvent.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewBufferPS.h"

namespace {

using tlv::test::OffsetFilter;
using tlv::test::PlaneHost;

PlaneHost& Photo(int mode) {
    static std::unique_ptr<PlaneHost> hosts[2];
    auto& host = hosts[mode == kModeRGB16 ? 1 : 0];
    if (!host) {
        host = std::make_unique<PlaneHost>(6000, 4000, mode);
        const unsigned full = mode == kModeRGB16 ? 65535 : 255;
        for (int c = 0; c < 3; ++c) host->Fill(c, [=](int x, int y) { return unsigned((x * 7 + y * 13 + c * 91) % (full + 1)); });
    }
    return *host;
}

// The fit-zoom source of a 6000 x 4000 photo: scale 4, fetched in tiles and averaged.
void BM_FitZoomSource(benchmark::State& state) {
    const int mode = int(state.range(0));
    PlaneHost& host = Photo(mode);
    for (auto _ : state) {
        PreviewBufferPS buffer(wxRect(0, 0, 6000, 4000), 4, 0, mode, &host.record, true);
        buffer.Prepare();
        benchmark::DoNotOptimize(buffer.Fill());
    }
    state.SetLabel(mode == kModeRGB ? "8-bit" : "16-bit");
}
BENCHMARK(BM_FitZoomSource)->Arg(kModeRGB)->Arg(kModeRGB16)->Unit(benchmark::kMillisecond);

// The peer: a bare 4 x 4 box average of the same planes into one packed output.
template <class T>
void BoxAverage(const T* planes, std::size_t planeSize, int width, int height, T* out) {
    const int w = width / 4, h = height / 4;
    for (int c = 0; c < 3; ++c) {
        const T* p = planes + c * planeSize;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) sum += p[std::size_t(y * 4 + j) * width + x * 4 + i];
                out[(std::size_t(y) * w + x) * 3 + c] = T(sum / 16);
            }
        }
    }
}
void BM_BareBoxAverage(benchmark::State& state) {
    const int mode = int(state.range(0));
    PlaneHost& host = Photo(mode);
    HostFilterRecord::SetInRect(&host.record, wxRect(0, 0, 6000, 4000));
    host.record.inLoPlane = 0;
    host.record.advanceState(&host.record);
    const std::size_t planeSize = std::size_t(6000) * 4000;
    if (mode == kModeRGB) {
        std::vector<std::uint8_t> out(1500 * 1000 * 3);
        for (auto _ : state) {
            BoxAverage(static_cast<const std::uint8_t*>(host.record.inData), planeSize, 6000, 4000, out.data());
            benchmark::ClobberMemory();
        }
    } else {
        std::vector<std::uint16_t> out(1500 * 1000 * 3);
        for (auto _ : state) {
            BoxAverage(static_cast<const std::uint16_t*>(host.record.inData), planeSize, 6000, 4000, out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel(mode == kModeRGB ? "8-bit" : "16-bit");
}
BENCHMARK(BM_BareBoxAverage)->Arg(kModeRGB)->Arg(kModeRGB16)->Unit(benchmark::kMillisecond);

// 24 filtered buffers of 256 x 256 over one source.
struct Jobs {
    PlaneHost host{1536, 1024, kModeRGB};
    OffsetFilter filter{1536, 1024, kModeRGB};
    std::vector<std::unique_ptr<PreviewBufferPS>> sources;
    std::vector<std::unique_ptr<PreviewBufferFiltered>> buffers;
    Jobs() {
        host.Fill(0, [](int x, int y) { return unsigned(x ^ y) & 255u; });
        for (int i = 0; i < 24; ++i) {
            const wxRect r((i % 6) * 256, (i / 6) * 256, 256, 256);
            sources.push_back(std::make_unique<PreviewBufferPS>(r, 1, 0, kModeRGB, &host.record, false));
            sources.back()->Prepare();
            sources.back()->Fill();
            buffers.push_back(std::make_unique<PreviewBufferFiltered>(r, 1, 0, kModeRGB, r, sources.back().get(),
                                                                      &filter, nullptr, wxSize(1536, 1024)));
            buffers.back()->Prepare();
            buffers.back()->Fill();
        }
    }
};

void BM_JobsCalledDirectly(benchmark::State& state) {
    Jobs jobs;
    for (auto _ : state) {
        for (auto& b : jobs.buffers) {
            b->Invalidate(false);
            b->Prepare();
            b->Fill();
        }
    }
    state.counters["per_job_us"] = benchmark::Counter(24, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_JobsCalledDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobsQueued(benchmark::State& state) {
    Jobs jobs;
    FilterThreadManager manager(kNotifyFilterJobDone, nullptr);
    for (auto _ : state) {
        for (auto& b : jobs.buffers) {
            b->Invalidate(false);
            manager.Enqueue(b.get());
        }
        manager.ScheduleNext();
        // Waits for the worker's notices as a main loop does: spinning here would take the
        // processor from the lower-priority worker and time the machine's load instead.
        while (manager.IsBusy() || manager.GetQueueLength() > 0) {
            wxTheApp->ProcessPendingEvents();
            if (manager.IsBusy() || manager.GetQueueLength() > 0) wxEventLoopBase::GetActive()->DispatchTimeout(1);
        }
    }
    state.counters["per_job_us"] = benchmark::Counter(24, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_JobsQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderJobs(benchmark::State& state) {
    Jobs jobs;
    const int view = int(state.range(0));
    wxImage image(256, 256);
    for (auto _ : state) {
        for (auto& b : jobs.buffers) b->Render(image, b->GetRect(), 1, 1, view);
        benchmark::ClobberMemory();
    }
    state.SetLabel(view == 0 ? "composite" : view == 11 ? "luminance" : "difference over source");
}
BENCHMARK(BM_RenderJobs)->Arg(0)->Arg(11)->Arg(22)->Unit(benchmark::kMillisecond);

// What the main window does on every filter switch: a new scale-8 set, filter run once.
void BM_BufferSetScale8(benchmark::State& state) {
    PlaneHost& host = Photo(kModeRGB);
    OffsetFilter filter(6000, 4000, kModeRGB);
    for (auto _ : state) {
        ImageBufferSet set(&host.record, nullptr, &filter, 8, nullptr);
        benchmark::DoNotOptimize(set.GetFilteredBuffer());
    }
}
BENCHMARK(BM_BufferSetScale8)->Unit(benchmark::kMillisecond);

// The same on a switch to another filter over the same image: the new set copies the
// previous set's source and mask instead of fetching the image again.
void BM_BufferSetScale8AfterSwitch(benchmark::State& state) {
    PlaneHost& host = Photo(kModeRGB);
    OffsetFilter filter(6000, 4000, kModeRGB);
    const ImageBufferSet previous(&host.record, nullptr, &filter, 8, nullptr);
    for (auto _ : state) {
        ImageBufferSet set(&host.record, nullptr, &filter, 8, nullptr, &previous);
        benchmark::DoNotOptimize(set.GetFilteredBuffer());
    }
}
BENCHMARK(BM_BufferSetScale8AfterSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;  // the job queue's notifications need wx's event machinery
    wxConsoleEventLoop loop;  // woken by the worker's queued notices
    wxEventLoopActivator active(&loop);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
