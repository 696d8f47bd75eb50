// The table of our controls beside GTK 3's (src/controls/GtkConventions.md), row by row:
// each case sends its row's real X events (xdotool, as a person's keyboard and mouse send
// them) to our control and checks what the row says ours does. A case names its row by the
// row's id; GtkConventionsTableTest fails for a row that no case names.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ControlTestHelpers.h"
#include "DesktopSettingChange.h"
#include "RealInput.h"
#include "controls/BaseButton.h"
#include "controls/CheckBox.h"
#include "controls/DialogButton.h"
#include "controls/FoldPanel.h"
#include "controls/Slider.h"
#include "controls/TextCtrl.h"
#include "support/TextsIn.h"

namespace gtk_conventions {

using ctltest::RealMouse;
using ctltest::SettingChange;
using ctltest::Xdotool;
using tlv::test::PumpUntil;

// The controls of a row on a dialog, as in our dialogs (their buttons are Tab stops there),
// with the pointer kept on it: on a display without a window manager the keyboard goes where
// the pointer is.
class Desk {
public:
    explicit Desk(const wxSize& size = wxSize(460, 420)) {
        dialog = new wxDialog(nullptr, wxID_ANY, "conventions", wxPoint(10, 10), size);
        dialog->SetEscapeId(wxID_NONE);  // Escape goes to the controls; the dialog stays
        panel = new wxPanel(dialog, wxID_ANY, wxDefaultPosition, size);
        panel->SetBackgroundColour(ctltest::kPanelColour);
        sizer = new wxBoxSizer(wxVERTICAL);
        panel->SetSizer(sizer);
        dialog->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetRawKeyCode() == kRightShift) ++shifts_;
            e.Skip();
        });
        for (const auto& type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBOX})
            panel->Bind(type, [this](wxCommandEvent& e) {
                ++commands;
                e.Skip();
            });
    }
    ~Desk() {
        mouse_.reset();
        dialog->Destroy();
        tlv::test::PumpPending();
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Shows the dialog with the pointer on it, in its bottom right corner where no control is.
    bool Show() {
        panel->Layout();
        dialog->Show();
        if (!PumpUntil([&] { return panel->IsShownOnScreen(); })) return false;
        tlv::test::PumpPending();
        const wxSize size = panel->GetClientSize();
        return Pointer(panel, wxPoint(size.x - 6, size.y - 6));
    }
    // The pointer at `at` in `window`, once the window reports it there.
    bool Pointer(wxWindow* window, const wxPoint& at) {
        mouse_.reset();
        mouse_ = std::make_unique<RealMouse>(window);
        return mouse_->MoveTo(at);
    }
    // Presses at `from` in `window`, moves to `to` and releases there, each move seen by the
    // window before the next step, as a hand drags (the toolkit passes a move on only as a
    // frame is drawn: a release that comes with it would end the drag where it began). While
    // a control holds the mouse the dialog's hook hears no keys: the moves themselves are the
    // signs that the press was handled.
    bool Drag(wxWindow* window, const wxPoint& from, const wxPoint& to) {
        return Pointer(window, from) && Xdotool("mousedown 1") && Pointer(window, (from + to) / 2) &&
               Pointer(window, to) && Send("mouseup 1");
    }
    // xdotool's words (keys, clicks), answered once all they sent has been handled.
    bool Send(const std::string& words) { return Xdotool(words) && Sync(); }
    bool Keys(const std::string& keys) { return Send("key --delay 20 " + keys); }
    // The right Shift pressed after what was sent reaches the dialog after it: once the
    // dialog's hook has seen it, everything before it has been handled. (The cases' own
    // chords press the left one.)
    bool Sync() {
        const int before = shifts_;
        return Xdotool("key Shift_R") && PumpUntil([&] { return shifts_ > before; });
    }

    wxDialog* dialog;
    wxPanel* panel;
    wxBoxSizer* sizer;
    int commands = 0;  // clicks, ticks and choices the controls sent

private:
    static constexpr unsigned kRightShift = 0xffe2;  // its key symbol
    int shifts_ = 0;
    std::unique_ptr<RealMouse> mouse_;
};

// Where the boundary before character `i` of a field's text stands (client coordinates of
// its owner), half way down the line.
wxPoint Boundary(const EditText* field, int i) {
    const controls::EditTextCore& core = field->Core();
    const wxRect& rect = core.GetRect();
    return wxPoint(rect.x + core.DisplayedWidth(core.PrefixLength() + i) - core.GetOffset(), rect.y + rect.height / 2);
}
// The middle of character `i`.
wxPoint CharAt(const EditText* field, int i) { return (Boundary(field, i) + Boundary(field, i + 1)) / 2; }

std::string Selection(const EditText* field) {
    int from = 0, to = 0;
    field->GetSelection(&from, &to);
    return from < 0 ? "none" : std::to_string(from) + "-" + std::to_string(to);
}

// The quick-save naming dialog's field and its two buttons, the name selected as when the
// dialog opens; the primary selection holds another program's text.
struct NamingField {
    Desk d;
    TextCtrl* field;
    DialogButton* ok;
    DialogButton* cancel;
    explicit NamingField(const wxString& text = "warm full") {
        field = new TextCtrl(d.panel, wxID_ANY, text, 0, wxDefaultPosition, wxSize(220, 20));
        ok = new DialogButton(d.panel, wxID_OK, "OK");
        cancel = new DialogButton(d.panel, wxID_CANCEL, "Cancel");
        for (wxWindow* w : {static_cast<wxWindow*>(field), static_cast<wxWindow*>(ok), static_cast<wxWindow*>(cancel)})
            d.sizer->Add(w, 0, wxALL, 10);
        ctltest::PutText("elsewhere", true);
        ctltest::PutText("clip");
        shown = d.Show();
        field->SetFocusFromKbd();
    }
    EditText* engine() const { return field->GetEngine(); }
    // The pointer on `at` of the field.
    bool PointAt(const wxPoint& at) { return d.Pointer(field, at); }
    bool shown;
};

// Two sliders with value fields, 0 to 100 at 50 (the first slider's field has the keyboard,
// its value selected, as when the window opens), and one without a field between them.
struct ValueFields {
    Desk d;
    Slider* first;
    Slider* plain;
    Slider* second;
    ValueFields() {
        first = new Slider(d.panel, 701, 0, 50, 100, wxDefaultPosition, wxSize(260, -1), "Contrast", "%", 0, false, 7);
        plain = new Slider(d.panel, 702, 0, 50, 100, wxDefaultPosition, wxSize(260, -1), "Grain", "", 0, false, 7);
        plain->SetDescriptions(true, "Soft", "Hard");  // a slider without a value field
        second = new Slider(d.panel, 703, 0, 50, 100, wxDefaultPosition, wxSize(260, -1), "Brightness", "%", 0, false, 7);
        EXPECT_TRUE(first->SetValueText("20"));
        for (Slider* s : {first, plain, second}) d.sizer->Add(s, 0, wxALL, 12);
        ctltest::PutText("elsewhere", true);
        shown = d.Show();
        first->SetFocusFromKbd();
    }
    // The point at fraction `f` of a slider's track.
    static wxPoint Track(const Slider* s, double f) {
        const wxRect& t = s->GetParts().track;
        return wxPoint(t.x + int(f * (t.width - 1) + 0.5), t.y + t.height / 2);
    }
    bool shown;
};

// A row's key case: the keys and what they leave in the naming field ("warm full", all
// selected when the keys come; -1 where the caret is not checked, "none" for no selection).
struct FieldKeys {
    const char* id;
    const char* keys;
    const char* text;
    const char* selection;
    int caret;
    const char* primary;  // the primary selection afterwards
};

// Opens the field's menu with `open` (xdotool's words), notes its items as it shows, and
// answers it with `answer` (keys to the open menu, which holds the keyboard). Answers the
// items, "label:on" or "label:off" each, a separator as "-".
std::vector<std::string> WorkTheMenu(Desk& d, wxWindow* owner, const std::string& open, const std::string& answer) {
    std::vector<std::string> items;
    std::atomic<bool> opened{false}, closed{false};
    std::thread keys;
    const auto onOpen = [&](wxMenuEvent& e) {
        e.Skip();
        if (!e.GetMenu() || opened) return;
        for (const wxMenuItem* item : e.GetMenu()->GetMenuItems())
            items.push_back(item->IsSeparator()
                                ? std::string("-")
                                : item->GetItemLabel().utf8_string() + (item->IsEnabled() ? ":on" : ":off"));
        opened = true;
        // The menu holds the keyboard from before it shows; its keys go out from beside the
        // toolkit, which waits in the menu until they come.
        // A menu the keys left open would hold the test in it: the guard closes it.
        keys = std::thread([answer, &closed] {
            Xdotool("key --delay 20 " + answer);
            const auto end = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
            while (!closed && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!closed) Xdotool("key Escape");
        });
    };
    owner->Bind(wxEVT_MENU_OPEN, onOpen);
    EXPECT_TRUE(Xdotool(open));
    EXPECT_TRUE(PumpUntil([&] { return opened.load(); })) << "the menu opened";
    closed = true;
    if (keys.joinable()) keys.join();
    EXPECT_TRUE(d.Sync());
    owner->Unbind(wxEVT_MENU_OPEN, onOpen);
    return items;
}

}  // namespace gtk_conventions

using namespace gtk_conventions;

// GtkEntry's keys in the naming field.
TEST(GtkConventions, TheNamingFieldsKeys) {
    const FieldKeys cases[] = {
        {"entry.ctrl-a", "End ctrl+a", "warm full", "0-9", 9, "warm full"},
        {"entry.ctrl-slash", "End ctrl+slash", "warm full", "0-9", 9, "warm full"},
        {"entry.ctrl-shift-a", "ctrl+shift+a", "warm full", "none", 9, "elsewhere"},
        {"entry.ctrl-backslash", "ctrl+backslash", "warm full", "none", 9, "elsewhere"},
        {"entry.arrows-at-ends", "End Right x", "warm fullx", "none", 10, "elsewhere"},
        {"entry.arrows-at-ends", "Home Left shift+Left y", "ywarm full", "none", 1, "elsewhere"},
        {"entry.left-right", "Left Right Right", "warm full", "none", 2, "elsewhere"},
        {"entry.left-right", "Right Left", "warm full", "none", 8, "elsewhere"},
        {"entry.shift-arrows", "Home shift+Right shift+Right shift+Right shift+Right", "warm full", "0-4", 4, "warm"},
        {"entry.ctrl-left-right", "End ctrl+Left", "warm full", "none", 5, "elsewhere"},
        {"entry.ctrl-left-right", "Home ctrl+Right ctrl+Right", "warm full", "none", 9, "elsewhere"},
        {"entry.home-end", "Home", "warm full", "none", 0, "elsewhere"},
        {"entry.home-end", "End shift+Home", "warm full", "0-9", 0, "warm full"},
        {"entry.delete-backspace", "End BackSpace shift+BackSpace", "warm fu", "none", 7, "elsewhere"},
        {"entry.delete-backspace", "Home Delete", "arm full", "none", 0, "elsewhere"},
        {"entry.ctrl-delete", "Home ctrl+Delete", " full", "none", 0, "elsewhere"},
        {"entry.ctrl-backspace", "End ctrl+BackSpace", "warm ", "none", 5, "elsewhere"},
        {"entry.clipboard-keys", "ctrl+c End ctrl+v", "warm fullwarm full", "none", 18, "elsewhere"},
        {"entry.clipboard-keys", "ctrl+Insert End shift+Insert", "warm fullwarm full", "none", 18, "elsewhere"},
        {"entry.clipboard-keys", "ctrl+x ctrl+v ctrl+v", "warm fullwarm full", "none", 18, "elsewhere"},
        {"entry.clipboard-keys", "shift+Delete", "", "none", 0, "elsewhere"},
        {"entry.insert", "Home Insert x Insert y", "xyarm full", "none", 2, "elsewhere"},
        {"entry.up-down", "End Up Down x", "warm fullx", "none", 10, "elsewhere"},
    };
    for (const FieldKeys& c : cases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.keys);
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys(c.keys));
        EXPECT_EQ(n.field->GetValue(), c.text);
        EXPECT_EQ(Selection(n.engine()), c.selection);
        EXPECT_EQ(n.engine()->Core().GetCaret(), c.caret);
        EXPECT_TRUE(n.engine()->IsFocused()) << "the keyboard stayed in the field";
        EXPECT_EQ(ctltest::TextOn(true), c.primary);
    }
    {
        SCOPED_TRACE("entry.tab");
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("Tab"));
        EXPECT_TRUE(n.ok->HasFocus()) << "Tab moves on to the next control";
        EXPECT_FALSE(n.engine()->IsFocused());
    }
    // The keyboard leaving takes the field's selection; what the user selected stays the primary
    // selection, to be pasted elsewhere.
    SCOPED_TRACE("entry.focus-out");
    NamingField n;
    ASSERT_TRUE(n.shown);
    ASSERT_TRUE(n.d.Keys("Home shift+Right shift+Right shift+Right shift+Right"));
    ASSERT_EQ(Selection(n.engine()), "0-4");
    ASSERT_TRUE(n.d.Keys("Tab"));
    EXPECT_TRUE(n.ok->HasFocus());
    EXPECT_EQ(Selection(n.engine()), "none");
    EXPECT_EQ(n.field->GetValue(), "warm full");
    EXPECT_EQ(ctltest::TextOn(true), "warm");
}

// GtkEntry's gestures in the naming field.
TEST(GtkConventions, TheNamingFieldsMouse) {
    {
        // A click in a field without the keyboard puts the caret there.
        SCOPED_TRACE("entry.click");
        NamingField n;
        ASSERT_TRUE(n.shown);
        n.ok->SetFocusFromKbd();
        ASSERT_TRUE(PumpUntil([&] { return !n.engine()->IsFocused(); }));
        ASSERT_TRUE(n.PointAt(Boundary(n.engine(), 2)));
        ASSERT_TRUE(n.d.Send("click 1"));
        EXPECT_TRUE(n.engine()->IsFocused());
        EXPECT_EQ(Selection(n.engine()), "none");
        EXPECT_EQ(n.engine()->Core().GetCaret(), 2);
        EXPECT_EQ(ctltest::TextOn(true), "elsewhere") << "no selection made, none taken";
    }
    {
        // Shift and a click extend the selection to the click.
        SCOPED_TRACE("entry.shift-click");
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("Home"));
        ASSERT_TRUE(n.PointAt(Boundary(n.engine(), 4)));
        ASSERT_TRUE(n.d.Send("keydown shift click 1 keyup shift"));
        EXPECT_EQ(Selection(n.engine()), "0-4");
        EXPECT_EQ(ctltest::TextOn(true), "warm");
    }
    {
        // Pressed in a field without the keyboard and dragged, it selects.
        SCOPED_TRACE("entry.drag");
        NamingField n;
        ASSERT_TRUE(n.shown);
        n.ok->SetFocusFromKbd();
        ASSERT_TRUE(PumpUntil([&] { return !n.engine()->IsFocused(); }));
        ASSERT_TRUE(n.d.Drag(n.field, Boundary(n.engine(), 5), Boundary(n.engine(), 9) + wxPoint(2, 0)));
        EXPECT_EQ(Selection(n.engine()), "5-9");
        EXPECT_EQ(ctltest::TextOn(true), "full");
    }
    {
        // A press in the selection and a drag select anew from the press: the selected text is
        // not dragged away.
        SCOPED_TRACE("entry.drag-selection");
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_EQ(Selection(n.engine()), "0-9") << "the keyboard came with the whole text selected";
        ASSERT_TRUE(n.d.Drag(n.field, Boundary(n.engine(), 5), Boundary(n.engine(), 9) + wxPoint(2, 0)));
        EXPECT_EQ(Selection(n.engine()), "5-9");
        EXPECT_EQ(n.field->GetValue(), "warm full");
        EXPECT_EQ(ctltest::TextOn(true), "full");
    }
    {
        // A double click selects the word.
        SCOPED_TRACE("entry.double-click");
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.PointAt(CharAt(n.engine(), 6)));
        ASSERT_TRUE(n.d.Send("click --repeat 2 --delay 30 1"));
        EXPECT_EQ(Selection(n.engine()), "5-9");
        EXPECT_EQ(ctltest::TextOn(true), "full");
    }
    {
        // A triple click selects the line.
        SCOPED_TRACE("entry.triple-click");
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("End"));
        ASSERT_TRUE(n.PointAt(CharAt(n.engine(), 6)));
        ASSERT_TRUE(n.d.Send("click --repeat 3 --delay 30 1"));
        EXPECT_EQ(Selection(n.engine()), "0-9");
        EXPECT_EQ(ctltest::TextOn(true), "warm full");
    }
    {
        // A middle click pastes the primary selection there.
        SCOPED_TRACE("entry.middle-click");
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("End"));
        ctltest::PutText("zz", true);
        ASSERT_TRUE(n.PointAt(Boundary(n.engine(), 4)));
        ASSERT_TRUE(n.d.Send("click 2"));
        EXPECT_EQ(n.field->GetValue(), "warmzz full");
    }
    {
        // Turned off, a middle click pastes nothing.
        SCOPED_TRACE("settings.enable-primary-paste");
        const SettingChange off("gtk-enable-primary-paste", 0);
        NamingField n;
        ASSERT_TRUE(n.shown);
        n.ok->SetFocusFromKbd();
        ASSERT_TRUE(PumpUntil([&] { return !n.engine()->IsFocused(); }));
        ctltest::PutText("zz", true);
        ASSERT_TRUE(n.PointAt(Boundary(n.engine(), 4)));
        ASSERT_TRUE(n.d.Send("click 2"));
        EXPECT_EQ(n.field->GetValue(), "warm full");
        EXPECT_TRUE(n.engine()->IsFocused()) << "the click still gives the field the keyboard";
    }
    {
        // A slow triple click within the desktop's double-click time.
        SCOPED_TRACE("settings.double-click-time");
        const SettingChange slow("gtk-double-click-time", 3000);
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("End"));
        ASSERT_TRUE(n.PointAt(CharAt(n.engine(), 6)));
        ASSERT_TRUE(n.d.Send("click --repeat 3 --delay 700 1"));
        EXPECT_EQ(Selection(n.engine()), "0-9") << "the third press, 700 ms after the second, selects the line";
    }
}

// The field's menu: a right click, the Menu key and Shift+F10 open it, with Cut, Copy, Paste,
// Delete and Select All, each on only where it has something to act on.
TEST(GtkConventions, TheFieldsMenu) {
    const tlv::test::TextsIn english("en", "us");
    const std::vector<std::string> nothingSelected = {"Cu&t:off", "&Copy:off", "&Paste:on", "&Delete:off", "-",
                                                      "Select &All:on"};
    const std::vector<std::string> allSelected = {"Cu&t:on", "&Copy:on", "&Paste:on", "&Delete:on", "-",
                                                  "Select &All:on"};
    {
        // Select All chosen from the menu.
        SCOPED_TRACE("entry.right-click");
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("End"));
        ASSERT_TRUE(n.PointAt(CharAt(n.engine(), 2)));
        // Up from no item: the last, Select All.
        EXPECT_EQ(WorkTheMenu(n.d, n.field, "click 3", "Up Return"), nothingSelected);
        EXPECT_EQ(Selection(n.engine()), "0-9");
        EXPECT_EQ(ctltest::TextOn(true), "warm full") << "the user's selection";
    }
    {
        // The Menu key; Escape closes the menu alone.
        SCOPED_TRACE("entry.menu-key");
        NamingField n;
        ASSERT_TRUE(n.shown);
        EXPECT_EQ(WorkTheMenu(n.d, n.field, "key Menu", "Escape"), allSelected);
        EXPECT_EQ(n.field->GetValue(), "warm full");
        EXPECT_EQ(Selection(n.engine()), "0-9");
        EXPECT_TRUE(n.engine()->IsFocused());
        ASSERT_TRUE(n.d.Keys("x"));
        EXPECT_EQ(n.field->GetValue(), "x") << "the keyboard is back in the field";
    }
    {
        // Shift+F10; Delete chosen from the menu.
        SCOPED_TRACE("entry.shift-f10");
        NamingField n;
        ASSERT_TRUE(n.shown);
        EXPECT_EQ(WorkTheMenu(n.d, n.field, "key shift+F10", "Up Up Return"), allSelected);
        EXPECT_EQ(n.field->GetValue(), "");
    }
    {
        // In a value field without the keyboard: Copy.
        SCOPED_TRACE("entry.right-click");
        ValueFields v;
        ASSERT_TRUE(v.shown);
        ctltest::PutText("clip");
        ASSERT_TRUE(v.d.Pointer(v.second, CharAt(v.second->GetValueField(), 0)));
        EXPECT_EQ(WorkTheMenu(v.d, v.second, "click 3", "Down Down Return"), allSelected);
        EXPECT_TRUE(v.second->IsEditing()) << "the click gave the field the keyboard, its value selected";
        EXPECT_EQ(ctltest::TextOn(), "50");
    }
}

// Only what the user selects becomes the primary selection: the click that gives a value
// field the keyboard selects its value for typing, and takes nothing from other programs.
TEST(GtkConventions, ThePrimarySelectionTakesOnlyWhatTheUserSelects) {
    {
        SCOPED_TRACE("entry.primary-selection");
        ValueFields v;
        ASSERT_TRUE(v.shown);
        const EditText* field = v.second->GetValueField();
        ASSERT_TRUE(v.d.Pointer(v.second, CharAt(field, 1)));
        ASSERT_TRUE(v.d.Send("click 1"));
        EXPECT_TRUE(v.second->IsEditing());
        EXPECT_EQ(Selection(field), "0-2") << "the value selected for typing";
        EXPECT_EQ(ctltest::TextOn(true), "elsewhere");
    }
    {
        // In a value field without the keyboard, from where the press was (not from the
        // start of the value the press selected).
        SCOPED_TRACE("entry.drag");
        ValueFields v;
        ASSERT_TRUE(v.shown);
        const EditText* field = v.second->GetValueField();
        ASSERT_TRUE(v.d.Drag(v.second, Boundary(field, 2), Boundary(field, 1)));
        EXPECT_TRUE(v.second->IsEditing());
        EXPECT_EQ(Selection(field), "1-2");
        EXPECT_EQ(ctltest::TextOn(true), "0");
    }
}

// GtkSpinButton's keys, and the slider's, in a value field; GtkScale's on a slider without one.
TEST(GtkConventions, ValueFieldAndSliderKeys) {
    const struct {
        const char* id;
        const char* keys;
        bool plain;  // on the slider without a field
        int value;
    } cases[] = {
        {"spin.up-down", "Up Up Down", false, 51},
        {"spin.up-down", "shift+Up", false, 60},
        {"spin.page-up-down", "Page_Up", false, 60},
        {"spin.page-up-down", "Page_Down Page_Down", false, 30},
        {"spin.ctrl-page-up", "ctrl+Page_Up", false, 100},
        {"spin.ctrl-page-down", "ctrl+Page_Down", false, 0},
        {"spin.home-end", "Home Delete", false, 0},
        {"spin.home-end", "End BackSpace", false, 5},
        {"spin.escape", "7 Escape", false, 50},
        {"entry.ctrl-a", "End ctrl+a 9 0", false, 90},
        {"scale.left-right", "Left Left Right", false, 50},
        {"scale.ctrl-arrows", "ctrl+Up", false, 60},
        {"scale.left-right", "Right Right Left", true, 51},
        {"scale.up-down", "Up Down Down", true, 49},
        {"scale.page-up-down", "Page_Up", true, 60},
        {"scale.home-end", "End", true, 100},
        {"scale.home-end", "Home", true, 0},
        {"scale.ctrl-arrows", "ctrl+Left", true, 40},
        {"scale.plus-minus", "plus minus", true, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.keys);
        ValueFields v;
        ASSERT_TRUE(v.shown);
        Slider* s = c.plain ? v.plain : v.first;
        if (c.plain) v.plain->SetFocusFromKbd();
        ASSERT_TRUE(v.d.Keys(c.keys));
        EXPECT_EQ(s->GetValue(), c.value);
        EXPECT_TRUE(s->HasFocus()) << "the keyboard stays";
    }
    SCOPED_TRACE("spin.return");
    ValueFields v;
    ASSERT_TRUE(v.shown);
    ASSERT_TRUE(v.d.Keys("7 Return"));
    EXPECT_EQ(v.first->GetValue(), 7);
    EXPECT_TRUE(v.plain->HasFocus()) << "Return took the value and moved on to the next slider";
}

// GtkScale's gestures on the slider, and the wheel over a slider and its field.
TEST(GtkConventions, SliderMouse) {
    const struct {
        const char* id;
        std::function<bool(ValueFields&)> act;
        int value;
    } cases[] = {
        {"scale.click-trough", [](ValueFields& v) { return v.d.Pointer(v.first, ValueFields::Track(v.first, 0.75)) &&
                                                           v.d.Send("click 1"); }, 75},
        {"settings.primary-button-warps-slider",
         [](ValueFields& v) {
             const SettingChange off("gtk-primary-button-warps-slider", 0);
             return v.d.Pointer(v.first, ValueFields::Track(v.first, 0.25)) && v.d.Send("click 1");
         },
         25},
        {"scale.middle-click",
         [](ValueFields& v) { return v.d.Pointer(v.first, ValueFields::Track(v.first, 0.75)) && v.d.Send("click 2"); },
         50},
        {"scale.drag",
         [](ValueFields& v) {
             const wxRect& t = v.first->GetThumbRect();
             const wxPoint tip(t.x + v.first->GetThumbHeight() - 1, t.y + 3);
             return v.d.Drag(v.first, tip, wxPoint(ValueFields::Track(v.first, 0.2).x, tip.y));
         },
         20},
        {"scale.wheel",
         [](ValueFields& v) { return v.d.Pointer(v.first, ValueFields::Track(v.first, 0.5)) && v.d.Send("click 4 click 4"); },
         50},
        {"spin.wheel",
         [](ValueFields& v) {
             return v.d.Pointer(v.first, CharAt(v.first->GetValueField(), 0)) && v.d.Send("click 4 click 5 click 5");
         },
         50},
        {"scale.double-click-thumb",
         [](ValueFields& v) {
             v.first->SetValue(70, false);
             const wxRect& t = v.first->GetThumbRect();
             return v.d.Pointer(v.first, wxPoint(t.x + v.first->GetThumbHeight() - 1, t.y + 3)) &&
                    v.d.Send("click --repeat 2 --delay 30 1");
         },
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ValueFields v;
        ASSERT_TRUE(v.shown);
        ASSERT_TRUE(c.act(v));
        EXPECT_NEAR(v.first->GetValue(), c.value, 1);
    }
}

// GtkButton's keys and gestures on a dialog's button; a button of the main window's kind
// leaves the keyboard where it is.
TEST(GtkConventions, Buttons) {
    const struct {
        const char* id;
        bool keyboard;  // the button has the keyboard first
        std::string act;  // xdotool's words, the pointer on the button
        int clicks;
    } cases[] = {
        {"button.click", false, "click 1", 1},
        {"button.space", true, "key space", 1},
        {"button.return", true, "key Return", 1},
        {"button.double-click", false, "click --repeat 2 --delay 30 1", 2},
        {"button.right-click", false, "click 3", 0},
        {"button.release-outside", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Desk d;
        auto* button = new DialogButton(d.panel, 710, "Apply");
        d.sizer->Add(button, 0, wxALL, 20);
        ASSERT_TRUE(d.Show());
        if (c.keyboard) button->SetFocusFromKbd();
        const wxPoint middle(button->GetSize().x / 2, button->GetSize().y / 2);
        if (c.act.empty()) {
            // Pressed on the button, released off it.
            ASSERT_TRUE(d.Drag(button, middle, middle + wxPoint(0, 60)));
        } else {
            ASSERT_TRUE(d.Pointer(button, middle));
            ASSERT_TRUE(d.Send(c.act));
        }
        EXPECT_EQ(d.commands, c.clicks);
    }
    SCOPED_TRACE("button.focus-on-click");
    ValueFields v;
    ASSERT_TRUE(v.shown);
    auto* next = new BaseButton(v.d.panel, 704, "Next", wxDefaultPosition, wxSize(80, 24));
    v.d.sizer->Add(next, 0, wxALL, 12);
    v.d.panel->Layout();
    ASSERT_TRUE(v.d.Keys("7"));
    ASSERT_TRUE(v.d.Pointer(next, wxPoint(40, 12)));
    ASSERT_TRUE(v.d.Send("click 1"));
    EXPECT_EQ(v.d.commands, 1);
    EXPECT_TRUE(v.first->IsEditing() && v.first->HasFocus()) << "the value field keeps the keyboard";
    ASSERT_TRUE(v.d.Keys("5"));
    EXPECT_EQ(v.first->GetValue(), 75) << "and what was being typed";
}

// Check boxes, radio buttons and fold-out headers: the mouse as GTK's; Tab passes them by.
TEST(GtkConventions, CheckBoxesRadioButtonsAndFoldOutHeaders) {
    ValueFields v;
    auto* box = new CheckBox(v.d.panel, 705, "Preview", false);
    wxArrayString labels;
    labels.Add("Linear");
    labels.Add("Radial");
    auto* radio = new RadioButtonGroup(v.d.panel, 706, 2, labels, wxArrayString());
    auto* fold = new FoldPanel(v.d.panel, 0, true);
    auto* content = new wxPanel(v.d.panel, wxID_ANY, wxDefaultPosition, wxSize(100, 20));
    fold->AddSection("Loupe", content, true, 2, 2, 2, 2, nullptr, nullptr, false, false, false, "", "", "loupe");
    fold->SetMinSize(wxSize(240, 50));
    FoldPanelButton* header = fold->FindHeader(content);
    // Between the first slider and the one without a field.
    v.d.sizer->Insert(1, box, 0, wxALL, 6);
    v.d.sizer->Insert(2, radio, 0, wxALL, 6);
    v.d.sizer->Insert(3, fold, 0, wxALL, 6);
    v.d.dialog->SetSize(wxSize(460, 520));
    v.d.panel->SetSize(wxSize(460, 520));
    v.d.panel->Layout();
    ASSERT_TRUE(v.shown);
    const bool openAtFirst = header->IsOpen();

    for (const char* id : {"check.keys", "radio.keys", "expander.keys"}) {
        SCOPED_TRACE(id);
        v.first->SetFocusFromKbd();
        ASSERT_TRUE(v.d.Pointer(v.d.panel, wxPoint(v.d.panel->GetClientSize().x - 6, v.d.panel->GetClientSize().y - 6)));
        ASSERT_TRUE(v.d.Keys("Tab space"));
        EXPECT_TRUE(v.plain->HasFocus()) << "Tab passed the check box, the options and the header by";
        EXPECT_FALSE(box->GetValue());
        EXPECT_EQ(radio->GetSelection(), 0);
        EXPECT_EQ(header->IsOpen(), openAtFirst);
    }
    {
        SCOPED_TRACE("check.click");
        ASSERT_TRUE(v.d.Pointer(box, box->GetBoxRect().GetPosition() + wxPoint(3, 3)));
        ASSERT_TRUE(v.d.Send("click 1"));
        EXPECT_TRUE(box->GetValue());
    }
    {
        SCOPED_TRACE("check.label-click");
        ASSERT_TRUE(v.d.Pointer(box, box->GetTextRect().GetPosition() + wxPoint(4, box->GetTextRect().height / 2)));
        ASSERT_TRUE(v.d.Send("click 1"));
        EXPECT_FALSE(box->GetValue());
    }
    {
        SCOPED_TRACE("radio.click");
        ASSERT_TRUE(v.d.Pointer(radio, wxPoint(radio->OptionX(1) + 3, 3)));
        ASSERT_TRUE(v.d.Send("click 1"));
        EXPECT_EQ(radio->GetSelection(), 1);
    }
    {
        SCOPED_TRACE("expander.click");
        ASSERT_TRUE(v.d.Pointer(header, wxPoint(60, header->GetSize().y / 2)));
        ASSERT_TRUE(v.d.Send("click 1"));
        EXPECT_EQ(header->IsOpen(), !openAtFirst);
    }
    {
        SCOPED_TRACE("expander.double-click");
        ASSERT_TRUE(v.d.Send("click --repeat 2 --delay 30 1"));
        EXPECT_EQ(header->IsOpen(), !openAtFirst) << "two clicks, two turns";
    }
}

// The caret blinks as the desktop's settings say.
TEST(GtkConventions, TheCaretBlinksAsTheDesktopSays) {
    {
        // On two thirds of the cycle, off one third.
        SCOPED_TRACE("settings.cursor-blink-time");
        const SettingChange fast("gtk-cursor-blink-time", 300);
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("End"));
        EXPECT_TRUE(PumpUntil([&] { return !n.engine()->IsCaretShown(); })) << "off";
        EXPECT_TRUE(PumpUntil([&] { return n.engine()->IsCaretShown(); })) << "on again";
        EXPECT_TRUE(PumpUntil([&] { return !n.engine()->IsCaretShown(); })) << "and off";
        // A key shows the caret, still for a whole cycle.
        SCOPED_TRACE("entry.caret-blink");
        const SettingChange slow("gtk-cursor-blink-time", 60000);
        ASSERT_TRUE(n.d.Keys("Left"));
        EXPECT_TRUE(n.engine()->IsCaretShown());
        EXPECT_TRUE(n.engine()->IsBlinking()) << "it blinks again after the cycle";
    }
    {
        // After it the caret stays.
        SCOPED_TRACE("settings.cursor-blink-timeout");
        const SettingChange fast("gtk-cursor-blink-time", 200);
        const SettingChange timeout("gtk-cursor-blink-timeout", 1);
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("End"));
        EXPECT_TRUE(PumpUntil([&] { return !n.engine()->IsCaretShown(); })) << "it blinked";
        EXPECT_TRUE(PumpUntil([&] { return !n.engine()->IsBlinking(); })) << "and stopped";
        EXPECT_TRUE(n.engine()->IsCaretShown());
    }
    {
        // Off, the caret stays.
        SCOPED_TRACE("settings.cursor-blink");
        const SettingChange off("gtk-cursor-blink", 0);
        NamingField n;
        ASSERT_TRUE(n.shown);
        ASSERT_TRUE(n.d.Keys("End"));
        EXPECT_TRUE(n.engine()->IsCaretShown());
        EXPECT_FALSE(n.engine()->IsBlinking());
    }
}

