// The preview's tools under the mouse: one step of a control-point drag among 20 points (the
// hover hit test over all of them, the motion through the tool to OnDrag, the notices and the
// repaint up to the screen), which must stay well below the ~8 ms between motion events; and
// the navigator following a scroll of the main preview (its frame moved, its preview
// repainted). Opens windows: run under xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <chrono>
#include <cstdio>

#include "controls/SkinArt.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewChildGenericControlPoint.h"
#include "../tests/preview/PreviewTestSupport.h"
#include "support/GuiBenchMain.h"

namespace {

// Without a running main loop the toolkit's Pending answers false: dispatch on the loop that
// main activates, as the GUI tests do.
void Pump() {
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->DispatchTimeout(1);
    wxTheApp->ProcessIdle();
}

void Settle(Preview* preview) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        bool busy = false;
        for (const auto& t : preview->GetTiles()) busy = busy || t->IsRendering();
        if (!busy || std::chrono::steady_clock::now() > limit) break;
        Pump();
    }
    Pump();
}

// Pumps until the window painted again (the repaint asked for reached the screen).
void UntilPainted(Preview* preview, const int& paints, int before) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    preview->Update();
    while (paints == before && std::chrono::steady_clock::now() < limit) Pump();
}

int CountPaints(Preview* preview, int& paints) {
    preview->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    return 0;
}

void Mouse(Preview* preview, wxEventType type, wxPoint at) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.SetEventObject(preview);
    preview->GetEventHandler()->ProcessEvent(e);
}

void BM_ControlPointDragStep(benchmark::State& state) {
    tlv::test::PlaneHost host(3000, 2000, kModeRGB);
    for (int c = 0; c < 3; ++c) host.Fill(c, [c](int x, int y) { return unsigned((x / 7 + y / 5 + c * 40) % 256); });
    ControlPointType type("brush", "Brush");
    type.AddSlider("amount", "Amount", "How much", 0, 100, "%", "none", "full", 1, 1);
    type.AddSlider("soft", "Softness", "Soft edge", 0, 1, "", "", "", 0, 0);
    ControlPointTypeMap types{{"brush", &type}};
    SetSizeSliderMaximum(2700);
    PreviewChildObjectList points(1, "points");
    PreviewChildObjectList* lists[1] = {&points};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(0, 0), wxSize(1400, 900));
    auto* preview = new Preview(frame, wxID_ANY, 1, 1, 1, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                                lists, 1, wxDefaultPosition, frame->GetClientSize(), false, 0, false, 0, nullptr);
    preview->SetTool(2);
    frame->Show();
    Settle(preview);
    PreviewChildGenericControlPoint* dragged = nullptr;
    for (int i = 0; i < 20; ++i) {
        auto* p = new PreviewChildGenericControlPoint(&points, wxRect(0, 0, 3000, 2000), frame->GetFont(),
                                                      wxPoint(100 + (i % 5) * 220, 100 + (i / 5) * 170), types,
                                                      "brush");
        p->SetValue("size", 150);
        if (i == 7) dragged = p;
    }
    const wxPoint start = dragged->GetPosition() + preview->GetPaneRect(1).GetTopLeft();
    Mouse(preview, wxEVT_MOTION, start);
    Mouse(preview, wxEVT_LEFT_DOWN, start);
    Settle(preview);
    int paints = 0;
    CountPaints(preview, paints);
    int step = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const int before = paints;
        const wxPoint at = start + wxPoint((step % 40) - 20, (step % 30) - 15);
        ++step;
        PreviewChildObject* hit = nullptr;
        preview->HitTestTools(at, &hit);  // what a hover costs with 20 points
        Mouse(preview, wxEVT_MOTION, at);
        UntilPainted(preview, paints, before);  // the repaint the notices asked for
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    Mouse(preview, wxEVT_LEFT_UP, start);
    state.counters["points"] = points.GetCount();
    state.counters["paints"] = paints;
    points.RemoveListener(preview);
    frame->Destroy();
    Pump();
}
BENCHMARK(BM_ControlPointDragStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(1);

void BM_NavigatorFollowsScroll(benchmark::State& state) {
    tlv::test::PlaneHost host(6000, 4000, kModeRGB);
    for (int c = 0; c < 3; ++c) host.Fill(c, [c](int x, int y) { return unsigned((x / 9 + y / 3 + c * 40) % 256); });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "navigator", wxPoint(0, 0), wxSize(1400, 900));
    auto* main = new Preview(frame, wxID_ANY, 1, 1, 0, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, 0, wxPoint(0, 0), wxSize(1200, 900), false, 0, false, 0, nullptr);
    auto* nav = new Navigator(frame, wxID_ANY, 1002, wxPoint(1210, 0), wxSize(180, 186), &host.record, nullptr,
                              nullptr, nullptr, nullptr, "Main.View", nullptr, nullptr, nullptr, false);
    nav->SetSize(wxSize(180, 186));
    main->SetNavigator(nav);
    nav->SetMainPreview(main);
    frame->Show();
    Settle(nav->GetPreview());
    Settle(main);
    int paints = 0;
    CountPaints(nav->GetPreview(), paints);
    int step = 0;
    for (auto _ : state) {
        const int before = paints;
        const wxRect visible(200 + (step % 50) * 60, 300 + (step % 17) * 50, 1200, 900);
        ++step;
        const auto begin = std::chrono::steady_clock::now();
        nav->OnMainViewChanged(main, visible);  // what the main preview's layout calls
        UntilPainted(nav->GetPreview(), paints, before);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["paints"] = paints;
    main->ClearNavigator();
    frame->Destroy();
    Pump();
}
BENCHMARK(BM_NavigatorFollowsScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.registerPainters = PreviewArt::Register;
    setup.activeLoop = true;
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
