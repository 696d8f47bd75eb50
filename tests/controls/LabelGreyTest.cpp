// The labels' grey (tabs, the drop-down lists' faces) and the naming field's text read at
// WCAG's 4.5:1 on the greys under them: as colours, and as drawn, where the cores of a label's
// strokes reach it (a tenth of its ink pixels at least; the naming field's in tests/dialogs).
// The labels' grey was 152, 4.25:1 on the panel's 53 and under 3:1 on a face as drawn; the
// naming field's text 150 on 48, 4.46:1.
#include <gtest/gtest.h>

#include <string>

#include "ControlTestHelpers.h"
#include "controls/ComboBox.h"
#include "controls/InkContrast.h"
#include "controls/Palette.h"
#include "controls/TabControl.h"

namespace {

double Luminance(const wxColour& c) { return tlv::test::Luminance(c.Red(), c.Green(), c.Blue()); }

TEST(LabelGreys, TheLabelGreysReadOnTheirGrounds) {
    struct Pair {
        const char* what;
        wxColour text, ground;
    };
    namespace c = skin::colour;
    const Pair pairs[] = {
        {"labels on the panel", c::kLabel, c::kPanel},
        {"the naming field's text on the field", c::kTextFieldText, c::kTextFieldBackground},
    };
    for (const Pair& p : pairs)
        EXPECT_GE(tlv::test::Contrast(Luminance(p.text), Luminance(p.ground)), 4.5) << p.what;
}

// `groundX`: a column of the face beside the label, each row of it one colour across.
void ReadsOnItsFace(const std::string& what, wxWindow* window, const wxRect& box, int groundX) {
    SCOPED_TRACE(what);
    wxImage shot;
    tlv::test::PumpUntil([&] { return (shot = tlv::test::CaptureWindow(window)).IsOk(); });
    ASSERT_TRUE(shot.IsOk());
    const tlv::test::Ink ink = tlv::test::InkIn(shot, box, groundX);
    ASSERT_GT(ink.pixels, 10) << "the label shows";
    EXPECT_GE(10 * ink.solid, ink.pixels) << ink.solid << " of " << ink.pixels << " pixels at 4.5:1, at most "
                                          << ink.peak << ":1";
    tlv::test::SaveScreenshot(shot, "label-grey-" + what);
}

TEST(LabelGreys, TabLabelsReadAsDrawnOnEveryFace) {
    ctltest::Stage stage(wxSize(420, 120));
    auto* panel = new CenteredNotebookPanel(stage.panel, 31);
    panel->SetBackgroundColour(ctltest::kPanelColour);
    stage.sizer->Add(panel, 1, wxEXPAND);
    int page = 0;
    for (const char* label : {"Light", "Colour", "Detail"})
        panel->AddPage(new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(200, 40)), label, page++ == 0);
    stage.Show();
    CenteredTabControl* tabs = panel->GetTabControl();

    // The selected tab's face is dark, the others' lighter.
    for (int i = 0; i < 3; ++i) {
        // The labels stand at the tab's left; its face runs on to the right.
        const wxRect tab = tabs->GetTabRect(i);
        ReadsOnItsFace(i == 0 ? "tab-selected" : "tab-" + std::to_string(i), tabs,
                       wxRect(tab.x + 6, tab.y + 2, tab.width - 14, tab.height - 4), tab.GetRight() - 5);
    }
}

// The drop-down lists' dark faces (the preview's Mode list, a filter's lists) are buttons whose
// label is the chosen entry: it reads on the face, which was 152 grey on 71 (2.6:1 as drawn).
TEST(LabelGreys, ADropDownListsEntryReadsOnItsDarkFace) {
    for (const int skin : {0, 2}) {
        ctltest::Stage stage(wxSize(420, 120));
        wxArrayString items;
        items.Add("Original");
        items.Add("Effect Overlay");
        auto* combo = new ComboBox(stage.panel, 6, "Original", items, skin, true);
        stage.sizer->Add(combo, 0, wxALL, 20);
        stage.Show();
        // The entry stands a few pixels in from the face's left end, the arrow at its right.
        const wxSize size = combo->GetClientSize();
        ReadsOnItsFace("combo-face-" + std::to_string(skin), combo, wxRect(4, 2, size.x - 24, size.y - 4), 2);
    }
}

}  // namespace
