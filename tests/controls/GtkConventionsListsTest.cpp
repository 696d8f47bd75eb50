// The rows of GtkConventions.md for lists, tabs and scroll bars, case by case, each carrying its
// row's id: the row's gesture or keys sent as a person's, through the X server (xdotool), to our
// control, and the outcome the row says. Without a window manager the keyboard follows the
// pointer, so the keys go to the window under it. A case that expects nothing to happen ends
// on a later event whose effect is seen (a key that moves, a hover), so that the events before
// it have been handled.
#include <gtest/gtest.h>

#include <wx/accel.h>

#include <functional>
#include <map>
#include <string>

#include "ControlTestHelpers.h"
#include "DesktopSettingChange.h"
#include "RealInput.h"
#include "controls/ComboBox.h"
#include "controls/KeyboardFocus.h"
#include "controls/RoundEdgeControls.h"
#include "controls/ScrollBar.h"
#include "controls/TextualButton.h"

namespace gtk_lists {

using ctltest::RealMouse;
using ctltest::Stage;
using ctltest::Xdotool;

bool Keys(const std::string& keys) { return Xdotool("key --delay 30 " + keys); }
// After a case that failed halfway: no button or Shift left held for the tests after it.
void LetGo() { Xdotool("mouseup 1 mouseup 2 mouseup 3 keyup shift keyup ctrl"); }
bool PointerAt(const wxPoint& screen) {
    return Xdotool("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y));
}
wxPoint Middle(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }

// ---- GtkComboBox and its open list ----

// The toolkit takes no press on the face for a moment after the list closed (the press that
// closed it must not open it again): a person's next press comes later than that, a test's
// waits for it.
class ProbedCombo : public ComboBox {
public:
    using ComboBox::ComboBox;
    bool TakesPresses() const { return ::wxGetLocalTimeMillis() >= m_timeCanAcceptClick; }
};

// A list like the Mode list: an item, a separator, two items with a greyed one between. The
// window has shortcuts of its own (as the main window's tool letters, Ctrl+A and Ctrl+D) and
// counts every key its hook hears.
struct ListDesk {
    Stage s{wxSize(360, 320), "lists"};
    ProbedCombo* combo = nullptr;
    std::map<int, int> shortcuts;  // by command
    int hooked = 0;
    ListDesk() {
        wxArrayString items;
        for (const char* t : {"Original", "", "Effect Overlay", "Greyed", "Effect Mask"}) items.Add(t);
        combo = new ProbedCombo(s.panel, 6, items[0], items, 0, true);
        combo->EnableItem(3, false);
        combo->SetSelection(0);
        s.sizer->Add(combo, 0, wxALL, 20);
        wxAcceleratorEntry keys[] = {{wxACCEL_NORMAL, 'h', 9101}, {wxACCEL_NORMAL, 'H', 9101},
                                     {wxACCEL_NORMAL, 'z', 9102}, {wxACCEL_NORMAL, 'Z', 9102},
                                     {wxACCEL_NORMAL, 'a', 9103}, {wxACCEL_NORMAL, 'A', 9103},
                                     {wxACCEL_CTRL, 'A', 9104},   {wxACCEL_CTRL, 'D', 9105}};
        s.frame->SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
        s.frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ++shortcuts[e.GetId()]; });
        s.frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            ++hooked;
            e.Skip();
        });
        s.Show();
    }
    ComboBoxPopup* List() { return combo->GetComboPopup(); }
    bool IsOpen() const { return combo->IsPopupShown(); }
    // Row `i` of the open list, on the screen.
    wxPoint Row(int i) { return List()->ClientToScreen(Middle(List()->GetItemRect(static_cast<size_t>(i)))); }
    bool TakesPresses() { return tlv::test::PumpUntil([&] { return combo->TakesPresses(); }); }
    bool Open() {
        RealMouse mouse(combo);
        return TakesPresses() && mouse.MoveTo(Middle(combo->GetClientRect())) && mouse.Click() &&
               tlv::test::PumpUntil([&] { return IsOpen(); });
    }
    // The pointer onto row `i`, once the list has seen it there.
    bool ToRow(int i) {
        RealMouse mouse(List());
        return mouse.MoveTo(Middle(List()->GetItemRect(static_cast<size_t>(i))));
    }
    bool ClickRow(int i) { return ToRow(i) && Xdotool("click 1"); }
    // The pointer over row `i`, once the list has highlighted it: every event sent before
    // has been handled.
    bool HoverRow(int i) { return ToRow(i) && Highlighted(i); }
    bool Highlighted(int i) {
        return tlv::test::PumpUntil([&] { return List()->GetHighlighted() == i; });
    }
    bool Closed() { return tlv::test::PumpUntil([&] { return !IsOpen(); }); }
};

struct ListCase {
    const char* id;
    const char* what;
    std::function<bool(ListDesk&)> act;  // the row's events, and the wait for what they bring
    int chosen;                          // the list's chosen item afterwards
    bool open;                           // the list open afterwards
};

const ListCase kListCases[] = {
    {"combo.click-opens", "a click on the closed list", [](ListDesk& d) { return d.Open(); }, 0, true},
    {"combo.list-placement", "the list opens below the closed list",
     [](ListDesk& d) {
         return d.Open() && d.List()->GetScreenRect().GetTop() >= d.combo->GetScreenRect().GetBottom();
     },
     0, true},
    {"combo.click-item-chooses", "a click on an item",
     [](ListDesk& d) { return d.Open() && d.ClickRow(2) && d.Closed(); }, 2, false},
    {"combo.press-drag-release-chooses", "press on the list, drag to an item, release there",
     [](ListDesk& d) {
         RealMouse mouse(d.combo);
         return d.TakesPresses() && mouse.MoveTo(Middle(d.combo->GetClientRect())) && Xdotool("mousedown 1") &&
                tlv::test::PumpUntil([&] { return d.IsOpen(); }) && PointerAt(d.Row(4)) && d.Highlighted(4) &&
                Xdotool("mouseup 1") && d.Closed();
     },
     4, false},
    {"combo.separator-inert", "a click on the separator line",
     [](ListDesk& d) { return d.Open() && d.HoverRow(0) && d.ClickRow(1) && d.HoverRow(2); }, 0, true},
    {"combo.disabled-item-inert", "a click on the greyed item",
     [](ListDesk& d) { return d.Open() && d.ClickRow(3) && d.HoverRow(4); }, 0, true},
    {"combo.click-outside-closes", "a click outside the open list",
     [](ListDesk& d) {
         return d.Open() && PointerAt(d.s.panel->GetScreenRect().GetBottomRight() - wxPoint(20, 20)) &&
                Xdotool("click 1") && d.Closed();
     },
     0, false},
    {"combo.escape-closes-list", "Down, then Escape",
     [](ListDesk& d) { return d.Open() && Keys("Down") && d.Highlighted(2) && Keys("Escape") && d.Closed(); }, 0,
     false},
    {"combo.enter-space-choose", "Down, then Return",
     [](ListDesk& d) { return d.Open() && Keys("Down Return") && d.Closed(); }, 2, false},
    {"combo.enter-space-choose", "Down, then Space",
     [](ListDesk& d) { return d.Open() && Keys("Down space") && d.Closed(); }, 2, false},
    {"combo.arrow-keys-move", "Down four times (past the separator and the end), Up, Left, Return",
     [](ListDesk& d) { return d.Open() && Keys("Down Down Down Down Up Left Return") && d.Closed(); }, 2, false},
    {"combo.home-end", "End, then Return",
     [](ListDesk& d) { return d.Open() && Keys("End Return") && d.Closed(); }, 4, false},
    {"combo.home-end", "End, Home, then Return",
     [](ListDesk& d) { return d.Open() && Keys("End") && d.Highlighted(4) && Keys("Home Return") && d.Closed(); },
     0, false},
    {"combo.page-keys", "Page Down (the first item of the next group), then Return",
     [](ListDesk& d) { return d.Open() && Keys("Page_Down Return") && d.Closed(); }, 2, false},
    {"combo.open-list-takes-keys", "the window's shortcuts, Tab and a letter, then Down",
     [](ListDesk& d) {
         return d.Open() && Keys("h a z ctrl+a ctrl+d Tab E Down") && d.Highlighted(2);
     },
     0, true},
    {"combo.wheel-closed-steps", "the wheel down over the closed list",
     [](ListDesk& d) {
         RealMouse mouse(d.combo);
         return mouse.MoveTo(Middle(d.combo->GetClientRect())) && Xdotool("click 5") &&
                tlv::test::PumpUntil([&] { return d.combo->GetSelection() == 2; });
     },
     2, false},
};

}  // namespace gtk_lists

TEST(GtkConventionsLists, ComboBoxAndItsOpenList) {
    using namespace gtk_lists;
    ListDesk d;
    // Put back while a window of the test stands (the toolkit moves it through one).
    const tlv::test::PointerKept kept;
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.what);
        d.combo->SetSelection(0);
        d.shortcuts.clear();
        d.hooked = 0;
        const bool acted = c.act(d);
        if (!acted) LetGo();
        ASSERT_TRUE(acted) << "open " << d.IsOpen() << ", highlighted " << d.List()->GetHighlighted() << ", chosen "
                           << d.combo->GetSelection();
        EXPECT_EQ(d.combo->GetSelection(), c.chosen);
        EXPECT_EQ(d.IsOpen(), c.open);
        EXPECT_TRUE(d.shortcuts.empty()) << "a shortcut of the window acted";
        EXPECT_EQ(d.hooked, 0) << "a key reached the window";
        if (d.IsOpen()) {
            ASSERT_TRUE(Keys("Escape"));
            ASSERT_TRUE(d.Closed());
        }
    }
}

// ---- GtkScrollbar ----

namespace gtk_lists {

// A dark bar (the panels' bar, no arrows) and a light one with arrow buttons, each over 1000
// units with a view of 100: a page is 90 units, nine tenths of the view.
struct BarDesk {
    Stage s{wxSize(200, 420), "scroll bars"};
    ScrollBar* dark = new ScrollBarDark(s.panel, wxID_ANY, 1000, 100, wxDefaultPosition, wxSize(18, 300));
    ScrollBar* light = new ScrollBarSP(s.panel, wxID_ANY, 1000, 100, wxDefaultPosition, wxSize(14, 300));
    BarDesk() {
        for (ScrollBar* bar : {dark, light}) bar->SetMinSize(wxSize(bar->GetMinSize().x, 300));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(dark, 0, wxALL, 20);
        row->Add(light, 0, wxALL, 20);
        s.sizer->Add(row);
        // The bars report to the panel, which puts them where they say (as a scrolled panel does).
        for (auto type : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
            s.panel->Bind(type, [](wxScrollWinEvent& e) {
                if (auto* bar = dynamic_cast<ScrollBar*>(e.GetEventObject())) bar->SetThumbPosition(e.GetPosition(), true);
            });
        s.Show();
    }
    // The bar's point `y` down its track, on the screen.
    static wxPoint At(ScrollBar* bar, int y) { return bar->ClientToScreen(wxPoint(bar->GetClientSize().x / 2, y)); }
    static int TopFor(ScrollBar* bar, int centre) {
        const ScrollBarGeometry& g = bar->GetGeometry();
        return std::clamp(centre - g.thumbLength / 2, g.trackStart, g.thumbEnd);
    }
    // The pointer onto the bar at `y`, once the bar has seen it there.
    static bool To(ScrollBar* bar, int y) {
        RealMouse mouse(bar);
        return mouse.MoveTo(wxPoint(bar->GetClientSize().x / 2, y));
    }
    static bool Position(ScrollBar* bar, int position) {
        return tlv::test::PumpUntil([&] { return bar->GetThumbPosition() == position; });
    }
    static bool Top(ScrollBar* bar, int top) {
        return tlv::test::PumpUntil([&] { return bar->GetGeometry().thumbTop == top; });
    }
    static bool Released(ScrollBar* bar) { return tlv::test::PumpUntil([&] { return !bar->IsPressed(); }); }
    // The press has come: the drag that follows is the press's.
    static bool Pressed(ScrollBar* bar) { return tlv::test::PumpUntil([&] { return bar->IsPressed(); }); }
    // The pointer on the handle, once the bar shows it hovered: every event before is handled.
    static bool HoverHandle(ScrollBar* bar) {
        const ScrollBarGeometry& g = bar->GetGeometry();
        return To(bar, g.thumbTop + g.thumbLength / 2) && tlv::test::PumpUntil([&] { return bar->GetThumbState() == 1; });
    }
};

struct BarCase {
    const char* id;
    const char* what;
    bool warps;  // gtk-primary-button-warps-slider
    std::function<bool(BarDesk&)> act;
};

const BarCase kBarCases[] = {
    {"scrollbar.primary-click-trough", "a primary press in the trough, then a drag up", true,
     [](BarDesk& d) {
         ScrollBar* b = d.dark;
         return BarDesk::To(b, 250) && Xdotool("mousedown 1") && BarDesk::Pressed(b) &&
                BarDesk::Top(b, BarDesk::TopFor(b, 250)) &&
                PointerAt(BarDesk::At(b, 190)) && BarDesk::Top(b, BarDesk::TopFor(b, 190)) && Xdotool("mouseup 1") &&
                BarDesk::Released(b);
     }},
    {"scrollbar.page-click-trough", "a middle click below the handle: a page down", true,
     [](BarDesk& d) {
         return BarDesk::To(d.dark, 250) && Xdotool("click 2") && BarDesk::Released(d.dark) &&
                BarDesk::Position(d.dark, 90);
     }},
    {"scrollbar.page-click-trough", "a Shift+primary click below the handle: a page down", true,
     [](BarDesk& d) {
         return BarDesk::To(d.dark, 250) && Xdotool("keydown shift click 1 keyup shift") &&
                BarDesk::Released(d.dark) && BarDesk::Position(d.dark, 90);
     }},
    {"scrollbar.page-click-trough", "the middle button held below the handle: page after page, none after the release",
     true,
     [](BarDesk& d) {
         ScrollBar* b = d.dark;
         return BarDesk::To(b, 280) && Xdotool("mousedown 2") &&
                tlv::test::PumpUntil([&] { return b->GetThumbPosition() >= 270; }) && Xdotool("mouseup 2") &&
                BarDesk::Released(b) && !b->GetRepeatTimer()->IsRunning();
     }},
    {"scrollbar.warps-off", "setting off: a primary click pages, a middle press puts the handle there", false,
     [](BarDesk& d) {
         ScrollBar* b = d.dark;
         return BarDesk::To(b, 250) && Xdotool("click 1") && BarDesk::Released(b) && BarDesk::Position(b, 90) &&
                Xdotool("mousedown 2") && BarDesk::Top(b, BarDesk::TopFor(b, 250)) && Xdotool("mouseup 2") &&
                BarDesk::Released(b);
     }},
    {"scrollbar.drag-handle", "a press on the handle and a drag", true,
     [](BarDesk& d) {
         ScrollBar* b = d.dark;
         const int top = b->GetGeometry().thumbTop;
         return BarDesk::To(b, top + 5) && Xdotool("mousedown 1") && BarDesk::Pressed(b) &&
                PointerAt(BarDesk::At(b, top + 65)) &&
                BarDesk::Top(b, top + 60) && Xdotool("mouseup 1") && BarDesk::Released(b);
     }},
    {"scrollbar.shift-handle-fine", "Shift+press on the handle and a drag: as without Shift", true,
     [](BarDesk& d) {
         ScrollBar* b = d.dark;
         const int top = b->GetGeometry().thumbTop;
         return BarDesk::To(b, top + 5) && Xdotool("keydown shift mousedown 1") && BarDesk::Pressed(b) &&
                PointerAt(BarDesk::At(b, top + 45)) && BarDesk::Top(b, top + 40) &&
                Xdotool("mouseup 1 keyup shift") && BarDesk::Released(b);
     }},
    {"scrollbar.secondary-trough", "a secondary click in the trough: nothing", true,
     [](BarDesk& d) {
         return BarDesk::To(d.dark, 250) && Xdotool("click 3") && BarDesk::HoverHandle(d.dark) &&
                d.dark->GetThumbPosition() == 0;
     }},
    {"scrollbar.wheel", "the wheel over the bar: nothing", true,
     [](BarDesk& d) {
         return BarDesk::To(d.dark, 250) && Xdotool("click 5 click 5") && BarDesk::HoverHandle(d.dark) &&
                d.dark->GetThumbPosition() == 0;
     }},
    {"scrollbar.steppers", "on the lower arrow: secondary a page, middle to the end, primary a step up from there",
     true,
     [](BarDesk& d) {
         ScrollBar* b = d.light;
         const int arrow = b->GetClientSize().y - 3;
         const ScrollBarGeometry& g = b->GetGeometry();
         return BarDesk::To(b, arrow) && Xdotool("click 3") && BarDesk::Position(b, 90) && Xdotool("click 2") &&
                BarDesk::Top(b, g.thumbEnd) && BarDesk::To(b, 3) && Xdotool("click 1") &&
                tlv::test::PumpUntil([&] { return g.thumbTop < g.thumbEnd; }) && BarDesk::Released(b);
     }},
};

}  // namespace gtk_lists

TEST(GtkConventionsLists, ScrollBar) {
    using namespace gtk_lists;
    BarDesk d;
    // Put back while a window of the test stands (the toolkit moves it through one).
    const tlv::test::PointerKept kept;
    for (const BarCase& c : kBarCases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.what);
        const ctltest::SettingChange warps("gtk-primary-button-warps-slider", c.warps ? 1 : 0);
        tlv::test::PumpPending();  // the last case's reports, queued, before the bars start again
        d.dark->SetThumbPosition(0, true);
        d.light->SetThumbPosition(0, true);
        const bool acted = c.act(d);
        if (!acted) LetGo();
        ASSERT_TRUE(acted) << "handle at " << d.dark->GetGeometry().thumbTop << ", position " << d.dark->GetThumbPosition();
    }
}

// ---- GtkNotebook ----

namespace gtk_lists {

// The settings' tabs: a row of three tabs over their pages, each page with a button; a button
// before the notebook and one after it.
struct TabDesk {
    Stage s{wxSize(420, 300), "tabs"};
    TextualButton* before = Stop(s.panel, "Before");
    RoundEdgeNotebookPanel* book = new RoundEdgeNotebookPanel(s.panel, wxID_ANY, 0);
    std::vector<TextualButton*> inPage;
    TextualButton* after = nullptr;
    static TextualButton* Stop(wxWindow* parent, const char* label) {
        auto* b = new TextualButton(parent, wxID_ANY, label, {}, 2);
        b->SetKeyboardStop(true);
        return b;
    }
    TabDesk() {
        for (const char* name : {"ONE", "TWO", "THREE"}) {
            auto* page = new wxPanel(book->GetNotebook(), wxID_ANY);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            inPage.push_back(Stop(page, name));
            sizer->Add(inPage.back(), 0, wxALL, 10);
            page->SetSizer(sizer);
            book->AddPage(page, name, false);
        }
        book->SetSelection(0);
        book->GetStrip()->SetKeyboardStop(true);
        after = Stop(s.panel, "After");
        s.sizer->Add(before, 0, wxALL, 5);
        s.sizer->Add(book, 1, wxEXPAND | wxALL, 5);
        s.sizer->Add(after, 0, wxALL, 5);
        // Tab as our windows take it (KeyboardFocus.h).
        s.frame->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
            if (e.GetKeyCode() != WXK_TAB || e.ControlDown()) {
                e.Skip();
                return;
            }
            controls::MoveKeyboardFocus(wxWindow::FindFocus(), !e.ShiftDown());
        });
        s.Show();
        book->LayoutNotebook();
    }
    RoundEdgeStrip* Tabs() const { return book->GetStrip(); }
    int Page() const { return book->GetNotebook()->GetSelection(); }
    bool OnPage(int page) { return tlv::test::PumpUntil([&] { return Page() == page && Tabs()->GetSelection() == page; }); }
    bool FocusOn(wxWindow* w) { return tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == w; }); }
    // The keyboard to `w`, the pointer over the window (the keys follow it).
    bool Start(wxWindow* w) {
        w->SetFocus();
        RealMouse mouse(s.panel);
        return mouse.MoveTo(wxPoint(s.panel->GetClientSize().x - 10, s.panel->GetClientSize().y - 10)) && FocusOn(w);
    }
};

struct TabCase {
    const char* id;
    const char* what;
    std::function<bool(TabDesk&)> act;
};

const TabCase kTabCases[] = {
    {"notebook.tab-reaches-tabs", "Tab from the button before the notebook",
     [](TabDesk& d) { return d.Start(d.before) && Keys("Tab") && d.FocusOn(d.Tabs()); }},
    {"notebook.arrows-switch", "Right, Right Right (round to the first), Left (round to the last)",
     [](TabDesk& d) {
         return d.Start(d.Tabs()) && Keys("Right") && d.OnPage(1) && Keys("Right Right") && d.OnPage(0) &&
                Keys("Left") && d.OnPage(2) && d.Tabs()->HasFocus();
     }},
    {"notebook.home-end", "End, then Home",
     [](TabDesk& d) { return d.Start(d.Tabs()) && Keys("End") && d.OnPage(2) && Keys("Home") && d.OnPage(0); }},
    {"notebook.down-enters-page", "Down on the tabs",
     [](TabDesk& d) { return d.Start(d.Tabs()) && Keys("Down") && d.FocusOn(d.inPage[0]); }},
    {"notebook.ctrl-page-keys", "Ctrl+Page Down in a page, then Ctrl+Page Up on the tabs",
     [](TabDesk& d) {
         return d.Start(d.inPage[0]) && Keys("ctrl+Page_Down") && d.OnPage(1) && d.FocusOn(d.inPage[1]) &&
                Keys("shift+Tab") && d.FocusOn(d.Tabs()) && Keys("ctrl+Page_Up") && d.OnPage(0);
     }},
    {"notebook.ctrl-tab-leaves", "Ctrl+Tab in a page and on the tabs; Ctrl+Shift+Tab in a page",
     [](TabDesk& d) {
         return d.Start(d.inPage[0]) && Keys("ctrl+Tab") && d.FocusOn(d.after) && d.Start(d.Tabs()) &&
                Keys("ctrl+Tab") && d.FocusOn(d.after) && d.Start(d.inPage[0]) && Keys("ctrl+shift+Tab") &&
                d.FocusOn(d.before);
     }},
    {"notebook.click-tab", "a press on the third tab, then its release",
     [](TabDesk& d) {
         RealMouse mouse(d.Tabs());
         return mouse.MoveTo(Middle(d.Tabs()->GetTabRect(2))) && Xdotool("mousedown 1") &&
                tlv::test::PumpUntil([&] { return d.Tabs()->IsTabPressed(2); }) && d.Page() == 0 &&
                Xdotool("mouseup 1") && d.OnPage(2) && d.FocusOn(d.Tabs());
     }},
};

}  // namespace gtk_lists

TEST(GtkConventionsLists, NotebookTabs) {
    using namespace gtk_lists;
    TabDesk d;
    // Put back while a window of the test stands (the toolkit moves it through one).
    const tlv::test::PointerKept kept;
    for (const TabCase& c : kTabCases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.what);
        d.book->SetSelection(0);
        const bool acted = c.act(d);
        if (!acted) LetGo();
        ASSERT_TRUE(acted) << "on page " << d.Page();
    }
}
