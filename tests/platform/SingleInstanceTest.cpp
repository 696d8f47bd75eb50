// Two processes of a stand-in program share one runtime folder: the first serves, a later
// one forwards its paths and exits with 0 only when every path was taken.
#include "platform/AppFolders.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceServer.h"
#include "platform/SingleInstance.h"
#include "platform/ImageFixtures.h"
#include "platform/ChildProcess.h"
#include "platform/OtherVersionWindow.h"
#include "platform/PlantedFiles.h"
#include "platform/Sandbox.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <csignal>
#include <cstdio>
#include <sys/mount.h>
#include <sched.h>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <thread>
#include <utility>
#include <vector>

// Xlib's two calls the tests make, declared without its header (its macros would break the
// files batched with this one).
struct _XDisplay;
extern "C" _XDisplay* XOpenDisplay(const char* name);
extern "C" int XCloseDisplay(_XDisplay* display);

using fixtures::TempDir;
using platform::ForwardReply;

namespace {

// A virtual display started for these tests alone (scripts/with-display.sh) ends when its last
// client leaves, and a later probe is a client for a moment (it reads the server's time for its
// token): a test that needs the display after it would find none. The tests hold a connection
// of their own while they run, so no test depends on which ran before it.
class HoldTheDisplay : public testing::Environment {
public:
    void SetUp() override {
        if (std::getenv("DISPLAY")) display_ = XOpenDisplay(nullptr);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
    }

private:
    _XDisplay* display_ = nullptr;
};
testing::Environment* const holdTheDisplay = testing::AddGlobalTestEnvironment(new HoldTheDisplay);

// A probe process with its standard output on a pipe; `env` entries ("NAME=value", or
// "NAME" alone to remove it) change the environment it inherits; `wrapper` is a command the
// probe runs under (its arguments before the probe's).
class Probe {
public:
    Probe(const std::vector<std::string>& args, const std::string& cwd = {}, const std::vector<std::string>& env = {},
          const std::vector<std::string>& wrapper = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A stopped probe (SIGSTOP) would be hung up on where the test's process group has
            // been left by the shell that started it.
            ::signal(SIGHUP, SIG_IGN);
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(9);
            for (const std::string& e : env) {
                const size_t eq = e.find('=');
                if (eq == std::string::npos ? ::unsetenv(e.c_str()) != 0
                                            : ::setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1) != 0)
                    ::_exit(9);
            }
            std::vector<char*> argv;
            for (const auto& w : wrapper) argv.push_back(const_cast<char*>(w.c_str()));
            argv.push_back(const_cast<char*>(TLV_INSTANCE_PROBE));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(9);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Probe() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // The next output line; empty at the end, or when none came within `limit`.
    std::string Line(std::chrono::milliseconds limit = tlv::test::kHangGuard) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) return {};
            char chunk[512];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, size_t(n));
        }
    }
    // Its exit status once it has ended; -1 when it was killed, or had not ended within
    // `limit` (it is killed then).
    int Wait(std::chrono::milliseconds limit = tlv::test::kHangGuard) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!Ended() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!Ended()) ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill9() {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    pid_t Pid() const { return pid_; }
    // Whether it has ended (it is left for Wait to collect).
    bool Ended() const {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    std::string buffer_;
};

// A start that meets something under the lock's or the socket's name that is not the
// program's (a named pipe among them) must not wait on it: one that did would wait for good.
// The tests of such things give each step a minute, whatever the code under test does; the
// step itself takes moments, seconds on a loaded machine under the sanitizers.
constexpr std::chrono::seconds kWithinAMinute{60};

// The cases that run the toolkit's loop in a probe (a first inside a nested loop, later starts
// that wait as the program does) need a display: the tests run on one of their own.
constexpr const char* kNeedsADisplay = "needs a display: run under scripts/with-display.sh";

TEST(SingleInstance, ALaterStartHandsOverAbsolutePathsAndExitsZero) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    ASSERT_EQ(::mkdir(dir.File("elsewhere").c_str(), 0755), 0);
    Probe first({runtime});
    ASSERT_EQ(first.Line(), "first");
    // Relative paths from another folder, one with non-ASCII letters and a space.
    Probe later({runtime, "a.jpg", "Größe/bébé 写真.tif", "./a.jpg"}, dir.File("elsewhere"));
    EXPECT_EQ(later.Line(), "reply added");
    EXPECT_EQ(later.Line(), "reply added");
    EXPECT_EQ(later.Line(), "reply listed");  // the same file again is no failure
    EXPECT_EQ(later.Wait(), 0);
    EXPECT_EQ(first.Line(), "got " + dir.File("elsewhere/a.jpg"));
    EXPECT_EQ(first.Line(), "got " + dir.File("elsewhere/Größe/bébé 写真.tif"));
    EXPECT_EQ(first.Line(), "got " + dir.File("elsewhere/a.jpg"));
}

// A path is bytes: names in Latin-1 (no UTF-8) arrive as they were given, made absolute.
TEST(SingleInstance, PathsThatAreNotUtf8ArriveByteForByte) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    ASSERT_EQ(::mkdir(dir.File("elsewhere").c_str(), 0755), 0);
    Probe first({runtime});
    ASSERT_EQ(first.Line(), "first");
    Probe later({runtime, "caf\xe9.jpg", "/f\xf6to/\xe9t\xe9 \xff.tif"}, dir.File("elsewhere"));
    EXPECT_EQ(later.Line(), "reply added");
    EXPECT_EQ(later.Line(), "reply added");
    EXPECT_EQ(later.Wait(), 0);
    EXPECT_EQ(first.Line(), "got " + dir.File("elsewhere/caf\xe9.jpg"));
    EXPECT_EQ(first.Line(), "got /f\xf6to/\xe9t\xe9 \xff.tif");
}

// After its paths (or with none) a later start asks for the window with the launcher's
// startup id, which names the moment of the menu's click; without one, the display server's
// time now stands in, and without a display there is no token.
TEST(SingleInstance, ALaterStartAsksForTheWindowAfterItsPathsWithItsLaunchersId) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime});
    ASSERT_EQ(first.Line(), "first");
    {
        Probe later({runtime, "/p/a.jpg", "/p/b.jpg"}, {}, {"DESKTOP_STARTUP_ID=menu/talvane/4711-0-desk_TIME1234567"});
        EXPECT_EQ(later.Line(), "reply added");
        EXPECT_EQ(later.Line(), "reply added");
        EXPECT_EQ(later.Line(), "presented yes");
        EXPECT_EQ(later.Wait(), 0);
        EXPECT_EQ(first.Line(), "got /p/a.jpg");
        EXPECT_EQ(first.Line(), "got /p/b.jpg");
        EXPECT_EQ(first.Line(), "present menu/talvane/4711-0-desk_TIME1234567");
    }
    // No id a launcher would give (a blank and a control character in it), no display.
    Probe later({runtime}, {}, {"DESKTOP_STARTUP_ID=not an id\x01", "DISPLAY"});
    EXPECT_EQ(later.Line(), "presented yes");
    EXPECT_EQ(later.Wait(), 0);
    EXPECT_EQ(first.Line(), "present ") << "with no path, and no token";
}

TEST(SingleInstance, ATokensTimeIsItsLastTimePart) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"menu/talvane/4711-0-desk_TIME1234567", 1234567u},
        {"_TIME4294967295", 4294967295u},
        {"a_TIME1_TIME7", 7u},
        {"_TIME4294967296", 0u},  // past the server's 32 bits
        {"a_TIME12x", 0u},
        {"a_TIME", 0u},
        {"no-time", 0u},
        {"", 0u},
    };
    for (const auto& [token, time] : cases) EXPECT_EQ(platform::PresentTokenTime(token), time) << token;
    EXPECT_TRUE(platform::IsPresentToken("menu/talvane/4711-0-desk_TIME1"));
    EXPECT_FALSE(platform::IsPresentToken(""));
    EXPECT_FALSE(platform::IsPresentToken("a b"));
    EXPECT_FALSE(platform::IsPresentToken(std::string(platform::kMaxPresentTokenBytes + 1, 'a')));
}

TEST(SingleInstance, AfterTheFirstIsKilledTheNextStartIsFirst) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    {
        Probe first({runtime});
        ASSERT_EQ(first.Line(), "first");
        first.Kill9();  // leaves its lock file and socket behind
    }
    Probe next({runtime});
    EXPECT_EQ(next.Line(), "first");
    Probe later({runtime, "/x/y.jpg"});
    EXPECT_EQ(later.Line(), "reply added");
    EXPECT_EQ(later.Wait(), 0);
    EXPECT_EQ(next.Line(), "got /x/y.jpg");
}

TEST(SingleInstance, AFirstInstanceInsideAModalLoopStillAnswers) {
    // The toolkit's loop, as the program runs it, nested as a modal dialog nests it.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << kNeedsADisplay;
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime, "--gui", "--nested"});
    ASSERT_EQ(first.Line(), "first");
    ASSERT_EQ(first.Line(), "nested");
    Probe later({runtime, "/p/q.png"});
    EXPECT_EQ(later.Line(), "reply added");
    EXPECT_EQ(later.Wait(), 0);
}

TEST(SingleInstance, ARefusalReachesTheSenderWhichExitsOne) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime, "--refuse"});
    ASSERT_EQ(first.Line(), "first");
    Probe later({runtime, "/p/q.png"});
    EXPECT_EQ(later.Line(), "reply refused");
    // Not yet: the later start says why first, then asks for the window.
    EXPECT_EQ(later.Line(), "presented no");
    EXPECT_EQ(later.Wait(), 1);
}

// While the first instance holds its lock a later start waits for it, whatever keeps it:
// starting (no socket yet, or one a killed first left), busy (its queue of connections full,
// its answers late), or silent for any time at all (the user, not a clock, ends that wait). It
// gives up only when the first has ended, or when the lock has long been held with no socket
// beside it.
TEST(SingleInstance, ALaterStartWaitsWhileTheFirstHoldsItsLockAndGivesUpOnlyWithAReason) {
    using platform::HandOverLoss;
    const double serve = platform::kServeWithinSeconds;
    struct Case {
        const char* what;
        platform::HandOverSeen seen;  // lock held, socket there, lock's age
        HandOverLoss loss;
    };
    const Case cases[] = {
        {"starting, no socket yet", {true, false, 0}, HandOverLoss::NotLost},
        {"starting slowly on a loaded machine", {true, false, serve - 1}, HandOverLoss::NotLost},
        {"a killed first's socket, the new first starting", {true, true, 0}, HandOverLoss::NotLost},
        {"busy or silent for hours", {true, true, 3600 * 24}, HandOverLoss::NotLost},
        {"ended", {false, true, 3600}, HandOverLoss::FirstEnded},
        {"ended while starting", {false, false, 0}, HandOverLoss::FirstEnded},
        {"holds the lock long and serves nothing", {true, false, serve}, HandOverLoss::NotServing},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::LossAfter(c.seen), c.loss) << c.what;
    // Soon again at first; never a busy loop, nor long pauses while the first stays busy.
    EXPECT_LE(platform::RetryPauseMs(0), 50);
    for (int failed = 0; failed < 1000; ++failed) {
        EXPECT_GT(platform::RetryPauseMs(failed), 0);
        EXPECT_LE(platform::RetryPauseMs(failed), 500);
    }
}

// Twenty starts at once, each with its own path, as a file manager makes them with no window
// open yet: one is the first, which answers each path late (a busy window); the others find
// it starting, its queue of connections full and its answers coming seconds later, and every
// one hands its path over.
TEST(SingleInstance, TwentyStartsAtOnceMakeOneFirstAndEveryOtherHandsItsPathToIt) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    constexpr int kStarts = 20;
    std::vector<std::unique_ptr<Probe>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(
            std::make_unique<Probe>(std::vector<std::string>{runtime, "--slow=300", "/p/" + std::to_string(i) + ".jpg"}));
    Probe* first = nullptr;
    std::set<std::string> handed;
    for (int i = 0; i < kStarts; ++i) {
        const std::string line = starts[size_t(i)]->Line();
        if (line == "first") {
            EXPECT_EQ(first, nullptr) << "a second first: " << i;
            first = starts[size_t(i)].get();
            continue;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(line, "reply added");
        EXPECT_EQ(starts[size_t(i)]->Line(), "presented yes");
        EXPECT_EQ(starts[size_t(i)]->Wait(), 0);
        if (line == "reply added") handed.insert("got /p/" + std::to_string(i) + ".jpg");
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(handed.size(), size_t(kStarts - 1));
    // The first got each of those, and was asked for its window after each.
    std::set<std::string> got;
    for (size_t presents = 0; got.size() < handed.size() || presents < handed.size();) {
        const std::string line = first->Line();
        ASSERT_FALSE(line.empty()) << "the first's output ended";
        if (line.rfind("present", 0) == 0) ++presents;
        else got.insert(line);
    }
    EXPECT_EQ(got, handed);
}

// A first instance that serves seconds after it took its lock (still starting, on a loaded
// machine) gets the path of a later start that came meanwhile.
TEST(SingleInstance, ALaterStartWaitsForAFirstThatIsStillStarting) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime, "--late-serve=4000"});
    ASSERT_EQ(first.Line(), "locked");
    Probe later({runtime, "/p/q.png"});
    ASSERT_EQ(later.Line(), "reply added");
    EXPECT_EQ(later.Line(), "presented yes");
    EXPECT_EQ(later.Wait(), 0);
    EXPECT_EQ(first.Line(), "first");
    EXPECT_EQ(first.Line(), "got /p/q.png");
}

// The first ends while a later start waits for its answer: the later start says so then,
// not minutes later.
TEST(SingleInstance, AFirstThatEndsBeforeItAnswersIsSaidToHaveEnded) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime, "--slow=" + std::to_string(3 * tlv::test::kHangGuardMs)});
    ASSERT_EQ(first.Line(), "first");
    Probe later({runtime, "/p/q.png"});
    ASSERT_EQ(first.Line(), "got /p/q.png");
    first.Kill9();
    EXPECT_EQ(later.Line(), "reply lost first-ended");
    EXPECT_EQ(later.Line(), "presented no");
    EXPECT_EQ(later.Wait(), 1);
}

// A lock held long with no socket beside it (its holder cannot serve) is given up at once.
TEST(SingleInstance, ALockHeldLongWithNobodyServingIsGivenUpAtOnce) {
    // Nobody serves where nothing stands at the socket's name, nor where something else does
    // (the first then refuses to serve it).
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO at the socket's name" : "nothing at the socket's name");
        TempDir dir;
        const std::string runtime = dir.File("run");
        ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
        std::string why;
        auto holder = platform::InstanceChannel::Open("TLV3Vuvorova-probe", runtime, &why);
        ASSERT_TRUE(holder && holder->IsFirst()) << why;
        if (fifo) {
            ASSERT_EQ(::mkfifo(platform::InstanceSocketPath(runtime).c_str(), 0600), 0);
        }
        const struct timespec taken[2] = {{::time(nullptr) - platform::kServeWithinSeconds - 60, 0},
                                          {::time(nullptr) - platform::kServeWithinSeconds - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (runtime + "/TLV3Vuvorova-probe").c_str(), taken, 0), 0);
        Probe later({runtime, "/p/q.png"});
        ASSERT_EQ(later.Line(kWithinAMinute), "reply lost not-serving");
        EXPECT_EQ(later.Line(kWithinAMinute), "presented no");
        EXPECT_EQ(later.Wait(kWithinAMinute), 1);
    }
}

// A lock file that no process holds was left by a first instance that was killed, whatever
// it says: the id of a process that lives now (ids are reused), or none (killed before it
// wrote it). The next start is the first.
TEST(SingleInstance, ALockFileNoProcessHoldsIsStaleWhateverItSays) {
    const std::pair<const char*, std::string> cases[] = {
        {"a live process's id", std::to_string(::getpid())},
        {"no id", ""},
    };
    for (const auto& [what, id] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        const std::string runtime = dir.File("run");
        ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
        const std::string lock = runtime + "/TLV3Vuvorova-probe";
        fixtures::WriteBytes(lock, std::vector<uint8_t>(id.c_str(), id.c_str() + id.size() + (id.empty() ? 0 : 1)));
        ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
        Probe next({runtime});
        ASSERT_EQ(next.Line(), "first");
        Probe later({runtime, "/x/y.jpg"});
        EXPECT_EQ(later.Line(), "reply added");
        EXPECT_EQ(later.Wait(), 0);
        EXPECT_EQ(next.Line(), "got /x/y.jpg");
    }
}

// Where something not the program's stands under the lock file's name, a first instance takes
// its lock beside it; a start that comes after that thing has gone still finds that window.
TEST(SingleInstance, AFirstBesideWhatStandsUnderTheLocksNameStaysTheOneWindowOnceThatHasGone) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const std::string lock = runtime + "/TLV3Vuvorova-probe";
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    Probe first({runtime});
    ASSERT_EQ(first.Line(kWithinAMinute), "first");
    ASSERT_EQ(::unlink(lock.c_str()), 0);
    Probe later({runtime, "/x/y.jpg"});
    EXPECT_EQ(later.Line(kWithinAMinute), "reply added");
    EXPECT_EQ(later.Wait(kWithinAMinute), 0);
    EXPECT_EQ(first.Line(kWithinAMinute), "got /x/y.jpg");
}

// Where neither name a lock may take holds the program's lock file, a start runs without the
// channel, saying why, and both things stay.
TEST(SingleInstance, WhereNeitherLockNameIsFreeAStartRunsAloneAndSaysWhy) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const fixtures::PlantedThing pipe(fixtures::Planted::Fifo, runtime + "/TLV3Vuvorova-probe", dir.File("elsewhere"));
    const fixtures::PlantedThing file(fixtures::Planted::File, runtime + "/TLV3Vuvorova-probe.lock", dir.File("elsewhere"));
    ASSERT_TRUE(pipe.Made() && file.Made()) << pipe.Why() << file.Why();
    const std::string said = fixtures::InChild(
        [&] {
            std::string why;
            return platform::InstanceChannel::Open("TLV3Vuvorova-probe", runtime, &why) ? std::string("a channel") : why;
        },
        kWithinAMinute);
    EXPECT_EQ(said, runtime + "/TLV3Vuvorova-probe and " + runtime +
                        "/TLV3Vuvorova-probe.lock are not the program's lock files, and are left as they are");
    EXPECT_EQ(pipe.Changed(), "");
    EXPECT_EQ(file.Changed(), "");
}

// What the toolkit logs for the terminal, one line each (the program leaves out the levels
// below a message's: status, debug and trace lines).
class CollectedLog : public wxLog {
public:
    std::string lines;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
        if (level <= wxLOG_Message) lines += "\n" + text.utf8_string();
    }
};

// In a child: a mount namespace of its own, in which a fresh tmpfs with `options` is mounted on
// `folder`, closed to everyone but this user.
std::string MountDiskPrivately(const std::string& folder, const std::string& options) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (options + ",mode=0700").c_str()) != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return "";
}

// In a child: its files limited to `bytes` (ulimit -f), a write past the limit failing as the
// program has it fail (its signal caught), not ending the process.
std::string LimitFileSizes(rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return std::string("cannot limit the file size: ") + std::strerror(errno);
    return "";
}

// A runtime folder that takes no file, things under the names of the file starts take their
// turns on and of the socket, and a file size limit too small for the lock file's few bytes: a
// start runs without the channel, or without serving it, and says why in the program's words,
// the file named by its path and the cause given; the toolkit says nothing of its own.
TEST(SingleInstance, WhatKeepsTheChannelFromTheRuntimeFolderIsSaidWithTheFileAndTheCause) {
    struct Case {
        const char* name;
        bool mounts;  // a disk of its own: root only
        // Readies the runtime folder `r` in the child; answers why it could not.
        std::function<std::string(const std::string& r)> prepare;
        std::string said;  // "$R" stands for the runtime folder
    };
    const auto fill = [](const std::string& r) {
        const int fd = ::open((r + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::vector<char> block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
        return errno == ENOSPC ? std::string() : std::string("the disk did not fill: ") + std::strerror(errno);
    };
    const Case cases[] = {
        {"a full disk", true,
         [&](const std::string& r) {
             const std::string why = MountDiskPrivately(r, "size=64k");
             return why.empty() ? fill(r) : why;
         },
         "could not make the lock file $R/TLV3Vuvorova-probe: No space left on device"},
        {"a read-only disk", true,
         [](const std::string& r) {
             std::string why;
             return fixtures::MountReadOnlyPrivately(r, &why) ? std::string() : why;
         },
         "could not make the file $R/TLV3Vuvorova-probe.starting: Read-only file system"},
        {"a disk with room for the lock file and no more (its inodes)", true,
         [](const std::string& r) { return MountDiskPrivately(r, "size=64k,nr_inodes=3"); },
         "could not make the socket $R/instance.sock: No space left on device"},
        {"a link under the name starts take their turns on", false,
         [](const std::string& r) {
             return ::symlink("/etc/passwd", (r + "/TLV3Vuvorova-probe.starting").c_str()) == 0 ? "" : "no link";
         },
         "$R/TLV3Vuvorova-probe.starting is not the program's file, and is left as it is"},
        {"a folder under that name", false,
         [](const std::string& r) {
             return ::mkdir((r + "/TLV3Vuvorova-probe.starting").c_str(), 0700) == 0 ? "" : "no folder";
         },
         "$R/TLV3Vuvorova-probe.starting is not the program's file, and is left as it is"},
        {"a named pipe under the socket's name", false,
         [](const std::string& r) { return ::mkfifo((r + "/instance.sock").c_str(), 0600) == 0 ? "" : "no pipe"; },
         "$R/instance.sock is no socket of the program's, and is left as it is"},
        // The lock file's id is cut short by the limit: the write that cut it sets no error.
        {"a file size limit of one byte", false, [](const std::string&) { return LimitFileSizes(1); },
         "could not make the lock file $R/TLV3Vuvorova-probe: the limit this program runs under lets it write files "
         "of at most 1 byte (ulimit -f)"},
        {"a file size limit of three bytes", false, [](const std::string&) { return LimitFileSizes(3); },
         "could not make the lock file $R/TLV3Vuvorova-probe: the limit this program runs under lets it write files "
         "of at most 3 bytes (ulimit -f)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mounts && !fixtures::CanMountPrivately()) {
            std::printf("skipped (no mount namespace may be made here): %s\n", c.name);
            continue;
        }
        TempDir dir;
        const std::string runtime = dir.File("run");
        ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
        const std::string said = fixtures::InChild(
            [&] {
                if (const std::string why = c.prepare(runtime); !why.empty()) return "not ready: " + why;
                auto* log = new CollectedLog;
                delete wxLog::SetActiveTarget(log);
                std::string why;
                auto channel = platform::InstanceChannel::Open("TLV3Vuvorova-probe", runtime, &why);
                if (channel &&
                    channel->Serve([](const std::string&) { return ForwardReply{}; }, [](const std::string&) {}, &why))
                    why = "served";
                channel.reset();
                return why + log->lines;
            },
            kWithinAMinute);
        std::string expected = c.said;
        for (size_t at; (at = expected.find("$R")) != std::string::npos;) expected.replace(at, 2, runtime);
        EXPECT_EQ(said, expected);
    }
}

// Whether /proc/locks lists process `pid` waiting for a lock of the flock kind.
bool WaitsForAFlock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") == std::string::npos || line.find("FLOCK") == std::string::npos) continue;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word == std::to_string(pid)) return true;
    }
    return false;
}

// The toolkit makes its lock file first and locks it after: a start that checked in between
// would find a lock file nobody holds, take it for a killed first's, replace it and be first
// beside the one that locks it a moment later. Starts check one at a time, and the toolkit's
// making and locking happen within one check.
TEST(SingleInstance, StartsCheckTheLockOneAtATime) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const std::string lock = runtime + "/TLV3Vuvorova-probe";
    // This test is the start that checks: it holds the check, and its lock file is made but
    // not yet locked.
    const int guard = ::open((lock + ".starting").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(guard, 0);
    ASSERT_EQ(::flock(guard, LOCK_EX), 0);
    const int made = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(made, 0);
    Probe other({runtime, "--check"});
    const auto start = std::chrono::steady_clock::now();
    while (!WaitsForAFlock(other.Pid()) && !other.Ended()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, tlv::test::kHangGuard) << "the other start hangs";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The lock taken as the toolkit takes it, then the check let go of.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(made, F_SETLK, &whole), 0);
    const std::string id = std::to_string(::getpid());
    ASSERT_EQ(::write(made, id.c_str(), id.size() + 1), ssize_t(id.size() + 1));
    ::close(guard);
    EXPECT_EQ(other.Line(), "later") << "two starts were first";
    EXPECT_EQ(other.Wait(), 0);
    ::close(made);
}

// A window that only looks now and then whether the lock is free (one left alone beside a window
// of another version) does not wait for a start that checks the lock meanwhile: it looks again
// later. Its GUI thread is never held by such a start, however long that one takes.
TEST(SingleInstance, ALookThatDoesNotWaitForItsTurnLeavesAStartToItsCheck) {
    TempDir dir;
    const std::string runtime = dir.File("run");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const int guard = ::open((runtime + "/TLV3Vuvorova-probe.starting").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(guard, 0);
    ASSERT_EQ(::flock(guard, LOCK_EX), 0);  // a start that checks
    const auto look = [&] {
        return fixtures::InChild(
            [&] {
                std::string why;
                const auto channel = platform::InstanceChannel::Open("TLV3Vuvorova-probe", runtime, &why, false);
                return channel ? std::string(channel->IsFirst() ? "first" : "later") : why;
            },
            kWithinAMinute);
    };
    EXPECT_EQ(look(), "another start is checking the lock now");
    ::close(guard);
    EXPECT_EQ(look(), "first");
}

// The user may stop a later start's waiting whenever: a path it handed over whose answer had
// not come may still open in the first instance (which reads it when it answers again), and
// is never said to be not opened; the paths after it are not handed over.
TEST(SingleInstance, ALaterStartThatStopsWaitingTellsWhatMayStillOpen) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << kNeedsADisplay;
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime, "--hold"});
    ASSERT_EQ(first.Line(), "first");
    Probe later({runtime, "--gui", "--cancel-on=" + dir.File("cancel"), "/p/q.png", "/p/r.png"});
    ASSERT_EQ(first.Line(), "got /p/q.png");  // and it answers nothing
    fixtures::WriteBytes(dir.File("cancel"), {'\n'});
    EXPECT_EQ(later.Line(), "waiting for a process");
    EXPECT_EQ(later.Line(), "reply lost unanswered");
    EXPECT_EQ(later.Line(), "reply lost cancelled");
    EXPECT_EQ(later.Line(), "presented no");
    EXPECT_EQ(later.Wait(), 1);
}

// A first instance that is stopped still has its connections accepted by the system, and a
// later start waits inside the toolkit's greeting there; the user's Cancel ends that wait, and
// the path never reaches the first once it runs again.
TEST(SingleInstance, ALaterStartStopsWaitingForAStoppedFirst) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << kNeedsADisplay;
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime});
    ASSERT_EQ(first.Line(), "first");
    first.Signal(SIGSTOP);
    Probe later({runtime, "--gui", "--cancel-on=" + dir.File("cancel"), "/p/q.png"});
    ASSERT_EQ(later.Line(), "waiting for a process");
    fixtures::WriteBytes(dir.File("cancel"), {'\n'});
    EXPECT_EQ(later.Line(), "reply lost cancelled");
    EXPECT_EQ(later.Line(), "presented no");
    EXPECT_EQ(later.Wait(), 1);
    first.Signal(SIGCONT);
    Probe next({runtime, "/p/s.png"});
    EXPECT_EQ(next.Line(), "reply added");
    EXPECT_EQ(first.Line(), "got /p/s.png") << "the cancelled path reached the first";
}

// A connection to the first's socket made as any process of the user may make one. Its connect
// waits while the socket's queue is full, as long as the hang guard: a first that stopped making
// room fails the test, and does not hang it.
class RawPeer {
public:
    explicit RawPeer(const std::string& socketPath) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval guard{long(tlv::test::kHangGuard.count()), 0};
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        connected_ = fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard) == 0 &&
                     ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    // The connection a listening socket took (-1: none).
    static std::unique_ptr<RawPeer> Adopt(int fd) { return std::unique_ptr<RawPeer>(new RawPeer(fd)); }
    ~RawPeer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) const {
        return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // How the first ended the connection, once it has (what it sent before is passed over):
    // "refused unread" where bytes sent were left unread, "closed" where all were read, "open"
    // where it had not ended it within `limit`.
    std::string End(std::chrono::milliseconds limit = tlv::test::kHangGuard) const {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(std::max<long>(left, 0))) <= 0) return "open";
            char chunk[512];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n == 0) return "closed";
            if (n < 0) return errno == ECONNRESET ? "refused unread" : std::strerror(errno);
        }
    }

private:
    explicit RawPeer(int fd) : fd_(fd), connected_(fd >= 0) {}
    int fd_ = -1;
    bool connected_ = false;
};

// A message of the program's: its kind, its length (four bytes, most significant first), and
// `body`, which may be a part of that length only.
std::string Framed(char kind, uint32_t length, const std::string& body) {
    return std::string{kind, char(length >> 24), char(length >> 16), char(length >> 8), char(length)} + body;
}

// The toolkit's own IPC, as another program speaks it: a byte for the kind, then strings and
// data each after its length (four bytes, least significant first).
std::string ToolkitIpc(char kind, const std::string& item, uint32_t size, const std::string& data) {
    const auto length = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
    const std::string connect = std::string{10} + length(8) + "instance";
    const std::string formatted = std::string{20} + length(size) + data;  // private data
    return connect + std::string{kind} + (item.empty() ? "" : length(uint32_t(item.size())) + item) + formatted;
}

// Any process of the user may write to the socket. A message longer than any start sends, or of
// a kind none sends (the toolkit's own IPC among them), is refused unread; one cut short, even
// by many peers at once, holds nothing. None of it reaches the window or fails an assertion, and
// the window takes the next start's path at once.
TEST(SingleInstance, WhatNoStartSendsIsRefusedUnreadAndTheWindowAnswersTheNextAtOnce) {
    const size_t longest = platform::kMaxForwardedPathBytes;
    struct Case {
        const char* what;
        std::string bytes;
        int peers;  // that send it at once
        const char* end;
    };
    const Case cases[] = {
        {"a path declared 2 GB long", Framed('P', 0x80000000u, "/p/"), 1, "refused unread"},
        {"a path one byte longer than any", Framed('P', uint32_t(longest + 1), "/" + std::string(longest, 'p')), 1,
         "refused unread"},
        {"a token longer than any", Framed('W', platform::kMaxPresentTokenBytes + 1, "menu"), 1, "refused unread"},
        {"an answer, which only the window sends", Framed('A', 5, "added"), 1, "refused unread"},
        {"the toolkit's IPC: a path of no bytes", ToolkitIpc(3, "path", 0, ""), 1, "refused unread"},
        {"the toolkit's IPC: a path declared 2 GB long", ToolkitIpc(3, "path", 0x80000000u, "/p/"), 1,
         "refused unread"},
        {"the toolkit's IPC: a command", ToolkitIpc(1, "", 4, "/p/x"), 1, "refused unread"},
        {"half a path, then silence", Framed('P', 8, "/p/"), 1, "open"},
        {"half a path from many, then silence", Framed('P', 8, "/p/"), 64, "open"},
    };
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime});
    ASSERT_EQ(first.Line(), "first");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < c.peers; ++i) {
            peers.push_back(std::make_unique<RawPeer>(platform::InstanceSocketPath(runtime)));
            ASSERT_TRUE(peers.back()->Send(c.bytes));
        }
        const std::string path = "/p/" + std::to_string(++n) + ".png";
        Probe later({runtime, path}, {}, {"DESKTOP_STARTUP_ID=menu_TIME1"});
        EXPECT_EQ(later.Line(), "reply added");
        EXPECT_EQ(later.Wait(), 0);
        EXPECT_EQ(first.Line(), "got " + path) << "nothing else reached the window, no assertion failed";
        EXPECT_EQ(first.Line(), "present menu_TIME1");
        // The window reads what came on the connections before it took the start's: by the time
        // the start was answered, each was refused or is seen to stay open, without a wait.
        EXPECT_EQ(peers.back()->End(std::chrono::milliseconds(0)), c.end);
    }
}

// Beside a window of another version, a start does not wait for a greeting that never comes: it
// says within a second that the window is another version's, hands nothing over, and has let go
// of its connection by then, whether the window took it (and waits on it) or left it in the
// socket's queue. It never connects there again. A first of this wire is told from such a window
// by its serving thread, which it has when it is stopped too.
TEST(SingleInstance, BesideAWindowOfAnotherVersionAStartHandsNothingOverAndLetsItsConnectionGo) {
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the window takes the connection" : "the window leaves it in the queue");
        TempDir dir;
        const std::string runtime = dir.File("run");
        const fixtures::OtherVersionWindow window(runtime, "TLV3Vuvorova-probe");
        Probe later({runtime, "/p/q.png"});
        std::unique_ptr<RawPeer> taken;
        if (takes) {
            taken = RawPeer::Adopt(window.Take(kWithinAMinute));
            ASSERT_TRUE(taken->Connected()) << "the start made no connection";
        }
        EXPECT_EQ(later.Line(kWithinAMinute), "reply lost other-version");
        EXPECT_EQ(later.Line(kWithinAMinute), "presented no");
        EXPECT_EQ(later.Wait(kWithinAMinute), 1);
        if (!takes) taken = RawPeer::Adopt(window.Take(std::chrono::milliseconds(0)));
        ASSERT_TRUE(taken->Connected()) << "the start made no connection";
        EXPECT_EQ(taken->End(std::chrono::milliseconds(0)), "closed") << "the window would wait on it";
        EXPECT_FALSE(RawPeer::Adopt(window.Take(std::chrono::milliseconds(0)))->Connected()) << "it connected again";
    }
    TempDir dir;
    const std::string runtime = dir.File("run");
    Probe first({runtime});
    ASSERT_EQ(first.Line(), "first");
    EXPECT_EQ(platform::instance::ServesTheWire(first.Pid()), true);
    first.Signal(SIGSTOP);
    const auto state = [&] {
        std::ifstream stat("/proc/" + std::to_string(first.Pid()) + "/stat");
        std::string pid, name, letter;
        stat >> pid >> name >> letter;  // the probe's name has no blank
        return letter;
    };
    const auto start = std::chrono::steady_clock::now();
    while (state() != "T") {
        ASSERT_LT(std::chrono::steady_clock::now() - start, tlv::test::kHangGuard) << "the probe does not stop";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(platform::instance::ServesTheWire(first.Pid()), true) << "stopped";
    first.Signal(SIGCONT);
    EXPECT_EQ(platform::instance::ServesTheWire(::getpid()), false) << "a process that serves no socket";
    first.Kill9();
    EXPECT_EQ(platform::instance::ServesTheWire(first.Pid()), std::nullopt) << "a process that has ended";
}

// The file at `path` as it was then: its device and inode.
std::pair<dev_t, ino_t> FileId(const std::string& path) {
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0) return {0, 0};
    return {st.st_dev, st.st_ino};
}

// A start in a sandbox with process ids of its own beside a window, a start beside a window in
// such a sandbox, and a start beside a window in another sandbox: the id in the lock file names
// no process the start sees, or another one, and the lock that is held decides all the same. The
// start hands its path over as any later start does; the window's lock file and socket stay, its
// own, locked by it.
TEST(SingleInstance, ThroughASandboxWithProcessIdsOfItsOwnTheLockThatIsHeldDecides) {
    if (!fixtures::CanMakePidNamespaces()) GTEST_SKIP() << "no PID namespace may be made here (not root)";
    const struct Case {
        const char* name;
        bool windowInside, startInside;
    } cases[] = {
        {"a start in a sandbox beside a window", false, true},
        {"a start beside a window in a sandbox", true, false},
        {"a start in a sandbox beside a window in another", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string runtime = dir.File("run");
        const std::string lock = runtime + "/TLV3Vuvorova-probe", socket = platform::InstanceSocketPath(runtime);
        const std::vector<std::string> outside;
        Probe first({runtime}, {}, {}, c.windowInside ? fixtures::InASandbox(fixtures::UnusedPid()) : outside);
        ASSERT_EQ(first.Line(), "first");
        long holder = 0;
        ASSERT_TRUE(platform::instance::LockHeld(lock, nullptr, &holder));
        const auto lockFile = FileId(lock), socketFile = FileId(socket);
        Probe later({runtime, "/x/y.jpg"}, {}, {}, c.startInside ? fixtures::InASandbox() : outside);
        EXPECT_EQ(later.Line(), "reply added");
        EXPECT_EQ(later.Wait(), 0);
        EXPECT_EQ(first.Line(), "got /x/y.jpg");
        long still = 0;
        EXPECT_TRUE(platform::instance::LockHeld(lock, nullptr, &still));
        EXPECT_EQ(still, holder) << "the lock changed hands";
        EXPECT_EQ(FileId(lock), lockFile) << "the lock file was replaced";
        EXPECT_EQ(FileId(socket), socketFile) << "the socket was replaced";
    }
}

// A window of this version that is stopped greets no start; one in another sandbox than the
// start's, whose threads the start cannot list (or lists by another id), is waited for all the
// same, never taken for a window of another version, until the user stops waiting.
TEST(SingleInstance, AStoppedWindowAcrossASandboxIsWaitedForNotTakenForAnotherVersion) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << kNeedsADisplay;
    if (!fixtures::CanMakePidNamespaces()) GTEST_SKIP() << "no PID namespace may be made here (not root)";
    for (const bool windowInside : {false, true}) {
        SCOPED_TRACE(windowInside ? "the window in a sandbox" : "the start in a sandbox");
        TempDir dir;
        const std::string runtime = dir.File("run");
        const std::string lock = runtime + "/TLV3Vuvorova-probe";
        const std::vector<std::string> outside;
        Probe first({runtime}, {}, {}, windowInside ? fixtures::InASandbox(fixtures::UnusedPid()) : outside);
        ASSERT_EQ(first.Line(), "first");
        long holder = 0;
        ASSERT_TRUE(platform::instance::LockHeld(lock, nullptr, &holder));
        ASSERT_EQ(::kill(pid_t(holder), SIGSTOP), 0);
        // The start looks at the lock file twice: as it checks the lock, and once the greeting
        // has not come in time, to tell the window's version. It has told it after that.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, lock.c_str(), IN_CLOSE_NOWRITE), 0);
        Probe later({runtime, "--gui", "--cancel-on=" + dir.File("cancel"), "/p/q.png"}, {}, {},
                    windowInside ? outside : fixtures::InASandbox());
        for (int looks = 0; looks < 2;) {
            pollfd p{watch, POLLIN, 0};
            ASSERT_GT(::poll(&p, 1, int(tlv::test::kHangGuardMs)), 0) << "the start did not look at the lock";
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                looks += (e->mask & IN_CLOSE_NOWRITE) != 0;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        ::close(watch);
        fixtures::WriteBytes(dir.File("cancel"), {'\n'});
        EXPECT_EQ(later.Line().rfind("waiting for ", 0), 0u);
        EXPECT_EQ(later.Line(), "reply lost cancelled") << "taken for a window of another version";
        EXPECT_EQ(later.Line(), "presented no");
        EXPECT_EQ(later.Wait(), 1);
        ::kill(pid_t(holder), SIGCONT);
    }
}

// In a sandbox that kept the /proc of the system round it, an id names another process there
// than in the sandbox (its first process is /proc's first, the machine's init): what threads a
// process of the sandbox has is not known, and it is never taken for a process without them.
TEST(SingleInstance, WhereProcIsNotTheSandboxsOwnWhatAProcessServesIsNotKnown) {
    if (!fixtures::CanMakePidNamespaces()) GTEST_SKIP() << "no PID namespace may be made here (not root)";
    const std::string said = fixtures::InChild(
        [] {
            if (::unshare(CLONE_NEWPID) != 0) return std::string("no PID namespace: ") + std::strerror(errno);
            const pid_t inside = ::fork();
            if (inside == 0) {
                const std::optional<bool> serves = platform::instance::ServesTheWire(::getpid());
                ::_exit(!serves ? 0 : *serves ? 1 : 2);
            }
            int status = 0;
            if (inside < 0 || ::waitpid(inside, &status, 0) != inside) return std::string("no process in it");
            return WIFEXITED(status) && WEXITSTATUS(status) == 0
                       ? std::string()
                       : std::string("told from what /proc says of its own process 1");
        },
        kWithinAMinute);
    EXPECT_EQ(said, "");
}

TEST(SingleInstance, RepliesTravelAsText) {
    const ForwardReply cases[] = {{ForwardReply::Added, 0}, {ForwardReply::Listed, 0}, {ForwardReply::Failed, 5},
                                  {ForwardReply::Refused, 0}, {ForwardReply::Lost, 0}};
    for (const auto& c : cases) {
        const ForwardReply back = platform::DecodeReply(platform::EncodeReply(c));
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.code, c.code);
    }
    EXPECT_EQ(platform::DecodeReply("failed 17").code, 17);  // the application knows its reasons
    EXPECT_EQ(platform::DecodeReply("failed -3").code, 1);   // no reason is a general failure
    EXPECT_EQ(platform::DecodeReply("garbage").kind, ForwardReply::Lost);
}

TEST(SingleInstance, TheRuntimeFolderMustBePrivate) {
    TempDir dir;
    const std::string open = dir.File("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    std::string why;
    EXPECT_FALSE(platform::EnsurePrivateFolder(open, &why));
    EXPECT_EQ(platform::InstanceChannel::Open("x", open, &why), nullptr);
    ASSERT_EQ(::symlink(dir.File("open").c_str(), dir.File("link").c_str()), 0);
    EXPECT_FALSE(platform::EnsurePrivateFolder(dir.File("link"), &why));
    const std::string deep = dir.File(std::string(120, 'd'));
    ASSERT_TRUE(platform::EnsurePrivateFolder(deep, &why));
    EXPECT_EQ(platform::InstanceChannel::Open("x", deep, &why), nullptr);  // no room for the socket name
    EXPECT_NE(why.find("too long"), std::string::npos);
}

}  // namespace
