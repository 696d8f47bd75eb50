// Building a filter panel of 60 owner-drawn controls and laying it out, as a filter
// switch does, beside the same number of the toolkit's own controls. Needs a display:
// run it under xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "controls/CheckBox.h"
#include "controls/ColourButton.h"
#include "controls/DialogButton.h"
#include "controls/ProgressBar.h"
#include "controls/Separator.h"
#include "controls/SkinArt.h"
#include "controls/TextCtrl.h"
#include "controls/TextualButton.h"
#include "controls/Twirler.h"
#include "support/GuiBenchMain.h"

namespace {

// Measures how long it takes to construct and lay out a panel of sixty controls. BM_Panel receives
// a builder as its template argument, calls it on one shared frame, sizes and lays out the result,
// then deletes the panel with the timer paused. The builders give a mixed owner-drawn panel, a
// native one for comparison, and panels of a single kind that show which control costs the most.
// The frame is created on first use and lives until the tidy step in main destroys it.
wxFrame* TheFrame() {
    static wxFrame* frame = [] {
        auto* f = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 1000));
        f->Show();
        return f;
    }();
    return frame;
}

// 60 controls: the mix of a filter panel.
wxPanel* BuildOwnerDrawn(wxWindow* parent) {
    // The controls are children of this panel, and SetSizer hands it the sizer, so deleting the
    // panel releases the whole build.
    auto* panel = new wxPanel(parent);
    panel->SetBackgroundColour(wxColour(53, 53, 53));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Three bitmaps to match the count of 3 given to RadioButtonBar below. They are made on every
    // build, so their small cost is part of the measured time.
    wxBitmap icons[3];
    for (auto& icon : icons) icon = wxBitmap(9, 7);
    // The loops add up to 10 + 10 + 8 + 8 + 6 + 6 + 4 + 4 + 4 = 60; keep that total when changing
    // the mix, or the comparison with the native panel no longer holds.
    for (int i = 0; i < 10; ++i) sizer->Add(new TextualButton(panel, wxID_ANY, "Reset", "", 0), 0, wxALL, 1);
    for (int i = 0; i < 10; ++i) sizer->Add(new CheckBox(panel, wxID_ANY, "Protect skin", true), 0, wxALL, 1);
    for (int i = 0; i < 8; ++i) sizer->Add(new DialogButton(panel, wxID_ANY, "Apply"), 0, wxALL, 1);
    for (int i = 0; i < 8; ++i)
        sizer->Add(new ColourButton(panel, wxID_ANY, wxColour(127, 127, 127), wxDefaultPosition, wxSize(20, 10)), 0,
                   wxALL, 1);
    for (int i = 0; i < 6; ++i)
        sizer->Add(new TextCtrl(panel, wxID_ANY, "text", 20, wxDefaultPosition, wxSize(120, 20)), 0, wxALL, 1);
    for (int i = 0; i < 6; ++i)
        sizer->Add(new Separator(panel, wxID_ANY, wxHORIZONTAL, 0, wxDefaultPosition, wxSize(100, -1)), 0,
                   wxEXPAND | wxALL, 1);
    for (int i = 0; i < 4; ++i)
        sizer->Add(new RadioButtonBar(panel, wxID_ANY, 3, icons, icons, wxArrayString()), 0, wxALL, 1);
    for (int i = 0; i < 4; ++i) {
        auto* section = new Twirler(panel, wxID_ANY, 22);
        section->Build("Section", nullptr, nullptr, false, true, true);
        sizer->Add(section, 0, wxEXPAND | wxALL, 1);
    }
    for (int i = 0; i < 4; ++i) sizer->Add(new ProgressBar(panel, wxID_ANY), 0, wxEXPAND | wxALL, 1);
    panel->SetSizer(sizer);
    return panel;
}

// 60 of the toolkit's native controls in the same arrangement.
wxPanel* BuildNative(wxWindow* parent) {
    auto* panel = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The 18 buttons match the 10 textual and 8 dialog buttons of the other panel. The total is
    // again 18 + 10 + 8 + 6 + 10 + 8 = 60.
    for (int i = 0; i < 18; ++i) sizer->Add(new wxButton(panel, wxID_ANY, "Reset"), 0, wxALL, 1);
    for (int i = 0; i < 10; ++i) sizer->Add(new wxCheckBox(panel, wxID_ANY, "Protect skin"), 0, wxALL, 1);
    for (int i = 0; i < 8; ++i) sizer->Add(new wxButton(panel, wxID_ANY, "", wxDefaultPosition, wxSize(20, 10)), 0, wxALL, 1);
    for (int i = 0; i < 6; ++i) sizer->Add(new wxTextCtrl(panel, wxID_ANY, "text"), 0, wxALL, 1);
    for (int i = 0; i < 10; ++i) sizer->Add(new wxStaticLine(panel, wxID_ANY), 0, wxEXPAND | wxALL, 1);
    for (int i = 0; i < 8; ++i) sizer->Add(new wxGauge(panel, wxID_ANY, 100), 0, wxEXPAND | wxALL, 1);
    panel->SetSizer(sizer);
    return panel;
}

// Build is a template argument, so each builder yields a separate function that can be registered
// under its own name.
template <wxPanel* (*Build)(wxWindow*)>
void BM_Panel(benchmark::State& state) {
    wxFrame* frame = TheFrame();
    for (auto _ : state) {
        wxPanel* panel = Build(frame);
        // The size has to be set before Layout, which divides the panel's current area among the
        // controls. The loop dispatches no events itself, so it does not wait for the panel to be
        // painted.
        panel->SetSize(frame->GetClientSize());
        panel->Layout();
        benchmark::DoNotOptimize(panel->GetChildren().size());
        state.PauseTiming();
        // Counts direct children, so windows that a control creates inside itself are left out.
        state.counters["controls"] = static_cast<double>(panel->GetChildren().size());
        // Without this, panels would pile up in the frame and later iterations would run with more
        // windows alive than earlier ones.
        delete panel;
        state.ResumeTiming();
    }
}

// A GUI application object, so that starting the toolkit opens the display.
}  // namespace

// Sixty controls of one kind.
template <int Kind>
wxPanel* BuildKind(wxWindow* parent) {
    auto* panel = new wxPanel(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxBitmap icons[3];
    for (auto& icon : icons) icon = wxBitmap(9, 7);
    for (int i = 0; i < 60; ++i) {
        wxWindow* w = nullptr;
        // Kind must be 0 to 8; another value would leave w null when it reaches the sizer.
        switch (Kind) {
        case 0: w = new TextualButton(panel, wxID_ANY, "Reset", "", 0); break;
        case 1: w = new CheckBox(panel, wxID_ANY, "Protect skin", true); break;
        case 2: w = new DialogButton(panel, wxID_ANY, "Apply"); break;
        case 3: w = new ColourButton(panel, wxID_ANY, wxColour(127, 127, 127), wxDefaultPosition, wxSize(20, 10)); break;
        case 4: w = new TextCtrl(panel, wxID_ANY, "text", 20, wxDefaultPosition, wxSize(120, 20)); break;
        case 5: w = new Separator(panel, wxID_ANY, wxHORIZONTAL, 0, wxDefaultPosition, wxSize(100, -1)); break;
        case 6: w = new RadioButtonBar(panel, wxID_ANY, 3, icons, icons, wxArrayString()); break;
        // A Twirler gets its title in a separate Build call, with the same arguments as in the
        // mixed panel, so that work is timed too.
        case 7: { auto* t = new Twirler(panel, wxID_ANY, 22); t->Build("Section", nullptr, nullptr, false, true, true); w = t; break; }
        case 8: w = new ProgressBar(panel, wxID_ANY); break;
        }
        // No wxEXPAND for any kind here, so separators, twirlers and progress bars keep their own
        // width, unlike in the mixed panel.
        sizer->Add(w, 0, wxALL, 1);
    }
    panel->SetSizer(sizer);
    return panel;
}
// Sixty of one kind, to see where a panel's time goes.
#define SIXTY(k, name) BENCHMARK(BM_Panel<BuildKind<k>>)->Name("BM_Sixty" name)->Unit(benchmark::kMillisecond);
// The number selects the case in BuildKind, and the text is joined to the prefix, giving
// BM_SixtyTextualButtons for 0. Number and name must be kept in step by hand.
SIXTY(0, "TextualButtons") SIXTY(1, "CheckBoxes") SIXTY(2, "DialogButtons") SIXTY(3, "ColourButtons")
SIXTY(4, "TextCtrls") SIXTY(5, "Separators") SIXTY(6, "RadioButtonBars") SIXTY(7, "Twirlers")
SIXTY(8, "ProgressBars")


BENCHMARK(BM_Panel<BuildOwnerDrawn>)->Name("BM_OwnerDrawnPanel60")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Panel<BuildNative>)->Name("BM_NativePanel60")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    // The frame is a top-level window, so Destroy lets the toolkit delete it once its pending
    // events are done.
    setup.tidy = [] { TheFrame()->Destroy(); };
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
