// The program's entry point: every argument is an image path. A later start hands its
// paths to the running program and ends with 0 when every one was taken, else 1.
#include "IPMHost/HostPictures.h"
#include "IPMHost/IPMHostDialog.h"
#include "IPMHost/TLV3App.h"
#include "controls/SkinArt.h"
#include "filter_host/ControlPointAreaArt.h"
#include "preview/PreviewArt.h"

#ifdef TLV_TEST_DRIVER
#include "e2e/TestDriver.h"
#endif

#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv) {
    auto* app = new TLV3App([] {
        // The pictures are painted once, before the first window needs them.
        PreviewArt::Register();
        ControlPointAreaArt::Register();
        RegisterHostPictures();
        SkinArt::Build();
        return std::unique_ptr<MainWindowPort>(std::make_unique<MainWindow>());
    });
    wxApp::SetInstance(app);
    app->SetImagePaths(std::vector<std::string>(argv + 1, argv + argc));
#ifdef TLV_TEST_DRIVER
    app->SetSaveFaults(testdriver::Faults());
#endif
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "talvane: the toolkit cannot start (is there a display?)\n");
        return 1;
    }
    int code = 0;
#ifdef TLV_TEST_DRIVER
    // Before the start-up: a message the start-up posts (files refused) may be shown as
    // soon as anything lets events through, and the driver must be ticking by then.
    testdriver::Install(app);
#endif
    if (app->CallOnInit()) {
        code = app->OnRun();
    } else {
        code = app->ExitCode();
    }
#ifdef TLV_TEST_DRIVER
    testdriver::Finish(app);
#endif
    app->OnExit();
    wxEntryCleanup();
    return code;
}
