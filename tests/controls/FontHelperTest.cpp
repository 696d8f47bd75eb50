// The font helper gives the layouts' pixel heights in an installed face, at the desktop's text
// size, and a window drawn with it can be read back from the screen (the GUI test support works).
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>

#include "controls/DesktopSettings.h"
#include "controls/FontHelper.h"
#include "support/DesktopTextSize.h"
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

// At the desktop's usual 96 dpi each font is the one the toolkit makes for that pixel height
// itself, so that every window is drawn as before, to the pixel.
TEST(FontHelper, AtNinetySixDpiEachFontIsTheToolkitsOwnForThatPixelHeight) {
    const tlv::test::DesktopTextSize usual(96);
    ASSERT_EQ(DesktopSettings::TextResolution(), 96.0);
    for (int height = 6; height <= 24; ++height)
        for (const int style : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << height << " px, style " << style);
            wxFontInfo info(wxSize(0, height));
            info.FaceName("Liberation Sans").Family(wxFONTFAMILY_SWISS);
            if (style == 1) info.Bold();
            if (style == 2) info.Italic();
            const wxFont theirs(info), ours = FontHelper::MakeFont(height, style == 1, "Arial", style == 2);
            EXPECT_EQ(ours.GetNativeFontInfoDesc(), theirs.GetNativeFontInfoDesc());
        }
    EXPECT_EQ(FontHelper::MakePointFont(11, true).GetNativeFontInfoDesc(),
              wxFont(wxFontInfo(11).Bold().FaceName("Liberation Sans")).GetNativeFontInfoDesc());
    EXPECT_EQ(FontHelper::Scaled(15), 15);
}

// Larger desktop text (Xft.dpi, the desktop's "large text") makes each of our fonts that much
// larger, as GTK's own; a resolution below 96 (GDK_DPI_SCALE=0.5 beside GDK_SCALE=2 where the
// server's Xft.dpi stayed 96) leaves them as at 96 dpi. The toolkit's own pixel sizes hold the
// height whatever the desktop asks, and at 144 dpi round 11 px down to 10.
TEST(FontHelper, FontsFollowTheDesktopsTextSize) {
    struct Row {
        double dpi, scale;
    };
    for (const Row row : {Row{96, 1.0}, Row{120, 1.25}, Row{144, 1.5}, Row{192, 2.0}, Row{48, 1.0}}) {
        SCOPED_TRACE(testing::Message() << row.dpi << " dpi");
        const tlv::test::DesktopTextSize size(row.dpi);
        ASSERT_EQ(DesktopSettings::TextResolution(), row.dpi);
        EXPECT_EQ(FontHelper::TextScale(), row.scale);
        EXPECT_EQ(FontHelper::Scaled(15), int(std::ceil(15 * row.scale)));
        for (const int height : {9, 11, 15}) {
            wxScreenDC dc;
            dc.SetFont(FontHelper::MakeFont(height));
            const int line = dc.GetCharHeight();
            // The line of a whole number of points at most `height` high at 96 dpi, scaled.
            EXPECT_LE(line, std::lround(height * row.scale) + 1) << height << " px";
            EXPECT_GE(line, std::lround((height - 2) * row.scale)) << height << " px";
            const wxSize text = dc.GetTextExtent("Brightness 0.5");
            dc.SetFont(FontHelper::MakeFont(height, true));
            EXPECT_GE(dc.GetTextExtent("Brightness 0.5").x, text.x) << "bold is no narrower";
        }
        wxScreenDC dc;
        dc.SetFont(FontHelper::MakePointFont(11));
        EXPECT_NEAR(dc.GetCharHeight(), 17 * row.scale, 2.0) << "11 points";
    }
}
