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
#include <string>
#include <vector>

int main(int argc, char** argv) {
    auto* app = new TLV3App([] { return std::unique_ptr<MainWindowPort>(std::make_unique<MainWindow>()); },
                            [] {
                                // The pictures are painted once, before the first window needs
                                // them. A later start that shows only its waiting window or its
                                // message paints the main window's too: it may become the
                                // first, and no picture can be added once they are painted.
                                PreviewArt::Register();
                                ControlPointAreaArt::Register();
                                RegisterHostPictures();
                                SkinArt::Build();
                            });
    wxApp::SetInstance(app);
    app->SetImagePaths(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>());
#ifdef TLV_TEST_DRIVER
    app->SetSaveFaults(testdriver::Faults());
#endif
    // The toolkit gets the program's name alone, not even the path it was started by: it
    // decodes every argument in the locale and puts up a box of its own for one that is
    // not UTF-8. The image paths were taken above, as bytes.
    char programName[] = "talvane";
    char* toolkitArgv[] = {programName, nullptr};
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, toolkitArgv)) {
        std::fprintf(stderr, "talvane: the toolkit cannot start (is there a display?)\n");
        return 1;
    }
    // Once it has started (its start drops any log target set before): else it makes a log
    // of boxes of its own.
    delete wxLog::SetActiveTarget(new TerminalLog);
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
