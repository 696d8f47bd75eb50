/*
 * Runs benchmarks inside a started wxWidgets application and lets them wait on its events. The
 * setup's hooks run in a fixed order: painters, skin, prepare, benchmarks, tidy, then toolkit
 * cleanup. PumpUntil relies on the event loop kept active over the benchmarks when the setup asks
 * for one.
 */
#include "support/GuiBenchMain.h"

#include "controls/SkinArt.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <memory>

namespace tlv::bench {

namespace {
// Benchmarks take their own options; the toolkit's parser must not see them.
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

int RunGuiBenchmarks(int argc, char** argv, const GuiBenchSetup& setup) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);  // windows need the GUI application, not the console one
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit: run under xvfb-run\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    if (setup.registerPainters) setup.registerPainters();
    if (setup.buildSkins) SkinArt::Build();
    if (setup.prepare) setup.prepare();
    {
        // Declared before its activator, so destroyed after it: the activator first puts back the
        // previously active loop.
        std::unique_ptr<wxEventLoop> loop;
        std::unique_ptr<wxEventLoopActivator> active;
        if (setup.activeLoop) {
            loop = std::make_unique<wxEventLoop>();
            active = std::make_unique<wxEventLoopActivator>(loop.get());
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (setup.tidy) setup.tidy();
    }
    wxEntryCleanup();
    return 0;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Null when no loop is active, so waiting on an unmet condition needs one.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->ProcessPendingEvents();
        // The events just delivered may have met the condition; dispatching again could add a 1 ms
        // wait.
        if (done()) break;
        loop->DispatchTimeout(1);
        wxTheApp->ProcessIdle();
    }
    return true;
}

}  // namespace tlv::bench
