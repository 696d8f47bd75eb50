// One drag step of a slider: the motion event, the new value, the event to the parent and
// the repaint of thumb and field pushed to the screen. Motion arrives about a hundred times
// a second during a drag, and each step also re-renders the preview, so a step should stay
// well under a millisecond. Needs a display: run it under xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdio>

#include "controls/FontHelper.h"
#include "controls/ImageSlider.h"
#include "controls/SkinArt.h"
#include "controls/SkinSource.h"
#include "controls/Slider.h"
#include "support/GuiBenchMain.h"

namespace {

wxFrame* TheFrame() {
    static wxFrame* frame = [] {
        auto* f = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 200));
        f->Show();
        return f;
    }();
    return frame;
}

void SendMouse(wxWindow* window, wxEventType type, const wxPoint& at) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.SetEventObject(window);
    e.m_leftDown = type != wxEVT_LEFT_UP;
    window->GetEventHandler()->ProcessEvent(e);
}

template <bool Image>
void BM_DragStep(benchmark::State& state) {
    auto* panel = new wxPanel(TheFrame());
    panel->SetBackgroundColour(wxColour(53, 53, 53));
    panel->SetSize(TheFrame()->GetClientSize());
    Slider* slider =
        Image ? new ImageSlider(panel, wxID_ANY, controls::SkinBitmap(pictures::ImageSlider::hue), 0, 180, 360,
                                wxPoint(10, 10), wxSize(200, -1), "Hue", wxNullBitmap, "", false, 7)
              : new Slider(panel, wxID_ANY, 0, 50, 100, wxPoint(10, 10), wxSize(200, -1), "Amount", "", 0, false, 7);
    long events = 0;
    long paints = 0;
    panel->Bind(wxEVT_SLIDER, [&](wxCommandEvent&) { ++events; });
    slider->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    wxTheApp->Yield();
    slider->Update();
    const wxRect thumb = slider->GetThumbRect();
    const wxPoint start(thumb.x + slider->GetThumbHeight() - 1, thumb.y + 3);
    SendMouse(slider, wxEVT_LEFT_DOWN, start);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 40 pixels: every step moves the thumb and changes the value.
        const int dx = (step % 80 < 40) ? step % 40 : 40 - step % 40;
        ++step;
        SendMouse(slider, wxEVT_MOTION, wxPoint(start.x + dx - 20, start.y));
        slider->Update();
    }
    SendMouse(slider, wxEVT_LEFT_UP, start);
    state.counters["events"] = static_cast<double>(events);
    state.counters["paints"] = static_cast<double>(paints);
    delete panel;
}
BENCHMARK(BM_DragStep<false>)->Name("BM_DragStepPlain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep<true>)->Name("BM_DragStepImage")->Unit(benchmark::kMicrosecond);

// A font of the layouts' size, as the paint handlers that draw text ask for one (the progress
// bar, the preview's notes, the section headers) at every paint.
static void BM_MakeFont(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FontHelper::MakeFont(14, true));
}
BENCHMARK(BM_MakeFont)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.tidy = [] { TheFrame()->Destroy(); };
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
