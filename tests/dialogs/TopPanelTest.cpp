// The tool-bar strip keeps its 24-pixel height in any layout and shows its gradient rows
// across its own width only.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "dialogs/TopPanel.h"
#include "support/GuiTest.h"

namespace {
// Lays out two strips in a frame, one stretched to its width and one 150 wide, and checks that
// both come out 24 pixels high although more is asked for. A capture of the wide strip is then
// compared with this table, one grey level for each row from the top, and a capture of the frame
// is sampled around the narrow strip for painting outside its bounds.
const int kRows[24] = {29, 64, 53, 53, 53, 53, 53, 52, 52, 52, 52, 52, 51, 51, 51, 50, 50, 50, 50, 49, 49, 47, 49, 46};
}

TEST(TopPanel, KeepsItsHeightAndPaintsTheGradientAcrossItsWidth) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "top panel", wxPoint(30, 30), wxSize(420, 120));
    // Far lighter than any row of the strip, so its painting would show up in the samples taken
    // outside it.
    frame->SetBackgroundColour(wxColour(200, 200, 200));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new TopPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(-1, 60));
    // A child wider than the strip: the strip still paints only its own width.
    auto* narrow = new TopPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(150, 40));
    // Reaches to x 180, 30 past the strip's own edge at 150.
    auto* child = new wxPanel(narrow, wxID_ANY, wxPoint(140, 4), wxSize(40, 16));
    child->SetBackgroundColour(wxColour(120, 120, 120));
    sizer->Add(top, 0, wxEXPAND);
    sizer->Add(narrow, 0);
    sizer->AddStretchSpacer(1);
    frame->SetSizer(sizer);
    frame->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return top->IsShownOnScreen(); }));
    frame->Layout();
    tlv::test::PumpPending();

    EXPECT_EQ(top->GetSize().GetHeight(), 24);
    EXPECT_EQ(narrow->GetSize().GetHeight(), 24);
    EXPECT_EQ(top->GetSize().GetWidth(), frame->GetClientSize().GetWidth());
    top->SetSize(-1, -1, 300, 80);
    EXPECT_EQ(top->GetSize().GetHeight(), 24);
    // Gives the strip the frame's width again after the 300 just set, before it is captured.
    frame->Layout();
    EXPECT_FALSE(top->AcceptsFocus());

    const wxImage shot = tlv::test::CaptureWindow(top);
    ASSERT_TRUE(shot.IsOk());
    ASSERT_EQ(shot.GetHeight(), 24);
    for (int y = 0; y < 24; ++y)
        for (int x : {0, shot.GetWidth() / 2, shot.GetWidth() - 1}) {
            EXPECT_EQ(shot.GetRed(x, y), kRows[y]) << x << "," << y;
            EXPECT_EQ(shot.GetBlue(x, y), kRows[y]) << x << "," << y;
        }
    const wxImage frameShot = tlv::test::CaptureWindow(frame);
    // Row 30 is past the 24 the strip may take but inside the 40 it was asked for.
    const wxPoint below = frame->ScreenToClient(narrow->GetScreenPosition()) + wxPoint(0, 30);
    ASSERT_TRUE(frameShot.IsOk());
    EXPECT_EQ(frameShot.GetRed(below.x + 5, below.y), 200);  // the frame shows below the strip
    const wxPoint right = frame->ScreenToClient(narrow->GetScreenPosition()) + wxPoint(185, 12);
    EXPECT_EQ(frameShot.GetRed(right.x, right.y), 200);       // nothing painted beyond its width
    EXPECT_FALSE(tlv::test::SaveScreenshot(frameShot, "top-panel").empty());
    frame->Destroy();
}
