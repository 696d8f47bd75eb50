#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/stattext.h>

#include "ControlTestHelpers.h"
#include "controls/InkContrast.h"
#include "controls/RoundEdgeControls.h"
#include "controls/TabControl.h"

using ctltest::Mouse;
using ctltest::Stage;

namespace {

wxPoint Centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }
void Press(wxWindow* w, wxPoint p) { Mouse(w, wxEVT_LEFT_DOWN, p.x, p.y); }
void Release(wxWindow* w, wxPoint p) { Mouse(w, wxEVT_LEFT_UP, p.x, p.y); }

wxPanel* LabelPage(wxWindow* parent, const wxString& text, const wxColour& colour) {
    auto* page = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 60));
    page->SetBackgroundColour(colour);
    new wxStaticText(page, wxID_ANY, text, wxPoint(6, 6));
    return page;
}

// A centred strip above its notebook, three pages.
struct CenteredFixture {
    Stage stage{wxSize(420, 200)};
    CenteredNotebookPanel* panel;
    CenteredTabControl* tabs;
    ctltest::Recorder<> choices;
    CenteredFixture(std::initializer_list<const char*> labels = {"Light", "Colour", "Detail"})
        : panel(new CenteredNotebookPanel(stage.panel, 31)), tabs(panel->GetTabControl()),
          choices(stage.panel, wxEVT_CHOICE) {
        panel->SetBackgroundColour(ctltest::kPanelColour);
        stage.sizer->Add(panel, 1, wxEXPAND);
        int i = 0;
        for (const char* label : labels) {
            panel->AddPage(LabelPage(panel, wxString("page ") + label, wxColour(60 + 20 * i, 60, 60)), label, i == 0);
            ++i;
        }
        tabs->SetSize(346, -1);
    }
};

TEST(CenteredTabControl, TabsShareTheAreaByTruncatedDivision) {
    CenteredFixture f;
    EXPECT_EQ(f.tabs->GetTabArea(), wxRect(24, 0, 300, 19));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.tabs->GetTabRect(i), wxRect(24 + 100 * i, 0, 100, 19));
    f.tabs->SetSize(146, -1);  // area 100
    EXPECT_EQ(f.tabs->GetTabRect(0).width, 33);
    EXPECT_EQ(f.tabs->GetTabRect(1).width, 33);
    EXPECT_EQ(f.tabs->GetTabRect(2), wxRect(90, 0, 34, 19));
    EXPECT_EQ(f.tabs->GetBestSize(), wxSize(100, 19));
}

TEST(CenteredTabControl, ClickSelectsOnlyWhenReleasedOnThePressedTab) {
    CenteredFixture f;
    f.stage.Show();
    ASSERT_EQ(f.tabs->GetSelection(), 0);
    // Press on tab 1, drag to tab 2: the pressed look goes, the release selects nothing.
    Press(f.tabs, Centre(f.tabs->GetTabRect(1)));
    EXPECT_TRUE(f.tabs->IsTabPressed(1));
    Mouse(f.tabs, wxEVT_MOTION, Centre(f.tabs->GetTabRect(2)).x, 5);
    EXPECT_FALSE(f.tabs->IsTabPressed(1));
    Release(f.tabs, Centre(f.tabs->GetTabRect(2)));
    EXPECT_EQ(f.tabs->GetSelection(), 0);
    EXPECT_EQ(f.panel->GetNotebook()->GetSelection(), 0);
    EXPECT_EQ(f.choices.size(), 0u);
    // Press and release on tab 2: the tab and its page.
    ctltest::Click(f.tabs, Centre(f.tabs->GetTabRect(2)).x, 5);
    EXPECT_EQ(f.tabs->GetSelection(), 2);
    EXPECT_EQ(f.panel->GetNotebook()->GetSelection(), 2);
    ASSERT_EQ(f.choices.size(), 1u);
    EXPECT_EQ(f.choices.events[0].GetInt(), 2);
    // Clicking the selected tab changes nothing and sends nothing.
    ctltest::Click(f.tabs, Centre(f.tabs->GetTabRect(2)).x, 5);
    EXPECT_EQ(f.choices.size(), 1u);
    // A lost capture ends the press without selecting.
    Press(f.tabs, Centre(f.tabs->GetTabRect(1)));
    wxMouseCaptureLostEvent lost(f.tabs->GetId());
    f.tabs->GetEventHandler()->ProcessEvent(lost);
    if (f.tabs->HasCapture()) f.tabs->ReleaseMouse();
    Release(f.tabs, Centre(f.tabs->GetTabRect(1)));
    EXPECT_EQ(f.tabs->GetSelection(), 2);
}

TEST(CenteredTabControl, FirstSelectionIsSilentAndBadIndicesAreIgnored) {
    Stage stage;
    auto* tabs = new CenteredTabControl(stage.panel, 5);
    ctltest::Recorder<> choices(stage.panel, wxEVT_CHOICE);
    tabs->AddTab("A", false);
    tabs->AddTab("B", false);
    tabs->SetSelection(1);
    EXPECT_EQ(choices.size(), 0u);
    for (int index : {1, -1, 2}) tabs->SetSelection(index);
    EXPECT_EQ(choices.size(), 0u);
    tabs->SetSelection(0);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices.events[0].GetInt(), 0);
    EXPECT_EQ(choices.events[0].GetId(), 5);
}

// "@" keeps its index but is never laid out, drawn, hit or chosen: tab i stays page i.
TEST(CenteredTabControl, SkippedEntryKeepsTabsAndPagesAligned) {
    CenteredFixture f({"One", "@", "Three"});
    EXPECT_EQ(f.tabs->GetTabCount(), 3);
    EXPECT_EQ(f.tabs->GetTabRect(0), wxRect(24, 0, 150, 19));
    EXPECT_EQ(f.tabs->GetTabRect(1), wxRect());
    EXPECT_EQ(f.tabs->GetTabRect(2), wxRect(174, 0, 150, 19));
    f.stage.Show();
    f.tabs->SetSelection(1);
    EXPECT_EQ(f.tabs->GetSelection(), 0);
    ctltest::Click(f.tabs, 250, 5);
    EXPECT_EQ(f.tabs->GetSelection(), 2);
    EXPECT_EQ(f.panel->GetNotebook()->GetSelection(), 2);
    wxWindow* page = f.panel->GetNotebook()->GetPageWindow(2);
    const wxPoint at = page->GetScreenPosition() - f.stage.panel->GetScreenPosition() + wxPoint(150, 40);
    const wxImage shot = ctltest::CaptureWhen(
        f.stage.panel, [&](const wxImage& img) { return ctltest::At(img, at.x, at.y) == wxColour(100, 60, 60); });
    EXPECT_EQ(ctltest::At(shot, at.x, at.y), wxColour(100, 60, 60));
    tlv::test::SaveScreenshot(shot, "centered-tabs-skipped-entry");
}

TEST(CenteredTabControl, Screenshot) {
    CenteredFixture f;
    f.stage.Show();
    Mouse(f.tabs, wxEVT_MOTION, Centre(f.tabs->GetTabRect(1)).x, 5);  // hover the middle tab
    const wxPoint at = f.tabs->GetPosition();
    const wxImage shot = ctltest::CaptureWhen(
        f.stage.panel, [&](const wxImage& img) { return ctltest::At(img, at.x + 5, at.y + 9) == wxColour(10, 10, 10); });
    tlv::test::SaveScreenshot(shot, "centered-tabs");
    // The engraved lines left of the tabs and the columns beside them.
    EXPECT_EQ(ctltest::At(shot, at.x + 5, at.y + 9), wxColour(10, 10, 10));
    EXPECT_EQ(ctltest::At(shot, at.x + 5, at.y + 10), wxColour(71, 71, 71));
    EXPECT_EQ(ctltest::At(shot, at.x + 21, at.y + 9), ctltest::kPanelColour);
}

// ---- rounded strips ----

// The main window's category column: five tabs, a separator and a last tab.
struct ColumnFixture {
    Stage stage{wxSize(300, 900)};
    RoundEdgeControl* strip;
    ColumnFixture(int height, long flags = 8) {
        strip = new RoundEdgeControl(stage.panel, 1014, wxDefaultPosition, wxSize(30, height), flags);
        for (const char* label : {"Colour", "Light", "Detail", "Mood", "Frame"}) strip->AddTab(label, false);
        strip->AddSeparator();
        strip->AddTab("Favourites", false);
        strip->SetSize(10, 10, 30, height);
    }
};

TEST(RoundEdgeControl, SeparatorPushesTheLastTabDownWhenThereIsRoom) {
    ColumnFixture tall(800);
    const wxRect last = tall.strip->GetTabRect(6);
    EXPECT_EQ(last.GetBottom() + 1, 800 - 20);
    EXPECT_EQ(last.x, 30 - 25);
    EXPECT_EQ(tall.strip->GetTab(5), nullptr);
    // Too short: the separator adds nothing and the last tab follows the fifth.
    ColumnFixture shortOne(200);
    EXPECT_EQ(shortOne.strip->GetTabRect(6).y, shortOne.strip->GetTabRect(4).GetBottom() + 1);
    int total = 0;
    for (int i : {0, 1, 2, 3, 4, 6}) total += shortOne.strip->GetTabRect(i).height;
    EXPECT_EQ(shortOne.strip->GetMinSize(), wxSize(30, total));
}

TEST(RoundEdgeControl, ClicksSelectAndHiddenTabsAreNotHit) {
    ColumnFixture f(700);
    ctltest::Recorder<> choices(f.stage.panel, wxEVT_CHOICE);
    f.stage.Show();
    ctltest::Click(f.strip, 15, Centre(f.strip->GetTabRect(1)).y);
    EXPECT_EQ(f.strip->GetSelection(), 1);
    EXPECT_EQ(choices.size(), 0u);  // the first selection
    Press(f.strip, Centre(f.strip->GetTabRect(2)));
    Release(f.strip, Centre(f.strip->GetTabRect(3)));
    EXPECT_EQ(f.strip->GetSelection(), 1);
    ctltest::Click(f.strip, 15, Centre(f.strip->GetTabRect(6)).y);
    EXPECT_EQ(f.strip->GetSelection(), 6);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices.events[0].GetInt(), 6);
    EXPECT_EQ(choices.events[0].GetId(), 1014);
    // A hidden tab keeps its place but is not hit; a separator is never selected.
    const wxRect before = f.strip->GetTabRect(3);
    f.strip->SetTab(3, "Mood", false);
    EXPECT_EQ(f.strip->GetTabRect(3), before);
    ctltest::Click(f.strip, 15, Centre(before).y);
    EXPECT_EQ(f.strip->GetSelection(), 6);
    f.strip->SetSelection(5);
    EXPECT_EQ(f.strip->GetSelection(), 6);
    f.strip->SetTab(3, "Mood", true);
    tlv::test::SaveScreenshot(f.stage.panel, "roundedge-column");
}

TEST(RoundEdgeControl, WithoutFlagEightNothingIsLaidOutOrClicked) {
    ColumnFixture f(400, 0);
    f.stage.Show();
    ctltest::Click(f.strip, 15, 40);
    EXPECT_EQ(f.strip->GetSelection(), -1);
    EXPECT_EQ(f.strip->GetTabRect(0), wxRect());
}

TEST(HorizontalRoundEdgeControl, SelectedTabStandsTwoPixelsTaller) {
    Stage stage(wxSize(420, 300));
    stage.panel->SetBackgroundColour(wxColour(233, 233, 233));  // a light dialog
    auto* panel = new RoundEdgeNotebookPanel(stage.panel, 55, 0);
    stage.sizer->Add(panel, 1, wxEXPAND);
    panel->AddPage(LabelPage(stage.panel, "general settings", wxColour(219, 219, 219)), "General", true);
    panel->AddPage(LabelPage(stage.panel, "filter list", wxColour(219, 219, 219)), "Filters", false);
    panel->SetSelection(0);
    stage.Show();
    RoundEdgeStrip* strip = panel->GetStrip();
    EXPECT_EQ(strip->GetSize().y, 21);
    EXPECT_EQ(strip->GetTabRect(0).y, 0);
    EXPECT_EQ(strip->GetTabRect(0).height, 19);
    EXPECT_EQ(strip->GetTabRect(1).y, 2);
    EXPECT_EQ(strip->GetTabRect(1).height, 17);
    EXPECT_EQ(strip->GetTabRect(1).x, strip->GetTabRect(0).GetRight() + 1 + 5);
    // A click moves the raise and the page.
    ctltest::Click(strip, Centre(strip->GetTabRect(1)).x, 10);
    EXPECT_EQ(panel->GetNotebook()->GetSelection(), 1);
    EXPECT_EQ(strip->GetTabRect(0).y, 2);
    EXPECT_EQ(strip->GetTabRect(1).y, 0);
    EXPECT_EQ(strip->GetTabRect(1).height, 19);
    // The page sits 8 pixels inside its frame on every side.
    wxWindow* area = panel->GetNotebook()->GetPageWindow(1);
    ASSERT_TRUE(dynamic_cast<NotebookArea*>(area));
    wxWindow* page = area->GetChildren()[0];
    EXPECT_EQ(page->GetParent(), area);
    EXPECT_EQ(page->GetPosition(), wxPoint(8, 8));
    EXPECT_EQ(page->GetSize(), area->GetSize() - wxSize(16, 16));
    const wxPoint inside = area->GetScreenPosition() - stage.panel->GetScreenPosition() + wxPoint(12, 12);
    const wxImage shot = ctltest::CaptureWhen(
        stage.panel, [&](const wxImage& img) { return ctltest::At(img, inside.x, inside.y) == wxColour(219, 219, 219); });
    EXPECT_EQ(ctltest::At(shot, inside.x, inside.y), wxColour(219, 219, 219));
    tlv::test::SaveScreenshot(shot, "roundedge-notebook-horizontal");
}

// A light tab's label stands in the middle of its tab, well clear of the rounded sides,
// selected or not, in Latin and Japanese (boxes where no font has it: as wide). It was drawn
// 4 pixels in, 3 clear of the side's line, and 10 or more from the other side.
TEST(HorizontalRoundEdgeControl, LabelsStandInTheMiddleOfTheirTabs) {
    Stage stage(wxSize(420, 300));
    stage.panel->SetBackgroundColour(wxColour(53, 53, 53));  // the settings dialog's
    auto* panel = new RoundEdgeNotebookPanel(stage.panel, 58, 0);
    stage.sizer->Add(panel, 1, wxEXPAND);
    panel->AddPage(LabelPage(stage.panel, "one", wxColour(219, 219, 219)),
                   wxString::FromUTF8("\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xab\xe3\x82\xbf\xe3\x83\xbc\xe8\xa8\xad\xe5\xae\x9a"),
                   false);
    panel->AddPage(LabelPage(stage.panel, "two", wxColour(219, 219, 219)), "Filter list", false);
    panel->SetSelection(0);
    stage.Show();
    RoundEdgeStrip* strip = panel->GetStrip();
    const wxImage shot = ctltest::CaptureWhen(strip, [](const wxImage& i) { return i.GetWidth() > 0; });
    ASSERT_TRUE(shot.IsOk());
    tlv::test::SaveScreenshot(shot, "roundedge-tab-labels");
    // The tab's face is the page's light grey; its sides' lines and their anti-aliasing lie in
    // its first and last two columns, its top's highlight in the first two rows, the selected
    // tab's joints to the base line from row 17.
    const double face = tlv::test::Luminance(233, 233, 233);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "selected, Japanese" : "Latin");
        const wxRect tab = strip->GetTabRect(i);
        const wxRect inside(tab.x + 2, tab.y + 2, tab.width - 4, 15);
        const tlv::test::Ink ink = tlv::test::InkOver(shot, inside, [&](int, int) { return face; });
        ASSERT_GT(ink.pixels, 10) << "the label shows";
        const int before = ink.left - tab.x, after = tab.GetRight() - ink.right;
        EXPECT_GE(std::min(before, after), 6) << before << " and " << after << " pixels from the sides";
        EXPECT_LE(std::abs(before - after), 1) << before << " and " << after << " pixels from the sides";
    }
}

TEST(HorizontalRoundEdgeControl, SeparatorLabelIsASkippedEntry) {
    Stage stage;
    auto* strip = new HorizontalRoundEdgeControl(stage.panel, wxID_ANY);
    strip->SetSize(400, 21);
    strip->AddTab("A", true);
    strip->AddTab("@", true);
    strip->AddTab("C", false);
    EXPECT_EQ(strip->GetSelection(), 0);
    EXPECT_EQ(strip->GetTab(1), nullptr);
    EXPECT_EQ(strip->GetTabRect(2).x, strip->GetTabRect(0).GetRight() + 1 + 5);
    strip->SetSelection(1);
    EXPECT_EQ(strip->GetSelection(), 0);
    strip->SetSelection(2);
    EXPECT_EQ(strip->GetSelection(), 2);
}

// A page added as the selected one shows its content at once, in both styles (it used to
// stay blank until another page had been selected and it was selected again).
TEST(RoundEdgeNotebookPanel, APageAddedSelectedShowsAtOnce) {
    for (const long style : {0L, long(RoundEdgeNotebookPanel::kVerticalTabs)}) {
        Stage stage(wxSize(420, 200));
        auto* panel = new RoundEdgeNotebookPanel(stage.panel, 57, style);
        stage.sizer->Add(panel, 1, wxEXPAND);
        wxPanel* first = LabelPage(stage.panel, "first page", wxColour(219, 219, 219));
        panel->AddPage(first, "First", true);
        panel->AddPage(LabelPage(stage.panel, "second page", wxColour(219, 219, 219)), "Second", false);
        stage.Show();
        wxWindow* label = first->GetChildren()[0];
        const wxRect text(label->GetScreenPosition() - stage.panel->GetScreenPosition(), label->GetSize());
        auto inked = [&](const wxImage& shot) {
            int dark = 0;
            for (int y = text.y; y < text.GetBottom(); ++y)
                for (int x = text.x; x < text.GetRight(); ++x) dark += ctltest::At(shot, x, y).Red() < 128;
            return dark;
        };
        const wxImage shot = ctltest::CaptureWhen(stage.panel, [&](const wxImage& img) { return inked(img) > 20; });
        EXPECT_GT(inked(shot), 20) << "style " << style;
    }
}

TEST(RoundEdgeNotebookPanel, VerticalStyleScreenshot) {
    Stage stage(wxSize(420, 360));
    auto* panel = new RoundEdgeNotebookPanel(stage.panel, 56, RoundEdgeNotebookPanel::kVerticalTabs);
    stage.sizer->Add(panel, 1, wxEXPAND);
    panel->AddPage(LabelPage(stage.panel, "first page", wxColour(219, 219, 219)), "First", true);
    panel->AddPage(LabelPage(stage.panel, "second page", wxColour(219, 219, 219)), "Second", false);
    stage.Show();
    EXPECT_EQ(panel->GetNotebook()->GetSelection(), 0);
    tlv::test::SaveScreenshot(stage.panel, "roundedge-notebook-vertical");
}

}  // namespace
