// A later start during OK, on the smallest screen the program is made for (1024x768), under a
// window manager: its waiting window and the run's progress dialog are both in sight, neither
// over the other, both inside the work area, however early in the run the start comes. A
// waiting window for the window's end leaves the keyboard to that window's question or note.
#include "Starts.h"
#include "WindowManagerSupport.h"

#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace waiting_beside_run_e2e {

using namespace e2e_starts;

std::string Describe(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// The one window of `pid` titled `title` as the server shows it; empty while there is none.
wxRect Shown(pid_t pid, const std::string& title) {
    const std::vector<tlv::test::ShownWindow> shown =
        tlv::test::FindWindows(static_cast<unsigned long>(pid), title).windows;
    return shown.size() == 1 ? wxRect(shown[0].x, shown[0].y, shown[0].width, shown[0].height) : wxRect();
}

TEST(WaitingBesideTheRun, DuringOkTheWaitingWindowAndTheProgressDialogAreBothInSight) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
    ASSERT_TRUE(fixtures::HaveTool("openbox") && fixtures::HaveTool("import"))
        << "scripts/install-deps.sh installs openbox and imagemagick";
    fixtures::TempDir dir;
    MakeFolders(dir);
    Photos(dir, 2);
    e2e_wm::WindowManager wm;
    ASSERT_TRUE(wm.Ready()) << "openbox did not start";

    // A later start at the first moment of the run: OK is pressed as its photo is handed over,
    // before the window answers it and before the run's progress dialog is shown. The run is
    // then held at its question (its photo write-protected), its dialog as tall as a run's
    // message makes it, until the test lets it go on with Retry.
    const std::string ready = dir.File("ready"), held = dir.File("held"), go = dir.File("go"),
                      placed = dir.File("placed");
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; touch " + ready + "; wait #5116; layout Progress; touch " +
                       held + "; waitfile " + go + "; click #5116",
                   "TLV_DRIVE_FAULTS=writeProtected=1,okOnHandOver=1", "TLV_DRIVE_LOG=" + dir.File("first.log"),
                   limit});
    ASSERT_TRUE(Until([&] { return fs::exists(ready) || first.Ended(); }) && first.running())
        << first.Output() << Text(dir.File("first.log"));
    // A later start with a photo: its waiting window, once the server shows it where the
    // program put it; then, the run over, it becomes the window and is cancelled.
    Started later(dir, TLV_DRIVEN, "photo-1.png", dir.File("later.txt"),
                  {"TLV_DRIVE=waiting; layout waitingWindow; touch " + placed +
                       "; wait IPMHostDialog; waitshown; click #5101",
                   "TLV_DRIVE_LOG=" + dir.File("later.log"), limit});
    ASSERT_TRUE(Until([&] { return (fs::exists(placed) && fs::exists(held)) || later.Ended() || first.Ended(); }) &&
                later.running() && first.running())
        << later.Output() << Text(dir.File("later.log")) << first.Output() << Text(dir.File("first.log"));
    // The window was to write its photos when it answered, and says so.
    EXPECT_EQ(later.Output().rfind(WritingLine(first.pid(), "photo-1.png"), 0), 0u) << later.Output();

    const wxRect progress = Shown(first.pid(), "Progress");
    const wxRect waiting = Shown(later.pid(), "Talvane Pro 3.0");
    const wxRect work = wxDisplay(0u).GetClientArea();
    fs::create_directories(TLV_SCREENSHOTS);
    EXPECT_EQ(std::system(("import -window root '" + std::string(TLV_SCREENSHOTS) +
                           "/waiting-beside-the-run-1024x768.png'")
                              .c_str()),
              0);
    ASSERT_FALSE(progress.IsEmpty()) << "no progress dialog on the screen";
    ASSERT_FALSE(waiting.IsEmpty()) << "no waiting window on the screen";
    EXPECT_EQ(work, wxRect(0, 0, 1024, 768));
    EXPECT_FALSE(waiting.Intersects(progress))
        << "the waiting window (" << Describe(waiting) << ") covers the run's progress (" << Describe(progress) << ")";
    EXPECT_TRUE(work.Contains(progress)) << Describe(progress);
    EXPECT_TRUE(work.Contains(waiting)) << Describe(waiting);

    fixtures::WriteBytes(go, {'\n'});
    ASSERT_TRUE(Until([&] { return first.Ended(); })) << Text(dir.File("first.log"));
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(dir.File("first.log"));
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output() << Text(dir.File("later.log"));
    EXPECT_EQ(later.status(), 0) << later.Output() << Text(dir.File("later.log"));
}

// Whether the keyboard is in the window of `pid` titled `title` (the server's input focus).
bool HasKeyboard(pid_t pid, const std::string& title) {
    const std::string focus = fixtures::RunTool("xdotool getwindowfocus 2>/dev/null");
    const std::vector<tlv::test::ShownWindow> shown =
        tlv::test::FindWindows(static_cast<unsigned long>(pid), title).windows;
    return std::any_of(shown.begin(), shown.end(),
                       [&](const tlv::test::ShownWindow& w) { return std::to_string(w.id) + "\n" == focus; });
}

// A left click at a point of the screen, as a person's mouse makes it.
bool ClickAt(const wxPoint& p) {
    const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
    return std::system(("xdotool mousemove " + at + " click 1").c_str()) == 0;
}

// The run asks Retry or Skip and has the keyboard when a later start's waiting window shows
// beside it, under a window manager that gives a new window the keyboard. The waiting window
// takes none: Escape, typed as a person types it, answers the question (Skip); the later start
// goes on waiting and, the run over, becomes the window with its photo. A waiting window the
// user clicks has the keyboard, and Escape there stops that start alone.
TEST(WaitingBesideTheRun, EscapeTypedWhileTheWaitingWindowShowsAnswersTheRunsQuestion) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
    ASSERT_TRUE(fixtures::HaveTool("openbox") && fixtures::HaveTool("xdotool"))
        << "scripts/install-deps.sh installs openbox and xdotool";
    fixtures::TempDir dir;
    MakeFolders(dir);
    Photos(dir, 3);
    e2e_wm::WindowManager wm;
    ASSERT_TRUE(wm.Ready()) << "openbox did not start";

    const std::string asked = dir.File("asked"), noted = dir.File("noted");
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; click #5100; wait #5116; active #5116; touch " + asked +
                       "; waittext Progress No photo was written. Left unchanged: photo-0.png; touch " + noted,
                   "TLV_DRIVE_FAULTS=writeProtected=1", "TLV_DRIVE_LOG=" + dir.File("first.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(asked) || first.Ended(); }) && first.running())
        << first.Output() << Text(dir.File("first.log"));
    // A later start whose waiting window is on the screen where the program put it.
    const auto start = [&](const std::string& name, const std::string& photo, const std::string& then) {
        const std::string placed = dir.File(name + ".placed");
        auto later = std::make_unique<Started>(
            dir, TLV_DRIVEN, photo, dir.File(name + ".txt"),
            std::vector<std::string>{"TLV_DRIVE=waiting; layout waitingWindow; touch " + placed + then,
                                     "TLV_DRIVE_LOG=" + dir.File(name + ".log"), limit});
        EXPECT_TRUE(Until([&] { return fs::exists(placed) || later->Ended(); }) && later->running())
            << later->Output() << Text(dir.File(name + ".log"));
        return later;
    };

    // Made while the run asks, a waiting window stands clear of the question. Clicked, it has
    // the keyboard: Escape stops its start, and the run asks on.
    const std::unique_ptr<Started> clicked = start("clicked", "photo-2.png", "");
    ASSERT_TRUE(clicked->running());
    const wxRect waiting = Shown(clicked->pid(), "Talvane Pro 3.0");
    const wxRect progress = Shown(first.pid(), "Progress");
    ASSERT_FALSE(waiting.IsEmpty()) << "no waiting window on the screen";
    ASSERT_FALSE(progress.IsEmpty()) << "no progress dialog on the screen";
    EXPECT_FALSE(waiting.Intersects(progress))
        << "the waiting window (" << Describe(waiting) << ") covers the run's question (" << Describe(progress) << ")";
    ASSERT_TRUE(ClickAt(waiting.GetPosition() + waiting.GetSize() / 2));
    ASSERT_TRUE(Until([&] { return HasKeyboard(clicked->pid(), "Talvane Pro 3.0") || clicked->Ended(); }) &&
                clicked->running())
        << "the click gave the waiting window no keyboard\n" << clicked->Output();
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(Until([&] { return clicked->Ended(); })) << clicked->Output();
    EXPECT_EQ(clicked->status(), 1);
    EXPECT_EQ(clicked->Output(), WritingLine(first.pid(), "photo-2.png") +
                                     "talvane: stopped waiting for the window already open (process " +
                                     std::to_string(first.pid()) + ")\ntalvane: not opened: photo-2.png\n");
    // The user clicks the question's dialog (on its left edge, clear of its buttons and of its
    // top corners' curves) to go on there.
    ASSERT_TRUE(ClickAt(wxPoint(progress.x + 4, progress.y + progress.height / 2)));
    ASSERT_TRUE(Until([&] { return HasKeyboard(first.pid(), "Progress") || first.Ended(); }) && first.running())
        << Text(dir.File("first.log"));

    // Shown beside the question, a waiting window leaves it the keyboard: Escape is its Skip.
    const std::unique_ptr<Started> later = start(
        "later", "photo-1.png", "; wait IPMHostDialog; waitshown; caption #1001 photo-1.png; click #5101");
    ASSERT_TRUE(later->running());
    EXPECT_TRUE(HasKeyboard(first.pid(), "Progress")) << "the waiting window took the keyboard";
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(Until([&] { return fs::exists(noted) || first.Ended() || later->Ended(); }));
    ASSERT_TRUE(fs::exists(noted)) << "Escape did not answer the question\n"
                                   << Text(dir.File("first.log")) << later->Output();
    EXPECT_TRUE(later->running()) << later->Output();
    // The run's last note, then the run's end: the later start becomes the window.
    ASSERT_EQ(std::system("xdotool key Return"), 0);
    ASSERT_TRUE(Until([&] { return first.Ended(); })) << Text(dir.File("first.log"));
    EXPECT_EQ(first.status(), 1) << "its photo skipped\n" << first.Output() << Text(dir.File("first.log"));
    ASSERT_TRUE(Until([&] { return later->Ended(); })) << later->Output() << Text(dir.File("later.log"));
    EXPECT_EQ(later->status(), 0) << later->Output() << Text(dir.File("later.log"));
    EXPECT_EQ(later->Output(), WritingLine(first.pid(), "photo-1.png") +
                                   "talvane: the window that was open has ended; this start opens the images itself\n");
}

// So while the window closes with its last note up (its place and size not kept: its settings
// folder is a file): a later start's waiting window leaves the note the keyboard, Escape
// answers it, and the later start, the window gone, becomes the window with its photo.
TEST(WaitingBesideTheRun, EscapeTypedWhileTheWaitingWindowShowsAnswersTheClosingWindowsNote) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
    ASSERT_TRUE(fixtures::HaveTool("openbox") && fixtures::HaveTool("xdotool"))
        << "scripts/install-deps.sh installs openbox and xdotool";
    fixtures::TempDir dir;
    MakeFolders(dir);
    Photos(dir, 2);
    fixtures::WriteBytes(dir.File("config/talvane"), {'\n'});
    e2e_wm::WindowManager wm;
    ASSERT_TRUE(wm.Ready()) << "openbox did not start";

    const std::string noted = dir.File("noted"), placed = dir.File("placed");
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());
    const std::string note = "waittext dialog place and size are not kept; active dialog";
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; active IPMHostDialog; click #5101; " + note + "; touch " +
                       noted,
                   "TLV_DRIVE_LOG=" + dir.File("first.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(noted) || first.Ended(); }) && first.running())
        << first.Output() << Text(dir.File("first.log"));
    // Its own Cancel, once it is the window, brings the same note, which it answers.
    Started later(dir, TLV_DRIVEN, "photo-1.png", dir.File("later.txt"),
                  {"TLV_DRIVE=waiting; layout waitingWindow; touch " + placed +
                       "; wait IPMHostDialog; waitshown; caption #1001 photo-1.png; click #5101; " + note +
                       "; key Escape",
                   "TLV_DRIVE_LOG=" + dir.File("later.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(placed) || later.Ended(); }) && later.running())
        << later.Output() << Text(dir.File("later.log"));
    EXPECT_TRUE(HasKeyboard(first.pid(), "Warning")) << "the waiting window took the keyboard";
    const wxRect noteShown = Shown(first.pid(), "Warning"), waiting = Shown(later.pid(), "Talvane Pro 3.0");
    ASSERT_FALSE(noteShown.IsEmpty() || waiting.IsEmpty()) << "the note and the waiting window on the screen";
    EXPECT_FALSE(waiting.Intersects(noteShown))
        << "the waiting window (" << Describe(waiting) << ") covers the note (" << Describe(noteShown) << ")";
    fs::create_directories(TLV_SCREENSHOTS);
    EXPECT_EQ(std::system(("import -window root '" + std::string(TLV_SCREENSHOTS) +
                           "/waiting-beside-the-closing-note-1024x768.png'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(Until([&] { return first.Ended() || later.Ended(); }));
    ASSERT_TRUE(first.Ended()) << "Escape did not answer the note\n" << Text(dir.File("first.log")) << later.Output();
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(dir.File("first.log"));
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output() << Text(dir.File("later.log"));
    EXPECT_EQ(later.status(), 0) << later.Output() << Text(dir.File("later.log"));
    EXPECT_EQ(later.Output().rfind("talvane: the window already open (process " + std::to_string(first.pid()) +
                                       ") is closing; photo-1.png opens in a new window once it has closed",
                                   0),
              0u)
        << later.Output();
    EXPECT_NE(later.Output().find("talvane: the window that was open has ended; this start opens the images itself\n"),
              std::string::npos)
        << later.Output();
}

}  // namespace waiting_beside_run_e2e
