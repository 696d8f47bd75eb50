// Opening the drop-down list of a combo box with 200 items, measured until the list has
// painted: a user clicks and expects the list at once (goal 30 ms). The list is cut to
// the screen and scrolls. Needs a display: run it under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdio>

#include "controls/ComboBox.h"
#include "controls/SkinArt.h"
#include "support/GuiBenchMain.h"

namespace {

struct Scene {
    wxFrame* frame;
    ComboBox* combo;
};

void Drain() {
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
}

Scene& TheScene() {
    static Scene scene = [] {
        Scene s;
        s.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(300, 200));
        auto* panel = new wxPanel(s.frame);
        panel->SetBackgroundColour(wxColour(53, 53, 53));
        wxArrayString items;
        for (int i = 0; i < 200; ++i) items.Add(i % 20 == 19 ? wxString() : wxString::Format("Film type %d", i));
        s.combo = new ComboBox(panel, wxID_ANY, "Film type 0", items, 0, true, wxPoint(20, 20));
        s.frame->Show();
        Drain();
        return s;
    }();
    return scene;
}

void BM_OpenPopup200(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        s.combo->Popup();
        s.combo->GetPopupControl()->GetControl()->Update();
        Drain();
        state.PauseTiming();
        s.combo->Dismiss();
        Drain();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(s.combo->GetCount());
}

}  // namespace

BENCHMARK(BM_OpenPopup200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.tidy = [] { TheScene().frame->Destroy(); };
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
