// Starts of the real program for the tests of many starts: each with the test's folders for
// HOME, XDG and TMPDIR, its output in a file, and waits that end on the state they wait for.
#pragma once

#include "platform/AppFolders.h"
#include "platform/ImageFixtures.h"
#include "platform/SingleInstance.h"
#include "support/HangGuard.h"
#include "support/ToolkitWarnings.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2e_starts {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string Text(const std::string& path) {
    const auto b = fixtures::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// A program started with the test's folders for HOME, XDG and TMPDIR, its output in a file,
// which holds none of the toolkit's warnings once it has ended (the running test fails).
// It leads a process group of its own: a shell that starts the program under a mount of its
// own is killed with the program under it, so a test that fails midway leaves nothing on the
// display for the next test.
class Started {
public:
    Started(const fixtures::TempDir& dir, const std::string& program, const std::vector<std::string>& photos,
            const std::string& output, const std::vector<std::string>& extraEnv = {})
        : output_(output) {
        std::vector<std::string> env = {
            "HOME=" + dir.File("home"),       "XDG_CONFIG_HOME=" + dir.File("config"),
            "XDG_DATA_HOME=" + dir.File("data"), "XDG_CACHE_HOME=" + dir.File("cache"),
            "XDG_RUNTIME_DIR=" + dir.File("runtime"), "TMPDIR=" + dir.File("tmp"),
            "LANG=en_US.UTF-8",               "NO_AT_BRIDGE=1",
        };
        for (const char* name : {"PATH", "DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS",
                                 "TSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        const std::string cwd = dir.File("photos");
        // Made before the fork: the child of a process with threads makes plain system calls only.
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& photo : photos) argv.push_back(const_cast<char*>(photo.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test may stop a start (SIGSTOP) to play a window that does not answer: where the
            // test runs in a process group that the shell which started it has left, the system
            // hangs up on the stopped process as soon as another leaves the group.
            ::signal(SIGHUP, SIG_IGN);
            ::setpgid(0, 0);
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // Here too, so that a kill of the group right after the fork reaches the child.
        if (pid_ > 0) ::setpgid(pid_, pid_);
    }
    Started(const fixtures::TempDir& dir, const std::string& program, const std::string& photo,
            const std::string& output, const std::vector<std::string>& extraEnv = {})
        : Started(dir, program, std::vector<std::string>{photo}, output, extraEnv) {}
    ~Started() { Kill(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && status_ < 0; }
    int status() const { return status_; }
    std::string Output() const { return Text(output_); }
    // Whether it has ended (its exit status in status()).
    bool Ended() {
        int s = 0;
        if (running() && ::waitpid(pid_, &s, WNOHANG) == pid_) {
            status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            tlv::test::ExpectNoToolkitWarnings(output_);
        }
        return !running();
    }
    // Ends it and whatever it started (a stopped one too).
    void Kill() {
        if (Ended()) return;
        ::kill(-pid_, SIGCONT);
        ::kill(-pid_, SIGKILL);
        int s = 0;
        ::waitpid(pid_, &s, 0);
        status_ = 128 + SIGKILL;
        tlv::test::ExpectNoToolkitWarnings(output_);
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // Its windows on the display now.
    std::vector<tlv::test::ShownWindow> Windows() const {
        return tlv::test::FindWindows(static_cast<unsigned long>(pid_)).windows;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string output_;
};

// Polls `done` every few milliseconds until it holds; false when the hang guard ran out first.
inline bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = tlv::test::kHangGuard) {
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The line a later start prints when the window already open has not answered it for a while:
// while it waits to have a photo taken ("take <photo>") or to have its request for the window
// answered ("answer").
inline std::string WaitingLine(pid_t first, const std::string& what) {
    return "talvane: waiting for the window already open (process " + std::to_string(first) + ") to " + what +
           "; it has not answered yet (Cancel in the waiting window stops waiting)\n";
}

// The line a later start prints when the window already open refused its photo for that
// window is writing its photos after OK: the photo opens in a new window once it has finished.
inline std::string WritingLine(pid_t first, const std::string& photo) {
    return "talvane: the window already open (process " + std::to_string(first) + ") is writing its photos; " +
           photo + " opens in a new window once it has finished (Cancel in the waiting window stops waiting)\n";
}

// A later start's waiting window shows two seconds after its wait began. It must show within a
// few seconds: measured by the start itself from the start of its wait (its own start-up, the
// display and the test's polling are not in it), this bound leaves a loaded machine room to
// spare, and a window that came after a minute fails it.
inline constexpr long kWaitingWindowWithinMs = 10000;

// How long after the start of its wait a later start's waiting window showed, as its driver's
// "waiting" step logged it; -1 while the log has no such line.
inline long WaitingWindowShownAfterMs(const std::string& log) {
    const std::string mark = "waiting window shown ";
    const size_t at = log.find(mark);
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + mark.size());
}

// What a later start said, less the one waiting line a busy window (a loaded machine, a
// sanitizer) may have made it print first; any other line stays to be seen.
inline std::string WithoutWaiting(std::string said, pid_t first, const std::string& photo) {
    for (const std::string& what : {"take " + photo, std::string("answer")}) {
        const std::string line = WaitingLine(first, what);
        if (said.rfind(line, 0) == 0) return said.erase(0, line.size());
    }
    return said;
}

// Whether a file in `folder` holds `pid` as its text: the program's instance lock, once
// that process has taken it.
inline bool HoldsLock(const std::string& folder, pid_t pid) {
    std::error_code e;
    for (const auto& entry : fs::directory_iterator(folder, e))
        if (entry.is_regular_file(e) && std::atoi(Text(entry.path().string()).c_str()) == pid) return true;
    return false;
}

// Photos "photo-0.png" ... in the test's folder of photos; their paths.
inline std::vector<std::string> Photos(const fixtures::TempDir& dir, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(dir.File("photos/photo-" + std::to_string(i) + ".png"));
        fixtures::Encode(paths.back(), imaging::Container::Png, fixtures::Gradient(48, 32, 3, 1, i));
    }
    return paths;
}

inline void MakeFolders(const fixtures::TempDir& dir) {
    for (const char* d : {"home", "config", "data", "cache", "runtime", "tmp", "photos", "dump"})
        fs::create_directories(dir.File(d));
    ::chmod(dir.File("runtime").c_str(), 0700);
}

// A running program's lock, in the folders MakeFolders made, held for long by one that serves
// nothing: a later start gives its hand-over up at once. Null (a failure reported) when the
// lock could not be taken.
inline std::unique_ptr<platform::InstanceChannel> LockHeldLongServingNothing(const fixtures::TempDir& dir) {
    const std::string runtime = dir.File("runtime/talvane");
    EXPECT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const std::string name = "TLV3Vuvorova-" + wxGetUserId().utf8_string();
    std::string why;
    auto holder = platform::InstanceChannel::Open(name, runtime, &why);
    if (!holder || !holder->IsFirst()) {
        ADD_FAILURE() << "the lock was not taken: " << why;
        return nullptr;
    }
    const std::time_t then = std::time(nullptr) - platform::kServeWithinSeconds - 60;
    const struct timespec taken[2] = {{then, 0}, {then, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, (runtime + "/" + name).c_str(), taken, 0), 0);
    return holder;
}

}  // namespace e2e_starts
