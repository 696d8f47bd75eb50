// The program's entry point: the arguments are image paths and the few options of
// CommandLine.h. A later start hands its paths to the running program and ends with 0 when
// every one was taken, else 1; --help and --version end with 0, a wrong option with 2.
#include "IPMHost/CommandLine.h"
#include "IPMHost/HostPictures.h"
#include "IPMHost/IPMHostDialog.h"
#include "IPMHost/TLV3App.h"
#include "controls/SkinArt.h"
#include "filter_host/ControlPointAreaArt.h"
#include "preview/PreviewArt.h"

#ifdef TLV_TEST_DRIVER
#include "e2e/TestDriver.h"
#endif

#include <wx/debug.h>
#include <wx/init.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Prints `text` whole to `stream`; false (said on stderr) when it could not, as into a full disk.
bool Print(std::FILE* stream, const std::string& text) {
    if (std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0) return true;
    const int error = errno;
    std::fprintf(stderr, "talvane: cannot write the text: %s\n", std::strerror(error));
    return false;
}

// With the signal caught, a write past the largest file the process may write (`ulimit -f`,
// a service's LimitFSIZE) fails with EFBIG, which the program tells as that limit, naming its
// size (0 bytes too): the photo is left as it was, a working copy or a file of its own is not
// made. By default the signal ends the program mid-write. An empty handler rather than
// SIG_IGN: a program started from here (the guide's browser) gets the default back at exec.
void SurviveFileSizeLimit() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

// A failed assertion, the toolkit's or the program's, is said on the terminal and the program
// goes on: the toolkit's own handler would put up a box of its own over the window.
void AssertOnTerminal(const wxString& file, int line, const wxString& function, const wxString& condition,
                      const wxString& message) {
    std::fprintf(stderr, "talvane: internal check failed: %s (%s, in %s at %s:%d)\n", message.utf8_string().c_str(),
                 condition.utf8_string().c_str(), function.utf8_string().c_str(), file.utf8_string().c_str(), line);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    SurviveFileSizeLimit();  // before the first byte any part of the program writes
    // Before the toolkit and before any hand-over to a running window: these need neither.
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::Help: return Print(stdout, HelpText()) ? 0 : 1;
    case CommandLine::Action::Version: return Print(stdout, VersionText()) ? 0 : 1;
    case CommandLine::Action::Error: Print(stderr, "talvane: " + line.error + "\n" + UsageHint()); return 2;
    case CommandLine::Action::Open: break;
    }
    wxSetAssertHandler(AssertOnTerminal);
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
    app->SetImagePaths(line.paths);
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
