// A later start's message on the smallest screen the program is made for (1024x768): with
// twenty long paths it could not hand over, it stops at the screen's work area like every
// other message of the program, its list scrolling, its reason and its button on the screen.
// Later starts whose photos the window cannot open bring up one message at a time: the
// window's, which each start's photo joins.
#include "Starts.h"
#include "platform/ImageFixtures.h"
#include "platform/AppFolders.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace e2e_starts;

TEST(LaterStartMessage, TwentyLongPathsStayInsideTheWorkArea) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    // The running program holds its lock long and serves nothing: the hand-over is given up
    // at once, and the message names every path.
    const auto holder = LockHeldLongServingNothing(dir);
    ASSERT_TRUE(holder);
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back("holiday-" + std::to_string(2000 + i) + "-" + std::string(90, 'a' + char(i % 26)) + "/" +
                        std::string(60, 'p') + "-" + std::to_string(i) + ".png");
    Started later(dir, TLV_PROGRAM, paths, dir.File("later.txt"));
    // Its message waits for the user; the rectangle the display shows it at is waited for.
    const wxRect screen(0, 0, 1024, 768);
    std::string seen;
    const bool inside = Until([&] {
        const std::vector<tlv::test::ShownWindow> shown = later.Windows();
        seen.clear();
        for (const tlv::test::ShownWindow& w : shown)
            seen += " " + std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.width) + "x" +
                    std::to_string(w.height);
        return shown.size() == 1 && screen.Contains(wxRect(shown[0].x, shown[0].y, shown[0].width, shown[0].height));
    });
    EXPECT_TRUE(inside) << "the message is not inside the work area; seen:" << seen << "\n" << later.Output();
    EXPECT_TRUE(later.running()) << later.Output();
    EXPECT_NE(later.Output().find("talvane: the running program does not take images from other starts"),
              std::string::npos)
        << later.Output();
    fs::create_directories(TLV_SCREENSHOTS);
    EXPECT_EQ(std::system(("import -window root '" + std::string(TLV_SCREENSHOTS) + "/later-start-message-1024x768.png'").c_str()), 0);
}

// Eight later starts, one after another as a user opens photo after photo from a file manager,
// each with a JPEG cut short in its header that the window cannot open. The window names them
// in one message: each start's photo joins the one that is up, as one start's photos are told
// together; no start brings up a box of its own beside it. Each start says on the terminal that
// its photo could not be opened, and why, and ends with 1 by itself.
TEST(LaterStartMessage, EightStartsWithDamagedPhotosBringUpOneMessageAtATime) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    Photos(dir, 1);
    constexpr int kLater = 8;
    const std::string whole = dir.File("whole.jpg");
    fixtures::Encode(whole, imaging::Container::Jpeg, fixtures::Gradient(48, 32, 3, 1));
    std::vector<uint8_t> cut = fixtures::ReadBytes(whole);
    cut.resize(200);  // inside the tables before the first scan
    for (int i = 1; i <= kLater; ++i) fixtures::WriteBytes(dir.File("photos/broken-" + std::to_string(i) + ".jpg"), cut);

    const std::string shown = dir.File("shown"), told = dir.File("told"), done = dir.File("done");
    const std::string limit = "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count());
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; idle; touch " + shown + "; waittext dialog broken-" +
                       std::to_string(kLater) + ".jpg; touch " + told + "; waitfile " + done +
                       "; key Return; gone dialog; click #5101",
                   "TLV_DRIVE_LOG=" + dir.File("first.log"), limit});
    ASSERT_TRUE(Until([&] { return fs::exists(shown) || first.Ended(); }) && first.running())
        << first.Output() << Text(dir.File("first.log"));

    // The boxes up now: the window's ("Error"), and any of a later start's own.
    size_t most = 0;
    std::string seen;
    const auto count = [&](const std::vector<std::unique_ptr<Started>>& later) {
        size_t boxes = tlv::test::FindWindows(static_cast<unsigned long>(first.pid()), "Error").windows.size();
        for (const auto& s : later) boxes += s->Windows().size();
        if (boxes > most) seen = std::to_string(boxes) + " boxes with start " + std::to_string(later.size());
        most = std::max(most, boxes);
    };
    std::vector<std::unique_ptr<Started>> later;
    for (int i = 1; i <= kLater; ++i) {
        const std::string photo = "broken-" + std::to_string(i) + ".jpg";
        later.push_back(std::make_unique<Started>(dir, TLV_PROGRAM, photo, dir.File("later-" + photo + ".txt")));
        Started& start = *later.back();
        // Once it has said why, its waiting window (if it waited) is gone: a window of its own
        // then is a box of its own.
        const std::string said = "its own message there says why\n";
        ASSERT_TRUE(Until([&] {
            count(later);
            return start.Ended() || (start.Output().find(said) != std::string::npos && !start.Windows().empty());
        }) && start.Ended())
            << "later start " << i << " does not end by itself: " << start.Output();
        SCOPED_TRACE(photo);
        EXPECT_EQ(start.status(), 1);
        EXPECT_EQ(start.Output(), "talvane: could not open " + photo +
                                      ": the file is cut short\ntalvane: the window already open could not open "
                                      "it; its own message there says why\n");
    }
    ASSERT_TRUE(Until([&] {
        count(later);
        return fs::exists(told) || first.Ended();
    }) && first.running())
        << "the window's message does not name every photo\n" << Text(dir.File("first.log"));
    count(later);
    EXPECT_EQ(most, 1u) << seen;
    fs::create_directories(TLV_SCREENSHOTS);
    EXPECT_EQ(std::system(("import -window root '" + std::string(TLV_SCREENSHOTS) +
                           "/later-starts-one-message-1024x768.png'")
                              .c_str()),
              0);
    // One message named them all, each once, with its reason.
    const std::string log = Text(dir.File("first.log"));
    const size_t listed = log.find(": The following files could not be opened:");
    ASSERT_NE(listed, std::string::npos) << log;
    const std::string text = log.substr(listed, log.find('\n', listed) - listed);
    for (int i = 1; i <= kLater; ++i) {
        const std::string name = "broken-" + std::to_string(i) + ".jpg";
        EXPECT_EQ(text.find(name), text.rfind(name)) << text;
        EXPECT_NE(text.find(name + ": "), std::string::npos) << text;
    }
    fixtures::WriteBytes(done, {'\n'});
    ASSERT_TRUE(Until([&] { return first.Ended(); })) << Text(dir.File("first.log"));
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(dir.File("first.log"));
}

}  // namespace
