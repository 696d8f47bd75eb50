// The curve editor's drag step and the histogram's render: both run on every pointer move
// or preview update. Needs a display: run it under xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "controls/SkinArt.h"
#include "core/HistogramData.h"
#include "core/NotificationEvent.h"
#include "dialogs/HistogramDisplay.h"
#include "dialogs/SplineControl.h"
#include "support/GuiBenchMain.h"

// One motion of a drag: the model moves the point, the control repaints at once (Update)
// and its notice is queued and delivered.
static void BM_CurveDragStep(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(240, 240));
    auto* control = new SplineControl(frame, wxID_ANY, wxPoint(10, 10), wxSize(160, 160));
    for (const char* name : {"luminance", "red", "green", "blue"}) control->AddChannel(name);
    control->SetMaxPoints(20);
    control->SetCurveName("splinecurve");
    SplineChannel* curve = control->GetCurrentCurve();
    curve->SetClampEnds(true);
    const int xs[5] = {0, 40, 80, 120, 160}, ys[5] = {160, 110, 80, 40, 0};
    for (int i = 0; i < 5; ++i) curve->SetPoint(i, wxPoint(xs[i], ys[i]));
    curve->SetPointCount(5);
    curve->ComputeCoefficients();
    long notices = 0;
    frame->Bind(EVT_NOTIFICATION, [&](NotificationEvent&) { ++notices; });
    frame->Show();
    for (int i = 0; i < 50; ++i) wxTheApp->Yield();

    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition({10 + 80, 10 + 80});
    press.m_leftDown = true;
    control->OnMouse(press);
    int step = 0;
    for (auto _ : state) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition({10 + 80 + (step % 20) - 10, 10 + 80 + ((step * 7) % 40) - 20});
        motion.m_leftDown = true;
        control->OnMouse(motion);
        control->Update();
        wxTheApp->ProcessPendingEvents();
        ++step;
    }
    state.counters["notices"] = static_cast<double>(notices);
    frame->Destroy();
    wxTheApp->Yield();
}
BENCHMARK(BM_CurveDragStep)->Unit(benchmark::kMicrosecond);

// A histogram push as the filter sends it: bins, scale, integrals and the render (graph on
// pixels, labels by DC) for the builder's 128 x 120 control, in each view.
static void BM_HistogramRender(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(200, 200));
    auto* display = new HistogramDisplay(frame, wxID_ANY, wxPoint(0, 0), wxSize(128, 120), 0, 0, 0, 0);
    std::vector<std::vector<double>> channels(4, std::vector<double>(256));
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 256; ++b) channels[k][b] = (1.0 + std::sin(b / (10.0 + k))) / 256;
    HistogramData data{4, 256, {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()},
                       nullptr};
    if (state.range(0) == 4) {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition({60, 20});
        press.m_leftDown = true;
        display->OnMouse(press);
    }
    for (auto _ : state) {
        display->SetValue("F.AdvancedHistogram", 12, &data);
        benchmark::DoNotOptimize(display->GetBitmap().GetWidth());
    }
    frame->Destroy();
    wxTheApp->Yield();
}
BENCHMARK(BM_HistogramRender)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return tlv::bench::RunGuiBenchmarks(argc, argv);
}
