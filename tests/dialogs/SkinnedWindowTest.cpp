// The skinned frame and dialog: their shape, what a resize repaints, what a move records,
// and where a press drags the window.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "dialogs/SkinnedWindow.h"
#include "support/GuiTest.h"

namespace {

const int kCurve[11] = {0, 2, 4, 6, 7, 8, 8, 9, 9, 10, 10};

void Mouse(wxWindow* window, wxEventType type, const wxPoint& p, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(p);
    event.m_leftDown = leftDown;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

bool Covers(const std::vector<wxRect>& rects, const wxRect& r) {
    for (const wxRect& q : rects)
        if (q == r) return true;
    return false;
}

wxBitmap Logo() {
    wxBitmap bitmap(20, 20, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(200, 60, 40)));
    dc.Clear();
    return bitmap;
}

}  // namespace

TEST(SkinnedWindow, ShapeCurvesTheTopAndCutsThreePixelsPerBottomCorner) {
    for (const WindowSkin* skin : {&WindowSkin::Large(), &WindowSkin::Dialog()}) {
        const int w = 120, h = 90;
        const wxRegion shape = window_chrome::Shape(*skin, w, h);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const bool inside = x >= 11 - kCurve[y];
                EXPECT_EQ(shape.Contains(x, y) == wxInRegion, inside) << "left " << x << "," << y;
                EXPECT_EQ(shape.Contains(w - 1 - x, y) == wxInRegion, inside) << "right " << x << "," << y;
            }
        EXPECT_EQ(shape.Contains(11, 0), wxInRegion);
        EXPECT_EQ(shape.Contains(0, 11), wxInRegion);
        for (const wxPoint p : {wxPoint(0, h - 2), wxPoint(0, h - 1), wxPoint(1, h - 1), wxPoint(w - 1, h - 2),
                                wxPoint(w - 1, h - 1), wxPoint(w - 2, h - 1)})
            EXPECT_EQ(shape.Contains(p), wxOutRegion) << p.x << "," << p.y;
        for (const wxPoint p : {wxPoint(1, h - 2), wxPoint(2, h - 1), wxPoint(0, h - 3), wxPoint(w - 2, h - 2),
                                wxPoint(w - 3, h - 1), wxPoint(w - 1, h - 3)})
            EXPECT_EQ(shape.Contains(p), wxInRegion) << p.x << "," << p.y;
    }
    // The 3 x 3 bottom corner pictures are transparent exactly where the shape is cut.
    const wxImage corner = WindowSkin::Large().bottomLeft.ConvertToImage();
    ASSERT_TRUE(corner.HasMask());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(corner.IsTransparent(x, y), x < y) << x << "," << y;
}

TEST(SkinnedWindow, ResizeRepaintsOnlyTheStripsThatChanged) {
    const WindowSkin& skin = WindowSkin::Dialog();
    const int th = skin.TitleHeight();
    // Height only: nothing in the title row.
    for (const wxRect& r : window_chrome::ResizeRefresh(skin, {300, 200}, 300, 260)) EXPECT_GE(r.y, th);
    EXPECT_EQ(window_chrome::ResizeRefresh(skin, {300, 200}, 300, 260),
              std::vector<wxRect>{wxRect(0, 197, 300, 3)});
    // Wider: the old right corner and the old right strip (and the bottom strip, whose right
    // end moved).
    const auto wider = window_chrome::ResizeRefresh(skin, {300, 200}, 360, -1);
    EXPECT_EQ(wider, (std::vector<wxRect>{wxRect(288, 0, 12, 26), wxRect(297, 26, 3, 174), wxRect(0, 197, 360, 3)}));
    EXPECT_EQ(window_chrome::ResizeRefresh(skin, {300, 200}, 250, 200),
              (std::vector<wxRect>{wxRect(247, 0, 3, 200), wxRect(0, 197, 250, 3)}));
    EXPECT_TRUE(window_chrome::ResizeRefresh(skin, {300, 200}, -1, -1).empty());
}

TEST(SkinnedWindow, DialogDragsFromAnywhereAndMovesOnlyRecordTheRect) {
    auto* dialog = new DialogBase;
    ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, Logo(), "Dialog title", 1, wxPoint(100, 100), wxSize(360, 220)));
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxPanel(dialog, wxID_ANY);
    inner->SetBackgroundColour(wxColour(233, 233, 233));
    content->Add(inner, 1, wxEXPAND);
    dialog->SetContentSizer(content);
    dialog->Layout();
    dialog->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    tlv::test::PumpPending();
    EXPECT_FALSE(dialog->IsIconized());
    EXPECT_NE(dialog->GetTitleText(), nullptr);
    EXPECT_EQ(inner->GetRect(), wxRect(3, 26, 354, 191));

    // A move records the rectangle and repaints nothing.
    dialog->Move(140, 120);
    EXPECT_TRUE(dialog->LastResizeRefresh().empty());
    EXPECT_EQ(dialog->GetStoredRect(), wxRect(140, 120, 360, 220));
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return dialog->GetScreenPosition() == wxPoint(140, 120); }));

    // Pressed on its own surface (below the title row too), the dialog follows the pointer.
    Mouse(dialog, wxEVT_LEFT_DOWN, {200, 210}, true);
    EXPECT_TRUE(dialog->IsDragging());
    Mouse(dialog, wxEVT_MOTION, {230, 190}, true);
    EXPECT_EQ(dialog->GetPosition(), wxPoint(170, 100));
    EXPECT_EQ(dialog->GetStoredRect().GetPosition(), wxPoint(170, 100));
    Mouse(dialog, wxEVT_LEFT_UP, {230, 190}, false);
    EXPECT_FALSE(dialog->IsDragging());

    // Other test programs share the display: come to the top before reading pixels back.
    dialog->Raise();
    tlv::test::PumpPending();
    const wxImage shot = tlv::test::CaptureWindow(dialog);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetRed(0, 100), 189);    // outer column of the left strip
    EXPECT_EQ(shot.GetRed(100, 1), 255);    // second row of the dialog title gradient
    EXPECT_EQ(shot.GetGreen(100, 219), 193);  // bottom row of the dialog's bottom strip
    tlv::test::SaveScreenshot(shot, "dialog-base");

    // Losing the capture ends the drag: the next motion does nothing.
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return dialog->GetScreenPosition() == wxPoint(170, 100); }));
    Mouse(dialog, wxEVT_LEFT_DOWN, {50, 50}, true);
    ASSERT_TRUE(dialog->IsDragging());
    wxMouseCaptureLostEvent lost(dialog->GetId());
    dialog->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(dialog->IsDragging());
    Mouse(dialog, wxEVT_MOTION, {90, 90}, true);
    EXPECT_EQ(dialog->GetPosition(), wxPoint(170, 100));
    if (dialog->HasCapture()) dialog->ReleaseMouse();
    dialog->Destroy();
}

TEST(SkinnedWindow, FrameDragsOnlyByItsTitleRowOffTheIcon) {
    auto* frame = new FrameBase;
    ASSERT_TRUE(frame->Create(Logo(), "frame", wxPoint(0, 0), wxSize(300, 200)));
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxPanel(frame, wxID_ANY);
    inner->SetBackgroundColour(wxColour(53, 53, 53));
    content->Add(inner, 1, wxEXPAND);
    frame->SetContentSizer(content);
    frame->SetSize(60, 50, 420, 260);
    // A grown size repaints the old right corner and strip.
    EXPECT_TRUE(Covers(frame->LastResizeRefresh(), wxRect(300 - 12, 0, 12, 30)));
    frame->Layout();
    frame->Show();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    tlv::test::PumpPending();

    // Where it was put: the drag below moves it from there.
    const wxPoint start(60, 50);
    ASSERT_EQ(frame->GetPosition(), start);
    // On the icon (13..33 in the title row): no move.
    Mouse(frame, wxEVT_LEFT_DOWN, {20, 10}, true);
    Mouse(frame, wxEVT_MOTION, {60, 30}, true);
    Mouse(frame, wxEVT_LEFT_UP, {60, 30}, false);
    EXPECT_EQ(frame->GetPosition(), start);
    // Below the title row: no move.
    Mouse(frame, wxEVT_LEFT_DOWN, {200, 100}, true);
    Mouse(frame, wxEVT_MOTION, {240, 130}, true);
    Mouse(frame, wxEVT_LEFT_UP, {240, 130}, false);
    EXPECT_EQ(frame->GetPosition(), start);
    // In the title row off the icon: follows the pointer.
    Mouse(frame, wxEVT_LEFT_DOWN, {200, 12}, true);
    Mouse(frame, wxEVT_MOTION, {230, 32}, true);
    Mouse(frame, wxEVT_LEFT_UP, {230, 32}, false);
    EXPECT_EQ(frame->GetPosition(), start + wxPoint(30, 20));
    EXPECT_EQ(frame->GetStoredRect(), wxRect(start + wxPoint(30, 20), wxSize(420, 260)));

    ASSERT_TRUE(tlv::test::PumpUntil([&] { return frame->GetScreenPosition() == start + wxPoint(30, 20); }));
    frame->Raise();
    tlv::test::PumpPending();
    const wxImage shot = tlv::test::CaptureWindow(frame);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetRed(200, 0), 189);  // the title's top outline
    EXPECT_EQ(shot.GetRed(200, 12), 230);
    EXPECT_EQ(shot.GetRed(419, 100), 189);  // outer column of the right strip
    EXPECT_EQ(shot.GetRed(20, 15), 200);   // the icon
    tlv::test::SaveScreenshot(shot, "frame-base");
    frame->Destroy();
}
