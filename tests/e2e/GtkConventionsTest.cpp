// The rows of the table of our controls beside GTK 3's (src/controls/GtkConventions.md) that
// need the whole program: the main window's Ctrl+A beside a value field's, and the quick-save
// naming dialog's field, with keys typed from outside through the X server.
#include "KeyboardDesk.h"

#include <gtest/gtest.h>

#include <string>

using keyboard_e2e::Desk;
namespace kb = keyboard_e2e;

// In the value field that has the keyboard as the window opens, Ctrl+A selects the field's
// text, not every control point: "End, Ctrl+A, 90" makes 90 (the digits once joined the old
// value, capped at the maximum).
TEST_F(Desk, CtrlASelectsTheTextOfTheFieldThatHasTheKeyboard) {
    const std::string p1 = "tlv3::BWConversion.slider1val";
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100; active IPMHostDialog; drawn" + mark("ready") +
          "; waitint " + p1 + " 90" + mark("typed"));
    ASSERT_TRUE(Reached("ready"));
    ASSERT_TRUE(KeyboardInFramedField("slider1val")) << Log();
    SCOPED_TRACE("entry.ctrl-a");
    Keys("End ctrl+a");
    Type("90");
    ASSERT_TRUE(Reached("typed")) << "the digits replaced the value";
    Keys("Return Escape");
    EXPECT_EQ(Ended(), 0) << Log() << "\noutput:\n" << kb::ReadText(File("output.txt"));
}

// The naming dialog's field: an arrow at an end of the name stays in the field, so what is
// typed next joins the name and Return answers OK with it; Ctrl+A selects the name for typing
// over; Escape cancels.
TEST_F(Desk, TheNamingFieldKeepsTheKeyboardAndReturnAndEscapeAnswerTheDialog) {
    Setting("ShowQSS=1");  // the quick-save strip open
    const auto mark = [&](const char* name) { return "; touch " + Mark(name); };
    // The slot strip: rows of 15 under the default row, each Save button at its right.
    const auto slot = [&](const char* y, const char* name) {
        return "; click QuickSaveSlotPanel 0.85 " + std::string(y) + "; wait dialog; active dialog" + mark(name) +
               "; gone dialog" + mark((std::string(name) + "-answered").c_str());
    };
    Start("wait IPMHostDialog; caption #1001 harbour.jpg; enabled #5100" + slot("0.3", "first") +
          slot("0.5", "second") + slot("0.7", "third") + "; click #5101");
    ASSERT_TRUE(Reached("first"));
    Type("warm full");
    {
        SCOPED_TRACE("entry.arrows-at-ends");
        Keys("End Right");
        Type("x");
        Keys("Home Left shift+Left");
        Type("y");
    }
    {
        SCOPED_TRACE("entry.return");
        Keys("Return");
        ASSERT_TRUE(Reached("first-answered")) << "Return answered the dialog";
    }
    ASSERT_TRUE(Reached("second"));
    {
        SCOPED_TRACE("entry.ctrl-a");
        Type("evening");
        Keys("ctrl+a");
        Type("Dusk");
        Keys("Return");
        ASSERT_TRUE(Reached("second-answered"));
    }
    ASSERT_TRUE(Reached("third"));
    {
        SCOPED_TRACE("entry.escape");
        Type("night");
        Keys("Escape");
        ASSERT_TRUE(Reached("third-answered"));
    }
    EXPECT_EQ(Ended(), 0) << Log() << "\noutput:\n" << kb::ReadText(File("output.txt"));
    const std::string slots = kb::ReadText(File("data/talvane/quicksave/BWConversion.qss"));
    EXPECT_NE(slots.find("__SLOTNAME1=ywarm fullx\n"), std::string::npos)
        << "what was typed after each arrow joined the name\n" << slots;
    EXPECT_NE(slots.find("__SLOTNAME2=Dusk\n"), std::string::npos) << "Ctrl+A selected the name\n" << slots;
    EXPECT_EQ(slots.find("__SLOTNAME3"), std::string::npos) << "the cancelled slot is not written\n" << slots;
}
