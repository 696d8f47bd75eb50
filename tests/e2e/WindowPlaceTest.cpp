// The main window opens where the user left it, whoever moved it: a move by the window manager
// (xdotool's, a pager's request, a drag's steps) is kept through Cancel, the window manager's close and
// OK; minimised (and moved so) or full screen, the window keeps its last normal place, also where
// full screen leaves it where it stands; shown again after a move while minimised, it keeps the
// place it shows at; and the place does not drift from one start to the next.
// The window manager is openbox, the program its test build.
#include "Starts.h"
#include "WindowManagerSupport.h"

#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace window_place_e2e {

using namespace e2e_starts;

const std::string kTitle = "Talvane Pro 3.0";

std::string Describe(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// The main window of `pid` as the server shows it now; none while it shows none (not yet, or
// minimised).
std::optional<tlv::test::ShownWindow> MainWindowOf(pid_t pid) {
    const std::vector<tlv::test::ShownWindow> shown =
        tlv::test::FindWindows(static_cast<unsigned long>(pid), kTitle).windows;
    if (shown.empty()) return std::nullopt;
    return shown.front();
}

wxRect RectOf(const tlv::test::ShownWindow& w) { return wxRect(w.x, w.y, w.width, w.height); }

// Waits until the main window of `pid` stands at `wanted`; `seen`: where it stood last.
bool StandsAt(pid_t pid, const wxRect& wanted, wxRect& seen) {
    return Until([&] {
        const std::optional<tlv::test::ShownWindow> w = MainWindowOf(pid);
        if (w) seen = RectOf(*w);
        return w && seen == wanted;
    });
}

// Where a start of the program on `photo` opens its main window; the start is cancelled once
// seen. Its files are named after `name`.
std::optional<wxRect> NextStartOpensAt(const fixtures::TempDir& dir, const std::string& photo, const std::string& name) {
    const std::string shown = dir.File(name + "-shown"), seen = dir.File(name + "-seen"), log = dir.File(name + ".log");
    Started next(dir, TLV_DRIVEN, photo, dir.File(name + ".txt"),
                 {"TLV_DRIVE=wait IPMHostDialog; waitshown; layout IPMHostDialog; touch " + shown + "; waitfile " +
                      seen + "; click #5101",
                  "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    if (!Until([&] { return fs::exists(shown) || next.Ended(); }) || !next.running()) {
        ADD_FAILURE() << "the next start did not show its window\n" << next.Output() << Text(log);
        return std::nullopt;
    }
    const std::optional<tlv::test::ShownWindow> window = MainWindowOf(next.pid());
    if (!window) ADD_FAILURE() << "no main window on the screen";
    fixtures::WriteBytes(seen, {'\n'});
    if (!Until([&] { return next.Ended(); })) ADD_FAILURE() << Text(log);
    EXPECT_EQ(next.status(), 0) << next.Output();
    return window ? std::optional<wxRect>(RectOf(*window)) : std::nullopt;
}

// Each test: openbox managing the display, and the program's folders in a folder of the test's.
class WindowPlace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
        ASSERT_TRUE(fixtures::HaveTool("openbox") && fixtures::HaveTool("xdotool"))
            << "scripts/install-deps.sh installs openbox and xdotool";
        MakeFolders(dir);
        wm.emplace();
        ASSERT_TRUE(wm->Ready()) << "openbox did not start";
    }

    fixtures::TempDir dir;
    std::optional<e2e_wm::WindowManager> wm;
};

// Whether the next start on `photo` opens its main window at `wanted`.
::testing::AssertionResult NextStartOpensAt(const fixtures::TempDir& dir, const std::string& photo,
                                            const std::string& name, const wxRect& wanted) {
    const std::optional<wxRect> reopened = NextStartOpensAt(dir, photo, name);
    if (!reopened) return ::testing::AssertionFailure() << "the next start showed no window";
    if (*reopened != wanted)
        return ::testing::AssertionFailure() << "it opened at " << Describe(*reopened) << ", not at " << Describe(wanted);
    return ::testing::AssertionSuccess();
}

// How the window manager moves the window, what the user does then, and how the window ends.
enum class Move { None, Xdotool, Pager, Steps };
enum class Then { Nothing, Minimise, MinimiseAndMove, MinimiseMoveRestoreAndFullScreen, FullScreen };
enum class End { Cancel, Close, Ok };

struct Row {
    const char* what;
    Move move;
    wxPoint to;  // where it is moved to (in steps: by how much)
    Then then;
    End end;
};

TEST_F(WindowPlace, TheNextStartOpensWhereTheWindowManagerLeftTheWindow) {
    const std::vector<std::string> photos = Photos(dir, 2);

    const Row rows[] = {
        {"moved by xdotool, then Cancel", Move::Xdotool, {37, 23}, Then::Nothing, End::Cancel},
        {"moved at a pager's request, minimised, then closed by the window manager", Move::Pager, {101, 67},
         Then::Minimise, End::Close},
        {"moved in steps, as a drag moves it, full screen, then OK", Move::Steps, {90, 70}, Then::FullScreen, End::Ok},
        {"left where it opened, then closed by the window manager", Move::None, {}, Then::Nothing, End::Close},
        // Full screen puts it where it stands already: the state comes with a size, no move.
        {"moved to the screen's top left, full screen, then closed by the window manager", Move::Xdotool, {0, 0},
         Then::FullScreen, End::Close},
        {"moved at a pager's request, minimised, moved while minimised, then closed", Move::Pager, {143, 91},
         Then::MinimiseAndMove, End::Close},
        // Shown again, it stands where the move while minimised left it: that is its normal place.
        {"moved at a pager's request, minimised, moved while minimised, shown again, full screen, then closed",
         Move::Pager, {20, 30}, Then::MinimiseMoveRestoreAndFullScreen, End::Close},
        {"left where it opened, then Cancel", Move::None, {}, Then::Nothing, End::Cancel},
    };
    std::optional<wxRect> expected;  // where the last row left the window: the next start opens there
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string shown = dir.File("shown-" + std::to_string(n));
        const std::string moved = dir.File("moved-" + std::to_string(n));
        // The driver says when the window has settled where the server shows it; Cancel and OK
        // are clicked once the toolkit has the window where the window manager put it.
        const std::string restored = dir.File("restored-" + std::to_string(n));
        const std::string seenAgain = dir.File("seen-again-" + std::to_string(n));
        std::string script = "wait IPMHostDialog; waitshown; layout IPMHostDialog; touch " + shown;
        // Shown again, the window has painted and gone idle before it is made full screen, as
        // before a user's key.
        if (row.then == Then::MinimiseMoveRestoreAndFullScreen)
            script += "; waitfile " + restored + "; drawn; idle; touch " + seenAgain;
        script += "; waitfile " + moved;
        if (row.end == End::Cancel) script += "; layout IPMHostDialog; click #5101";
        if (row.end == End::Ok) script += "; layout IPMHostDialog; click #5100";
        const std::string log = dir.File("driver-" + std::to_string(n) + ".log");
        Started program(dir, TLV_DRIVEN, photos, dir.File("output-" + std::to_string(n) + ".txt"),
                        {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + log,
                         "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
        ++n;
        ASSERT_TRUE(Until([&] { return fs::exists(shown) || program.Ended(); }) && program.running())
            << program.Output() << Text(log);
        const std::optional<tlv::test::ShownWindow> window = MainWindowOf(program.pid());
        ASSERT_TRUE(window) << "no main window on the screen";
        const wxRect opened = RectOf(*window);
        if (expected) {
            EXPECT_EQ(opened, *expected) << "it opened at " << Describe(opened) << ", not where it was left, at "
                                         << Describe(*expected);
        }

        wxRect seen;
        const auto at = [&](const wxRect& wanted) { return StandsAt(program.pid(), wanted, seen); };
        const auto xdotool = [](const std::string& args) { return std::system(("xdotool " + args).c_str()); };
        const auto place = [](const wxPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
        wxRect target = opened;
        switch (row.move) {
        case Move::None: break;
        case Move::Xdotool:
            target.SetPosition(row.to);
            ASSERT_EQ(xdotool("windowmove " + std::to_string(window->id) + " " + place(row.to)), 0);
            break;
        case Move::Pager:
            target.SetPosition(row.to);
            ASSERT_TRUE(e2e_wm::MoveResize(window->id, target));
            break;
        case Move::Steps:
            // As a drag moves it (Alt+drag, the window manager's keys): a move per step, each
            // on the screen before the next. A drag by the pointer itself is no sure test: the
            // preview holds the mouse for its own Alt roles, and on a busy machine the program
            // may take Alt before it has seen the pointer leave the preview.
            target.Offset(row.to);
            for (int step = 1; step <= 3; ++step) {
                const wxPoint by(row.to.x * step / 3, row.to.y * step / 3);
                ASSERT_EQ(xdotool("windowmove " + std::to_string(window->id) + " " + place(opened.GetPosition() + by)),
                          0);
                ASSERT_TRUE(at(wxRect(opened.GetPosition() + by, opened.GetSize())))
                    << "the window manager did not move the window: " << Describe(seen);
            }
            break;
        }
        ASSERT_TRUE(at(target)) << "the window manager did not move the window to " << Describe(target) << ": "
                                << Describe(seen);

        // Minimised: off the screen; full screen: the whole screen.
        const bool movedMinimised =
            row.then == Then::MinimiseAndMove || row.then == Then::MinimiseMoveRestoreAndFullScreen;
        if (row.then == Then::Minimise || movedMinimised) {
            ASSERT_TRUE(e2e_wm::Minimise(window->id));
            ASSERT_TRUE(Until([&] { return !MainWindowOf(program.pid()); })) << "not minimised";
        }
        const wxRect hidden(target.GetPosition() + wxPoint(211, 157), target.GetSize());
        if (movedMinimised) {
            // A pager or a tiling tool moves it where the user never sees it.
            ASSERT_TRUE(e2e_wm::MoveResize(window->id, hidden));
            std::optional<wxRect> placed;
            ASSERT_TRUE(Until([&] { return (placed = e2e_wm::Placed(window->id)) && *placed == hidden; }))
                << "the window manager did not move the minimised window: "
                << (placed ? Describe(*placed) : std::string("nowhere"));
        }
        if (row.then == Then::MinimiseMoveRestoreAndFullScreen) {
            // Shown again, as a task bar shows it: where the move left it.
            ASSERT_EQ(xdotool("windowactivate " + std::to_string(window->id)), 0);
            target = hidden;
            ASSERT_TRUE(at(target)) << "not shown again where it was moved to: " << Describe(seen);
            fixtures::WriteBytes(restored, {'\n'});
            ASSERT_TRUE(Until([&] { return fs::exists(seenAgain) || program.Ended(); }) && program.running())
                << program.Output() << Text(log);
        }
        if (row.then == Then::FullScreen || row.then == Then::MinimiseMoveRestoreAndFullScreen) {
            ASSERT_TRUE(e2e_wm::FullScreen(window->id));
            ASSERT_TRUE(Until([&] { return e2e_wm::HasState(window->id, "_NET_WM_STATE_FULLSCREEN"); }))
                << "not full screen";
            ASSERT_TRUE(at(wxRect(wxPoint(0, 0), wxGetDisplaySize()))) << "not full screen: " << Describe(seen);
        }
        fixtures::WriteBytes(moved, {'\n'});
        if (row.end == End::Close) {
            ASSERT_TRUE(e2e_wm::Close(window->id));
        }
        ASSERT_TRUE(Until([&] { return program.Ended(); })) << Text(log);
        EXPECT_EQ(program.status(), 0) << program.Output() << Text(log);
        expected = target;
    }
}

// A later start waits for a window that does not answer and becomes the window once that one
// has ended. Having shown its waiting window, it takes the places the window manager's notices
// tell as they come, and a notice may tell a place the window had for a moment only, as the
// window manager placed it: here one tells the screen's top left corner, sent as a window
// manager sends one, the window standing elsewhere. The next start opens where it stood.
TEST_F(WindowPlace, ALaterStartThatWaitedAndBecameTheWindowKeepsTheWindowsPlace) {
    const std::vector<std::string> photos = Photos(dir, 2);
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());

    // Stopped only while idle: the toolkit holds the whole display for a moment now and then.
    const std::string idle = dir.File("first-idle");
    Started first(dir, TLV_DRIVEN, {photos[0]}, dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; idle; touch " + idle,
                   "TLV_DRIVE_LOG=" + dir.File("first.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(idle) || first.Ended(); }) && first.running())
        << first.Output() << Text(dir.File("first.log"));
    first.Signal(SIGSTOP);

    const std::string shown = dir.File("shown"), told = dir.File("told"), log = dir.File("later.log");
    Started later(dir, TLV_DRIVEN, {photos[1]}, dir.File("later.txt"),
                  {"TLV_DRIVE=waiting; wait IPMHostDialog; waitshown; layout IPMHostDialog; touch " + shown +
                       "; waitfile " + told + "; idle; click #5101",
                   "TLV_DRIVE_LOG=" + log, limit});
    ASSERT_TRUE(Until([&] { return WaitingWindowShownAfterMs(Text(log)) >= 0 || later.Ended(); }))
        << later.Output() << Text(log);
    first.Signal(SIGKILL);
    ASSERT_TRUE(Until([&] { return first.Ended(); }));
    ASSERT_TRUE(Until([&] { return fs::exists(shown) || later.Ended(); }) && later.running())
        << later.Output() << Text(log);
    const std::optional<tlv::test::ShownWindow> window = MainWindowOf(later.pid());
    ASSERT_TRUE(window) << "no main window on the screen";
    const wxRect stood = RectOf(*window);
    ASSERT_NE(stood.GetPosition(), wxPoint(0, 0)) << "the window opened in the corner";

    ASSERT_TRUE(e2e_wm::NotifyPlace(window->id, wxRect(wxPoint(0, 0), stood.GetSize())));
    fixtures::WriteBytes(told, {'\n'});
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << Text(log);
    EXPECT_EQ(later.status(), 0) << later.Output() << Text(log);

    EXPECT_TRUE(NextStartOpensAt(dir, photos[0], "next", stood)) << "not where it stood";
}

// A notice may tell a place the window has not got and never had, as one read while the window
// manager was still placing it, with no notice after it. Once it has answered the notice, the
// window knows where it stands, where the server shows it, without moving: whatever is placed
// from its place (a dialog beside it, a popup) goes where it should. A close that comes right
// behind such a notice, before the window could answer it, leaves the place where the window
// stands too: the next start opens there.
TEST_F(WindowPlace, ANoticeOfAPlaceTheWindowNeverHadLeavesItKnowingWhereItStands) {
    const std::vector<std::string> photos = Photos(dir, 1);

    // Places no start chooses, so that the driver tells these notices from any other.
    const wxPoint never(7, 5), neverAgain(9, 6);
    const std::string shown = dir.File("shown"), told = dir.File("told"), held = dir.File("held"), go = dir.File("go");
    const std::string log = dir.File("driver.log");
    // Having been told the place and gone idle, the window has answered the notice: the driver's
    // second layout step ends the program at once where it has not.
    Started program(dir, TLV_DRIVEN, photos, dir.File("output.txt"),
                    {"TLV_DRIVE=wait IPMHostDialog; waitshown; layout IPMHostDialog; touch " + shown + "; waitfile " +
                         told + "; heard IPMHostDialog 7 5; idle; layout IPMHostDialog now; hold " + held + " " + go,
                     "TLV_DRIVE_LOG=" + log,
                     "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(Until([&] { return fs::exists(shown) || program.Ended(); }) && program.running())
        << program.Output() << Text(log);
    const std::optional<tlv::test::ShownWindow> window = MainWindowOf(program.pid());
    ASSERT_TRUE(window) << "no main window on the screen";
    const wxRect stood = RectOf(*window);
    ASSERT_NE(stood.GetPosition(), never);
    ASSERT_NE(stood.GetPosition(), neverAgain);

    ASSERT_TRUE(e2e_wm::NotifyPlace(window->id, wxRect(never, stood.GetSize())));
    fixtures::WriteBytes(told, {'\n'});
    ASSERT_TRUE(Until([&] { return fs::exists(held) || program.Ended(); }) && fs::exists(held))
        << "the window did not learn where it stands after a notice of " << Describe(wxRect(never, stood.GetSize()))
        << "; it stands at " << Describe(stood) << "\n"
        << Text(log);
    const std::string text = Text(log);
    const std::string layout = "driver: layout IPMHostDialog ";
    const size_t last = text.rfind(layout);
    ASSERT_NE(last, std::string::npos) << text;
    const std::string where = std::to_string(stood.x) + " " + std::to_string(stood.y) + " " +
                              std::to_string(stood.width) + " " + std::to_string(stood.height) + " ";
    EXPECT_EQ(text.compare(last + layout.size(), where.size(), where), 0)
        << "the window was moved, not left where it stood, at " << Describe(stood) << ":\n"
        << text;

    // The program takes no event while the notice and the close reach it: it finds both at once.
    ASSERT_TRUE(e2e_wm::NotifyPlace(window->id, wxRect(neverAgain, stood.GetSize())));
    ASSERT_TRUE(e2e_wm::AskToClose(window->id));
    fixtures::WriteBytes(go, {'\n'});
    ASSERT_TRUE(Until([&] { return program.Ended(); })) << Text(log);
    EXPECT_EQ(program.status(), 0) << program.Output() << Text(log);
    EXPECT_TRUE(NextStartOpensAt(dir, photos[0], "next", stood)) << "not where it stood";
}

}  // namespace window_place_e2e

namespace window_place_e2e {

// The main window is maximised as a Linux window is: the window manager offers it, and its
// request (its keys, a pager's) and a double click on the window's title row each maximise it
// to the work area and restore it. Maximised, restored or closed maximised, the place kept for
// the next start is the last normal one.
enum class By { WindowManager, TitleRow };

struct MaximiseRow {
    const char* what;
    By by;
    End end;
};

TEST_F(WindowPlace, MaximisedAndRestoredTheWindowKeepsItsLastNormalPlace) {
    const std::vector<std::string> photos = Photos(dir, 1);
    // Named once openbox has set up its desktops, a moment after it manages the screen.
    std::optional<wxRect> workArea;
    ASSERT_TRUE(Until([&] { return bool(workArea = e2e_wm::WorkArea()); })) << "openbox names no work area";

    const MaximiseRow rows[] = {
        {"by the window manager's request, closed maximised by the window manager", By::WindowManager, End::Close},
        {"by a double click on the title row, Cancel while maximised", By::TitleRow, End::Cancel},
    };
    int n = 0;
    for (const MaximiseRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string name = "maximise-" + std::to_string(n++);
        const std::string shown = dir.File(name + "-shown"), log = dir.File(name + ".log");
        const auto go = [&](int step) { return dir.File(name + "-go-" + std::to_string(step)); };
        // Three double clicks in the title row, right of its dark tab, each once the test has
        // seen the last one's state: maximise, restore, maximise.
        std::string script = "wait IPMHostDialog; waitshown; layout IPMHostDialog; touch " + shown;
        if (row.by == By::TitleRow)
            for (int step = 0; step < 3; ++step)
                script += "; waitfile " + go(step) + "; dclick IPMHostDialog 0.6 0.01";
        script += "; waitfile " + go(3);
        if (row.end == End::Cancel) script += "; click #5101";
        Started program(dir, TLV_DRIVEN, photos, dir.File(name + ".txt"),
                        {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + log,
                         "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
        ASSERT_TRUE(Until([&] { return fs::exists(shown) || program.Ended(); }) && program.running())
            << program.Output() << Text(log);
        const std::optional<tlv::test::ShownWindow> window = MainWindowOf(program.pid());
        ASSERT_TRUE(window) << "no main window on the screen";

        EXPECT_TRUE(e2e_wm::Allows(window->id, "_NET_WM_ACTION_MAXIMIZE_HORZ") &&
                    e2e_wm::Allows(window->id, "_NET_WM_ACTION_MAXIMIZE_VERT"))
            << "the window manager offers no maximise";
        const e2e_wm::SizeHints hints = e2e_wm::HintsOf(window->id);
        EXPECT_TRUE(hints.least) << "no least size";
        EXPECT_FALSE(hints.greatest) << "a greatest size of " << hints.greatest->x << "x" << hints.greatest->y;

        // Its normal place: somewhere no start puts it.
        const wxRect normal(wxPoint(37, 41), RectOf(*window).GetSize());
        wxRect seen;
        const auto at = [&](const wxRect& wanted) { return StandsAt(program.pid(), wanted, seen); };
        const auto maximised = [&] {
            return e2e_wm::HasState(window->id, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                   e2e_wm::HasState(window->id, "_NET_WM_STATE_MAXIMIZED_HORZ");
        };
        ASSERT_TRUE(e2e_wm::MoveResize(window->id, normal));
        ASSERT_TRUE(at(normal)) << "not moved: " << Describe(seen);

        for (int step = 0; step < 3; ++step) {
            const bool maximise = step != 1;
            SCOPED_TRACE(maximise ? "maximised" : "restored");
            if (row.by == By::WindowManager) {
                ASSERT_TRUE(e2e_wm::Maximise(window->id, maximise));
            } else {
                fixtures::WriteBytes(go(step), {'\n'});
            }
            ASSERT_TRUE(Until([&] { return maximised() == maximise || program.Ended(); }) && program.running())
                << program.Output() << Text(log);
            const wxRect wanted = maximise ? *workArea : normal;
            ASSERT_TRUE(at(wanted)) << "at " << Describe(seen) << ", not " << Describe(wanted);
            // The window's shape follows: all of it shows, not the part the old size had.
            std::optional<wxRect> shape;
            ASSERT_TRUE(Until([&] { return (shape = e2e_wm::ShapeOf(window->id)) && shape->GetSize() == wanted.GetSize(); }))
                << "its shape is " << (shape ? Describe(*shape) : std::string("unknown"));
        }
        fixtures::WriteBytes(go(3), {'\n'});
        if (row.end == End::Close) {
            ASSERT_TRUE(e2e_wm::Close(window->id));
        }
        ASSERT_TRUE(Until([&] { return program.Ended(); })) << Text(log);
        EXPECT_EQ(program.status(), 0) << program.Output() << Text(log);

        EXPECT_TRUE(NextStartOpensAt(dir, photos[0], name + "-next", normal)) << "not at its last normal place";
    }
}

// The window manager's resize (Alt+drag, its keys, a pager's request) works as the window's own
// grip does: it stops at the least size the grip stops at, it grows the window, and the next
// start opens at the size it left.
TEST_F(WindowPlace, TheWindowManagersResizeStopsWhereTheGripDoes) {
    const std::vector<std::string> photos = Photos(dir, 1);

    // The grip dragged far up and left: the window as small as the grip makes it.
    const std::string gripped = dir.File("gripped"), done = dir.File("done"), log = dir.File("driver.log");
    Started program(dir, TLV_DRIVEN, photos, dir.File("output.txt"),
                    {"TLV_DRIVE=wait IPMHostDialog; waitshown; drag sizebtn 0.5 0.5 -60 -60; layout IPMHostDialog; "
                     "touch " + gripped + "; waitfile " + done + "; layout IPMHostDialog; click #5101",
                     "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(Until([&] { return fs::exists(gripped) || program.Ended(); }) && program.running())
        << program.Output() << Text(log);
    const std::optional<tlv::test::ShownWindow> window = MainWindowOf(program.pid());
    ASSERT_TRUE(window) << "no main window on the screen";
    const wxRect least = RectOf(*window);
    const e2e_wm::SizeHints hints = e2e_wm::HintsOf(window->id);
    ASSERT_TRUE(hints.least);
    EXPECT_EQ(*hints.least, least.GetSize()) << "the window manager is told another least size than the grip's";

    wxRect seen;
    const auto at = [&](const wxRect& wanted) { return StandsAt(program.pid(), wanted, seen); };
    // Grown first, so that the shrink below has somewhere to stop.
    const wxRect larger(least.GetPosition(), least.GetSize() + wxSize(90, 70));
    ASSERT_TRUE(e2e_wm::MoveResize(window->id, larger));
    EXPECT_TRUE(at(larger)) << "not grown to " << Describe(larger) << ": " << Describe(seen);
    ASSERT_TRUE(e2e_wm::MoveResize(window->id, wxRect(least.GetPosition(), wxSize(200, 150))));
    EXPECT_TRUE(at(least)) << "not stopped at the grip's least, " << Describe(least) << ": " << Describe(seen);
    const wxRect left(least.GetPosition() + wxPoint(20, 10), least.GetSize() + wxSize(41, 29));
    ASSERT_TRUE(e2e_wm::MoveResize(window->id, left));
    EXPECT_TRUE(at(left)) << "not resized to " << Describe(left) << ": " << Describe(seen);
    fixtures::WriteBytes(done, {'\n'});
    ASSERT_TRUE(Until([&] { return program.Ended(); })) << Text(log);
    EXPECT_EQ(program.status(), 0) << program.Output() << Text(log);

    EXPECT_TRUE(NextStartOpensAt(dir, photos[0], "next", left)) << "not where it was left";
}

}  // namespace window_place_e2e
