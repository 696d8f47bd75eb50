// Building a filter's parameter panel from its description, as the panel host does on the
// first show of a filter: parse, make and bind every control, lay the panel out. One case
// per filter; the goal is under 50 ms (a click feels immediate below 100 ms). The first
// build of a filter also paints its combo box pictures, measured apart as "first".
// Needs a display: run it under xvfb-run (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "core/DynamicParameters.h"
#include "filter_host/IPMHost.h"
#include "filter_host/XMLUIBuilder.h"
#include "filter_interface/FilterRegistry.h"
#include "support/GuiBenchMain.h"

namespace {

struct Filter {
    std::string id;
    wxString description;
    double firstMs = 0;
};

// Builds the panel into the frame, lays it out and repaints it; destroys it afterwards.
void BuildOnce(XMLUIBuilder& builder, wxFrame* frame, const Filter& f) {
    builder.LoadText(f.description, f.id);
    wxPanel* panel = builder.BuildPanel(frame, 0, f.id);
    builder.Unload();
    if (panel == nullptr) return;
    frame->GetSizer()->Add(panel, 1, wxEXPAND);
    frame->Layout();
    panel->Update();
    panel->Destroy();
    frame->GetSizer()->Clear(false);
}

void BM_PanelBuild(benchmark::State& state, Filter* f) {
    DynamicParametersHostIPM parameters;
    ControlParamNameMap names;
    XMLUIBuilder builder(nullptr, nullptr, names, parameters, nullptr);
    IPMHost host(nullptr, f->id, &parameters);
    FilterInterface* instance = GetModuleTable()->createfilter(host.GetInterface(), f->id.c_str());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(300, 900));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->Show();
    for (auto _ : state) {
        BuildOnce(builder, frame, *f);
        wxTheApp->ProcessPendingEvents();  // panels are destroyed at idle
    }
    state.counters["first_ms"] = f->firstMs;
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    if (instance != nullptr) instance->destroy(instance, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    tlv::bench::GuiBenchSetup setup;
    setup.prepare = [] {
        InitLocalization("en", "us", false);
        static std::vector<Filter> filters;
        for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
            filters.push_back({n->classId, {}, 0});
        // Descriptions and the one-time pictures, timed once per filter.
        for (Filter& f : filters) {
            DynamicParametersHostIPM parameters;
            ControlParamNameMap names;
            XMLUIBuilder builder(nullptr, nullptr, names, parameters, nullptr);
            IPMHost host(nullptr, f.id, &parameters);
            FilterInterface* instance = GetModuleTable()->createfilter(host.GetInterface(), f.id.c_str());
            const char* xml = nullptr;
            if (instance != nullptr && instance->getuidescription(instance, &xml) == 0 && xml != nullptr)
                f.description = wxString::FromUTF8(xml);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "first", wxPoint(0, 0), wxSize(300, 900));
            frame->SetSizer(new wxBoxSizer(wxVERTICAL));
            frame->Show();
            const auto start = std::chrono::steady_clock::now();
            BuildOnce(builder, frame, f);
            f.firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            frame->Destroy();
            wxTheApp->ProcessPendingEvents();
            if (instance != nullptr) instance->destroy(instance, nullptr);
        }
        for (Filter& f : filters)
            benchmark::RegisterBenchmark(("BM_PanelBuild/" + f.id.substr(f.id.rfind(':') + 1)).c_str(), BM_PanelBuild, &f)
                ->Unit(benchmark::kMillisecond);
    };
    return tlv::bench::RunGuiBenchmarks(argc, argv, setup);
}
