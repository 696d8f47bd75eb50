// Many starts at once, each with its own photo, as a file manager that starts the program once
// per file makes them: the first start's window (the test build, its answers slowed as on a
// loaded machine) must end up with every photo, and every later start must say it handed its
// photo over.
#include "platform/AppFolders.h"
#include "platform/ImageFixtures.h"
#include "platform/SingleInstance.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Text(const std::string& path) {
    const auto b = fixtures::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// A program started with the test's folders for HOME, XDG and TMPDIR, its output in a file.
class Started {
public:
    Started(const fixtures::TempDir& dir, const std::string& program, const std::string& photo,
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
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(photo.c_str()), nullptr};
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Started() {
        if (running()) ::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && status_ < 0; }
    int status() const { return status_; }
    std::string Output() const { return Text(output_); }
    // Whether it has ended (its exit status in status()).
    bool Ended() {
        int s = 0;
        if (running() && ::waitpid(pid_, &s, WNOHANG) == pid_)
            status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return !running();
    }
    void Kill() {
        if (!running()) return;
        ::kill(pid_, SIGKILL);
        int s = 0;
        ::waitpid(pid_, &s, 0);
        status_ = 128 + SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string output_;
};

// Whether a file in `folder` holds `pid` as its text: the toolkit's instance lock, once
// that process has taken it.
bool HoldsLock(const std::string& folder, pid_t pid) {
    std::error_code e;
    for (const auto& entry : fs::directory_iterator(folder, e))
        if (entry.is_regular_file(e) && std::atoi(Text(entry.path().string()).c_str()) == pid) return true;
    return false;
}

void MakeFolders(const fixtures::TempDir& dir) {
    for (const char* d : {"home", "config", "data", "cache", "runtime", "tmp", "photos", "dump"})
        fs::create_directories(dir.File(d));
    ::chmod(dir.File("runtime").c_str(), 0700);
}

TEST(ManyStarts, TwentyLaterStartsAtOnceHandEveryPhotoToABusyWindow) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    constexpr int kLater = 20;
    std::set<std::string> photos;
    for (int i = 0; i <= kLater; ++i) {
        const std::string name = "photo-" + std::to_string(i) + ".png";
        fixtures::Encode(dir.File("photos/" + name), imaging::Container::Png, fixtures::Gradient(48, 32, 3, 1, i));
        photos.insert(dir.File("photos/" + name));
    }
    const std::string done = dir.File("done");
    // Each handed path takes the window half a second, its GUI thread blocked meanwhile: the
    // last of twenty waits ten seconds for its answer, the others' connects queue up.
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitfile " + done + "; waittext IPMHostDialog OK (" +
                       std::to_string(kLater + 1) + " images); click #5101",
                   "TLV_DRIVE_FAULTS=slowHandOver=500", "TLV_DRIVE_LOG=" + dir.File("driver.log"),
                   "TLV_DRIVE_DUMP=" + dir.File("dump"),
                   "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    // The later starts come as soon as the first holds the lock, while it is still starting.
    const auto start = Clock::now();
    while (!HoldsLock(dir.File("runtime/talvane"), first.pid())) {
        ASSERT_FALSE(first.Ended()) << "the first start ended: " << first.Output();
        ASSERT_LT(Clock::now() - start, tlv::test::kHangGuard) << "the first start took no lock";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<std::unique_ptr<Started>> later;
    for (int i = 1; i <= kLater; ++i)
        later.push_back(std::make_unique<Started>(dir, TLV_PROGRAM, "photo-" + std::to_string(i) + ".png",
                                                  dir.File("later-" + std::to_string(i) + ".txt")));
    // Until every later start has ended; one that says a photo was not handed over shows its
    // message box and would wait for it: that is its end.
    for (;;) {
        bool waiting = false;
        for (const auto& s : later)
            if (!s->Ended()) {
                if (s->Output().find("not handed over") != std::string::npos) s->Kill();
                else waiting = true;
            }
        if (!waiting) break;
        ASSERT_LT(Clock::now() - start, tlv::test::kHangGuard) << "a later start hangs";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < kLater; ++i) {
        SCOPED_TRACE("later start " + std::to_string(i + 1));
        EXPECT_EQ(later[size_t(i)]->status(), 0);
        EXPECT_EQ(later[size_t(i)]->Output(), "talvane: handed 1 image to the window already open\n");
    }
    fixtures::WriteBytes(done, {'\n'});
    while (!first.Ended()) {
        ASSERT_LT(Clock::now() - start, 2 * tlv::test::kHangGuard) << Text(dir.File("driver.log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(dir.File("driver.log"));
    // The window counted them all (its OK names the number), and its list holds each.
    std::set<std::string> listed;
    for (int i = 0; fs::exists(dir.File("dump/" + std::to_string(i) + ".path")); ++i) {
        std::string path = Text(dir.File("dump/" + std::to_string(i) + ".path"));
        if (!path.empty() && path.back() == '\n') path.pop_back();
        listed.insert(path);
    }
    EXPECT_EQ(listed, photos);
}

// A later start that cannot hand its photo over says why and what to do, on the terminal as
// in its message box: here the running program has held its lock for long and serves nothing.
TEST(ManyStarts, ALaterStartThatCannotHandOverSaysWhyAndWhatToDo) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    fixtures::Encode(dir.File("photos/photo.png"), imaging::Container::Png, fixtures::Gradient(48, 32, 3, 1));
    const std::string runtime = dir.File("runtime/talvane");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const std::string name = "TLV3Vuvorova-" + wxGetUserId().utf8_string();
    std::string why;
    const auto holder = platform::InstanceChannel::Open(name, runtime, &why);
    ASSERT_TRUE(holder && holder->IsFirst()) << why;
    const std::time_t then = std::time(nullptr) - platform::kServeWithinSeconds - 60;
    const struct timespec taken[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (runtime + "/" + name).c_str(), taken, 0), 0);
    Started later(dir, TLV_PROGRAM, "photo.png", dir.File("later.txt"));
    const std::string said =
        "talvane: not handed over: photo.png (lost)\n"
        "talvane: the running program does not take images from other starts; close its window, then open them "
        "again\n";
    // Its message box waits for the user: the terminal's last line is the state waited for.
    const auto start = Clock::now();
    while (later.Output().find("open them again\n") == std::string::npos && !later.Ended()) {
        ASSERT_LT(Clock::now() - start, tlv::test::kHangGuard) << later.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(later.Output(), said);
    EXPECT_TRUE(later.running()) << "it shows its message";
}

}  // namespace
