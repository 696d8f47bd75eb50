#include <gtest/gtest.h>
#include <wx/bookctrl.h>

#include <string>
#include <vector>

#include "ControlTestHelpers.h"
#include "controls/Notebook.h"

using ctltest::Stage;

namespace {

// A selector that writes down what the notebook tells it.
struct RecordingSelector : NotebookControlInterface {
    std::vector<std::string> calls;
    NotebookInterface* notebook = nullptr;
    void SetSelection(int index) override { calls.push_back("select " + std::to_string(index)); }
    void AddPage(const wxString& label) override { calls.push_back("add " + label.ToStdString()); }
    void SetNotebook(NotebookInterface* n) override {
        notebook = n;
        calls.push_back("notebook");
    }
};

struct NotebookFixture {
    Stage stage;
    RecordingSelector selector;
    Notebook* notebook;
    std::vector<std::string> events;
    bool veto = false;
    NotebookFixture() {
        notebook = new Notebook(stage.panel, &selector, 77);
        stage.sizer->Add(notebook, 1, wxEXPAND);
        stage.panel->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
            events.push_back("changing " + std::to_string(e.GetOldSelection()) + ">" + std::to_string(e.GetSelection()));
            EXPECT_EQ(e.GetId(), 77);
            if (veto) e.Veto();
        });
        stage.panel->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            events.push_back("changed " + std::to_string(e.GetOldSelection()) + ">" + std::to_string(e.GetSelection()));
        });
    }
    wxWindow* Page(const char* name) { return new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxSize(50, 20), 0, name); }
};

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
    for (int index : {2, -1, 3, 99}) f.notebook->SetSelection(index);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.notebook->GetSelection(), 2);
}

TEST(Notebook, VetoKeepsThePageAndPutsTheSelectorBack) {
    NotebookFixture f;
    f.notebook->AddPage(f.Page("a"), "A", true);
    f.notebook->AddPage(f.Page("b"), "B", false);
    f.selector.calls.clear();
    f.veto = true;
    // As a tab strip does on a click: it has moved itself to 1 and asks the notebook.
    f.selector.notebook->SetSelection(1);
    EXPECT_EQ(f.events, (std::vector<std::string>{"changing 0>1"}));  // no CHANGED
    EXPECT_EQ(f.selector.calls, (std::vector<std::string>{"select 0"}));
    EXPECT_EQ(f.notebook->GetSelection(), 0);
    EXPECT_TRUE(f.notebook->GetPageWindow(0)->IsShown());
    EXPECT_FALSE(f.notebook->GetPageWindow(1)->IsShown());
}

TEST(Notebook, PageOfAnotherParentIsAdopted) {
    NotebookFixture f;
    auto* page = new wxPanel(f.stage.panel);
    f.notebook->AddPage(page, "A", true);
    EXPECT_EQ(page->GetParent(), f.notebook);
    EXPECT_EQ(f.notebook->GetPageWindow(0), page);
    EXPECT_EQ(f.notebook->GetPageWindow(1), nullptr);
}

}  // namespace
