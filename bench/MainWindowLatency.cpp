// The main window's two waits a user feels: opening it (construction with all 52 filters
// and a 24-megapixel image, up to the preview's first paint; goal under 1 s), and the first
// switch to each filter (its panel built and shown, a new buffer set with its 1/8 buffer
// filled; goal under 150 ms, where a click still feels immediate). Opens windows: run under
// xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "IPMHost/HostPictures.h"
#include "IPMHost/IPMHostDialog.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "filter_host/ControlPointAreaArt.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "filter_interface/FilterInterface.h"
#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "../tests/preview/PreviewTestSupport.h"
#include "support/MainWindowBench.h"

namespace {

using Clock = std::chrono::steady_clock;

// The GUI thread's processor time: on a loaded machine the wall time of a switch also
// holds the time its thread waited for a processor.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Pump() {
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->DispatchTimeout(1);
    wxTheApp->ProcessIdle();
}

// What the application has ready before it builds the window.
struct Start {
    Start() : host(6000, 4000, kModeRGB) {
        for (int c = 0; c < 3; ++c)
            host.Fill(c, [c](int x, int y) { return unsigned((x / 9 + y / 5 + c * 60) % 256); });
        manager.LoadFilterModule("", true);
        params.SetBool("disable_brush", true, false);
        setup.parameters = &params;
        setup.record = &host.record;
        setup.moduleManager = &manager;
        // The picture is the record's: with no list of files behind it the window has no
        // file to load (it would report the first as unreadable and wait on its message).
        setup.imageCount = 0;
    }
    DynamicParametersHostIPM params;
    tlv::test::PlaneHost host;
    FilterModuleManager manager{nullptr, &params, wxSize(6000, 4000), wxRect(0, 0, 6000, 4000), 3};
    MainWindowSetup setup;
};

Start* g_start = nullptr;

void BM_OpenToFirstPaint(benchmark::State& state) {
    Start& s = *g_start;
    for (auto _ : state) {
        s.params.SetString("SelectedFilter", "tlv3::ContrastOnly", false);
        const auto begin = Clock::now();
        auto* window = new IPMHostDialog(nullptr, s.setup);
        int paints = 0;
        window->GetPreview()->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& e) {
            ++paints;
            e.Skip();
        });
        window->Show();
        const auto limit = Clock::now() + std::chrono::seconds(10);
        while (paints == 0 && Clock::now() < limit) Pump();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        window->Destroy();
        Pump();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(1);

void BM_FirstSwitchToEachFilter(benchmark::State& state) {
    Start& s = *g_start;
    s.params.SetString("SelectedFilter", "tlv3::ContrastOnly", false);
    auto* window = new IPMHostDialog(nullptr, s.setup);
    window->Show();
    for (int i = 0; i < 20; ++i) Pump();
    const wxArrayString ids = window->GetFilterIds();
    std::size_t next = 0;
    double slowest = 0;
    wxString slowestId, overGoal;
    int over = 0;
    double cpuTotal = 0, cpuSlowest = 0;
    wxString cpuSlowestId;
    std::vector<std::pair<double, wxString>> times;  // wall seconds per filter
    for (auto _ : state) {
        const wxString id = ids[next++ % ids.size()];
        const auto begin = Clock::now();
        const double cpuBegin = ThreadSeconds();
        window->SelectFilter(id, false);
        window->GetFilterHost()->Update();  // the panel on the screen
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        const double cpu = ThreadSeconds() - cpuBegin;
        cpuTotal += cpu;
        if (cpu > cpuSlowest) cpuSlowest = cpu, cpuSlowestId = id;
        if (seconds > 0.150) {
            ++over;
            overGoal += wxString::Format(" %s=%.0f(cpu %.0f)", id.AfterFirst(':').AfterFirst(':'), seconds * 1000,
                                         cpu * 1000);
        }
        state.SetIterationTime(seconds);
        times.emplace_back(seconds, id.AfterFirst(':').AfterFirst(':'));
        if (seconds > slowest) slowest = seconds, slowestId = id;
        Pump();
    }
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["over_150ms"] = over;  // filters whose first switch missed the goal
    state.counters["cpu_avg_ms"] = cpuTotal * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cpu_slowest_ms"] = cpuSlowest * 1000;
    // The three slowest, to follow the ones near the goal from run to run.
    std::sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    wxString top;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, times.size()); ++i)
        top += wxString::Format(" %s=%.0f", times[i].second, times[i].first * 1000);
    state.SetLabel((slowestId + (over ? " over 150 ms:" + overGoal : wxString()) + "; most processor time: " +
                    cpuSlowestId + "; slowest:" + top)
                       .ToStdString());
    window->Destroy();
    Pump();
}
// 52 iterations: one first switch to every filter (every panel is built once).
BENCHMARK(BM_FirstSwitchToEachFilter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(52)->Repetitions(1);

// The first switch to one of the slowest filters, from ContrastOnly, on a fresh window each
// time (its panel is then built again): a case to profile and to repeat for a median.
void FirstSwitchTo(benchmark::State& state, const char* id) {
    Start& s = *g_start;
    double cpuTotal = 0;
    for (auto _ : state) {
        s.params.SetString("SelectedFilter", "tlv3::ContrastOnly", false);
        auto* window = new IPMHostDialog(nullptr, s.setup);
        window->Show();
        for (int i = 0; i < 20; ++i) Pump();
        const auto begin = Clock::now();
        const double cpuBegin = ThreadSeconds();
        window->SelectFilter(id, false);
        window->GetFilterHost()->Update();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        cpuTotal += ThreadSeconds() - cpuBegin;
        window->Destroy();
        Pump();
    }
    state.counters["cpu_ms"] = cpuTotal * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK_CAPTURE(FirstSwitchTo, BleachBypass, "tlv3::BleachBypass")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(FirstSwitchTo, TonalContrast, "tlv3::TonalContrast")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    setenv("XDG_DATA_HOME", "/tmp", 0);  // the quick-save strip reads its files there
    tlv::bench::GuiBenchSetup setup = tlv::bench::MainWindowBenchSetup([] { g_start = new Start; });
    setup.tidy = [] {
        delete g_start;
        g_start = nullptr;
    };
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
