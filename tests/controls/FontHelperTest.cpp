// The font helper gives the layouts' pixel heights in an installed face, and a window
// drawn with it can be read back from the screen (the GUI test support works).
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "controls/FontHelper.h"
#include "support/GuiTest.h"

TEST(FontHelper, ArialMapsToTheMetricTwinAndNegativeHeightsAreMagnitudes) {
    EXPECT_EQ(FontHelper::InstalledFace("Arial"), "Liberation Sans");
    EXPECT_EQ(FontHelper::InstalledFace("arial"), "Liberation Sans");
    EXPECT_EQ(FontHelper::InstalledFace("Liberation Mono"), "Liberation Mono");
    const wxFont down = FontHelper::MakeFont(-13), up = FontHelper::MakeFont(13);
    ASSERT_TRUE(down.IsOk());
    EXPECT_EQ(down.GetPixelSize().GetHeight(), up.GetPixelSize().GetHeight());
    EXPECT_EQ(FontHelper::MakeFont(13, true).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(FontHelper::DefaultControlFont().GetFaceName(), "Liberation Sans");
}

TEST(FontHelper, TextInTheDefaultFontReadsBackFromTheScreen) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "font", wxPoint(20, 20), wxSize(200, 60));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(53, 53, 53));
    panel->Bind(wxEVT_PAINT, [panel](wxPaintEvent&) {
        wxPaintDC dc(panel);
        dc.SetFont(FontHelper::DefaultControlFont());
        dc.SetTextForeground(wxColour(223, 223, 223));
        dc.DrawText("Brightness 0.5", 8, 8);
    });
    frame->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return panel->IsShownOnScreen(); }));
    const wxImage shot = tlv::test::CaptureWindow(panel);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetRed(190, 50), 53);  // background away from the text
    int lit = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 100; ++x) lit += shot.GetRed(x, y) > 150;
    EXPECT_GT(lit, 40);  // the glyphs are there
    EXPECT_FALSE(tlv::test::SaveScreenshot(shot, "font-helper").empty());
    frame->Destroy();
}
