// The rows of GtkConventions.md for dialogs (and a dialog's lists and tabs), each case carrying
// its row's id: the keys typed through the X server (xdotool), as a person types them, to the
// Settings dialog and a question, and where the keyboard goes or how the dialog ends. With no
// window manager the keys go to the window under the pointer. A case that expects a key to do
// nothing ends on a Tab whose move is seen, so the keys before it have been handled.
#include "IPMHost/SettingsDialog.h"
#include "ModalDriver.h"
#include "PrivateSettings.h"
#include "controls/ComboBox.h"
#include "controls/RealInput.h"
#include "controls/RoundEdgeControls.h"
#include "dialogs/MessageDialog.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Driver = hosttest::ModalDriverOf<DialogBase>;

bool Keys(const std::string& keys) { return ctltest::Xdotool("key --delay 30 " + keys); }
bool FocusOn(wxWindow* w) {
    return tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == w; });
}
// The pointer over the dialog's empty lower part, so that the keys go to it.
bool KeysTo(wxWindow* d) {
    const wxRect r = d->GetScreenRect();
    return tlv::test::PointerTo(wxPoint(r.x + r.width / 4, r.GetBottom() - 60));
}

struct Settings {
    SettingsDialog* d;
    wxWindow* Tabs() const { return d->GetNotebook()->GetStrip(); }
    ComboBox* List(int k) const { return d->GetChoice(k); }
    wxWindow* Reset() const { return d->FindWindow(1000); }
    wxWindow* Ok() const { return d->FindWindow(wxID_OK); }
    wxWindow* Cancel() const { return d->FindWindow(wxID_CANCEL); }
    bool Open(int k) const { return tlv::test::PumpUntil([&] { return List(k)->IsPopupShown(); }); }
    bool Closed(int k) const { return tlv::test::PumpUntil([&] { return !List(k)->IsPopupShown(); }); }
};

struct DialogCase {
    const char* id;
    const char* what;
    std::function<bool(const Settings&)> act;
    int result;  // how the dialog ends; -2: the case did not end it
};

const DialogCase kSettingsCases[] = {
    {"dialog.initial-focus", "opens with the keyboard on OK", [](const Settings& s) { return FocusOn(s.Ok()); }, -2},
    {"dialog.tab-order", "Tab round every control, Shift+Tab back",
     [](const Settings& s) {
         for (wxWindow* to : {s.Tabs(), static_cast<wxWindow*>(s.List(0)), static_cast<wxWindow*>(s.List(1)),
                              static_cast<wxWindow*>(s.List(2)), s.Reset(), s.Cancel(), s.Ok()})
             if (!Keys("Tab") || !FocusOn(to)) return false;
         return Keys("shift+Tab") && FocusOn(s.Cancel());
     },
     -2},
    {"combo.tab-reaches", "Tab from the tabs reaches the first list",
     [](const Settings& s) { return Keys("Tab") && FocusOn(s.Tabs()) && Keys("Tab") && FocusOn(s.List(0)); }, -2},
    {"combo.closed-keys", "Space, Return and Alt+Down on the closed list with the keyboard open it",
     [](const Settings& s) {
         if (!Keys("Tab Tab")) return false;
         for (const char* key : {"space", "Return", "alt+Down"})
             if (!(FocusOn(s.List(0)) && Keys(key) && s.Open(0) && Keys("Escape") && s.Closed(0))) return false;
         return s.d->IsModal();
     },
     -2},
    {"combo.closed-arrows", "Down on the closed list opens it",
     [](const Settings& s) {
         return Keys("Tab Tab") && FocusOn(s.List(0)) && Keys("Down") && s.Open(0) && Keys("Escape") && s.Closed(0);
     },
     -2},
    {"combo.closed-home-end", "Home and End on the closed list choose its first and last item",
     [](const Settings& s) {
         ComboBox* zoom = s.List(0);  // 100%, Zoom to fit, (blank), Use Last Setting
         return Keys("Tab Tab") && FocusOn(zoom) && Keys("Home") &&
                tlv::test::PumpUntil([&] { return zoom->GetSelection() == 0; }) && Keys("End") &&
                tlv::test::PumpUntil([&] { return zoom->GetSelection() == 3; }) && !zoom->IsPopupShown();
     },
     -2},
    {"dialog.escape-cancels", "Escape", [](const Settings&) { return Keys("Escape"); }, wxID_CANCEL},
    {"dialog.enter-default", "Return with the keyboard on the tabs is OK",
     [](const Settings& s) { return Keys("Tab") && FocusOn(s.Tabs()) && Keys("Return"); }, wxID_OK},
    {"dialog.enter-default", "Return on Cancel is Cancel",
     [](const Settings& s) { return Keys("shift+Tab") && FocusOn(s.Cancel()) && Keys("Return"); }, wxID_CANCEL},
    {"dialog.space-focused", "Space on Cancel presses it",
     [](const Settings& s) { return Keys("shift+Tab") && FocusOn(s.Cancel()) && Keys("space"); }, wxID_CANCEL},
    {"dialog.arrows-move-focus", "the arrow keys on OK move nothing",
     [](const Settings& s) { return FocusOn(s.Ok()) && Keys("Left Up Right Down Tab") && FocusOn(s.Tabs()); }, -2},
    {"dialog.mnemonics", "Alt+C and Alt+O press nothing",
     [](const Settings& s) { return FocusOn(s.Ok()) && Keys("alt+c alt+o Tab") && FocusOn(s.Tabs()); }, -2},
    {"notebook.ctrl-page-keys", "Ctrl+Page Down with the keyboard on OK turns the page",
     [](const Settings& s) {
         return FocusOn(s.Ok()) && Keys("ctrl+Page_Down") &&
                tlv::test::PumpUntil([&] { return s.d->GetNotebook()->GetNotebook()->GetSelection() == 1; });
     },
     -2},
};

}  // namespace

TEST(GtkConventionsDialogs, SettingsDialog) {
    hosttest::PrivateSettings store;
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    for (const DialogCase& c : kSettingsCases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.what);
        SettingsDialog dialog(nullptr, order);
        bool acted = false;
        Driver driver({[&](DialogBase* d) {
            ASSERT_TRUE(KeysTo(d));
            ASSERT_TRUE(FocusOn(dialog.FindWindow(wxID_OK)));
            acted = c.act(Settings{&dialog});
            // Its result is the one the keys gave, not one they are yet to give.
            if (c.result != -2) tlv::test::PumpUntil([&] { return !d->IsModal(); });
        }});
        const tlv::test::PointerKept kept;
        const int result = dialog.ShowModal();
        ASSERT_TRUE(acted);
        EXPECT_EQ(result, c.result);
    }
}

// A question of the program's own, Yes and No: Escape answers it as Cancel would, Return with
// the keyboard on No answers No.
TEST(GtkConventionsDialogs, Question) {
    struct Case {
        const char* id;
        const char* keys;
        int result;
    };
    const Case cases[] = {
        {"dialog.escape-cancels", "Escape", wxID_CANCEL},
        {"dialog.enter-default", "Return", wxID_YES},
        {"dialog.tab-order", "Tab Return", wxID_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.keys);
        MessageDialog dialog(nullptr, "Question", "Do you want to go on?", 4);
        Driver driver({[&](DialogBase* d) {
            ASSERT_TRUE(KeysTo(d));
            ASSERT_TRUE(tlv::test::PumpUntil([] { return wxWindow::FindFocus() != nullptr; }));
            ASSERT_TRUE(Keys(c.keys));
            tlv::test::PumpUntil([&] { return !d->IsModal(); });
        }});
        const tlv::test::PointerKept kept;
        EXPECT_EQ(dialog.ShowModal(), c.result);
    }
}
