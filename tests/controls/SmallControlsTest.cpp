// The small display and layout controls: segment bar, progress bar, separators, size
// grip, image panel, LED, layout marker, shadowed caption and the collapsible section.
#include <gtest/gtest.h>
#include <wx/tooltip.h>
#include <wx/bookctrl.h>

#include "ControlTestHelpers.h"
#include "controls/CheckBox.h"
#include "controls/ImagePanel.h"
#include "controls/LED.h"
#include "controls/ProgressBar.h"
#include "controls/Separator.h"
#include "controls/ShadowLabel.h"
#include "controls/SizeButton.h"
#include "controls/SizerPosition.h"
#include "controls/StaticLayoutText.h"
#include "controls/Twirler.h"

using namespace ctltest;

namespace {
// SetRGB paints the whole rectangle, so each pixel of the bitmap has the colour c. Tests can then
// tell images apart by colour or size alone, without loading files.
wxBitmap Swatch(int w, int h, const wxColour& c) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    return wxBitmap(image);
}
}  // namespace

// Drives one control through each way of changing its selection: by code, by mouse and through the
// parameter interface. The steps build on each other, since the selection and the event count
// carry over, so a step inserted in the middle shifts the totals expected after it.
TEST(RadioButtonBar, IndexRulesAndPressRelease) {
    Stage s;
    wxBitmap normal[3], selected[3];
    for (int i = 0; i < 3; ++i) {
        normal[i] = Swatch(9, 7, wxColour(120, 120, 120));
        selected[i] = Swatch(9, 7, wxColour(230, 230, 230));
    }
    wxArrayString tips;
    tips.Add("Single");
    tips.Add("Split");
    tips.Add("Side by side");
    // Plain new without delete is correct here: wxWidgets destroys child windows together with
    // their parent, s.panel.
    auto* bar = new RadioButtonBar(s.panel, 77, 3, normal, selected, tips);
    auto* one = new RadioButtonBar(s.panel, 78, 1, normal, selected, tips);
    s.sizer->Add(bar, 0, wxALL, 6);
    s.sizer->Add(one, 0, wxALL, 6);
    // Command events travel up from a control to its parents, so listening on the panel hears both
    // bars. That is why the id is checked below as well as the index. The recorder is declared
    // after s and is therefore destroyed before it.
    Recorder<> events(s.panel, wxEVT_RADIOBOX);
    s.Show();
    // Three segments share 81 pixels, 27 each, which matches the single-segment bar. Segment 1
    // covers x 27 to 53 and segment 2 covers x 54 to 80; the mouse positions 30 and 60 used below
    // rely on this.
    EXPECT_EQ(bar->GetSize(), wxSize(81, 18));
    EXPECT_EQ(one->GetSize(), wxSize(27, 18));

    const int repaints = bar->GetRepaintCount();
    for (int index : {-1, 3, 0}) bar->SetSelection(index);  // ignored: -1, N and the current one
    EXPECT_EQ(bar->GetSelection(), 0);
    EXPECT_EQ(bar->GetRepaintCount(), repaints);
    EXPECT_EQ(events.size(), 0u);
    bar->Select(0);  // the current one still sends
    // ASSERT rather than EXPECT, because the next lines index events[0] and must not run when
    // nothing was recorded.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.events[0].GetInt(), 0);
    EXPECT_EQ(events.events[0].GetId(), 77);

    // Press segment 1, release on 2: nothing, and the press is gone.
    Mouse(bar, wxEVT_LEFT_DOWN, 30, 5);
    EXPECT_EQ(bar->GetPressed(), 1);
    Mouse(bar, wxEVT_LEFT_UP, 60, 5);
    EXPECT_EQ(bar->GetPressed(), -1);
    EXPECT_EQ(bar->GetSelection(), 0);
    EXPECT_EQ(events.size(), 1u);
    // Press and release on 2 selects it.
    Mouse(bar, wxEVT_LEFT_DOWN, 60, 5);
    Mouse(bar, wxEVT_LEFT_UP, 60, 5);
    EXPECT_EQ(bar->GetSelection(), 2);
    ASSERT_EQ(events.size(), 2u);
    // Hover sets the tooltip, leaving clears it.
    Mouse(bar, wxEVT_MOTION, 30, 5);
    EXPECT_EQ(bar->GetHover(), 1);
    ASSERT_TRUE(bar->GetToolTip());
    EXPECT_EQ(bar->GetToolTip()->GetTip(), "Split");
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(s.panel, "radiobuttonbar");
    Mouse(bar, wxEVT_LEAVE_WINDOW, 200, 5);
    EXPECT_EQ(bar->GetHover(), -1);
    EXPECT_FALSE(bar->GetToolTip());
    // The parameter interface selects and reads back.
    DynamicControlInterface* dci = bar;
    const int one1 = 1;
    // The value is passed by address with a count of ints. The same count has to be given when
    // reading: 1 succeeds below and 2 is refused, which matters because out has room for a single
    // int.
    dci->SetValue("f.view", 1, &one1);
    int out = -1;
    EXPECT_TRUE(dci->GetValue("f.view", 1, &out));
    EXPECT_EQ(out, 1);
    EXPECT_FALSE(dci->GetValue("f.view", 2, &out));
}

// Checks pixels of Render's bitmap at chosen widths, so the narrow case needs no second control
// and no wait for a paint. Later steps cover the value rules and the repaint count.
TEST(ProgressBar, EmptyFullAndTooNarrowForItsEnd) {
    Stage s;
    auto* bar = new ProgressBar(s.panel, wxID_ANY, wxDefaultPosition, wxSize(200, 19));
    s.sizer->Add(bar, 0, wxALL, 6);
    s.Show();
    // Both sizes differ from the 200 pixels given to the constructor: the best width is 50 and the
    // minimum 10, while the height is 19 in each.
    EXPECT_EQ(bar->GetBestSize(), wxSize(50, 19));
    EXPECT_EQ(bar->GetMinSize(), wxSize(10, 19));
    const wxColour track(34, 34, 34);
    struct Case {
        int width;
        double value;
        bool trackAtRight;
    };
    // The last column tells whether the fill reaches the right edge. At 200 wide, 0.5 leaves track
    // there and 1.0 does not. At 20 wide, 0.8 comes to 16 pixels, yet the last column must not
    // show plain track. A value of -1 has to look like 0.
    const Case cases[] = {{200, 0.0, true}, {200, -1, true}, {200, 0.5, true}, {200, 1.0, false}, {20, 0.8, false}};
    for (const Case& c : cases) {
        bar->SetValue(c.value);
        const wxImage image = bar->Render(c.width, 19).ConvertToImage();
        EXPECT_EQ(At(image, 0, 0), wxColour(10, 10, 10));
        // Comparing the two booleans covers both directions in one check; the width and value are
        // printed because the loop would otherwise hide which case failed.
        EXPECT_EQ(At(image, c.width - 1, 10) == track, c.trackAtRight) << c.width << " " << c.value;
        if (c.value <= 0) {
            EXPECT_EQ(At(image, 0, 10), track);
        }
    }
    // A repeated value does not repaint; done/total with no total shows an empty bar.
    bar->SetValue(0.25);
    // Read after the first 0.25, which does change the value (the loop ended on 0.8), so the count
    // isolates the repeated call.
    const int repaints = bar->GetRepaintCount();
    bar->SetValue(0.25);
    EXPECT_EQ(bar->GetRepaintCount(), repaints);
    bar->SetValue(3, 0);
    EXPECT_EQ(bar->GetValue(), 0.0);
    // 1 of 4 gives 0.25, which a double holds exactly, so comparing with EXPECT_EQ is sound.
    bar->SetValue(1, 4);
    EXPECT_EQ(bar->GetValue(), 0.25);
    bar->SetLabel("3 of 12 images", wxColour(223, 223, 223));
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(s.panel, "progressbar");
}

TEST(Separator, SchemeRowsAndDottedLine) {
    Stage s;
    // The -1 leaves the thickness to the control: 2 pixels for scheme 0 and 1 pixel for scheme 2,
    // as checked below.
    auto* dark = new Separator(s.panel, wxID_ANY, wxHORIZONTAL, 0, wxDefaultPosition, wxSize(100, -1));
    auto* dotted = new Separator(s.panel, wxID_ANY, wxVERTICAL, 2, wxDefaultPosition, wxSize(-1, 40));
    s.sizer->Add(dark, 0, wxALL | wxEXPAND, 6);
    s.sizer->Add(dotted, 0, wxALL, 6);
    s.Show();
    EXPECT_EQ(dark->GetSize().y, 2);
    EXPECT_EQ(dotted->GetSize().x, 1);
    const wxImage shot = CaptureWhen(dark, [](const wxImage& i) { return At(i, 20, 1) == wxColour(71, 71, 71); });
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(At(shot, 20, 0), wxColour(10, 10, 10));
    EXPECT_EQ(At(shot, 20, 1), wxColour(71, 71, 71));
    const wxImage dots = CaptureWhen(dotted, [](const wxImage& i) { return At(i, 0, 0) == wxColour(71, 71, 71); });
    // Adding a comparison to an int counts the rows where it holds. Both the line colour and the
    // panel colour must turn up more than 5 times in the dotted column, which proves there are
    // gaps without fixing the exact pattern.
    int line = 0, parent = 0;
    for (int y = 0; y < dots.GetHeight(); ++y) {
        line += At(dots, 0, y) == wxColour(71, 71, 71);
        parent += At(dots, 0, y) == kPanelColour;
    }
    EXPECT_GT(line, 5);
    EXPECT_GT(parent, 5);
}

TEST(SizeButton, DragGrowsTheTarget) {
    Stage s;
    // The target stays out of the sizer, because a later layout could otherwise overwrite the size
    // that the drag gives it.
    auto* target = new wxPanel(s.panel, wxID_ANY, wxPoint(10, 10), wxSize(100, 60));
    auto* grip = new SizeButton(s.panel, wxID_ANY, target, 0, wxPoint(200, 100));
    s.Show();
    EXPECT_EQ(grip->GetSize(), wxSize(20, 20));
    Mouse(grip, wxEVT_LEFT_DOWN, 5, 5);
    Drag(grip, 35, 15);
    Mouse(grip, wxEVT_LEFT_UP, 35, 15);
    // The pointer moved from (5, 5) to (35, 15), a difference of 30 by 10, and 100 x 60 plus that
    // is 130 x 70.
    EXPECT_EQ(target->GetSize(), wxSize(130, 70));
    EXPECT_FALSE(grip->IsPressed());
}

TEST(ImagePanel, AlternateAndClicks) {
    Stage s;
    auto* panel = new ImagePanel(s.panel, 61, Swatch(20, 10, *wxRED), Swatch(20, 10, *wxGREEN));
    s.sizer->Add(panel, 0, wxALL, 6);
    Recorder<> clicks(s.panel, wxEVT_BUTTON);
    s.Show();
    // The panel starts with its normal image, so this call changes nothing and must not ask for a
    // repaint; the switch to true below must ask for exactly one.
    panel->SetAlternate(false);
    EXPECT_EQ(panel->GetRepaintCount(), 0);
    panel->SetAlternate(true);
    EXPECT_EQ(panel->GetRepaintCount(), 1);
    EXPECT_TRUE(Mouse(panel, wxEVT_RIGHT_DOWN, 3, 3));  // consumed, nothing sent
    EXPECT_EQ(clicks.size(), 0u);
    Mouse(panel, wxEVT_LEFT_DOWN, 3, 3);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks.events[0].GetId(), 61);
    // The double click that stands for a second press clicks again.
    Mouse(panel, wxEVT_LEFT_DCLICK, 3, 3);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST(LED, LightFromBodyAndShine) {
    unsigned char px[4];
    // The pixel is written alpha first, then the colour channels. With body and shine both 255,
    // alpha is 153 + 51 = 204. A black light adds no colour, so the channels hold the shine's 51.
    LED::LightPixel(255, 255, *wxBLACK, px);
    EXPECT_EQ(px[0], 204);  // alpha 0.6 b + 0.2 s
    EXPECT_EQ(px[1], 51);   // a black light shows only the shine at a fifth
    EXPECT_EQ(px[3], 51);
    // Without shine, a full green light gives 255 * 0.6 = 153 in px[2] and 0 in px[1]. The
    // channels are thus already scaled by the body's share and must not be multiplied by alpha
    // again.
    LED::LightPixel(255, 0, wxColour(0, 255, 0), px);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 153);
    Stage s;
    auto* on = new LED(s.panel, wxID_ANY, true);
    on->SetForegroundColour(wxColour(80, 220, 80));
    auto* off = new LED(s.panel, wxID_ANY, false);
    s.sizer->Add(on, 0, wxALL, 6);
    s.sizer->Add(off, 0, wxALL, 6);
    s.Show();
    EXPECT_EQ(on->GetBestSize(), wxSize(15, 15));
    tlv::test::SaveScreenshot(s.panel, "led");
}

TEST(SizerPosition, KeepsItsMarkerSize) {
    Stage s;
    auto* marker = new SizerPosition(s.panel, wxSize(40, 12), true);
    // The window itself takes no width, while the requested 40 x 12 stays available from
    // GetMarkerSize. Code that needs the marker's dimensions cannot use GetSize.
    EXPECT_EQ(marker->GetSize(), wxSize(0, 12));
    EXPECT_EQ(marker->GetMarkerSize(), wxSize(40, 12));
    marker->Move(100, 0);
    // This move goes back to the left, so the test would fail if the marker kept the largest
    // position it had been given.
    marker->Move(60, 0);
    EXPECT_EQ(marker->GetPosition().x, 60);
}

TEST(ShadowLabel, LongLabelsUseTheSmallerFont) {
    Stage s;
    // A background one pixel wide and as tall as the labels, with a grey that rises from 40 in the
    // top row to 93 in the bottom one.
    wxImage background(1, 54);
    for (int y = 0; y < 54; ++y) background.SetRGB(0, y, 40 + y, 40 + y, 40 + y);
    auto* wide = new ShadowLabel(s.panel, wxID_ANY, "Tonal contrast", "", background, wxColour(158, 158, 158),
                                 wxColour(28, 28, 28), wxPoint(0, -1), wxSize(300, 54));
    // Same height and colours as the wide label; the longer text in 90 pixels instead of 300 is
    // what brings the font from 15 pixels down to 12.
    auto* narrow = new ShadowLabel(s.panel, wxID_ANY, "A rather long filter name", "", background,
                                   wxColour(158, 158, 158), wxColour(28, 28, 28), wxPoint(0, -1), wxSize(90, 54));
    s.sizer->Add(wide, 0, wxALL, 6);
    s.sizer->Add(narrow, 0, wxALL, 6);
    s.Show();
    tlv::test::PumpPending();
    EXPECT_EQ(wide->GetLabelPixelHeight(), 15);
    EXPECT_EQ(narrow->GetLabelPixelHeight(), 12);
    tlv::test::SaveScreenshot(s.panel, "shadowlabel");
}

TEST(StaticLayoutText, BestSizeIsTheRenderedText) {
    Stage s;
    auto* text = new StaticLayoutText(s.panel, wxID_ANY, "Language", wxColour(200, 200, 200));
    s.sizer->Add(text, 0, wxALL, 6);
    s.Show();
    ASSERT_TRUE(text->GetTextBitmap().IsOk());
    // Compared with the bitmap's own size instead of fixed numbers, because the width of rendered
    // text depends on the fonts installed.
    EXPECT_EQ(text->GetBestSize(), text->GetTextBitmap().GetSize());
}

TEST(Twirler, ClicksSendTwoIdenticalEventsAndOnlyTheHeaderToggles) {
    Stage s;
    auto* section = new Twirler(s.panel, 300, 22);
    // The content is created as a child of the section before Build receives it.
    auto* content = new wxPanel(section, wxID_ANY, wxDefaultPosition, wxSize(200, 80));
    content->SetBackgroundColour(wxColour(70, 70, 70));
    section->Build("Advanced", content, nullptr, false, false, true);
    s.sizer->Add(section, 0, wxALL | wxEXPAND, 6);
    Recorder<wxBookCtrlEvent> changed(s.panel, wxEVT_NOTEBOOK_PAGE_CHANGED);
    s.Show();
    EXPECT_FALSE(section->IsOpen());
    tlv::test::SaveScreenshot(s.panel, "twirler-closed");
    TwirlerButton* header = section->GetHeader();
    Click(header, 5, 5);
    EXPECT_TRUE(section->IsOpen());
    EXPECT_TRUE(header->GetValue());
    // Lays the panel out again so that the sizer has given the opened section its new height
    // before it is measured.
    s.panel->Layout();
    EXPECT_GE(section->GetSize().y, 80);  // the content takes its room
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(s.panel, "twirler-open");
    Click(header, 5, 5);
    EXPECT_FALSE(section->IsOpen());
    // One event for opening and one for closing. Both carry selection 0 and old selection 1, so a
    // handler cannot read the direction from the event and has to ask IsOpen.
    ASSERT_EQ(changed.size(), 2u);
    for (const wxBookCtrlEvent& e : changed.events) {
        EXPECT_EQ(e.GetId(), 300);
        EXPECT_EQ(e.GetSelection(), 0);
        EXPECT_EQ(e.GetOldSelection(), 1);
    }
    // A click event from another child does not toggle.
    wxCommandEvent other(wxEVT_BUTTON, 1001);
    section->GetEventHandler()->ProcessEvent(other);
    EXPECT_FALSE(section->IsOpen());
    EXPECT_FALSE(header->AcceptsFocusFromKeyboard());
    EXPECT_FALSE(section->AcceptsFocusFromKeyboard());

    // Closed with fit: its minimum is the header row and the spacers.
    auto* fitted = new Twirler(s.panel, 301, 22);
    auto* hidden = new wxPanel(fitted, wxID_ANY, wxDefaultPosition, wxSize(200, 300));
    fitted->BuildSimple("Details", hidden, true, false);
    // The content is 300 pixels tall but must not count while the section is closed: the minimum
    // height is the header's best height plus 5.
    EXPECT_EQ(fitted->GetMinSize().y, fitted->GetHeader()->GetBestSize().y + 5);
    // SetOpen is silent; without content it only sets the header.
    fitted->SetOpen(true);
    EXPECT_TRUE(fitted->IsOpen());
    // The recorder listens on the panel, which is also the parent of fitted, so an event from
    // SetOpen would have raised the count above 2.
    EXPECT_EQ(changed.size(), 2u);
    auto* empty = new Twirler(s.panel, 302, 22);
    empty->BuildSimple("Nothing", nullptr, false, false);
    empty->SetOpen(true);
    // Here the two states part: the header reports true while IsOpen stays false. The header's
    // value therefore does not tell whether a section is showing content.
    EXPECT_TRUE(empty->GetHeader()->GetValue());
    EXPECT_FALSE(empty->IsOpen());
}

TEST(RadioButtonGroup, OptionsSizeSelectionAndPushes) {
    Stage s;
    wxArrayString labels;
    labels.Add("Linear");
    labels.Add("Radial");
    auto* group = new RadioButtonGroup(s.panel, 88, 2, labels, wxArrayString());
    s.sizer->Add(group, 0, wxALL, 6);
    Recorder<> events(s.panel, wxEVT_RADIOBOX);
    s.Show();
    // OptionX accepts the index one past the last option and returns the right edge of the group,
    // which must equal its width.
    EXPECT_EQ(group->GetSize().x, group->OptionX(2));
    const int second = group->OptionX(1) + 3;
    Mouse(group, wxEVT_LEFT_DOWN, second, 3);
    Mouse(group, wxEVT_LEFT_UP, 3, 3);  // released elsewhere: nothing
    EXPECT_EQ(group->GetSelection(), 0);
    EXPECT_EQ(events.size(), 0u);
    Click(group, second, 3);
    EXPECT_EQ(group->GetSelection(), 1);
    ASSERT_EQ(events.size(), 1u);
    DynamicControlInterface* dci = group;
    const int zero = 0;
    dci->SetValue("f.shape", 1, &zero);  // the group's event and one more to the parent
    EXPECT_EQ(group->GetSelection(), 0);
    // The click above left one event. Setting the value through the interface adds two, so a
    // listener on the parent hears that single change twice.
    EXPECT_EQ(events.size(), 3u);
    group->Disable();
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(s.panel, "radiobuttongroup");
}
