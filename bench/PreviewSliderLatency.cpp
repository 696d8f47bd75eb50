// How long a user waits after moving a filter's slider: the main window with every filter and
// a 24 MP photo-like image (6000 x 4000: fine texture and sensor-like noise), a real filter
// chosen, and its slider's value changed through the slider itself (the change the panel
// hears from a drag), at fit and at 100 %, at 8 and 16 bits. Each run lasts from the value
// change to the window's paint after the last visible tile showed the new effect. Opens
// windows: run under xvfb-run (see bench/CMakeLists.txt).
//
// Counters (milliseconds, medians of the runs; the time column is their mean):
//   last_ms    to the paint after the last visible tile's pass; max_ms the slowest run
//   first_ms   to the first paint that showed a tile with the new effect
//   fills_ms   to the job queue's last fill (the worker's share)
//   gui_cpu_ms the GUI thread's processor time in a run
//   worker_cpu_ms the process's other threads' processor time in a run (the filter's fills)
//   tiles      visible tiles; den the zoom's denominator (1 at 100 %)
//   paints     the preview's paints in a run; painted_mp the megapixels they covered
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/gdicmn.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IPMHost/HostPictures.h"
#include "IPMHost/IPMHostDialog.h"
#include "controls/Localization.h"
#include "controls/Slider.h"
#include "core/DynamicParameters.h"
#include "core/NotificationEvent.h"
#include "filter_host/ControlPointAreaArt.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "preview/FilterThreadManager.h"
#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewTile.h"
#include "../tests/preview/PreviewTestSupport.h"
#include "support/MainWindowBench.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

bool Pump(const std::function<bool()>& done, Clock::duration limit = std::chrono::seconds(30)) {
    return tlv::bench::PumpUntil(done, limit);
}

// A photograph's kind of picture on the full sample range: smooth shading and a few edges,
// fine texture, and noise as a sensor gives, independent per plane.
unsigned PhotoSample(int x, int y, int plane, unsigned full) {
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(plane) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const int noise = int(h % 17) - 8;
    const int shade = 40 + x * 120 / 6000 + y * 50 / 4000 + plane * 15;
    const int texture = ((x / 3 + y / 2) % 7) * 3 + ((x * x + y * 3) / 11 % 5);
    const int edge = ((x / 700 + y / 500) % 2) * 30;
    const int v = std::clamp(shade + texture + edge + noise, 0, 255);
    return full == 255 ? unsigned(v) : unsigned(v) * 257u + unsigned(h >> 24) % 257u;
}

// The main window on the image, with watches on its preview's paints and tile renders
// (bound after the preview's own handlers, so they run first and pass the events on).
struct Window {
    Window(const char* classId, int mode, bool actualPixels) : host(6000, 4000, mode) {
        const unsigned full = mode == kModeRGB16 ? 65535 : 255;
        for (int c = 0; c < 3; ++c) host.Fill(c, [=](int x, int y) { return PhotoSample(x, y, c, full); });
        manager = std::make_unique<FilterModuleManager>(nullptr, &params, wxSize(6000, 4000),
                                                        wxRect(0, 0, 6000, 4000), mode);
        manager->LoadFilterModule("", true);
        params.SetBool("disable_brush", true, false);
        params.SetString("SelectedFilter", wxString::FromUTF8(classId), false);
        setup.parameters = &params;
        setup.record = &host.record;
        setup.moduleManager = manager.get();
        // The picture is the record's: with no list of files behind it the window has no
        // file to load (it would report the first as unreadable).
        setup.imageCount = 0;
        window = new IPMHostDialog(nullptr, setup);
        window->SetSize(wxGetClientDisplayRect());  // as a user works: the window over the whole screen
        preview = window->GetPreview();
        preview->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            rendersAtPaint = renders;
            ++paints;
            const wxRect box = preview->GetUpdateRegion().GetBox();
            paintedPixels += double(box.width) * box.height;
            e.Skip();
        });
        preview->Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
            ++renders;
            e.Skip();
        }, kNotifyTileRender);
        window->Show();
        Pump([] { return false; }, std::chrono::milliseconds(300));  // the first paints
        Settle();
        if (actualPixels) {
            preview->ZoomActualPixels(3000, 2000);
            Settle();
        }
    }
    ~Window() {
        window->Destroy();
        Pump([] { return false; }, std::chrono::milliseconds(50));
    }

    bool QueueIdle() const {
        const FilterThreadManager* jobs = window->GetJobManager();
        return jobs == nullptr || (!jobs->IsBusy() && jobs->GetQueueLength() == 0);
    }
    bool Settled() const {
        if (!QueueIdle()) return false;
        for (const auto& t : preview->GetTiles())
            if (t->IsRendering()) return false;
        return true;
    }
    bool Settle() { return Pump([this] { return Settled(); }); }

    // Runs the loop from `start` until the window has painted after the last tile's pass.
    bool Measure(Clock::time_point start, double cpuStart, double guiStart) {
        Clock::time_point filled{}, shown{};
        const bool ok = Pump([&] {
            if (filled == Clock::time_point{} && QueueIdle()) filled = Clock::now();
            if (shown == Clock::time_point{} && rendersAtPaint > 0) shown = Clock::now();
            return Settled() && renders > 0 && rendersAtPaint == renders;
        });
        const auto end = Clock::now();
        const double gui = ThreadCpuMs() - guiStart;
        guiCpu.push_back(gui);
        workerCpu.push_back(ProcessCpuMs() - cpuStart - gui);
        fills.push_back(Ms(filled - start));
        first.push_back(Ms(shown - start));
        last.push_back(Ms(end - start));
        return ok;
    }

    DynamicParametersHostIPM params;
    tlv::test::PlaneHost host;
    std::unique_ptr<FilterModuleManager> manager;
    MainWindowSetup setup;
    IPMHostDialog* window = nullptr;
    Preview* preview = nullptr;
    int renders = 0, rendersAtPaint = -1;
    int paints = 0;
    double paintedPixels = 0;
    std::vector<double> fills, first, last, guiCpu, workerCpu, paintCounts, paintedMp;
};

// The named slider of the filter's panel.
Slider* FindSlider(wxWindow* w, const wxString& name) {
    if (auto* s = dynamic_cast<Slider*>(w); s && w->GetName() == name) return s;
    for (wxWindow* child : w->GetChildren())
        if (Slider* s = FindSlider(child, name)) return s;
    return nullptr;
}

void SliderToScreen(benchmark::State& state, const char* classId, const char* slider, int mode, bool actualPixels) {
    Window w(classId, mode, actualPixels);
    Slider* s = FindSlider(w.window->GetFilterHost(), slider);
    if (s == nullptr) return state.SkipWithError("no such slider");
    // Two values a little apart, in turn, as a drag passes them.
    const int low = s->GetMin() + (s->GetMax() - s->GetMin()) * 2 / 5, high = low + 7;
    int k = 0;
    for (auto _ : state) {
        w.renders = 0;
        w.rendersAtPaint = -1;
        w.paints = 0;
        w.paintedPixels = 0;
        const double cpu = ProcessCpuMs(), gui = ThreadCpuMs();
        const auto start = Clock::now();
        s->SetValue(k++ % 2 ? high : low, true);
        if (!w.Measure(start, cpu, gui)) {
            state.SkipWithError("the preview did not settle within 30 s");
            break;
        }
        state.SetIterationTime(w.last.back() / 1000);
        w.paintCounts.push_back(w.paints);
        w.paintedMp.push_back(w.paintedPixels / 1e6);
    }
    int num = 0, den = 0;
    w.preview->GetZoom(&num, &den);
    state.counters["den"] = den;
    state.counters["tiles"] = double(w.preview->GetTiles().size());
    state.counters["last_ms"] = Median(w.last);
    state.counters["max_ms"] = w.last.empty() ? 0 : *std::max_element(w.last.begin(), w.last.end());
    state.counters["first_ms"] = Median(w.first);
    state.counters["fills_ms"] = Median(w.fills);
    state.counters["gui_cpu_ms"] = Median(w.guiCpu);
    state.counters["worker_cpu_ms"] = Median(w.workerCpu);
    state.counters["paints"] = Median(w.paintCounts);
    state.counters["painted_mp"] = Median(w.paintedMp);
}

// The filters of the goal: a point filter, an area filter with wide blurs, the film grain,
// the tonal contrast and the film-type designer's preset filter.
struct Case {
    const char* name;
    const char* classId;
    const char* slider;
};
constexpr Case kCases[] = {{"ContrastOnly", "tlv3::ContrastOnly", "slider1val"},
                           {"GlamourGlow", "tlv3::GlamourGlow", "slider1val"},
                           {"FilmGrain", "tlv3::FilmGrain", "slider1val"},
                           {"TonalContrast", "tlv3::TonalContrast", "slider1val"},
                           {"FilmEffectsFT", "tlv3::FilmEffectsFT", "gammaslider"}};

}  // namespace

int main(int argc, char** argv) {
    setenv("XDG_DATA_HOME", "/tmp", 0);  // the quick-save strip reads its files there
    for (const Case& c : kCases)
        for (const int mode : {kModeRGB, kModeRGB16})
            for (const bool actual : {false, true}) {
                const std::string name = std::string("SliderToScreen/") + c.name + (mode == kModeRGB16 ? "/16bit" : "/8bit") +
                                         (actual ? "/100%" : "/fit");
                benchmark::RegisterBenchmark(name.c_str(), SliderToScreen, c.classId, c.slider, mode, actual)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(std::getenv("TLV_RUNS") ? std::atoi(std::getenv("TLV_RUNS")) : 15);
            }
    return tlv::bench::RunGuiBenchmarks(argc, argv, tlv::bench::MainWindowBenchSetup());
}
