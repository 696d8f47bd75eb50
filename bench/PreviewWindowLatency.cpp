// How long a slider move takes to reach the screen: a 6000 x 4000 image at fit in a
// 1600 x 1000 preview (1:4, 24 tiles), sources filled, a per-pixel tone curve as the filter,
// filled by the job queue's worker. Each run invalidates the filtered buffers as a slider
// move does and runs the event loop until every visible tile has finished its pass and the
// window has painted after the last one. Also: opening an image into the window.
// The same wait with the real filters, moved by their sliders in the main window:
// PreviewSliderLatency.cpp.
// Needs a display: run it under xvfb-run (see bench/CMakeLists.txt).
//
// Counters (milliseconds, medians of the runs; the time column is their mean):
//   first_ms  to the first paint after a tile showed the new effect
//   last_ms   to the paint after the last visible tile's pass
//   fills_ms  to the queue's last fill (the worker's share)
//   gui_cpu_ms  the GUI thread's processor time in a run
//   run1_*    the same of the first run alone (the first slider move after opening)
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

#include "core/NotificationEvent.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/Preview.h"
#include "preview/PreviewBufferFiltered.h"
#include "../tests/preview/PreviewTestSupport.h"
#include "support/GuiBenchMain.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of the calling (GUI) thread.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// A tone curve: out = table[in], the table rebuilt from the "slider" before each fill.
class CurveFilter : public tlv::test::OffsetFilter {
public:
    using OffsetFilter::OffsetFilter;
    int FillBuffer(PreviewBufferFiltered* buffer, FilterData*) override {
        const bool wide = buffer->GetImageMode() == kModeRGB16;
        const int top = wide ? 65535 : 255;
        const int lift = offset.load();
        std::vector<std::uint16_t> table(std::size_t(top) + 1);
        for (int i = 0; i <= top; ++i) table[std::size_t(i)] = std::uint16_t(std::min(top, i + lift * (top - i) / 255));
        PreviewBuffer* source = buffer->GetSource();
        unsigned char *src = nullptr, *dst = nullptr;
        int sp, sr, spl, dp, dr, dpl;
        if (!source->GetData(buffer->GetRect(), buffer->GetScale(), &src, &sp, &sr, &spl)) return 2;
        if (!buffer->GetData(buffer->GetRect(), buffer->GetScale(), &dst, &dp, &dr, &dpl)) return 3;
        const wxRect s = buffer->GetScaledRect();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const unsigned char* in = src + y * sr + x * sp + c * spl;
                    unsigned char* out = dst + y * dr + x * dp + c * dpl;
                    if (wide) {
                        std::uint16_t v;
                        std::memcpy(&v, in, 2);
                        std::memcpy(out, &table[v], 2);
                    } else {
                        *out = static_cast<unsigned char>(table[*in]);
                    }
                }
        return 0;
    }
};

struct Owner : wxEvtHandler {
    Owner() {
        Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
            if (manager && e.GetId() == kNotifyFilterJobDone)
                manager->OnJobDone(static_cast<PreviewBuffer*>(e.GetClientData()), true);
        });
    }
    FilterThreadManager* manager = nullptr;
};

bool Pump(const std::function<bool()>& done, Clock::duration limit = std::chrono::seconds(10)) {
    return tlv::bench::PumpUntil(done, limit);
}

// The window, its image and the filter's queue, with watches on the preview's paints and
// tile render events (bound after the preview's own handlers, so they run first and pass
// the events on).
struct Scene {
    Scene(int mode, int viewMode) : host(6000, 4000, mode), filter(6000, 4000, mode) {
        const unsigned full = mode == kModeRGB16 ? 65535 : 255;
        for (int c = 0; c < 3; ++c)
            host.Fill(c, [=](int x, int y) { return unsigned((x / 7 + y / 5 + c * 40) * (full / 255) % (full + 1)); });
        manager = std::make_unique<FilterThreadManager>(kNotifyFilterJobDone, &owner);
        owner.manager = manager.get();
        set = std::make_unique<ImageBufferSet>(&host.record, nullptr, &filter, 16, manager.get());
        frame = new wxFrame(nullptr, wxID_ANY, "latency", wxPoint(0, 0), wxSize(1600, 1000));
        preview = new Preview(frame, wxID_ANY, 0, 0, viewMode, &host.record, nullptr, &filter, nullptr, set.get(),
                              manager.get(), nullptr, 0, wxDefaultPosition, frame->GetClientSize(), false, 1, false, 0,
                              nullptr);
        preview->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            rendersAtPaint = renders;
            e.Skip();
        });
        preview->Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
            ++renders;
            e.Skip();
        }, kNotifyTileRender);
        frame->Show();
        Settle();
        Pump([] { return false; }, std::chrono::milliseconds(200));  // the first paints
    }
    ~Scene() {
        // At once, not at idle time: the preview refers to the buffer set and manager.
        delete frame;
    }

    bool QueueIdle() const { return !manager->IsBusy() && manager->GetQueueLength() == 0; }
    bool Settled() const {
        if (!QueueIdle()) return false;
        for (const auto& t : preview->GetTiles())
            if (t->IsRendering()) return false;
        return true;
    }
    void Settle() { Pump([this] { return Settled(); }); }

    // Runs the loop from `start` until the window has painted after the last tile's pass.
    bool Measure(Clock::time_point start) {
        Clock::time_point filled{}, shown{};
        const double cpu0 = ThreadCpuMs();
        const bool ok = Pump([&] {
            if (filled == Clock::time_point{} && QueueIdle()) filled = Clock::now();
            if (shown == Clock::time_point{} && rendersAtPaint > 0) shown = Clock::now();
            return Settled() && renders > 0 && rendersAtPaint == renders;
        });
        const auto end = Clock::now();
        gui.push_back(ThreadCpuMs() - cpu0);
        fills.push_back(Ms(filled - start));
        first.push_back(Ms(shown - start));
        last.push_back(Ms(end - start));
        return ok;
    }
    void Reset() {
        renders = 0;
        rendersAtPaint = -1;
    }
    void Report(benchmark::State& state) {
        int num = 0, den = 0;
        preview->GetZoom(&num, &den);
        state.counters["den"] = den;
        state.counters["tiles"] = static_cast<double>(preview->GetTiles().size());
        state.counters["fills_ms"] = Median(fills);
        state.counters["first_ms"] = Median(first);
        state.counters["last_ms"] = Median(last);
        state.counters["max_ms"] = last.empty() ? 0 : *std::max_element(last.begin(), last.end());
        // The first run after opening on its own: the one a user meets first.
        state.counters["run1_first_ms"] = first.empty() ? 0 : first.front();
        state.counters["run1_last_ms"] = last.empty() ? 0 : last.front();
        state.counters["gui_cpu_ms"] = Median(gui);
        state.counters["run1_gui_cpu_ms"] = gui.empty() ? 0 : gui.front();
        state.counters["run1_fills_ms"] = fills.empty() ? 0 : fills.front();
    }

    tlv::test::PlaneHost host;
    CurveFilter filter;
    Owner owner;
    std::unique_ptr<FilterThreadManager> manager;
    std::unique_ptr<ImageBufferSet> set;
    wxFrame* frame = nullptr;
    Preview* preview = nullptr;
    int renders = 0, rendersAtPaint = -1;
    std::vector<double> fills, first, last, gui;
};

// Arguments: the image mode (8- or 16-bit RGB) and the view mode (1 the effect alone, 2 side
// by side).
void BM_SliderMove(benchmark::State& state) {
    Scene scene(int(state.range(0)), int(state.range(1)));
    int lift = 0;
    for (auto _ : state) {
        scene.filter.offset = (lift = (lift + 37) % 200);
        scene.Reset();
        const auto start = Clock::now();
        scene.set->InvalidateFiltered();
        scene.preview->InvalidateFilteredBuffers(true);
        if (!scene.Measure(start)) {
            state.SkipWithError("the preview did not settle within 10 s");
            break;
        }
        state.SetIterationTime(scene.last.back() / 1000);
    }
    scene.Report(state);
    state.SetLabel(std::string(state.range(0) == kModeRGB16 ? "16-bit" : "8-bit") +
                   (state.range(1) == 2 ? ", side by side" : ""));
}
BENCHMARK(BM_SliderMove)
    ->Args({kModeRGB, 1})
    ->Args({kModeRGB16, 1})
    ->Args({kModeRGB, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Opening an image into the window: from OpenImage, with a new buffer set as a filter switch
// makes it, to the first paint showing a tile and to the whole picture.
void BM_OpenImage(benchmark::State& state) {
    Scene scene(kModeRGB, 1);
    for (auto _ : state) {
        scene.preview->CloseImage();
        scene.Settle();
        scene.Reset();
        const auto start = Clock::now();
        scene.preview->SetFilterObject(nullptr, nullptr);
        scene.set = std::make_unique<ImageBufferSet>(&scene.host.record, nullptr, &scene.filter, 16,
                                                     scene.manager.get());
        scene.preview->SetFilterObject(&scene.filter, scene.set.get());
        scene.preview->OpenImage();
        if (!scene.Measure(start)) {
            state.SkipWithError("the preview did not settle within 10 s");
            break;
        }
        state.SetIterationTime(scene.last.back() / 1000);
    }
    scene.Report(state);
}
BENCHMARK(BM_OpenImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.buildSkins = false;
    setup.activeLoop = true;
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
