// A later start's message on the smallest screen the program is made for (1024x768): with
// twenty long paths it could not hand over, it stops at the screen's work area like every
// other message of the program, its list scrolling, its reason and its button on the screen.
#include "Starts.h"
#include "platform/AppFolders.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>

#include <ctime>
#include <fcntl.h>
#include <string>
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

}  // namespace
