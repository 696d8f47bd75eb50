// Tab's order across a window: the controls that take the focus from the keyboard, in the
// order they were made, inside panels too; hidden, disabled, buttons (a dialog's aside),
// labels and empty panels left out; the ends wrap round.
#include <gtest/gtest.h>

#include "ControlTestHelpers.h"
#include "controls/BaseButton.h"
#include "controls/Buttons.h"
#include "controls/KeyboardFocus.h"
#include "controls/Slider.h"
#include "controls/TextCtrl.h"

namespace keyboard_focus {

Slider* MakeSlider(wxWindow* parent, const char* label) {
    return new Slider(parent, wxID_ANY, 0, 30, 100, wxDefaultPosition, wxSize(200, -1), label, "", 0, false, 7);
}

}  // namespace keyboard_focus

TEST(KeyboardFocus, TabVisitsTheControlsThatTakeItInTheirOrderAndWraps) {
    using keyboard_focus::MakeSlider;
    ctltest::Stage s(wxSize(420, 400));
    Slider* first = MakeSlider(s.panel, "First");
    new BaseButton(s.panel, wxID_ANY, "Apply");  // clicked, never tabbed to
    new DialogButton(s.panel, wxID_OK, "OK");    // a button row outside a dialog: Enter is OK there
    new wxPanel(s.panel);                         // an empty panel has nothing to show
    auto* inner = new wxPanel(s.panel);
    auto* field = new TextCtrl(inner, wxID_ANY, "text", 0, wxPoint(0, 0), wxSize(100, 20));
    Slider* hidden = MakeSlider(s.panel, "Hidden");
    hidden->Hide();
    Slider* disabled = MakeSlider(s.panel, "Disabled");
    disabled->Disable();
    Slider* last = MakeSlider(s.panel, "Last");
    for (wxWindow* w : s.panel->GetChildren()) s.sizer->Add(w, 0, wxALL, 4);
    s.Show();

    const std::vector<wxWindow*> expected = {first, field, last};
    EXPECT_EQ(controls::TabOrder(s.frame), expected);
    // From a stop on to the next; from a window that is none to the first (or, backwards,
    // the last); round past either end.
    struct Case {
        wxWindow* from;
        bool forward;
        wxWindow* to;
    };
    const Case cases[] = {{first, true, field}, {field, true, last},   {last, true, first},
                          {first, false, last}, {inner, true, first},  {s.panel, false, last}};
    for (const Case& c : cases) {
        EXPECT_TRUE(controls::MoveKeyboardFocus(c.from, c.forward));
        tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == c.to; });
        EXPECT_EQ(wxWindow::FindFocus(), c.to) << c.from->GetLabel() << (c.forward ? " forward" : " back");
    }
    // A window with one stop has nowhere to go.
    ctltest::Stage single;
    Slider* only = MakeSlider(single.panel, "Only");
    single.sizer->Add(only);
    single.Show();
    EXPECT_FALSE(controls::MoveKeyboardFocus(only, true));
}
