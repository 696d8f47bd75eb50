// Keys after the mouse, on the smallest screen the program is made for (1024x768), where most
// of the filter list is reached only through its scroll bar, under a window manager, with the
// keys typed from outside through the X server (xdotool) to whatever has the keyboard: a
// filter picked after the list was scrolled opens with the keyboard in its first field, framed,
// and Escape and Return answer the window there; after an entry of a drop-down list is chosen
// with the mouse, Return is OK; Escape in an open list closes the list alone, in the main
// window and in the settings dialog, and the wheel over a closed list opens none.
#include "Starts.h"
#include "WindowManagerSupport.h"

#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace keys_after_the_mouse_e2e {

using namespace e2e_starts;

std::string Xdotool(const std::string& args) {
    std::string out = fixtures::RunTool("xdotool " + args + " 2>/dev/null");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The last keyboard focus the driver logged ("focus TYPE NAME #ID in WINDOW at X Y W H"), how
// many it logged, and whether the frame that draws the last is on the screen ("focus drawn
// NAME #ID").
struct FocusChanges {
    size_t count = 0;
    std::string last;  // "NAME #ID"
    bool lastDrawn = false;
};
FocusChanges FocusLog(const std::string& log) {
    FocusChanges f;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string driver, word, type, name, id;
        if (!(in >> driver >> word >> type >> name >> id) || word != "focus") continue;
        if (type == "drawn") {
            f.lastDrawn = name + " " + id == f.last;
        } else {
            ++f.count;
            f.last = name + " " + id;
            f.lastDrawn = false;
        }
    }
    return f;
}
bool IsSlider(const std::string& focus) { return focus.rfind("slider", 0) == 0; }

// One photo, the window manager and the program's test build running `script` on it.
class SmallDesk : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
        ASSERT_TRUE(fixtures::HaveTool("xdotool") && fixtures::HaveTool("openbox") && fixtures::HaveTool("import"))
            << "scripts/install-deps.sh installs xdotool, openbox and imagemagick";
        MakeFolders(dir_);
        fs::create_directories(dir_.File("marks"));
        fixtures::Encode(Photo(), imaging::Container::Png, fixtures::Gradient(96, 64, 3, 1));
        before_ = fixtures::ReadBytes(Photo());
        wm_ = std::make_unique<e2e_wm::WindowManager>();
        ASSERT_TRUE(wm_->Ready()) << "openbox did not start";
        // The pointer off every window: a tooltip would be a window of the program's too.
        Xdotool("mousemove 0 0");
    }

    std::string Photo() const { return dir_.File("photos/photo.png"); }
    std::string Mark(const std::string& name) const { return dir_.File("marks/" + name); }
    std::string Touch(const std::string& name) const { return "; touch " + Mark(name); }
    std::string Log() const { return Text(dir_.File("driver.log")); }
    bool Written() const { return fixtures::ReadBytes(Photo()) != before_; }

    void Start(const std::string& script) {
        program_ = std::make_unique<Started>(
            dir_, TLV_DRIVEN, Photo(), dir_.File("output.txt"),
            std::vector<std::string>{"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + dir_.File("driver.log"),
                                     "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    }
    // Until `done` holds; false at once when the program ended first.
    bool WhileRunning(const std::function<bool()>& done) {
        bool held = false;
        Until([&] { return (held = done()) || program_->Ended(); });
        return held;
    }
    bool Reached(const std::string& mark) {
        const bool reached = WhileRunning([&] { return fs::exists(Mark(mark)); });
        if (!reached) ADD_FAILURE() << "not reached: " << mark << "\n" << Log() << program_->Output();
        return reached;
    }
    // Until the window manager has given the program's main window (its largest) the keyboard.
    bool MainWindowHasTheKeyboard() {
        return WhileRunning([&] {
            std::string main;
            unsigned long largest = 0;
            for (const tlv::test::ShownWindow& w : program_->Windows())
                if (const unsigned long area = static_cast<unsigned long>(w.width) * w.height; area > largest)
                    largest = area, main = std::to_string(w.id);
            return !main.empty() && Xdotool("getwindowfocus") == main;
        });
    }
    // Keys as a person types them: to whatever window has the keyboard focus.
    void Keys(const std::string& keys) { EXPECT_EQ(Xdotool("key --delay 40 " + keys), ""); }
    int Ended() {
        if (!Until([&] { return program_->Ended(); })) return -1;
        return program_->status();
    }
    void Shot(const std::string& name) {
        fs::create_directories(TLV_SCREENSHOTS);
        EXPECT_EQ(std::system(("import -window root '" + std::string(TLV_SCREENSHOTS) + "/" + name + ".png'").c_str()), 0);
    }

    fixtures::TempDir dir_;
    std::vector<uint8_t> before_;
    std::unique_ptr<e2e_wm::WindowManager> wm_;
    std::unique_ptr<Started> program_;  // ended (if still running) before the window manager
};

// How the mouse brought the lower part of the filter list into sight, and the key typed after
// the pick.
struct ScrolledPick {
    const char* name;
    const char* scroll;  // the driver's step on the list's scroll bar
    const char* key;
};
void PrintTo(const ScrolledPick& c, std::ostream* out) { *out << c.name; }
class FilterPickedAfterTheListScrolled : public SmallDesk, public testing::WithParamInterface<ScrolledPick> {};

// Midnight is below the part of the list the window shows at first. Once picked, the keyboard
// is in its first value field with the frame drawn there; Escape (nothing typed) cancels the
// window and Return runs OK.
TEST_P(FilterPickedAfterTheListScrolled, OpensWithTheKeyboardInItsFirstFieldAndTheKeysAnswerTheWindow) {
    const ScrolledPick& c = GetParam();
    Start("wait IPMHostDialog; waitshown; active IPMHostDialog; drawn; idle" + Touch("ready") + "; " + c.scroll +
          "; filter tlv3::Midnight; waittext FilterNamePanel Midnight; drawn; idle" + Touch("picked"));
    ASSERT_TRUE(Reached("ready"));
    const size_t focusChanges = FocusLog(Log()).count;
    ASSERT_TRUE(Reached("picked"));
    ASSERT_TRUE(MainWindowHasTheKeyboard()) << Log();
    Shot(std::string("picked-after-the-list-scrolled-") + c.name);
    // Read once: by the mark the focus has gone where the pick sent it, and the frame that draws
    // it is logged (every window was drawn, then the driver's queue ran dry).
    const FocusChanges f = FocusLog(Log());
    ASSERT_TRUE(f.count > focusChanges && IsSlider(f.last) && f.lastDrawn)
        << "the keyboard in the picked filter's first field, framed\n" << Log();

    Keys(c.key);
    EXPECT_EQ(Ended(), 0) << c.key << " answered the window\n" << Log() << program_->Output();
    EXPECT_EQ(Written(), std::string(c.key) == "Return") << (Written() ? "written" : "not written");
}

INSTANTIATE_TEST_SUITE_P(
    ScrollBar, FilterPickedAfterTheListScrolled,
    testing::Values(ScrolledPick{"TrackClickThenEscape", "click filterbrowserScrollBar 0.5 0.9", "Escape"},
                    ScrolledPick{"TrackClickThenReturn", "click filterbrowserScrollBar 0.5 0.9", "Return"},
                    ScrolledPick{"HandleDragThenEscape", "drag filterbrowserScrollBar 0.5 0.05 0.5 0.95", "Escape"}),
    [](const testing::TestParamInfo<ScrolledPick>& info) { return std::string(info.param.name); });

// A drop-down list of pictures and the driver's steps that bring it into sight.
struct PictureList {
    const char* name;
    const char* before;  // steps before the list opens
    const char* list;    // the closed list the click opens
    int entry;           // the row chosen in the open list
};
void PrintTo(const PictureList& c, std::ostream* out) { *out << c.name; }
class EntryChosenWithTheMouse : public SmallDesk, public testing::WithParamInterface<PictureList> {};

// No key was pressed in a value field since the keyboard came there: the first Return after
// the choice is OK, as after a slider moved with the mouse.
TEST_P(EntryChosenWithTheMouse, ReturnRunsOk) {
    const PictureList& c = GetParam();
    Start("wait IPMHostDialog; waitshown; active IPMHostDialog; " + std::string(c.before) + "; drawn" + Touch("ready") +
          "; click " + c.list + "; wait wxVListBox; click wxVListBox item " + std::to_string(c.entry) +
          "; gone wxVListBox; idle; drawn" + Touch("chosen"));
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(Reached("chosen"));
    ASSERT_TRUE(MainWindowHasTheKeyboard()) << Log();
    // The frame is where the keyboard went after the choice, drawn.
    std::string framed;
    ASSERT_TRUE(WhileRunning([&] {
        const FocusChanges f = FocusLog(Log());
        framed = f.last;
        return IsSlider(f.last) && f.lastDrawn;
    })) << Log();
    Shot(std::string("entry-chosen-with-the-mouse-") + c.name);

    Keys("Return");
    const bool movedOn = WhileRunning([&] { return FocusLog(Log()).last != framed; });
    ASSERT_FALSE(movedOn) << "Return moved the keyboard on instead of running OK\n" << Log();
    EXPECT_EQ(Ended(), 0) << Log() << program_->Output();
    EXPECT_TRUE(Written()) << "OK wrote the photo";
}

INSTANTIATE_TEST_SUITE_P(
    DropDowns, EntryChosenWithTheMouse,
    // The preview's Mode list (Effect Overlay, its third row) and a filter's Color Set.
    testing::Values(PictureList{"PreviewMode", "idle", "#6", 2},
                    PictureList{"ColorSet",
                                "filter tlv3::BiColorFilters; waittext FilterNamePanel Bi-Color Filters",
                                "popup", 3}),
    [](const testing::TestParamInfo<PictureList>& info) { return std::string(info.param.name); });

// The lists as GTK's, in one start: the wheel turned over the closed Mode list steps its entry
// down and back up (past the separator) and opens no list; Escape in the open Mode list closes
// it, back on its entry, with the window still open, and the next click picks the filter it
// falls on. In the settings dialog, Ctrl+Page Down turns to the second page; Escape in a list
// opened there closes the list and leaves the dialog open; the next Escape cancels the dialog,
// the one after it the window.
TEST_F(SmallDesk, EscapeClosesAnOpenListAloneAndTheWheelOpensNone) {
    Start("wait IPMHostDialog; waitshown; active IPMHostDialog; drawn; hover #6" + Touch("over-mode") +
          "; choice #6 2; idle; gone wxVListBox" + Touch("wheeled-down") + "; choice #6 0; idle; gone wxVListBox" +
          Touch("wheeled-up") + "; click #6; wait wxVListBox" + Touch("mode-open") +
          "; gone wxVListBox; choice #6 0; drawn" + Touch("mode-closed") +
          "; filter tlv3::BiColorFilters; waittext FilterNamePanel Bi-Color Filters" + Touch("picked") +
          "; click #1003; wait dialog; active dialog" + Touch("settings") +
          "; waittext dialog Category Tab 2; click comboBox; wait wxVListBox" + Touch("settings-list-open") +
          "; gone wxVListBox; idle; wait dialog; drawn" + Touch("settings-list-closed") + "; gone dialog" +
          Touch("settings-closed"));
    // The wheel as a user turns it: from the X server, over the list the pointer is on.
    ASSERT_TRUE(Reached("over-mode"));
    EXPECT_EQ(Xdotool("click 5"), "");
    ASSERT_TRUE(Reached("wheeled-down")) << "the wheel down chose Effect Overlay, and no list opened";
    EXPECT_EQ(Xdotool("click 4"), "");
    ASSERT_TRUE(Reached("wheeled-up"));

    ASSERT_TRUE(Reached("mode-open"));
    ASSERT_TRUE(MainWindowHasTheKeyboard()) << Log();
    Keys("Down Escape");
    ASSERT_TRUE(Reached("mode-closed")) << "Escape closed the list, on Original, the window open";
    Shot("mode-list-closed-by-escape");
    ASSERT_TRUE(Reached("picked")) << "the click after Escape picked the filter";

    ASSERT_TRUE(Reached("settings"));
    Keys("ctrl+Next");
    ASSERT_TRUE(Reached("settings-list-open")) << "Ctrl+Page Down turned to the filter list page";
    Keys("Escape");
    ASSERT_TRUE(Reached("settings-list-closed")) << "Escape closed the list, the dialog open";
    Shot("settings-list-closed-by-escape");
    Keys("Escape");
    ASSERT_TRUE(Reached("settings-closed"));
    ASSERT_TRUE(MainWindowHasTheKeyboard()) << Log();
    Keys("Escape");
    EXPECT_EQ(Ended(), 0) << Log() << program_->Output();
    EXPECT_FALSE(Written()) << "Escape cancelled the window";
}

}  // namespace keys_after_the_mouse_e2e
