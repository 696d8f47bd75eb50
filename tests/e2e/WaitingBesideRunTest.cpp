// A later start during OK, on the smallest screen the program is made for (1024x768), under a
// window manager: its waiting window and the run's progress dialog are both in sight, neither
// over the other, both inside the work area.
#include "Starts.h"
#include "WindowManagerSupport.h"

#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/gdicmn.h>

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
    for (int i = 0; i < 2; ++i)
        fixtures::Encode(dir.File("photos/photo-" + std::to_string(i) + ".png"), imaging::Container::Png,
                         fixtures::Gradient(48, 32, 3, 1, i));
    e2e_wm::WindowManager wm;
    ASSERT_TRUE(wm.Ready()) << "openbox did not start";

    // The run held at its question (its photo write-protected), its dialog as tall as a run's
    // message makes it, until the test lets it go on with Retry.
    const std::string held = dir.File("held"), go = dir.File("go"), placed = dir.File("placed");
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; click #5100; wait #5116; layout Progress; touch " + held +
                       "; waitfile " + go + "; click #5116",
                   "TLV_DRIVE_FAULTS=writeProtected=1", "TLV_DRIVE_LOG=" + dir.File("first.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(held) || first.Ended(); }) && first.running())
        << first.Output() << Text(dir.File("first.log"));
    // A later start with a photo: its waiting window, once the server shows it where the
    // program put it; then, the run over, it becomes the window and is cancelled.
    Started later(dir, TLV_DRIVEN, "photo-1.png", dir.File("later.txt"),
                  {"TLV_DRIVE=waiting; layout waitingWindow; touch " + placed +
                       "; wait IPMHostDialog; waitshown; click #5101",
                   "TLV_DRIVE_LOG=" + dir.File("later.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(placed) || later.Ended(); }) && later.running())
        << later.Output() << Text(dir.File("later.log"));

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

}  // namespace waiting_beside_run_e2e
