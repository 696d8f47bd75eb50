// A stand-in program for the single-instance tests: the first start serves and prints
// every path it receives and every request for its window with its token; a later start
// forwards its arguments (and DESKTOP_STARTUP_ID) and prints the replies (a lost one with
// its reason).
//   instance_probe <runtime folder> [--refuse] [--nested] [--slow=MS] [--late-serve=MS] [--hold]
//                  [--end-on-path] [--check] [--cancel-on=FILE] [path ...]
// --slow: the first answers each path MS milliseconds late, its loop blocked meanwhile;
// --late-serve: the first serves MS milliseconds after it took the lock (a loaded machine);
// --hold: the first never answers a path it got (its loop blocked until it is killed);
// --end-on-path: the first ends as soon as it got a path, answering nothing;
// --check: prints "first" or "later" after checking the lock, and ends;
// --cancel-on=FILE (with --gui): a later start that waits as the program does, its event loop
// active, prints "waiting" when its first wait begins and stops waiting once FILE exists.
// A failed assertion of the toolkit's (or the program's) prints "assert ..." and goes on: it
// never shows a box.
#include "platform/SingleInstance.h"
#include "support/HangGuard.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A later start's waiting as the program's: an event loop active while it waits, so that the
// socket's waits let the timer through, which stops the waiting once the file is there.
class CancelOnFile : public platform::HandOverWait {
public:
    explicit CancelOnFile(std::string file) : file_(std::move(file)), activate_(&loop_) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            struct stat st;
            if (stopped_ || ::stat(file_.c_str(), &st) != 0) return;
            stopped_ = true;
            if (interrupt_) interrupt_();
        });
        timer_.Start(10);
    }
    void Waiting(const std::vector<std::string>&, long firstPid, std::function<void()> interrupt) override {
        interrupt_ = std::move(interrupt);
        if (said_) return;
        said_ = true;
        std::printf("waiting for %s\n", firstPid > 0 ? "a process" : "nobody");
        std::fflush(stdout);
    }
    void Answered() override {}
    void Pause(int ms) override {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (auto now = Clock::now(); !stopped_ && now < end; now = Clock::now())
            loop_.DispatchTimeout(
                (unsigned long)std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1);
    }
    bool Stopped() const override { return stopped_; }

private:
    std::string file_;
    wxGUIEventLoop loop_;
    wxEventLoopActivator activate_;
    wxTimer timer_;
    std::function<void()> interrupt_;
    bool stopped_ = false, said_ = false;
};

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
            else if (a == "--hold")
                hold_ = true;
            else if (a == "--end-on-path")
                endOnPath_ = true;
            else if (a == "--check")
                check_ = true;
            else if (a.rfind("--cancel-on=", 0) == 0)
                cancelOn_ = a.substr(12);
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
            std::unique_ptr<CancelOnFile> wait;
            if (!cancelOn_.empty()) wait = std::make_unique<CancelOnFile>(cancelOn_);
            for (const auto& r :
                 channel_->Forward(paths, platform::PresentToken(launcherId_), &presented, wait.get())) {
                static const char* const losses[] = {"", " first-ended", " not-serving", " cancelled", " unanswered",
                                                     " other-version"};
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
                    if (endOnPath_) ::_exit(0);
                    while (hold_) ::pause();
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
    bool refuse_ = false, nested_ = false, hold_ = false, endOnPath_ = false, check_ = false;
    int slowMs_ = 0, lateServeMs_ = 0;
    std::string cancelOn_;
};

}  // namespace

void PrintAssertion(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    std::printf("assert %s:%d %s %s\n", file.utf8_string().c_str(), line, cond.utf8_string().c_str(),
                msg.utf8_string().c_str());
    std::fflush(stdout);
}

template <class App>
int Run(int argc, char** argv) {
    wxSetAssertHandler(PrintAssertion);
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
