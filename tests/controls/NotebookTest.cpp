/*
 * Checks a notebook together with the selector that chooses its pages, such as a tab strip or a
 * list. A recording selector notes the calls it gets, and handlers on the parent panel note the
 * page events, so that the order on both sides can be compared. A page change may start at the
 * notebook, at the selector or with a key; a veto of the CHANGING event stops it and sends the
 * selector back. Two small functions that map keys and find the next tab stop are checked on their
 * own.
 */
#include <gtest/gtest.h>
#include <wx/bookctrl.h>

#include <string>
#include <vector>

#include "ControlTestHelpers.h"
#include "controls/Notebook.h"
#include "controls/TextCtrl.h"

using ctltest::Stage;

namespace {

// A selector that writes down what the notebook tells it.
struct RecordingSelector : NotebookControlInterface {
    // One entry for each call in the order they came. Tests compare the whole list, so a
    // superfluous call fails as surely as a missing one.
    std::vector<std::string> calls;
    // Set by the notebook and not owned. Through it a test can act as the selector and ask for a
    // page.
    NotebookInterface* notebook = nullptr;
    // What ShowsTabs answers. The notebook takes its keys only while this is true, and a test may
    // switch it at any time.
    bool tabs = true;
    bool ShowsTabs() const override { return tabs; }
    void SetSelection(int index) override { calls.push_back("select " + std::to_string(index)); }
    void AddPage(const wxString& label) override { calls.push_back("add " + label.ToStdString()); }
    void SetNotebook(NotebookInterface* n) override {
        notebook = n;
        calls.push_back("notebook");
    }
};

// A notebook on a stage with its selector and a log of page events. The handlers sit on the panel,
// not on the notebook, so they also prove that the events travel up to the parent.
struct NotebookFixture {
    Stage stage;
    RecordingSelector selector;
    Notebook* notebook;
    std::vector<std::string> events;
    bool veto = false;
    NotebookFixture() {
        // The id 77 is passed so that the CHANGING handler can check that the event carries the
        // notebook's own id.
        notebook = new Notebook(stage.panel, &selector, 77);
        stage.sizer->Add(notebook, 1, wxEXPAND);
        stage.panel->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
            events.push_back("changing " + std::to_string(e.GetOldSelection()) + ">" + std::to_string(e.GetSelection()));
            EXPECT_EQ(e.GetId(), 77);
            // Read at each event, so a test can add its pages undisturbed and start to refuse
            // changes afterwards.
            if (veto) e.Veto();
        });
        stage.panel->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            events.push_back("changed " + std::to_string(e.GetOldSelection()) + ">" + std::to_string(e.GetSelection()));
        });
    }
    // The page is a child of the notebook from the start, so AddPage has no need to give it a new
    // parent.
    wxWindow* Page(const char* name) { return new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxSize(50, 20), 0, name); }
};

// Adding "A" selects page 0 without events, as there was no page to leave. "B" is added without
// being selected, and "C" then moves from 0 to 2 and sends both events. Only the selected page is
// shown.
TEST(Notebook, FirstSelectionIsSilentLaterOnesSendChangingThenChanged) {
    NotebookFixture f;
    f.notebook->AddPage(f.Page("a"), "A", true);
    f.notebook->AddPage(f.Page("b"), "B", false);
    f.notebook->AddPage(f.Page("c"), "C", true);
    EXPECT_EQ(f.selector.calls,
              (std::vector<std::string>{"notebook", "add A", "select 0", "add B", "add C", "select 2"}));
    EXPECT_EQ(f.events, (std::vector<std::string>{"changing 0>2", "changed 0>2"}));
    EXPECT_EQ(f.notebook->GetSelection(), 2);
    EXPECT_FALSE(f.notebook->GetPageWindow(0)->IsShown());
    EXPECT_FALSE(f.notebook->GetPageWindow(1)->IsShown());
    EXPECT_TRUE(f.notebook->GetPageWindow(2)->IsShown());

    // The shown page, a negative index and one past the end change nothing and send nothing.
    f.events.clear();
    // With three pages the valid indexes are 0 to 2, so 3 is the first one past the end.
    for (int index : {2, -1, 3, 99}) f.notebook->SetSelection(index);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.notebook->GetSelection(), 2);
}

TEST(Notebook, VetoKeepsThePageAndPutsTheSelectorBack) {
    NotebookFixture f;
    f.notebook->AddPage(f.Page("a"), "A", true);
    f.notebook->AddPage(f.Page("b"), "B", false);
    // Drops the calls made while adding pages, so that what remains is the answer to the veto
    // alone.
    f.selector.calls.clear();
    f.veto = true;
    // As a tab strip does on a click: it has moved itself to 1 and asks the notebook.
    f.selector.notebook->SetSelection(1);
    EXPECT_EQ(f.events, (std::vector<std::string>{"changing 0>1"}));  // no CHANGED
    // The notebook never left page 0, but the selector already shows 1. It has to be told to go
    // back, or the two would disagree.
    EXPECT_EQ(f.selector.calls, (std::vector<std::string>{"select 0"}));
    EXPECT_EQ(f.notebook->GetSelection(), 0);
    EXPECT_TRUE(f.notebook->GetPageWindow(0)->IsShown());
    EXPECT_FALSE(f.notebook->GetPageWindow(1)->IsShown());
}

// A page made on another window is moved under the notebook, which from then on owns it as its
// parent. Asking for a page past the end gives null.
TEST(Notebook, PageOfAnotherParentIsAdopted) {
    NotebookFixture f;
    auto* page = new wxPanel(f.stage.panel);
    f.notebook->AddPage(page, "A", true);
    EXPECT_EQ(page->GetParent(), f.notebook);
    EXPECT_EQ(f.notebook->GetPageWindow(0), page);
    EXPECT_EQ(f.notebook->GetPageWindow(1), nullptr);
}

// The two kinds of keys differ in the modifiers they allow besides Ctrl: the page keys accept Alt
// but not Shift, while Tab takes Shift as its backward direction and refuses Alt.
TEST(NotebookKeys, GtkNotebookKeys) {
    using controls::NotebookKey;
    struct Case {
        int code, modifiers;
        NotebookKey key;
    };
    const Case cases[] = {
        {WXK_PAGEDOWN, wxMOD_CONTROL, NotebookKey::NextPage},
        {WXK_PAGEUP, wxMOD_CONTROL, NotebookKey::PreviousPage},
        {WXK_PAGEUP, wxMOD_CONTROL | wxMOD_ALT, NotebookKey::PreviousPage},
        {WXK_NUMPAD_PAGEDOWN, wxMOD_CONTROL, NotebookKey::NextPage},
        {WXK_TAB, wxMOD_CONTROL, NotebookKey::LeaveForward},
        {WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT, NotebookKey::LeaveBackward},
        {WXK_PAGEDOWN, wxMOD_NONE, NotebookKey::None},  // the focused control's
        {WXK_PAGEDOWN, wxMOD_CONTROL | wxMOD_SHIFT, NotebookKey::None},
        {WXK_TAB, wxMOD_NONE, NotebookKey::None},       // the window's Tab
        {WXK_TAB, wxMOD_CONTROL | wxMOD_ALT, NotebookKey::None},
        {'N', wxMOD_CONTROL, NotebookKey::None},
    };
    for (const Case& c : cases) EXPECT_EQ(controls::NotebookKeyOf(c.code, c.modifiers), c.key) << c.code << " " << c.modifiers;

    // The tab stops in order, true for those inside the notebook. forward is the first outside
    // stop after the inside ones and backward the first before them, both going round the ends.
    // For {false, false, true} forward wraps to 0 and backward is 1; -1 means there is nowhere to
    // go.
    struct Stops {
        std::vector<bool> inside;
        int forward, backward;
    };
    const Stops stops[] = {
        {{false, true, true, false}, 3, 0},
        {{true, true, false}, 2, 2},         // round past the end
        {{false, false, true}, 0, 1},
        {{true, true}, -1, -1},              // nowhere outside
        {{false, false}, -1, -1},            // nothing inside
        {{}, -1, -1},
    };
    for (const Stops& c : stops) {
        EXPECT_EQ(controls::StopOutside(c.inside, true), c.forward);
        EXPECT_EQ(controls::StopOutside(c.inside, false), c.backward);
    }
}

// With the keyboard in one of its pages, a notebook with tabs takes GTK's notebook keys:
// Ctrl+Page Down and Up turn the pages round, Ctrl+Tab and Ctrl+Shift+Tab take the keyboard
// to the control after or before it. One whose pages a list chooses takes none.
TEST(Notebook, WithTabsTakesTheNotebookKeysFromItsPages) {
    Stage stage(wxSize(420, 300));
    RecordingSelector selector;
    // The order of creation is the tab order, so the fields before and after must be made on
    // either side of the notebook.
    auto* before = new TextCtrl(stage.panel, wxID_ANY, "a", 0, wxDefaultPosition, wxSize(100, 20));
    auto* notebook = new Notebook(stage.panel, &selector, wxID_ANY);
    auto* after = new TextCtrl(stage.panel, wxID_ANY, "d", 0, wxDefaultPosition, wxSize(100, 20));
    auto* first = new wxPanel(notebook);
    auto* b = new TextCtrl(first, wxID_ANY, "b", 0, wxPoint(0, 0), wxSize(100, 20));
    auto* c = new TextCtrl(first, wxID_ANY, "c", 0, wxPoint(0, 30), wxSize(100, 20));
    notebook->AddPage(first, "One", true);
    notebook->AddPage(new wxPanel(notebook), "Two", false);
    auto* third = new wxPanel(notebook);
    notebook->AddPage(third, "Three", false);
    for (wxWindow* w : {static_cast<wxWindow*>(before), static_cast<wxWindow*>(notebook), static_cast<wxWindow*>(after)})
        stage.sizer->Add(w, 0, wxALL, 4);
    stage.Show();

    // Hook tells whether the key was taken. Page Up on the first of three pages goes round to the
    // last, and Page Down there comes back to the first.
    EXPECT_TRUE(ctltest::Hook(b, WXK_PAGEUP, wxMOD_CONTROL));
    EXPECT_EQ(notebook->GetSelection(), 2);
    EXPECT_EQ(selector.calls.back(), "select 2");
    EXPECT_TRUE(ctltest::Hook(third, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_FALSE(ctltest::Hook(b, WXK_PAGEDOWN));  // Page Down alone is the field's
    EXPECT_EQ(notebook->GetSelection(), 0);

    // The neighbours of b and c in these directions lie on the same page, so plain tabbing would
    // stop at the other field. The keys must pass over it and leave the notebook.
    const struct {
        TextCtrl* from;
        int modifiers;
        TextCtrl* to;
    } leaves[] = {{b, wxMOD_CONTROL, after}, {c, wxMOD_CONTROL | wxMOD_SHIFT, before}};
    for (const auto& l : leaves) {
        l.from->SetFocus();
        // GTK may move the focus only after events have run, so the test waits for it before
        // sending the key and again before checking where it went.
        tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == l.from; });
        EXPECT_TRUE(ctltest::Hook(l.from, WXK_TAB, l.modifiers));
        tlv::test::PumpUntil([&] { return wxWindow::FindFocus() == l.to; });
        EXPECT_EQ(wxWindow::FindFocus(), l.to) << l.from->GetValue();
    }

    // Same pages, but now the selector says it shows no tabs: the keys are left to others and the
    // selection stays.
    selector.tabs = false;
    EXPECT_FALSE(ctltest::Hook(b, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_FALSE(ctltest::Hook(b, WXK_TAB, wxMOD_CONTROL));
    EXPECT_EQ(notebook->GetSelection(), 0);
}

}  // namespace
