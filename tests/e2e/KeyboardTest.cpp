// The real program (its test build, whose driver clicks and logs) on a desk with a window
// manager, and keys typed from outside through the X server with xdotool, the way a
// person's keyboard sends them: the message boxes answer Return, Escape and Space, typing
// right after the slot dialog opens lands in its field, Tab moves a focus ring that shows,
// the pane label names the photograph on screen after opening, Next and Previous, and two
// quick clicks on Next move two photographs on.
#include "KeyboardDesk.h"

#include "SampleImages.h"

#include "platform/ImageFixtures.h"
#include "platform/Immutable.h"
#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>

#include <wx/gdicmn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>


// This file's own helpers beside the desk's.
namespace keyboard_tests {
using namespace keyboard_e2e;
}  // namespace keyboard_tests

using keyboard_e2e::Desk;
namespace kb = keyboard_tests;

TEST_F(Desk, MessageBoxesAnswerSpaceReturnAndEscapeAndTypingLandsInTheSlotDialog) {
    Setting("ShowQSS=1");  // the quick-save strip open
    const auto mark = [&](const char* name) { return "touch " + Mark(name); };
    // Where the test counts the program's windows, the program waits for its word to go on:
    // a window the next step opens would be counted with the rest.
    const auto go = [&](const char* name) { return "; waitfile " + Mark(name); };
    // The slot strip: 200 x 75, rows of 15 under the default row, each Save button at its right.
    // Each mark before keys waits until the dialog has the keyboard in the toolkit too: as one
    // dialog closes and the next opens, the focus passes through the window underneath.
    const std::string script =
        "wait dialog; active dialog;" + mark("note") + "; gone dialog;" + mark("note-closed") + go("counted-window") +
        "; wait IPMHostDialog; caption #1001 harbour.jpg; click #5009; waittext dialog could not be opened in a web "
        "browser; active dialog;" + mark("help") + "; gone dialog; idle;" + mark("help-closed") +
        go("counted-after-help") + "; click QuickSaveSlotPanel 0.85 0.3; wait dialog; active dialog;" + mark("naming") +
        "; waittext dialog Evening; drawn;" + mark("typed") + "; gone dialog;" + mark("named") +
        "; click QuickSaveSlotPanel 0.85 0.5; waittext dialog Enter a name; active dialog;" + mark("naming-again") +
        "; waittext dialog cannot be used; active dialog;" + mark("error") +
        "; waittext dialog Enter a name; waittext dialog Evening; active dialog; drawn;" + mark("asked-again") +
        "; waittext dialog Dusk;" + mark("retyped") + "; gone dialog;" + mark("cancelled") + "; click #5101";
    Start(script, {"TLV_DRIVE_NOTE=These are copies of the sample photographs."});

    // A note over the window as it opens: Space presses its focused OK.
    ASSERT_TRUE(Reached("note"));
    ASSERT_TRUE(FocusOnProgramWindow(""));
    Keys("space");
    ASSERT_TRUE(Reached("note-closed"));
    // The server's view follows the program's: the note leaves the screen, the window is on it.
    ASSERT_TRUE(kb::Until([&] { return Windows().size() == 1u; })) << WindowNames();
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    Go("counted-window");

    // Help with no browser: one message, ours, with the guide's path; Return closes it.
    ASSERT_TRUE(Reached("help"));
    ASSERT_TRUE(FocusOnProgramWindow(main));
    EXPECT_TRUE(kb::Until([&] { return Windows().size() == 2u; })) << "the window and our message, no second box:"
                                                                     << WindowNames();
    Shot("help-without-browser");
    Keys("Return");
    ASSERT_TRUE(Reached("help-closed"));
    // The program has been idle since our message went, so a box of the toolkit's would be up
    // and would stay; the server may still list our closed message for a moment.
    EXPECT_TRUE(kb::Until([&] { return Windows().size() == 1u; })) << "no box of the toolkit's after ours:" << WindowNames();
    Go("counted-after-help");

    // The slot dialog: typing right after it opens lands in its field.
    ASSERT_TRUE(Reached("naming"));
    ASSERT_TRUE(FocusOnProgramWindow(main));
    Type("Evening");
    ASSERT_TRUE(Reached("typed")) << "the field holds what was typed";
    Shot("slot-dialog-typing");
    Keys("Return");
    ASSERT_TRUE(Reached("named"));

    // The same name for slot 2: the error box, which Escape closes; the question comes back
    // holding the refused name, selected, so that typing replaces it; Escape cancels it.
    ASSERT_TRUE(Reached("naming-again"));
    ASSERT_TRUE(FocusOnProgramWindow(main));
    Type("Evening");
    Keys("Return");
    ASSERT_TRUE(Reached("error"));
    ASSERT_TRUE(FocusOnProgramWindow(main));
    Keys("Escape");
    ASSERT_TRUE(Reached("asked-again")) << "the question comes back with the name typed";
    Shot("slot-dialog-asked-again");
    ASSERT_TRUE(FocusOnProgramWindow(main));
    Type("Dusk");
    ASSERT_TRUE(Reached("retyped"));
    // The field's value as the driver read it once it held the new name.
    const std::vector<std::string> log = kb::Lines(Log());
    const auto field = std::find_if(log.rbegin(), log.rend(), [](const std::string& l) {
        return l.rfind("driver: text ", 0) == 0 && l.size() >= 4 && l.compare(l.size() - 4, 4, "Dusk") == 0;
    });
    ASSERT_NE(field, log.rend()) << Log();
    EXPECT_EQ(field->substr(field->size() - 6), ": Dusk") << "typing replaced the name: " << *field;
    Keys("Escape");
    ASSERT_TRUE(Reached("cancelled"));
    EXPECT_EQ(Ended(), 0) << Log();

    const std::string slots = kb::ReadText(File("data/talvane/quicksave/BWConversion.qss"));
    EXPECT_NE(slots.find("__SLOTNAME1=Evening"), std::string::npos) << slots;
    EXPECT_EQ(slots.find("__SLOTNAME2"), std::string::npos) << "the cancelled slot is not written\n" << slots;
}

TEST_F(Desk, TabMovesAFocusRingThatShowsWhereTheFocusIs) {
    // Once the window has the keyboard, the driver draws everything anew before the keys.
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; active IPMHostDialog; drawn; touch " + Mark("ready"));
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(kb::Until([&] { return !MainWindow().empty(); })) << "the window is on the screen";
    const std::string main = MainWindow();
    ASSERT_TRUE(kb::Until([&] { return kb::Xdotool("getwindowfocus") == main; })) << "the window has the keyboard";
    kb::Screen before = kb::Grab();
    // Two steps from where the window put the focus. The picture changes only where the ring
    // left and where it came.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        const kb::FocusChanges was = kb::FocusLog(Log());
        const kb::Focus from = was.last;
        Keys("Tab");
        ASSERT_TRUE(FocusMovedAndDrawn(was.count)) << Log() << "\noutput:\n" << kb::ReadText(File("output.txt"))
                                                   << "\nthe program " << (Running() ? "runs" : "ended");
        const kb::Focus to = kb::LastFocus(Log());
        EXPECT_NE(to.name, from.name);
        EXPECT_NE(to.name.find("slider"), std::string::npos) << "a filter's slider: " << to.name;
        const kb::Screen after = kb::Grab();
        const wxRect changed = kb::Difference(before, after);
        wxRect ring = to.rect;
        if (!from.name.empty()) ring.Union(from.rect);
        EXPECT_GT(kb::ChangedIn(before, after, to.rect), 0) << "the ring came to " << to.name;
        if (!from.name.empty()) {
            EXPECT_GT(kb::ChangedIn(before, after, from.rect), 0) << "the ring left " << from.name;
        }
        EXPECT_TRUE(ring.Contains(changed)) << "changed " << changed.x << "," << changed.y << " " << changed.width << "x"
                                            << changed.height << " outside the rings at " << ring.x << "," << ring.y
                                            << " " << ring.width << "x" << ring.height;
        if (step == 0) Shot("focus-ring-before");
        before = after;
    }
    Shot("focus-ring");
}

TEST_F(Desk, TheWindowOpensOnAControlAndThePreviewShowsItsRingWhenTabReachesIt) {
    // Zoomed in, the preview scrolls and is a Tab stop: the driver waits for that, then
    // draws everything anew at the new zoom before the test's Tabs.
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; active IPMHostDialog; touch " + Mark("ready") +
          "; tabstop #1001; drawn; touch " + Mark("zoomed"));
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(kb::Until([&] { return !MainWindow().empty(); })) << "the window is on the screen";
    const std::string main = MainWindow();
    ASSERT_TRUE(kb::Until([&] { return kb::Xdotool("getwindowfocus") == main; })) << "the window has the keyboard";
    // The first focus is on a control that shows it, not on the filter's name over the panel.
    ASSERT_TRUE(kb::Until([&] { return kb::LastFocus(Log()).name.find("slider") != std::string::npos; })) << Log();

    // Tab goes round to the preview, once zoomed in.
    Keys("ctrl+plus");
    ASSERT_TRUE(Reached("zoomed")) << "the preview is a Tab stop";
    kb::Screen before = kb::Grab();
    kb::Focus from;
    for (int step = 0; step < 30 && kb::LastFocus(Log()).name != "preview"; ++step) {
        const kb::FocusChanges was = kb::FocusLog(Log());
        from = was.last;
        Keys("Tab");
        ASSERT_TRUE(FocusMovedAndDrawn(was.count)) << Log() << "\noutput:\n" << kb::ReadText(File("output.txt"))
                                                   << "\nthe program " << (Running() ? "runs" : "ended");
        const kb::Screen after = kb::Grab();
        if (kb::LastFocus(Log()).name != "preview") {
            before = after;
            continue;
        }
        // The ring: the picture changes where the last control's ring left and along the
        // preview's border, and there only.
        const wxRect preview = kb::LastFocus(Log()).rect;
        EXPECT_TRUE(wxRect(preview).Union(from.rect).Contains(kb::Difference(before, after)));
        int onBorder = 0, within = 0;
        for (int y = preview.y; y < preview.GetBottom() + 1 && y < after.height; ++y)
            for (int x = preview.x; x < preview.GetRight() + 1 && x < after.width; ++x) {
                const size_t i = (size_t(y) * size_t(after.width) + size_t(x)) * 3;
                if (before.rgb.compare(i, 3, after.rgb, i, 3) == 0) continue;
                const bool border = x == preview.x || y == preview.y || x == preview.GetRight() || y == preview.GetBottom();
                ++(border ? onBorder : within);
            }
        EXPECT_GT(onBorder, 0) << "the ring runs along the preview's border";
        EXPECT_EQ(within, 0) << "the picture inside stays as it was";
        Shot("focus-ring-preview");
    }
    ASSERT_EQ(kb::LastFocus(Log()).name, "preview") << Log();
}

// Two clicks on Next 200 ms apart, from outside as a person's mouse clicks, come as a double
// click; each moves one photograph on (the button once took the second for nothing).
TEST_F(Desk, ThePaneLabelNamesThePhotographAfterOpeningNextPreviousAndTwoQuickClicksOnNext) {
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; waitshown; shot IPMHostDialog pane-label; click #2033;"
          "caption #1001 fjord.tif; click #2032; caption #1001 harbour.jpg; waittext IPMHostDialog Image 1 of 4;"
          "hover #2033; touch " + Mark("on-next") + "; waittext IPMHostDialog Image 3 of 4;"
          "caption #1001 lake.png; click #5101");
    ASSERT_TRUE(Reached("on-next"));
    EXPECT_EQ(kb::Xdotool("click --repeat 2 --delay 200 1"), "");
    EXPECT_EQ(Ended(), 0) << Log();
    const std::vector<std::string> captions = [&] {
        std::vector<std::string> c;
        for (const std::string& line : kb::Lines(Log()))
            if (line.rfind("driver: caption ", 0) == 0) c.push_back(line.substr(16));
        return c;
    }();
    ASSERT_EQ(captions.size(), 4u) << Log();
    // The file's name over its information: megapixels, ISO and camera from its metadata.
    EXPECT_EQ(captions[0].rfind("harbour.jpg | (0.1 MP", 0), 0u) << captions[0];
    EXPECT_EQ(captions[1].rfind("fjord.tif | (", 0), 0u) << captions[1];
    EXPECT_EQ(captions[2], captions[0]);
    EXPECT_EQ(captions[3].rfind("lake.png | (", 0), 0u) << captions[3];
}

TEST_F(Desk, AfterAFilterIsPickedReturnRunsOkAndSpaceAnswersItsMessage) {
    // A filter picked from the list hides the panel that had the keyboard: Return, typed
    // next, still reaches the window and runs OK. The first photo's file refuses the write
    // once: the run asks Retry or Skip, with Retry focused, and Space retries.
    // (The run may end as soon as it is answered: the exit status says how it was answered.)
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; filter tlv3::ContrastOnly; touch " +
              Mark("picked") + "; wait #5116; active #5116; touch " + Mark("asked"),
          {"TLV_DRIVE_FAULTS=writeProtected=1"});
    ASSERT_TRUE(Reached("picked"));
    ASSERT_TRUE(kb::Until([&] { return !MainWindow().empty(); })) << "the window is on the screen";
    const std::string main = MainWindow();
    ASSERT_TRUE(kb::Until([&] { return kb::Xdotool("getwindowfocus") == main; })) << "the window has the keyboard";
    Keys("Return");
    ASSERT_TRUE(Reached("asked")) << "Return ran OK";
    ASSERT_TRUE(FocusOnProgramWindow(main)) << "the message has the keyboard";
    Keys("space");
    EXPECT_EQ(Ended(), 0) << "Retry wrote the photo and the run wrote the others (Skip would end in 1)\n" << Log();
}

namespace keyboard_tests {

// The bytes of each photo, to tell afterwards which were written.
std::vector<std::vector<uint8_t>> Contents(const std::vector<std::string>& paths) {
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& p : paths) out.push_back(fixtures::ReadBytes(p));
    return out;
}

}  // namespace keyboard_tests

// At the start the keyboard is in the first slider's value field, framed, its value
// selected: Up steps it there (a digit alone would reach the field from anywhere in the
// window, a step only from the field), digits typed land there, Return then takes them and
// moves on without OK, and Escape puts back what was typed in a field before it cancels the
// window.
TEST_F(Desk, AtTheStartTheFramedFieldTakesTheDigitsAndReturnTakesThemWithoutRunningOk) {
    const std::string p1 = "tlv3::BWConversion.slider1val", p2 = "tlv3::BWConversion.slider2val";
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; drawn" + mark("ready") +
          "; waitint " + p1 + " 61" + mark("stepped") + "; waitint " + p1 + " 120; drawn" + mark("typed") +
          "; waitint " + p2 + " 5" + mark("typed-second") +
          "; waitint " + p2 + " 100" + mark("put-back") + "; click #1001 0.5 0.5" + mark("clicked") + "; waitint " +
          p2 + " 45; drawn" + mark("typed-after-click"));
    const auto before = kb::Contents(Images());
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << "the start gave the keyboard to the first slider's value field\n"
                                                     << Log();
    Shot("start-field-framed");
    Keys("Up");
    ASSERT_TRUE(Reached("stepped")) << "Up stepped the field that has the keyboard";

    Type("120");
    ASSERT_TRUE(Reached("typed")) << "the digits landed in the framed field";
    Shot("start-field-typed");
    // Return takes the value and moves on; it runs no OK.
    const size_t focusChanges = kb::FocusLog(Log()).count;
    Keys("Return");
    ASSERT_TRUE(FocusMovedAndDrawn(focusChanges)) << Log();
    EXPECT_EQ(kb::LastFocus(Log()).name, "slider2val");
    // Typed into and put back with Escape; then Escape, with nothing typed, is Cancel.
    Type("5");
    ASSERT_TRUE(Reached("typed-second"));
    Keys("Escape");
    ASSERT_TRUE(Reached("put-back")) << "Escape put back the value the field had";
    EXPECT_TRUE(Running()) << "the first Escape only put the value back";
    // A click on the picture takes the keyboard off the fields (Delete is the control
    // points' there); digits typed then go back to the field, framed again, and a Return
    // after them takes them without OK.
    ASSERT_TRUE(Reached("clicked"));
    ASSERT_TRUE(WhileRunning([&] { return kb::LastFocus(Log()).name != "slider2val"; })) << Log();
    const size_t beforeDigits = kb::FocusLog(Log()).count;
    Type("45");
    ASSERT_TRUE(Reached("typed-after-click")) << "the digits landed in the field";
    ASSERT_TRUE(FocusMovedAndDrawn(beforeDigits)) << Log();
    EXPECT_EQ(kb::LastFocus(Log()).name, "slider2val");
    const size_t beforeReturn = kb::FocusLog(Log()).count;
    Keys("Return");
    ASSERT_TRUE(FocusMovedAndDrawn(beforeReturn)) << Log();
    Keys("Escape");
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(kb::Contents(Images()), before) << "no OK ran: every photo as it was";
}

namespace keyboard_tests {

// The photos whose bytes differ from `before`, by name: none while no OK has run.
std::string Rewritten(const std::vector<std::string>& paths, const std::vector<std::vector<uint8_t>>& before) {
    std::string names;
    const auto now = Contents(paths);
    for (size_t i = 0; i < paths.size(); ++i)
        if (now[i] != before[i]) names += (names.empty() ? "" : " ") + fs::path(paths[i]).filename().string();
    return names;
}

// A key that steps the framed field, and the value it makes of 12 in 0 ... 360.
struct Step {
    const char* key;
    int value;
};
void PrintTo(const Step& step, std::ostream* out) { *out << step.key << " to " << step.value; }
class SteppedField : public Desk, public testing::WithParamInterface<Step> {};

}  // namespace keyboard_tests

using keyboard_tests::SteppedField;

// A value stepped in the framed field is changed as a typed one is: after `1 2` and Up (or
// Page Down) Return takes the stepped value and moves on without OK; the next Return, in a
// field whose value no key changed, is OK.
TEST_P(SteppedField, ReturnTakesTheSteppedValueWithoutRunningOk) {
    const std::string p1 = "tlv3::BWConversion.slider1val";
    const std::string stepped = std::to_string(GetParam().value);
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; drawn" + mark("ready") +
          "; waitint " + p1 + " 12" + mark("typed") + "; waitint " + p1 + " " + stepped + "; drawn" + mark("stepped") +
          "; waitfile " + Mark("returned") + "; waitint " + p1 + " " + stepped + mark("kept"));
    const auto before = kb::Contents(Images());
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();

    Type("12");
    ASSERT_TRUE(Reached("typed"));
    Keys(GetParam().key);
    ASSERT_TRUE(Reached("stepped"));
    Shot(std::string("stepped-field-") + GetParam().key);
    const size_t focusChanges = kb::FocusLog(Log()).count;
    Keys("Return");
    const bool movedOn = FocusMovedAndDrawn(focusChanges);
    EXPECT_TRUE(Running()) << "Return ran OK";
    EXPECT_EQ(kb::Rewritten(Images(), before), "") << "no OK ran: every photo as it was";
    ASSERT_TRUE(movedOn) << Log();
    EXPECT_EQ(kb::LastFocus(Log()).name, "slider2val");
    Go("returned");
    ASSERT_TRUE(Reached("kept")) << "Return kept the stepped value";

    Keys("Return");
    EXPECT_EQ(Ended(), 0) << Log();
    const auto after = kb::Contents(Images());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]) << Images()[i] << " written by OK";
}

INSTANTIATE_TEST_SUITE_P(UpAndPageDown, SteppedField,
                         testing::Values(kb::Step{"Up", 13}, kb::Step{"Next", 0}),  // a page is 36
                         [](const testing::TestParamInfo<kb::Step>& info) { return std::string(info.param.key); });

namespace keyboard_tests {

// A key pressed in the framed field that changes nothing, then Return: what comes before the
// keys, the keys (Return among them), and the first slider's value the Return takes.
struct QuietKeys {
    enum Before {
        Nothing,       // the field as the window opened, its value (60) selected
        AtTheTop,      // 360 typed, then Tab and Shift+Tab: settled at the top of its range
        TrackClicked,  // 12 typed, then a click at the end of the slider's own track (360)
        PictureClicked,  // a click on the picture took the keyboard off the field
    };
    const char* name;
    Before before;
    const char* keys;
    int value;
};
void PrintTo(const QuietKeys& k, std::ostream* out) { *out << k.name << ": " << k.keys; }
class QuietKeyInTheField : public Desk, public testing::WithParamInterface<QuietKeys> {};

}  // namespace keyboard_tests

using keyboard_tests::QuietKeyInTheField;

// Once any key has been pressed in the framed field since the keyboard came, even one that
// changes nothing (End at the end of the text, the keypad's Begin, Up at the top of the
// range), Return takes the value and moves on instead of running OK; so too after a click on
// the field's own track, and after a step key that brings the keyboard back from the
// picture. Every photo stays as it was and the program runs; the next Return, in a field no
// key was pressed in, is OK. Num Lock is off: the keypad sends its arrows, Begin, Home, End
// and Insert.
TEST_P(QuietKeyInTheField, ReturnTakesTheValueAndMovesOnWithoutRunningOk) {
    using Q = kb::QuietKeys;
    const Q& c = GetParam();
    const std::string p1 = "tlv3::BWConversion.slider1val";
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    std::string script = "wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; drawn" +
                         mark("ready");
    if (c.before == Q::AtTheTop) script += "; waitint " + p1 + " 360; drawn" + mark("prepared");
    if (c.before == Q::TrackClicked)
        script += "; waitint " + p1 + " 12; click slider1val track 1; waitint " + p1 + " 360; drawn" + mark("prepared");
    if (c.before == Q::PictureClicked)
        script += "; waitfile " + Mark("framed") + "; click #1001 0.5 0.5" + mark("prepared");
    script += "; waitfile " + Mark("returned") + "; waitint " + p1 + " " + std::to_string(c.value) + mark("kept");
    Start(script);
    const auto before = kb::Contents(Images());
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();

    switch (c.before) {
    case Q::Nothing: break;
    case Q::AtTheTop:
        Type("360");
        ASSERT_TRUE(Reached("prepared"));
        Keys("Tab");
        ASSERT_TRUE(KeyboardInFramedField("slider2val")) << Log();
        Keys("shift+Tab");
        ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();
        break;
    case Q::TrackClicked:
        Type("12");
        ASSERT_TRUE(Reached("prepared")) << "the click on the track";
        break;
    case Q::PictureClicked:
        Go("framed");
        ASSERT_TRUE(Reached("prepared"));
        ASSERT_TRUE(WhileRunning([&] { return kb::LastFocus(Log()).name != "slider1val"; })) << Log();
        break;
    }
    Shot(std::string("quiet-key-before-") + c.name);
    // The keys with Return: each waits in the program's queue for the one before it.
    Keys(c.keys);
    const bool movedOn = WhileRunning([&] {
        const kb::FocusChanges f = kb::FocusLog(Log());
        return f.last.name == "slider2val" && f.lastDrawn;
    });
    EXPECT_TRUE(Running()) << "Return ran OK";
    EXPECT_EQ(kb::Rewritten(Images(), before), "") << "no OK ran: every photo as it was";
    ASSERT_TRUE(movedOn) << "Return moved the keyboard to the second slider\n" << Log();
    Shot(std::string("quiet-key-after-") + c.name);
    Go("returned");
    ASSERT_TRUE(Reached("kept")) << "Return kept the first slider's value";

    Keys("Return");
    EXPECT_EQ(Ended(), 0) << Log();
    const auto after = kb::Contents(Images());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]) << Images()[i] << " written by OK";
}

INSTANTIATE_TEST_SUITE_P(
    KeysThatChangeNothing, QuietKeyInTheField,
    testing::Values(kb::QuietKeys{"End", kb::QuietKeys::Nothing, "End Return", 60},
                    kb::QuietKeys{"Home", kb::QuietKeys::Nothing, "Home Return", 60},
                    kb::QuietKeys{"Left", kb::QuietKeys::Nothing, "Left Return", 60},
                    kb::QuietKeys{"KeypadLeftBegin", kb::QuietKeys::Nothing, "KP_Left KP_Begin KP_Enter", 60},
                    kb::QuietKeys{"KeypadHomeEnd", kb::QuietKeys::Nothing, "KP_Home KP_End KP_Enter", 60},
                    kb::QuietKeys{"KeypadRightInsert", kb::QuietKeys::Nothing, "KP_Right KP_Insert KP_Enter", 60},
                    kb::QuietKeys{"UpAtTheTop", kb::QuietKeys::AtTheTop, "Up Return", 360},
                    kb::QuietKeys{"TrackClick", kb::QuietKeys::TrackClicked, "Return", 360},
                    kb::QuietKeys{"PictureClickPageDown", kb::QuietKeys::PictureClicked, "Next Return", 24}),
    [](const testing::TestParamInfo<kb::QuietKeys>& info) { return std::string(info.param.name); });

// Escape after a step puts back the value the field had when the keyboard came, as after
// typing, and the window stays; the keypad's arrows and page keys step as the main ones do.
// Escape with nothing changed is Cancel.
TEST_F(Desk, AValueSteppedInTheFramedFieldIsPutBackByEscapeBeforeEscapeCancels) {
    const std::string p1 = "tlv3::BWConversion.slider1val";
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; drawn" + mark("ready") +
          "; waitint " + p1 + " 12" + mark("typed") + "; waitint " + p1 + " 13" + mark("stepped") + "; waitint " +
          p1 + " 60" + mark("put-back") + "; waitint " + p1 + " 61" + mark("keypad-up") + "; waitint " + p1 +
          " 25" + mark("keypad-paged") + "; waitint " + p1 + " 60" + mark("put-back-again"));
    const auto before = kb::Contents(Images());
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();

    Type("12");
    ASSERT_TRUE(Reached("typed"));
    Keys("Up");
    ASSERT_TRUE(Reached("stepped"));
    Keys("Escape");
    ASSERT_TRUE(Reached("put-back")) << "Escape put back the value the field came with";
    EXPECT_TRUE(Running()) << "the window stays open";
    // Num Lock is off: the keypad sends its arrows and page keys.
    Keys("KP_Up");
    ASSERT_TRUE(Reached("keypad-up"));
    Keys("KP_Next");  // a tenth of 0 ... 360 down
    ASSERT_TRUE(Reached("keypad-paged"));
    Keys("Escape");
    ASSERT_TRUE(Reached("put-back-again"));
    EXPECT_TRUE(Running()) << "the window stays open";
    Keys("Escape");
    EXPECT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(kb::Rewritten(Images(), before), "") << "Cancel: every photo as it was";
}

// After a filter is picked with the mouse, after a double click resets a slider, after a
// message closes and after Next, the framed field takes what is typed; an emptied field
// takes 25 as 25. Return after digits moves on, and Return with nothing typed is OK.
TEST_F(Desk, AfterAPickAResetAMessageAndNextTheFramedFieldTakesTheDigitsAndReturnTwiceRunsOk) {
    const std::string p = "tlv3::FilmGrain.slider1val";
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; filter tlv3::FilmGrain;"
          " active IPMHostDialog; drawn" + mark("picked") + "; waitint " + p + " 50" + mark("typed-after-pick") +
          "; dclick slider1val thumb; waitint " + p + " 10; drawn" + mark("reset") + "; waitint " + p + " 0" +
          mark("emptied") + "; waitint " + p + " 25" + mark("typed-after-reset") +
          "; click #5009; wait dialog; active dialog" + mark("help") + "; gone dialog; active IPMHostDialog; drawn" +
          mark("help-closed") + "; waitint " + p + " 33" + mark("typed-after-help") +
          "; click #2033; caption #1001 fjord.tif; waitshown; active IPMHostDialog; drawn" + mark("next") +
          "; waitint " + p + " 44" + mark("typed-after-next"));
    const auto before = kb::Contents(Images());
    ASSERT_TRUE(Reached("picked"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();
    const std::string main = MainWindow();  // the window the guide's message takes the keyboard from
    Type("50");
    ASSERT_TRUE(Reached("typed-after-pick"));

    ASSERT_TRUE(Reached("reset"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();
    Keys("BackSpace");
    ASSERT_TRUE(Reached("emptied"));
    Type("25");
    ASSERT_TRUE(Reached("typed-after-reset")) << "an emptied field takes 25 as 25";
    Shot("field-after-emptied-25");

    // The guide's message (no web browser here) closes with Return; the keyboard comes back.
    ASSERT_TRUE(Reached("help"));
    ASSERT_TRUE(FocusOnProgramWindow(main));
    Keys("Return");
    ASSERT_TRUE(Reached("help-closed"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();
    Type("33");
    ASSERT_TRUE(Reached("typed-after-help"));

    ASSERT_TRUE(Reached("next"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();
    Type("44");
    ASSERT_TRUE(Reached("typed-after-next"));
    EXPECT_EQ(kb::Contents(Images()), before) << "nothing written yet";

    // Return after the digits takes them and moves on; a second Return is OK.
    const size_t focusChanges = kb::FocusLog(Log()).count;
    Keys("Return");
    ASSERT_TRUE(FocusMovedAndDrawn(focusChanges)) << Log();
    EXPECT_TRUE(Running());
    EXPECT_EQ(kb::Contents(Images()), before) << "the first Return ran no OK";
    Keys("Return");
    EXPECT_EQ(Ended(), 0) << Log();
    const auto after = kb::Contents(Images());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]) << Images()[i] << " written by OK";
}

// The OK run's question for a photo whose folder (then whose file) refuses the write, on a
// real file system: it takes the keyboard with a ring on Retry; Tab moves the ring; Return
// and Space press the button with the ring and Escape skips, before and after a Tab.
TEST_F(Desk, TheRetrySkipQuestionOfAFolderThatRefusesTheWriteShowsItsRingAndAnswersTheKeys) {
    AddCopy(Images()[0], "harbour-2.jpg");
    AddCopy(Images()[2], "lake-2.png");
    const std::vector<std::string> names = {"harbour.jpg", "fjord.tif", "lake.png", "grey16.png", "harbour-2.jpg",
                                            "lake-2.png"};
    ASSERT_EQ(Images().size(), names.size());
    const std::string folder = File("work");
    fixtures::Immutable lockedFile(Images()[4]), lockedFile2(Images()[5]), lockedFolder(folder);
    for (const fixtures::Immutable* locked : {&lockedFile, &lockedFile2, &lockedFolder})
        if (!locked->Made()) GTEST_SKIP() << locked->Why();
    {
        std::ofstream probe(folder + "/probe");
        if (probe) GTEST_SKIP() << "the immutable folder still takes new files";
    }
    const auto before = kb::Contents(Images());

    std::string script = "wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; drawn;"
                         " touch " + Mark("ready") + "; wait #5116; active #5116";
    for (size_t i = 0; i < names.size(); ++i)
        script += "; waittext Progress " + names[i] + "; layout Progress; touch " + Mark(("q" + std::to_string(i + 1)).c_str());
    // The run's last note names the photos it did not write.
    script += "; waittext Progress 2 of 6 photos were written. Not written (left unchanged): harbour.jpg "
              "fjord.tif lake.png lake-2.png; touch " + Mark("noted");
    Start(script);
    ASSERT_TRUE(Reached("ready"));
    const std::string main = MainWindow();
    ASSERT_TRUE(kb::Until([&] { return kb::Xdotool("getwindowfocus") == main; })) << "the window has the keyboard";
    Keys("Return");  // nothing typed: OK

    // Each question: until it names its photo and the ring on Retry is drawn.
    const std::string kRetry = "#5116", kSkip = "#5117";
    const auto asked = [&](int n) {
        if (!Reached(("q" + std::to_string(n)).c_str())) return false;
        return WhileRunning([&] {
            const kb::FocusChanges f = kb::FocusLog(Log());
            return f.last.id == kRetry && f.lastDrawn;
        });
    };
    const auto tabTo = [&](const std::string& key, const std::string& ring) {
        const size_t was = kb::FocusLog(Log()).count;
        Keys(key);
        return FocusMovedAndDrawn(was) && kb::LastFocus(Log()).id == ring;
    };
    ASSERT_TRUE(asked(1)) << Log();
    ASSERT_TRUE(FocusOnProgramWindow(main)) << "the question has the keyboard";
    Shot("question-ring-on-retry");
    Keys("Escape");  // before a Tab: Skip

    ASSERT_TRUE(asked(2)) << Log();
    // Tab puts the ring on Skip, Shift+Tab back on Retry: the picture changes in the two
    // buttons and nowhere else.
    ASSERT_TRUE(tabTo("Tab", kSkip)) << Log();
    const wxRect skip = kb::LastFocus(Log()).rect;
    const kb::Screen ringOnSkip = kb::Grab();
    Shot("question-ring-on-skip");
    ASSERT_TRUE(tabTo("shift+Tab", kRetry)) << Log();
    const wxRect retry = kb::LastFocus(Log()).rect;
    const kb::Screen ringOnRetry = kb::Grab();
    EXPECT_FALSE(skip.Intersects(retry));
    EXPECT_GT(kb::ChangedIn(ringOnSkip, ringOnRetry, retry), 0) << "the ring came to Retry";
    EXPECT_GT(kb::ChangedIn(ringOnSkip, ringOnRetry, skip), 0) << "the ring left Skip";
    {
        const wxRect d = kb::Difference(ringOnSkip, ringOnRetry);
        EXPECT_TRUE(wxRect(retry).Union(skip).Contains(d))
            << "nothing but the two buttons changed: changed " << d.x << "," << d.y << " " << d.width << "x" << d.height
            << "; Retry " << retry.x << "," << retry.y << " " << retry.width << "x" << retry.height << "; Skip "
            << skip.x << "," << skip.y << " " << skip.width << "x" << skip.height;
    }
    ASSERT_TRUE(tabTo("Tab", kSkip)) << Log();
    Keys("Escape");  // after a Tab: Skip

    ASSERT_TRUE(asked(3)) << Log();
    ASSERT_TRUE(tabTo("Tab", kSkip)) << Log();
    Keys("Return");  // after a Tab: the ring's Skip

    ASSERT_TRUE(asked(4)) << Log();
    ASSERT_TRUE(lockedFolder.Clear()) << lockedFolder.Why();
    Keys("Return");  // before a Tab: Retry, which now writes

    ASSERT_TRUE(asked(5)) << Log();
    ASSERT_TRUE(lockedFile.Clear()) << lockedFile.Why();
    Keys("space");  // before a Tab: Retry

    ASSERT_TRUE(asked(6)) << Log();
    ASSERT_TRUE(tabTo("Tab", kSkip)) << Log();
    ASSERT_TRUE(tabTo("shift+Tab", kRetry)) << "Shift+Tab brings the ring back to Retry\n" << Log();
    ASSERT_TRUE(tabTo("Tab", kSkip)) << Log();
    Keys("space");  // after a Tab: Skip
    ASSERT_TRUE(Reached("noted")) << Log();
    Keys("Return");  // the note's OK
    EXPECT_EQ(Ended(), 1) << "two photos written, four skipped\n" << Log();

    // The words: the folder that takes no new file is named as such, the locked file as
    // write-protected, each photo by its own name.
    const std::string log = Log();
    EXPECT_NE(log.find("The file harbour.jpg cannot be replaced: its folder " + folder + " does not allow a new file"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The file harbour-2.jpg cannot be written. Please make sure that the file is not write protected"),
              std::string::npos)
        << log;

    const auto after = kb::Contents(Images());
    const bool written[] = {false, false, false, true, true, false};
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(after[i] != before[i], written[i]) << names[i] << (written[i] ? " written" : " left as it was");
}

// Settings, opened with the mouse, from the ring on OK: each Tab moves the ring to the next
// stop, drawn there and gone from the last one, round every stop back to OK (the tabs, the
// page's three lists, Reset, Cancel, OK: every control of the dialog, in GTK's order); nothing
// in the dialog but the two rings changes. Return at Cancel (Shift+Tab from OK) cancels
// (nothing written, the window stays); opened again, Space at OK (after a round of Tab)
// writes the settings.
TEST_F(Desk, SettingsFramesEveryStopTabReachesAndReturnOrSpaceAnswersThere) {
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; click Prefs;"
          " wait dialog; active dialog; drawn" + mark("opened") + "; gone dialog" + mark("cancelled") +
          "; click Prefs; wait dialog; active dialog; drawn" + mark("opened-again") + "; gone dialog" + mark("taken") +
          "; click #5101");
    const std::string settings = File("config/talvane/settings.conf");
    const auto written = [&] { return kb::ReadText(settings).find("ZoomDefault=") != std::string::npos; };
    ASSERT_TRUE(Reached("opened"));
    ASSERT_FALSE(written());
    const std::string main = MainWindow();
    ASSERT_TRUE(FocusOnProgramWindow(main)) << "the dialog has the keyboard";
    kb::Xdotool("mousemove 0 0");  // no hover look in the pictures compared
    // Where the server shows the dialog: the window with the keyboard.
    wxRect dialog;
    ASSERT_TRUE(WhileRunning([&] { return !(dialog = FocusedWindow()).IsEmpty(); })) << WindowNames();
    ASSERT_TRUE(WhileRunning([&] {
        const kb::FocusChanges f = kb::FocusLog(Log());
        return f.last.id == "#5100" && f.lastDrawn;
    })) << "the ring on OK\n" << Log();
    const kb::Focus first = kb::LastFocus(Log());
    Shot("settings-ring-on-ok");

    // Round the stops until the ring is back on OK.
    std::vector<std::string> stops;
    kb::Screen before = kb::Grab();
    kb::Focus from = first;
    for (int step = 0; step < 10 && (stops.empty() || stops.back() != first.id); ++step) {
        const size_t was = kb::FocusLog(Log()).count;
        Keys("Tab");
        ASSERT_TRUE(FocusMovedAndDrawn(was)) << Log();
        const kb::Focus to = kb::LastFocus(Log());
        stops.push_back(to.id);
        const kb::Screen after = kb::Grab();
        SCOPED_TRACE("Tab " + std::to_string(step + 1) + " to " + to.name + " " + to.id);
        EXPECT_GT(kb::ChangedIn(before, after, to.rect), 0) << "a ring drawn where the keyboard went";
        EXPECT_GT(kb::ChangedIn(before, after, from.rect), 0) << "the ring gone where it was";
        const wxRect changed = kb::Difference(before, after).Intersect(dialog);
        EXPECT_TRUE(wxRect(to.rect).Union(from.rect).Contains(changed))
            << "changed " << changed.x << "," << changed.y << " " << changed.width << "x" << changed.height;
        if (step == 0) Shot("settings-first-tab");
        before = after;
        from = to;
    }
    ASSERT_EQ(stops.size(), 7u) << "the tabs, three lists, Reset, Cancel, OK";
    EXPECT_EQ(std::vector<std::string>(stops.begin() + 4, stops.end()),
              (std::vector<std::string>{"#1000", "#5101", "#5100"}))
        << "Reset, Cancel, then OK again";

    // Back to Cancel; Return there cancels.
    const size_t was = kb::FocusLog(Log()).count;
    Keys("shift+Tab");
    ASSERT_TRUE(FocusMovedAndDrawn(was)) << Log();
    ASSERT_EQ(kb::LastFocus(Log()).id, "#5101");
    Keys("Return");
    ASSERT_TRUE(Reached("cancelled")) << "Return at Cancel closed the dialog";
    EXPECT_FALSE(written()) << "Cancel writes nothing";

    // Opened again: a round of Tab back to OK, then Space there takes the settings.
    ASSERT_TRUE(Reached("opened-again"));
    ASSERT_TRUE(FocusOnProgramWindow(main));
    for (size_t k = 0; k < stops.size(); ++k) {
        const size_t count = kb::FocusLog(Log()).count;
        Keys("Tab");
        ASSERT_TRUE(FocusMovedAndDrawn(count)) << Log();
        // The dialog made anew: its controls without an id of their own have new ones.
        const bool ownId = stops[k].rfind("#-", 0) != 0;
        if (ownId) {
            ASSERT_EQ(kb::LastFocus(Log()).id, stops[k]);
        }
    }
    ASSERT_EQ(kb::LastFocus(Log()).id, "#5100");
    Keys("space");
    ASSERT_TRUE(Reached("taken")) << "Space at OK closed the dialog";
    EXPECT_TRUE(written()) << "OK wrote the settings";
    EXPECT_EQ(Ended(), 0) << Log();
}
