/*
 * Checks that a combo box and a notebook joined in one panel stay on the same page whichever of
 * them a change comes through. The fixture lays out a three-page book and a width helper on one
 * stage panel, and both tests show the stage before they read positions, sizes or visibility. The
 * first test follows a choice from the combo box to the notebook, then a parameter write back to
 * the combo box. The second follows the combo box's width into the helper and ends on a captured
 * pixel of the visible page.
 */
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "ControlTestHelpers.h"
#include "controls/Choicebook.h"
#include "controls/ComboBox.h"
#include "controls/Notebook.h"

using ctltest::Stage;

namespace {

// Pages start out as children of the stage's panel, not of the book. The short text sits at the
// top left, which leaves plain background further right for a pixel check.
wxPanel* Page(wxWindow* parent, const wxString& text, const wxColour& colour) {
    auto* page = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 50));
    page->SetBackgroundColour(colour);
    new wxStaticText(page, wxID_ANY, text, wxPoint(6, 6));
    return page;
}

struct ChoicebookFixture {
    Stage stage{wxSize(360, 220)};
    ChoicebookPanel* book;
    ChoicebookAlignHelper* helper;
    ChoicebookFixture() {
        book = new ChoicebookPanel(stage.panel, 42, "Method");
        book->AddPage(Page(stage.panel, "soft", wxColour(70, 60, 60)), "Soft", true);
        book->AddPage(Page(stage.panel, "strong and wide", wxColour(60, 70, 60)), "Strong and wide", false);
        book->AddPage(Page(stage.panel, "fine", wxColour(60, 60, 70)), "Fine", false);
        helper = new ChoicebookAlignHelper(stage.panel, book);
        stage.sizer->Add(book, 0, wxEXPAND | wxALL, 6);
        stage.sizer->Add(helper, 0, wxLEFT, 6);
    }
};

TEST(ChoicebookPanel, ComboBoxDrivesTheNotebook) {
    ChoicebookFixture f;
    f.stage.Show();
    ComboBox* combo = f.book->GetComboBox();
    EXPECT_EQ(combo->GetId(), 42);
    EXPECT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(f.book->GetSelection(), 0);
    // A choice in the combo box switches the page.
    combo->Select(2);
    EXPECT_EQ(f.book->GetSelection(), 2);
    EXPECT_TRUE(f.book->GetNotebook()->GetPageWindow(2)->IsShown());
    EXPECT_FALSE(f.book->GetNotebook()->GetPageWindow(0)->IsShown());
    // The parameter side: type 1 is the page; other types and bad pages change nothing.
    const int one = 1, nine = 9;
    f.book->SetValue("method", 1, &one);
    EXPECT_EQ(f.book->GetSelection(), 1);
    EXPECT_EQ(combo->GetSelection(), 1);
    f.book->SetValue("method", 1, &nine);
    f.book->SetValue("method", 2, &one);
    EXPECT_EQ(f.book->GetSelection(), 1);
    int out = -5;
    EXPECT_TRUE(f.book->GetValue("method", 1, &out));
    EXPECT_EQ(out, 1);
    EXPECT_FALSE(f.book->GetValue("method", 3, &out));
}

TEST(ChoicebookPanel, ComboBoxTakesTheWidestChoiceAndTheHelperFollows) {
    ChoicebookFixture f;
    f.stage.Show();
    ComboBox* combo = f.book->GetComboBox();
    // Kept from before the fourth page is added, when "Strong and wide" is the longest choice, so
    // the later comparison shows that adding "X" does not shrink the box.
    const int width = f.book->GetComboWidth();
    EXPECT_EQ(width, combo->GetSize().x);
    EXPECT_GE(width, combo->ComputeBestWidth());
    EXPECT_EQ(f.helper->GetBestSize(), wxSize(width, 0));
    EXPECT_FALSE(f.helper->AcceptsFocus());
    // A narrower page later keeps the width.
    f.book->AddPage(Page(f.stage.panel, "x", wxColour(60, 60, 60)), "X", false);
    EXPECT_EQ(f.book->GetComboWidth(), width);
    // The label stands left of the combo box, in grey.
    wxWindow* label = wxWindow::FindWindowByName("staticText", f.book);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetForegroundColour(), wxColour(130, 130, 130));
    EXPECT_LT(label->GetPosition().x, combo->GetPosition().x);
    // The difference of the two screen positions turns a point in the notebook into a point in the
    // panel's image. 150 right and 30 down lies beyond the word "soft", on the first page's
    // background.
    const wxImage shot = ctltest::CaptureWhen(f.stage.panel, [&](const wxImage& img) {
        const wxPoint at = f.book->GetNotebook()->GetScreenPosition() - f.stage.panel->GetScreenPosition();
        return ctltest::At(img, at.x + 150, at.y + 30) == wxColour(70, 60, 60);
    });
    tlv::test::SaveScreenshot(shot, "choicebook");
}

}  // namespace
