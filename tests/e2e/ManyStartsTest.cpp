// Many starts at once, each with its own photo, as a file manager that starts the program once
// per file makes them: the first start's window (the test build, its answers slowed as on a
// loaded machine) must end up with every photo, and every later start must say it handed its
// photo over. A later start that waits for a window that does not answer says so in a window
// of its own, and the user decides how long it waits.
#include "Starts.h"
#include "platform/AppFolders.h"
#include "platform/ImageFixtures.h"
#include "platform/OtherVersionWindow.h"
#include "platform/Sandbox.h"
#include "platform/SingleInstance.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace e2e_starts;

// The paths of the images the window held at its end, as its driver wrote them.
std::set<std::string> Dumped(const std::string& folder) {
    std::set<std::string> listed;
    for (int i = 0; fs::exists(folder + "/" + std::to_string(i) + ".path"); ++i) {
        std::string path = Text(folder + "/" + std::to_string(i) + ".path");
        if (!path.empty() && path.back() == '\n') path.pop_back();
        listed.insert(path);
    }
    return listed;
}

// The arguments that start `program` with `photo` under `wrapper` (a command and its arguments;
// none: the program's own).
std::vector<std::string> Under(const std::vector<std::string>& wrapper, const std::string& program,
                               const std::string& photo) {
    if (wrapper.empty()) return {photo};
    std::vector<std::string> args(wrapper.begin() + 1, wrapper.end());
    args.push_back(program);
    args.push_back(photo);
    return args;
}

// The test build's window on photo-0.png, its driver told by the test's marks: it says when its
// window is shown and idle, and ends by the window's Cancel once `done` exists and it holds
// `images`. It is stopped only while idle: the toolkit holds the whole display for a moment
// now and then (it grabs the server to find the window under the pointer), and a process
// stopped in such a moment would stop every other program's drawing with it.
struct FirstWindow {
    // `wrapper`: the command it runs under (a sandbox's).
    FirstWindow(const fixtures::TempDir& dir, int images, const std::vector<std::string>& wrapper = {})
        : shown(dir.File("shown")), done(dir.File("done")),
          started(dir, wrapper.empty() ? TLV_DRIVEN : wrapper.front(), Under(wrapper, TLV_DRIVEN, dir.File("photos/photo-0.png")), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; idle; touch " + shown + "; waitfile " + done +
                       "; waittext IPMHostDialog OK (" + std::to_string(images) + " images); click #5101",
                   "TLV_DRIVE_LOG=" + dir.File("driver.log"), "TLV_DRIVE_DUMP=" + dir.File("dump"),
                   "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())}),
          log(dir.File("driver.log")) {}
    // Until its window is shown and serves later starts.
    testing::AssertionResult Shown() {
        if (Until([&] { return fs::exists(shown) || started.Ended(); }) && !started.Ended())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the first window did not open: " << started.Output() << Text(log);
    }
    // Lets it end; its exit status.
    int End() {
        fixtures::WriteBytes(done, {'\n'});
        if (!Until([&] { return started.Ended(); })) ADD_FAILURE() << "the first window does not end: " << Text(log);
        return started.status();
    }
    std::string WaitingLine(const std::string& photo) const {
        return e2e_starts::WaitingLine(started.pid(), "take " + photo);
    }
    std::string shown, done;
    Started started;
    std::string log;
};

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
        // One that waited its turn for seconds said so first: for its photo, or, once the photo
        // was taken, for the window's answer to its request to come to the front.
        EXPECT_EQ(WithoutWaiting(later[size_t(i)]->Output(), first.pid(), "photo-" + std::to_string(i + 1) + ".png"),
                  "talvane: handed 1 image to the window already open\n");
    }
    fixtures::WriteBytes(done, {'\n'});
    const auto told = Clock::now();
    while (!first.Ended()) {
        ASSERT_LT(Clock::now() - told, tlv::test::kHangGuard) << Text(dir.File("driver.log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(dir.File("driver.log"));
    // The window counted them all (its OK names the number), and its list holds each.
    EXPECT_EQ(Dumped(dir.File("dump")), photos);
}

// A later start that cannot hand its photo over says why and what to do, on the terminal as
// in its message box: here the running program has held its lock for long and serves nothing.
TEST(ManyStarts, ALaterStartThatCannotHandOverSaysWhyAndWhatToDo) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    fixtures::Encode(dir.File("photos/photo.png"), imaging::Container::Png, fixtures::Gradient(48, 32, 3, 1));
    const auto holder = LockHeldLongServingNothing(dir);
    ASSERT_TRUE(holder);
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

// The open window is stopped (as a window stuck in long work is): a later start with a photo
// says within seconds, in a window of its own and on the terminal, that it waits and for which
// window; once the window runs again it takes the photo, and the later start's window closes
// with its end. (The later start is the test build only to tell when its window showed.)
TEST(ManyStarts, ALaterStartSaysThatItWaitsForAStoppedWindowAndHandsOverOnceItRuns) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::vector<std::string> photos = Photos(dir, 2);
    FirstWindow first(dir, 2);
    ASSERT_TRUE(first.Shown());
    first.started.Signal(SIGSTOP);
    Started later(dir, TLV_DRIVEN, "photo-1.png", dir.File("later.txt"),
                  {"TLV_DRIVE=waiting", "TLV_DRIVE_LOG=" + dir.File("later.log"),
                   "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    EXPECT_TRUE(Until([&] { return !later.Windows().empty() || later.Ended(); }) && later.running())
        << "the later start shows no window of its own: " << later.Output();
    EXPECT_TRUE(Until([&] { return later.Output() == first.WaitingLine("photo-1.png") || later.Ended(); }))
        << later.Output();
    EXPECT_TRUE(Until([&] { return WaitingWindowShownAfterMs(Text(dir.File("later.log"))) >= 0 || later.Ended(); }));
    const long shownAfter = WaitingWindowShownAfterMs(Text(dir.File("later.log")));
    EXPECT_GE(shownAfter, 0) << Text(dir.File("later.log"));
    EXPECT_LE(shownAfter, kWaitingWindowWithinMs) << "the waiting window came long after the wait began";
    first.started.Signal(SIGCONT);
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output();
    EXPECT_EQ(later.status(), 0);
    EXPECT_EQ(later.Output(), first.WaitingLine("photo-1.png") + "talvane: handed 1 image to the window already open\n");
    EXPECT_TRUE(later.Windows().empty());
    EXPECT_EQ(first.End(), 0) << Text(first.log);
    EXPECT_EQ(Dumped(dir.File("dump")), std::set<std::string>(photos.begin(), photos.end()));
}

// Cancel in the waiting window ends the later start, which names the photo it did not open;
// the window, once it runs again, never gets it (the next start's photo comes right after).
TEST(ManyStarts, CancelEndsALaterStartThatWaitsNamingItsPhoto) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::vector<std::string> photos = Photos(dir, 3);
    FirstWindow first(dir, 2);
    ASSERT_TRUE(first.Shown());
    first.started.Signal(SIGSTOP);
    const std::string cancel = dir.File("cancel");
    Started later(dir, TLV_DRIVEN, "photo-1.png", dir.File("later.txt"),
                  {"TLV_DRIVE=waitfile " + cancel + "; click #5101", "TLV_DRIVE_LOG=" + dir.File("later.log"),
                   "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(Until([&] { return !later.Windows().empty() || later.Ended(); }) && later.running())
        << "the later start shows no window of its own: " << later.Output();
    fixtures::WriteBytes(cancel, {'\n'});
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output() << Text(dir.File("later.log"));
    EXPECT_EQ(later.status(), 1);
    EXPECT_EQ(later.Output(), first.WaitingLine("photo-1.png") + "talvane: stopped waiting for the window already open (process " +
                                  std::to_string(first.started.pid()) + ")\ntalvane: not opened: photo-1.png\n");
    first.started.Signal(SIGCONT);
    Started next(dir, TLV_PROGRAM, "photo-2.png", dir.File("next.txt"));
    ASSERT_TRUE(Until([&] { return next.Ended(); })) << next.Output();
    EXPECT_EQ(next.status(), 0) << next.Output();
    EXPECT_EQ(first.End(), 0) << Text(first.log);
    EXPECT_EQ(Dumped(dir.File("dump")), std::set<std::string>({photos[0], photos[2]}));
}

// The open window writes its photos after OK, its run held at a question (its first photo
// write-protected): two later starts with a photo each say that they wait for it to finish, and
// ask it nothing more; once the run is over and the window has ended, one of them becomes the
// window and the other hands its photo to that one.
TEST(ManyStarts, TwoStartsWhileOkWritesWaitForItsEndAndOneBecomesTheWindowWithBoth) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::vector<std::string> photos = Photos(dir, 3);
    const std::string held = dir.File("held"), go = dir.File("go");
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; click #5100; wait #5116; touch " + held + "; waitfile " +
                       go + "; click #5116",
                   "TLV_DRIVE_FAULTS=writeProtected=1", "TLV_DRIVE_LOG=" + dir.File("first.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(held) || first.Ended(); }) && first.running())
        << first.Output() << Text(dir.File("first.log"));
    // Each may be the one that becomes the window: each ends with its Cancel once it holds both.
    std::vector<std::unique_ptr<Started>> later;
    for (int i = 1; i <= 2; ++i)
        later.push_back(std::make_unique<Started>(
            dir, TLV_DRIVEN, "photo-" + std::to_string(i) + ".png", dir.File("later-" + std::to_string(i) + ".txt"),
            std::vector<std::string>{"TLV_DRIVE=wait IPMHostDialog; waittext IPMHostDialog OK (2 images); click #5101",
                                     "TLV_DRIVE_LOG=" + dir.File("later-" + std::to_string(i) + ".log"),
                                     "TLV_DRIVE_DUMP=" + dir.File("dump"), limit}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("later start " + std::to_string(i + 1));
        Started& start = *later[size_t(i)];
        const std::string said = WritingLine(first.pid(), "photo-" + std::to_string(i + 1) + ".png");
        ASSERT_TRUE(Until([&] { return start.Output().find('\n') != std::string::npos || start.Ended(); }));
        ASSERT_EQ(start.Output(), said);
        // Its window opens over the run's question, in the screen's middle: the user moves it off.
        ASSERT_TRUE(Until([&] { return !start.Windows().empty() || start.Ended(); }) && start.running());
        const unsigned long id = start.Windows().front().id;
        ASSERT_EQ(std::system(("xdotool windowmove " + std::to_string(id) + " 0 0").c_str()), 0);
        ASSERT_TRUE(Until([&] {
            for (const tlv::test::ShownWindow& w : start.Windows())
                if (w.id == id && w.x == 0 && w.y == 0) return true;
            return false;
        })) << "its waiting window did not move";
    }
    const std::string log = Text(dir.File("first.log"));
    size_t asked = 0;
    for (size_t at = log.find("a later start hands over a path"); at != std::string::npos;
         at = log.find("a later start hands over a path", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2u) << "the window was asked again while it wrote its photos\n" << log;
    fixtures::WriteBytes(go, {'\n'});
    ASSERT_TRUE(Until([&] { return first.Ended(); })) << Text(dir.File("first.log"));
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(dir.File("first.log"));
    int windows = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("later start " + std::to_string(i + 1));
        Started& start = *later[size_t(i)];
        ASSERT_TRUE(Until([&] { return start.Ended(); }))
            << start.Output() << Text(dir.File("later-" + std::to_string(i + 1) + ".log"));
        EXPECT_EQ(start.status(), 0) << start.Output();
        const std::string said = start.Output();
        const bool window = said.find("this start opens the images itself") != std::string::npos;
        windows += window;
        EXPECT_EQ(said.rfind(WritingLine(first.pid(), "photo-" + std::to_string(i + 1) + ".png"), 0), 0u) << said;
        if (!window) {
            EXPECT_NE(said.find("talvane: handed 1 image to the window already open\n"), std::string::npos) << said;
        }
        EXPECT_EQ(said.find("not handed over"), std::string::npos) << said;
    }
    EXPECT_EQ(windows, 1);
    // The new window's own photo as it was given to it, the other as its start made it.
    std::set<std::string> listed;
    for (const std::string& path : Dumped(dir.File("dump"))) listed.insert(path[0] == '/' ? path : dir.File("photos/" + path));
    EXPECT_EQ(listed, std::set<std::string>(photos.begin() + 1, photos.end()));
}

// The open window ends (killed) while five later starts wait for it: one of them becomes the
// window, and the others hand their photos to it; none is lost and none says to open it again.
TEST(ManyStarts, WhenTheWindowEndsWhileFiveWaitOneBecomesTheWindowWithAllFive) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    constexpr int kLater = 5;
    const std::vector<std::string> photos = Photos(dir, kLater + 1);
    FirstWindow first(dir, 1);
    ASSERT_TRUE(first.Shown());
    first.started.Signal(SIGSTOP);
    // Each may be the one that becomes the window: each ends with its Cancel once it holds all.
    std::vector<std::unique_ptr<Started>> later;
    for (int i = 1; i <= kLater; ++i)
        later.push_back(std::make_unique<Started>(
            dir, TLV_DRIVEN, "photo-" + std::to_string(i) + ".png", dir.File("later-" + std::to_string(i) + ".txt"),
            std::vector<std::string>{
                "TLV_DRIVE=wait IPMHostDialog; waittext IPMHostDialog OK (" + std::to_string(kLater) +
                    " images); click #5101",
                "TLV_DRIVE_LOG=" + dir.File("later-" + std::to_string(i) + ".log"),
                "TLV_DRIVE_DUMP=" + dir.File("dump"),
                "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())}));
    for (int i = 0; i < kLater; ++i)
        ASSERT_TRUE(Until([&] { return !later[size_t(i)]->Windows().empty() || later[size_t(i)]->Ended(); }) &&
                    later[size_t(i)]->running())
            << "later start " << i + 1 << " shows no window of its own: " << later[size_t(i)]->Output();
    first.started.Kill();
    for (int i = 0; i < kLater; ++i)
        ASSERT_TRUE(Until([&] { return later[size_t(i)]->Ended(); }))
            << "later start " << i + 1 << ": " << later[size_t(i)]->Output()
            << Text(dir.File("later-" + std::to_string(i + 1) + ".log"));
    int windows = 0;
    for (int i = 0; i < kLater; ++i) {
        SCOPED_TRACE("later start " + std::to_string(i + 1));
        const std::string said = later[size_t(i)]->Output();
        EXPECT_EQ(later[size_t(i)]->status(), 0) << said;
        const bool window = said.find("this start opens the images itself") != std::string::npos;
        windows += window;
        if (!window) {
            EXPECT_NE(said.find("talvane: handed 1 image to the window already open\n"), std::string::npos) << said;
        }
        EXPECT_EQ(said.find("open them again"), std::string::npos) << said;
    }
    EXPECT_EQ(windows, 1);
    // The window's own photo as it was given to it, the others as their starts made them.
    std::set<std::string> held;
    for (const std::string& path : Dumped(dir.File("dump"))) held.insert(path[0] == '/' ? path : dir.File("photos/" + path));
    EXPECT_EQ(held, std::set<std::string>(photos.begin() + 1, photos.end()));
}

// A start in a sandbox with process ids of its own (a PID namespace that shares the runtime
// folder) beside the window, and a start beside a window in such a sandbox, hand their photo to
// the window as any later start does: the id in the lock file names no process such a start
// sees, and the lock that is held decides all the same. The window keeps its lock file and
// socket, ends as ever and leaves neither behind, and never says a word of a lock file.
TEST(ManyStarts, ThroughASandboxWithProcessIdsOfItsOwnAStartHandsItsPhotoToTheWindow) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    if (!fixtures::CanMakePidNamespaces()) GTEST_SKIP() << "no PID namespace may be made here (not root)";
    for (const bool windowInside : {false, true}) {
        SCOPED_TRACE(windowInside ? "a start beside a window in a sandbox" : "a start in a sandbox beside a window");
        fixtures::TempDir dir;
        MakeFolders(dir);
        const std::vector<std::string> photos = Photos(dir, 2);
        const std::vector<std::string> none, sandbox = fixtures::InASandbox();
        FirstWindow first(dir, 2, windowInside ? fixtures::InASandbox(fixtures::UnusedPid()) : none);
        ASSERT_TRUE(first.Shown());
        const std::string runtime = dir.File("runtime/talvane");
        const std::string lock = runtime + "/TLV3Vuvorova-" + wxGetUserId().utf8_string();
        const std::string socket = platform::InstanceSocketPath(runtime);
        ASSERT_TRUE(fs::exists(lock) && fs::exists(socket));
        Started later(dir, windowInside ? TLV_PROGRAM : sandbox.front(),
                      windowInside ? std::vector<std::string>{"photo-1.png"} : Under(sandbox, TLV_PROGRAM, "photo-1.png"),
                      dir.File("later.txt"));
        ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output();
        EXPECT_EQ(later.status(), 0);
        EXPECT_EQ(later.Output(), "talvane: handed 1 image to the window already open\n");
        EXPECT_EQ(first.End(), 0) << Text(first.log);
        EXPECT_EQ(first.started.Output().find("lock file"), std::string::npos) << first.started.Output();
        EXPECT_EQ(Dumped(dir.File("dump")), std::set<std::string>(photos.begin(), photos.end()));
        EXPECT_FALSE(fs::exists(lock)) << "the window left its lock file";
        EXPECT_FALSE(fs::exists(socket)) << "the window left its socket";
    }
}

// Waits on connection `fd`, as a window of another version does, until the start ends it; false
// when it is still open after the hang guard.
bool WaitedOnUntilItEnds(int fd) {
    pollfd p{fd, POLLIN, 0};
    char byte;
    return ::poll(&p, 1, tlv::test::kHangGuardMs) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Beside a window of another version (fixtures::OtherVersionWindow), a start opens its photo in a
// window of its own, within seconds, and says why over it and on the terminal. It has let go of
// its connection by then: the old window, which waits on it before it does anything else, is not
// held (closed, its process ends).
TEST(ManyStarts, BesideAWindowOfAnotherVersionAStartOpensItsPhotoInAWindowOfItsOwnAndSaysWhy) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    ASSERT_EQ(Photos(dir, 1).size(), 1u);
    const fixtures::OtherVersionWindow other(dir.File("runtime/talvane"),
                                             "TLV3Vuvorova-" + wxGetUserId().utf8_string());
    const std::string log = dir.File("later.log");
    Started later(dir, TLV_DRIVEN, "photo-0.png", dir.File("later.txt"),
                  {"TLV_DRIVE=wait dialog; texts dialog; click #5100; gone dialog; waitshown; "
                   "caption #1001 photo-0.png; click #5101",
                   "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_DUMP=" + dir.File("dump"),
                   "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    const int taken = other.Take(tlv::test::kHangGuard);
    ASSERT_GE(taken, 0) << "the start made no connection: " << later.Output();
    const auto takenAt = Clock::now();
    const bool ended = WaitedOnUntilItEnds(taken);
    ::close(taken);
    ASSERT_TRUE(ended) << "the start holds the old window: " << later.Output();
    // Measured from the connection on: the start's own start-up and a loaded machine are not in it.
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - takenAt).count(),
              kWaitingWindowWithinMs);
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output() << Text(log);
    EXPECT_EQ(later.status(), 0) << Text(log);
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(later.Output(), "talvane: the window already open (process " + pid +
                                  ") is of another version of the program and takes no images from this one; this "
                                  "start opens its own window, and so does each start until that window is closed; "
                                  "then later starts hand their images to one of the windows of this version\n");
    const std::string note = "A window of another version of Talvane Pro 3.0 is already open (process " + pid +
                             "). It cannot take images from this version, so this start opened its own window. "
                             "Until that other window is closed, each start opens a new window. Once it is closed, "
                             "later starts hand their images to one of the windows of this version.";
    EXPECT_NE(Text(log).find("text staticText: " + note), std::string::npos) << Text(log);
    EXPECT_NE(Text(log).find("caption photo-0.png"), std::string::npos) << Text(log);
    EXPECT_EQ(Dumped(dir.File("dump")), std::set<std::string>({"photo-0.png"})) << "as the start was given it";
    EXPECT_EQ(other.Take(std::chrono::milliseconds(0)), -1) << "it connected again";
}

// Beside a window of another version, two starts open windows of their own. Once that window
// has closed, one of them takes the later starts, and says so: the next start hands its photo to
// it and opens no window.
TEST(ManyStarts, OnceTheOtherVersionsWindowHasClosedAWindowLeftAloneTakesTheLaterStarts) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::vector<std::string> photos = Photos(dir, 3);
    auto other = std::make_unique<fixtures::OtherVersionWindow>(dir.File("runtime/talvane"),
                                                                "TLV3Vuvorova-" + wxGetUserId().utf8_string());
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());
    // Each closes its note, and ends with its Cancel once it holds two photos.
    std::vector<std::unique_ptr<Started>> alone;
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        fs::create_directories(dir.File("dump-" + n));
        alone.push_back(std::make_unique<Started>(
            dir, TLV_DRIVEN, "photo-" + n + ".png", dir.File("alone-" + n + ".txt"),
            std::vector<std::string>{"TLV_DRIVE=wait dialog; click #5100; gone dialog; waitshown; touch " +
                                         dir.File("shown-" + n) + "; waittext IPMHostDialog OK (2 images); click #5101",
                                     "TLV_DRIVE_LOG=" + dir.File("alone-" + n + ".log"),
                                     "TLV_DRIVE_DUMP=" + dir.File("dump-" + n), limit}));
        ASSERT_TRUE(Until([&] { return fs::exists(dir.File("shown-" + n)) || alone.back()->Ended(); }) &&
                    alone.back()->running())
            << alone.back()->Output() << Text(dir.File("alone-" + n + ".log"));
    }
    other.reset();
    const std::string took = "talvane: the other window is closed; later starts now hand their images to this window\n";
    const auto takes = [&](const Started& s) { return s.Output().find(took) != std::string::npos; };
    ASSERT_TRUE(Until([&] { return takes(*alone[0]) || takes(*alone[1]); }))
        << alone[0]->Output() << alone[1]->Output();
    const size_t taker = takes(*alone[0]) ? 0 : 1;
    EXPECT_FALSE(takes(*alone[1 - taker])) << "both took the later starts";
    Started later(dir, TLV_PROGRAM, "photo-0.png", dir.File("later.txt"));
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output();
    EXPECT_EQ(later.status(), 0);
    EXPECT_EQ(later.Output(), "talvane: handed 1 image to the window already open\n");
    ASSERT_TRUE(Until([&] { return alone[taker]->Ended(); }))
        << Text(dir.File("alone-" + std::to_string(taker + 1) + ".log"));
    EXPECT_EQ(alone[taker]->status(), 0);
    EXPECT_EQ(Dumped(dir.File("dump-" + std::to_string(taker + 1))),
              std::set<std::string>({"photo-" + std::to_string(taker + 1) + ".png", photos[0]}))
        << "its own photo as it was given to it, the other as its start made it";
    EXPECT_TRUE(alone[1 - taker]->running()) << "the other window stays open, alone";
}

}  // namespace
