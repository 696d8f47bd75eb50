// One scroll step of a fold panel of 40 sections holding 200 controls, a long side panel:
// the container moves as one, so a step should cost well under a quarter of a 60-Hz frame
// (4 ms). Needs a display: run it under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <cstdio>
#include <cstdlib>

#include "controls/CheckBox.h"
#include "controls/FoldPanel.h"
#include "controls/ProgressBar.h"
#include "controls/Separator.h"
#include "controls/SkinArt.h"
#include "controls/TextualButton.h"
#include "support/GuiBenchMain.h"

namespace {

struct Scene {
    wxFrame* frame;
    FoldPanel* panel;
    int controls = 0;
};

Scene& TheScene() {
    static Scene scene = [] {
        Scene s;
        s.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(300, 700));
        s.panel = new FoldPanel(s.frame, 0, false);
        for (int section = 0; section < 40; ++section) {
            auto* content = new wxPanel(s.frame);
            content->SetBackgroundColour(wxColour(41, 41, 41));
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(new TextualButton(content, wxID_ANY, "Apply", "", 0), 0, wxALL, 1);
            sizer->Add(new CheckBox(content, wxID_ANY, "Protect skin", true), 0, wxALL, 1);
            sizer->Add(new CheckBox(content, wxID_ANY, "Keep colour", false), 0, wxALL, 1);
            sizer->Add(new Separator(content, wxID_ANY, wxHORIZONTAL, 0, wxDefaultPosition, wxSize(100, -1)), 0,
                       wxEXPAND | wxALL, 1);
            sizer->Add(new ProgressBar(content, wxID_ANY), 0, wxEXPAND | wxALL, 1);
            content->SetSizer(sizer);
            s.controls += 5;
            s.panel->AddSection(wxString::Format("Section %d", section + 1), content, true, 4, 4, 4, 4, nullptr,
                                nullptr, false, section % 2 == 1, section % 2 == 1, "", "", "");
        }
        s.frame->Show();
        s.panel->SetSize(s.frame->GetClientSize());
        s.panel->UpdateLayout();
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        return s;
    }();
    return scene;
}

void Drain() {
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
}

int NextStep(const Scene& s, int& step) {
    const int next = s.panel->GetViewStart().y + step;
    if (next <= 0 || next >= s.panel->GetVirtualHeight() - s.panel->GetPageHeight()) step = -step;
    return s.panel->GetViewStart().y + step;
}

// The step alone: the panel's position, the container's move and the bar's update.
void BM_FoldPanelScrollStep(benchmark::State& state) {
    Scene& s = TheScene();
    int step = 10;
    long moved = 0;
    for (auto _ : state) {
        const int before = s.panel->GetViewStart().y;
        s.panel->ScrollTo(NextStep(s, step));
        state.PauseTiming();
        moved += std::abs(s.panel->GetViewStart().y - before);
        Drain();
        state.ResumeTiming();
    }
    // Proves the steps moved the content: 10 px each.
    state.counters["px/step"] = benchmark::Counter(double(moved), benchmark::Counter::kAvgIterations);
    state.counters["sections"] = 40;
    state.counters["controls"] = s.controls;
}

// The step and the repaint it causes, handled to the end.
void BM_FoldPanelScrollStepAndRepaint(benchmark::State& state) {
    Scene& s = TheScene();
    int step = 10;
    for (auto _ : state) {
        s.panel->ScrollTo(NextStep(s, step));
        s.panel->Update();
        Drain();
    }
    state.counters["controls"] = s.controls;
}

// Closing and opening a section: hide, re-layout of the 40 sections, the owner told.
void BM_FoldPanelToggleSection(benchmark::State& state) {
    Scene& s = TheScene();
    bool open = false;
    for (auto _ : state) {
        s.panel->OpenSection(nullptr, open);
        open = !open;
        state.PauseTiming();
        Drain();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_FoldPanelScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldPanelScrollStepAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldPanelToggleSection)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.tidy = [] { TheScene().frame->Destroy(); };
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
