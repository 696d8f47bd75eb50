// A stand-in program for the single-instance tests: the first start serves and prints
// every path it receives and every request for its window with its token; a later start
// forwards its arguments (and DESKTOP_STARTUP_ID) and prints the replies (a lost one with
// its reason).
//   instance_probe <runtime folder> [--refuse] [--nested] [--slow=MS] [--late-serve=MS] [--check] [path ...]
// --slow: the first answers each path MS milliseconds late, its loop blocked meanwhile;
// --late-serve: the first serves MS milliseconds after it took the lock (a loaded machine);
// --check: prints "first" or "later" after checking the lock, and ends.
#include "platform/SingleInstance.h"
#include "support/HangGuard.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The toolkit's own loop (--gui, which needs a display) or the console loop.
template <class Base>
class ProbeApp : public Base {
    using Base::ExitMainLoop;

public:
    // The arguments as the command line's bytes, as the program takes them.
    void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    // The launcher's startup id, as the program takes it before the toolkit starts.
    void SetLauncherId(const char* id) { launcherId_ = id ? id : ""; }

    bool OnInit() override {
        std::vector<std::string> paths;
        std::string runtime;
        for (const std::string& a : arguments_) {
            if (a == "--refuse")
                refuse_ = true;
            else if (a == "--nested")
                nested_ = true;
            else if (a.rfind("--slow=", 0) == 0)
                slowMs_ = std::atoi(a.c_str() + 7);
            else if (a.rfind("--late-serve=", 0) == 0)
                lateServeMs_ = std::atoi(a.c_str() + 13);
            else if (a == "--check")
                check_ = true;
            else if (a == "--gui")
                continue;
            else if (runtime.empty())
                runtime = a;
            else
                paths.push_back(a);
        }
        std::string why;
        channel_ = platform::InstanceChannel::Open("TLV3Vuvorova-probe", runtime, &why);
        if (!channel_) {
            std::printf("error %s\n", why.c_str());
            code_ = 3;
            return false;
        }
        if (check_) {
            std::printf("%s\n", channel_->IsFirst() ? "first" : "later");
            return false;
        }
        if (!channel_->IsFirst()) {
            bool all = true, presented = false;
            for (const auto& r : channel_->Forward(paths, platform::PresentToken(launcherId_), &presented)) {
                static const char* const losses[] = {"", " first-ended", " not-serving", " no-answer"};
                std::printf("reply %s%s\n", platform::EncodeReply(r).c_str(), losses[int(r.Loss())]);
                all = all && r.Taken();
            }
            std::printf("presented %s\n", presented ? "yes" : "no");
            code_ = all ? 0 : 1;
            return false;
        }
        if (lateServeMs_ > 0) {
            std::printf("locked\n");
            std::fflush(stdout);
            wxMilliSleep(lateServeMs_);
        }
        const bool refuse = refuse_;
        if (!channel_->Serve(
                [this, refuse](const std::string& path) {
                    std::printf("got %s\n", path.c_str());
                    std::fflush(stdout);
                    if (slowMs_ > 0) wxMilliSleep(slowMs_);
                    if (refuse) return platform::ForwardReply{platform::ForwardReply::Refused, 0};
                    const bool again = !seen_.insert(path).second;
                    return platform::ForwardReply{again ? platform::ForwardReply::Listed : platform::ForwardReply::Added,
                                                  0};
                },
                [](const std::string& token) {
                    std::printf("present %s\n", token.c_str());
                    std::fflush(stdout);
                },
                &why)) {
            std::printf("error %s\n", why.c_str());
            code_ = 3;
            return false;
        }
        // A guard so that a forgotten probe cannot outlive its test (which kills it at its
        // end); longer than any of the test's own waits.
        guard_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ExitMainLoop(); });
        guard_.StartOnce(3 * tlv::test::kHangGuardMs);
        // A modal dialog runs its own loop from inside an event handler.
        modalStart_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            std::printf("nested\n");
            std::fflush(stdout);
            wxEventLoop modal;
            modal.Run();
        });
        if (nested_) modalStart_.StartOnce(1);
        std::printf("first\n");
        std::fflush(stdout);
        return true;
    }
    int OnExit() override {
        channel_.reset();
        return 0;
    }
    int code_ = 0;

private:
    std::unique_ptr<platform::InstanceChannel> channel_;
    std::vector<std::string> arguments_;
    std::string launcherId_;
    std::set<std::string> seen_;
    wxTimer guard_, modalStart_;
    bool refuse_ = false, nested_ = false, check_ = false;
    int slowMs_ = 0, lateServeMs_ = 0;
};

}  // namespace

template <class App>
int Run(int argc, char** argv) {
    auto* app = new App;
    wxApp::SetInstance(app);
    app->SetArguments(std::vector<std::string>(argv + 1, argv + argc));
    app->SetLauncherId(std::getenv("DESKTOP_STARTUP_ID"));
    // The toolkit gets the name alone: it would refuse an argument that is not UTF-8.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv)) return 2;
    int code = 0;
    if (app->CallOnInit()) {
        app->OnRun();
        app->OnExit();
    }
    code = app->code_;
    std::fflush(stdout);
    wxEntryCleanup();
    return code;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gui") return Run<ProbeApp<wxApp>>(argc, argv);
    return Run<ProbeApp<wxAppConsole>>(argc, argv);
}
