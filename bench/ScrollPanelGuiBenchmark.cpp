// One scroll step of a scroll panel holding 40 sections of 200 controls, the size of a
// long side panel: the content moves as one, so a step should cost well under a
// quarter of a 60-Hz frame (4 ms). Needs a display: run it under xvfb-run.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <cstdio>

#include "controls/CheckBox.h"
#include "controls/ProgressBar.h"
#include "controls/ScrollPanel.h"
#include "controls/Separator.h"
#include "controls/SkinArt.h"
#include "controls/TextualButton.h"
#include "support/GuiBenchMain.h"

namespace {

struct Scene {
    wxFrame* frame;
    ScrollPanel* panel;
    int controls = 0;
};

Scene& TheScene() {
    static Scene scene = [] {
        Scene s;
        s.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(300, 700));
        s.panel = new ScrollPanel(s.frame, 0, false);
        auto* content = new wxPanel(s.panel);
        content->SetBackgroundColour(wxColour(53, 53, 53));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (int section = 0; section < 40; ++section) {
            sizer->Add(new TextualButton(content, wxID_ANY, "Section", "", 0), 0, wxALL, 1);
            sizer->Add(new CheckBox(content, wxID_ANY, "Protect skin", true), 0, wxALL, 1);
            sizer->Add(new CheckBox(content, wxID_ANY, "Keep colour", false), 0, wxALL, 1);
            sizer->Add(new Separator(content, wxID_ANY, wxHORIZONTAL, 0, wxDefaultPosition, wxSize(100, -1)), 0,
                       wxEXPAND | wxALL, 1);
            sizer->Add(new ProgressBar(content, wxID_ANY), 0, wxEXPAND | wxALL, 1);
            s.controls += 5;
        }
        content->SetSizer(sizer);
        s.panel->SetContentWindow(content);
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

// The step alone: the panel's position, the content's move and the bar's update.
void BM_ScrollStep(benchmark::State& state) {
    Scene& s = TheScene();
    int step = 10;
    for (auto _ : state) {
        const int next = s.panel->GetViewStart().y + step;
        if (next <= 0 || next >= s.panel->GetVirtualHeight() - s.panel->GetPageHeight()) step = -step;
        s.panel->ScrollTo(s.panel->GetViewStart().y + step);
        state.PauseTiming();
        Drain();
        state.ResumeTiming();
    }
    state.counters["controls"] = s.controls;
}

// The step and the repaint it causes, handled to the end.
void BM_ScrollStepAndRepaint(benchmark::State& state) {
    Scene& s = TheScene();
    int step = 10;
    for (auto _ : state) {
        const int next = s.panel->GetViewStart().y + step;
        if (next <= 0 || next >= s.panel->GetVirtualHeight() - s.panel->GetPageHeight()) step = -step;
        s.panel->ScrollTo(s.panel->GetViewStart().y + step);
        s.panel->Update();
        Drain();
    }
    state.counters["controls"] = s.controls;
}

}  // namespace

BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStepAndRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.tidy = [] { TheScene().frame->Destroy(); };
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
