// The navigator's frame (clicks, drags, clamping, drawing) and the navigator itself: its
// modes, the loupe's pin states, following the main preview and panning it.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "controls/IconicButton.h"
#include "controls/Localization.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewChildNavigatorRect.h"
#include "preview/PreviewTestSupport.h"
#include "support/GuiTest.h"

using tlv::test::PlaneHost;
using tlv::test::PumpPending;
using tlv::test::PumpUntil;
using tlv::test::SaveScreenshot;

namespace {

struct Notice {
    int code;
    int update;
    wxRect rect;
};

class Recorder : public PreviewUpdateListener {
public:
    void OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& e, PreviewChildObject*, const wxRect& r) override {
        const auto* u = dynamic_cast<const PreviewChildEventUpdate*>(&e);
        heard.push_back({e.GetCode(), u ? int(u->GetUpdate()) : -1, r});
    }
    std::vector<Notice> heard;
};

// The navigator's view: the whole image from drawing (0, 0).
PreviewViewInfo WholeImage(int num, int den, wxRect image = wxRect(0, 0, 400, 300)) {
    PreviewViewInfo v;
    v.imageRect = image;
    v.visibleRect = image;
    v.num = num;
    v.den = den;
    return v;
}

}  // namespace

TEST(NavigatorRect, ClickOutsideLandsFlushThenDrags) {
    PreviewChildObjectList list(0, "");
    Recorder rec;
    list.AddListener(&rec);
    const wxRect image(0, 0, 400, 300);
    auto* frame = new PreviewChildNavigatorRect(&list, image, wxFont(), wxRect(10, 10, 100, 80), image, *wxRED);
    EXPECT_EQ(frame->GetHitPart(), -1);
    const PreviewViewInfo v = WholeImage(1, 2);  // 200 x 150 drawing
    EXPECT_TRUE(frame->HitTest({0, 0}, v, false));
    EXPECT_TRUE(frame->HitTest({199, 149}, v, false));
    rec.heard.clear();
    frame->OnLeftDown({195, 20}, v, nullptr, false);  // image x 390: centred would pass the edge
    EXPECT_EQ(frame->GetVisibleRect(), wxRect(300, 0, 100, 80));
    ASSERT_EQ(rec.heard.size(), 2u);
    EXPECT_EQ(rec.heard[0].code, 1);
    EXPECT_EQ(rec.heard[0].update, 0);
    EXPECT_EQ(rec.heard[0].rect, wxRect(10, 10, 100, 80).Union(wxRect(300, 0, 100, 80)));
    EXPECT_EQ(rec.heard[1].code, 5);
    EXPECT_EQ(frame->GetHitPart(), 1);
    frame->OnDrag({185, 30}, v, nullptr);  // 20 image pixels left, 20 down
    EXPECT_EQ(frame->GetVisibleRect(), wxRect(280, 20, 100, 80));
    ASSERT_EQ(rec.heard.size(), 3u);
    EXPECT_EQ(rec.heard[2].code, 1);
    EXPECT_EQ(rec.heard[2].update, 1);
    frame->OnLeftUp({185, 30}, v, nullptr, false);
    EXPECT_EQ(rec.heard.size(), 3u);  // the release sends nothing

    // A frame wider than the image ends left of its origin.
    frame->SetVisibleRect(wxRect(0, 0, 500, 80));
    frame->OnLeftDown({5, 100}, v, nullptr, false);  // below the frame
    EXPECT_EQ(frame->GetVisibleRect().x, 399 - 500 + 1);

    // Same rectangle: nothing; another: the union.
    rec.heard.clear();
    frame->SetVisibleRect(frame->GetVisibleRect());
    EXPECT_TRUE(rec.heard.empty());
    const wxRect old = frame->GetVisibleRect();
    frame->SetVisibleRect(wxRect(50, 60, 100, 80));
    ASSERT_EQ(rec.heard.size(), 1u);
    EXPECT_EQ(rec.heard[0].rect, old.Union(wxRect(50, 60, 100, 80)));
    list.RemoveListener(&rec);
}

TEST(NavigatorRect, DrawsShadeFrameAndClearInside) {
    PreviewChildObjectList list(0, "");
    const wxRect image(0, 0, 40, 30);
    auto* frame = new PreviewChildNavigatorRect(&list, image, wxFont(), wxRect(10, 5, 10, 10), image, *wxRED);
    const PreviewViewInfo v = WholeImage(3, 1, image);
    // At 3:1 the far corner covers the last pixel's whole square: 2 pixels beyond its mapping.
    EXPECT_EQ(PreviewChildNavigatorRect::DrawingBottomRight(frame->GetVisibleRect(), v), wxPoint(19 * 3 + 2, 14 * 3 + 2));
    wxBitmap bitmap(120, 90, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        frame->Draw(dc, wxRect(0, 0, 120, 90), v, false, false, true);
    }
    const wxImage shot = bitmap.ConvertToImage();
    EXPECT_NEAR(shot.GetGreen(2, 2), 191, 2);  // black at alpha 64 over white
    EXPECT_EQ(shot.GetRed(30, 20), 255);       // the frame (alpha 255) in its colour
    EXPECT_EQ(shot.GetGreen(30, 20), 0);
    EXPECT_EQ(shot.GetRed(59, 44), 255);  // its far corner
    EXPECT_EQ(shot.GetGreen(59, 44), 0);
    EXPECT_EQ(shot.GetGreen(40, 30), 255);  // clear inside (alpha 0)
    EXPECT_NEAR(shot.GetGreen(61, 30), 191, 2);
}

namespace {

struct NavFixture {
    NavFixture(int width = 800, int height = 600) : host(width, height, kModeRGB) {
        for (int c = 0; c < 3; ++c) host.Fill(c, [](int x, int y) { return unsigned((x / 20 + y / 20) % 2 ? 90 : 170); });
        frame = new wxFrame(nullptr, wxID_ANY, "navigator", wxPoint(10, 10), wxSize(520, 320));
        main = new Preview(frame, wxID_ANY, 1, 1, 0, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0, wxPoint(0, 0), wxSize(400, 300), false, 0, false, 0, nullptr);
        nav = new Navigator(frame, wxID_ANY, 1002, wxPoint(405, 0), wxSize(100, 186), &host.record, nullptr, nullptr,
                            nullptr, nullptr, "Main.View", nullptr, nullptr, &names, false);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(main, 0, wxALL, 0);
        row->Add(nav, 0, wxLEFT, 5);
        frame->SetSizer(row);
        main->SetNavigator(nav);
        nav->SetMainPreview(main);
        frame->Show();
        frame->Layout();
        PumpPending();
    }
    ~NavFixture() {
        frame->Destroy();
        PumpPending();
    }
    // Until the loupe's tiles are done and the screen shows its picture (the image's 90 or
    // 170, not the background) inside its pane: the loupe draws some events after it moved.
    bool LoupeShowsPicture() {
        Preview* loupe = nav->GetPreview();
        const wxPoint at = loupe->GetPaneRect(1).GetTopLeft() + wxPoint(10, 10);
        return PumpUntil([&] {
            for (const auto& t : loupe->GetTiles())
                if (t->IsRendering()) return false;
            const wxImage shot = tlv::test::CaptureWindow(loupe);
            const int grey = shot.IsOk() ? shot.GetGreen(at.x, at.y) : -1;
            return grey == 90 || grey == 170;
        });
    }
    void Mouse(Preview* p, wxEventType type, wxPoint at) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetEventObject(p);
        p->GetEventHandler()->ProcessEvent(e);
    }
    PlaneHost host;
    ControlIdNames names;
    wxFrame* frame = nullptr;
    Preview* main = nullptr;
    Navigator* nav = nullptr;
};

}  // namespace

TEST(Navigator, StartsAsNavigatorAndIgnoresLoupeCallsThere) {
    NavFixture f;
    EXPECT_FALSE(f.nav->IsLoupeMode());
    EXPECT_TRUE(f.nav->IsFollowing());
    EXPECT_FALSE(f.nav->IsPinned());
    EXPECT_FALSE(f.nav->GetPinButton()->IsShown());
    EXPECT_EQ(f.names[f.nav->GetPinButton()->GetId()], "Main.View.Pin");
    ASSERT_NE(f.nav->GetNavigatorRect(), nullptr);
    EXPECT_EQ(f.nav->GetNavigatorRect()->GetVisibleRect(), f.main->GetVisibleRect());
    EXPECT_EQ(f.nav->GetPreview()->GetTool(), PreviewTools::kNone);
    f.nav->SetFollow(false);
    f.nav->PinByClick();
    f.nav->FollowPoint(f.main, {10, 10});
    f.nav->SetLoupeCursors("pin", wxImage(), wxImage(), 1, 1, 1, 1);
    EXPECT_TRUE(f.nav->IsFollowing());
    EXPECT_FALSE(f.nav->IsPinnedByClick());
    EXPECT_EQ(f.nav->GetPreview()->GetMarker(), wxPoint(400, 300));  // only the creation's centring
    EXPECT_EQ(f.nav->GetPreview()->GetTool(), PreviewTools::kNone);
    SaveScreenshot(f.frame, "navigator_mode");
}

TEST(Navigator, FrameFollowsTheMainViewAndDraggingItScrolls) {
    NavFixture f;
    PreviewChildNavigatorRect* rect = f.nav->GetNavigatorRect();
    f.main->ScrollTo(500, 400, 0x900);
    EXPECT_EQ(rect->GetVisibleRect(), f.main->GetVisibleRect());
    const wxRealPoint centre = f.main->GetViewCentre();
    EXPECT_NEAR(centre.x, 500, 1);  // not scrolled back by its own frame
    EXPECT_NEAR(centre.y, 400, 1);

    // Drag the frame in the navigator: the main view follows.
    Preview* small = f.nav->GetPreview();
    int num = 0, den = 0;
    small->GetZoom(&num, &den);
    const wxRect pane = small->GetPaneRect(1);
    const wxPoint inside = pane.GetTopLeft() + wxPoint(500 * num / den, 400 * num / den);
    f.Mouse(small, wxEVT_MOTION, inside);
    f.Mouse(small, wxEVT_LEFT_DOWN, inside);
    f.Mouse(small, wxEVT_MOTION, inside - wxPoint(20, 10));
    f.Mouse(small, wxEVT_LEFT_UP, inside - wxPoint(20, 10));
    EXPECT_NEAR(f.main->GetViewCentre().x, 500 - 20 * den / num, 2);
    EXPECT_NEAR(f.main->GetViewCentre().y, 400 - 10 * den / num, 2);
    EXPECT_EQ(rect->GetVisibleRect(), f.main->GetVisibleRect());
    PumpPending();
    SaveScreenshot(f.frame, "navigator_dragged");
}

TEST(Navigator, LoupeStatesFollowArmPinAndFollowAgain) {
    NavFixture f;
    f.nav->SetLoupeMode(false, false);  // unchanged
    EXPECT_NE(f.nav->GetNavigatorRect(), nullptr);
    f.nav->SetLoupeMode(true, false);
    EXPECT_TRUE(f.nav->IsLoupeMode());
    EXPECT_EQ(f.nav->GetNavigatorRect(), nullptr);
    EXPECT_TRUE(f.nav->GetPinButton()->IsShown());
    IconicButton* pin = f.nav->GetPinButton();
    const wxString lock = Translate("@CommonCtrl.Loupe.LockLoupe"), unlock = Translate("@CommonCtrl.Loupe.UnlockLoupe");
    EXPECT_FALSE(pin->GetValue());
    EXPECT_EQ(pin->GetToolTipText(), lock);

    // Following: every point of the main preview centres the loupe.
    f.nav->FollowPoint(f.main, {600, 450});
    EXPECT_EQ(f.nav->GetLoupeCentre(), wxPoint(600, 450));
    EXPECT_NEAR(f.nav->GetPreview()->GetViewCentre().x, 600, 1);
    f.nav->FollowPoint(f.nav->GetPreview(), {10, 10});  // not the main preview
    EXPECT_EQ(f.nav->GetLoupeCentre(), wxPoint(600, 450));
    EXPECT_TRUE(f.LoupeShowsPicture());
    SaveScreenshot(f.frame, "loupe_following");

    // Armed: the pin is down, still following, until the click that places it.
    f.nav->UpdateViewMode();
    f.nav->PinByClick();
    EXPECT_TRUE(f.nav->IsPinnedByClick());
    EXPECT_TRUE(pin->GetValue());
    EXPECT_EQ(pin->GetToolTipText(), unlock);
    EXPECT_FALSE(f.nav->IsPinned());
    PumpPending();
    SaveScreenshot(f.frame, "loupe_armed");
    f.nav->FollowPoint(f.main, {300, 200});
    f.nav->SetFollow(false);
    EXPECT_TRUE(f.nav->IsPinned());
    EXPECT_FALSE(f.nav->IsPinnedByClick());
    EXPECT_TRUE(pin->GetValue());
    EXPECT_EQ(pin->GetToolTipText(), unlock);

    // Pinned: the loupe stays, only its marker moves.
    const wxRealPoint held = f.nav->GetPreview()->GetViewCentre();
    f.nav->FollowPoint(f.main, {320, 210});
    EXPECT_EQ(f.nav->GetPreview()->GetMarker(), wxPoint(320, 210));
    EXPECT_DOUBLE_EQ(f.nav->GetPreview()->GetViewCentre().x, held.x);
    PumpPending();
    SaveScreenshot(f.frame, "loupe_pinned");

    f.nav->SetFollow(true);
    EXPECT_FALSE(f.nav->IsPinned());
    EXPECT_FALSE(pin->GetValue());
    EXPECT_EQ(pin->GetToolTipText(), lock);
    // The mouse leaving the main preview: the marker goes, the loupe does not scroll.
    const wxRealPoint before = f.nav->GetPreview()->GetViewCentre();
    f.nav->FollowPoint(f.main, {-1, -1});
    EXPECT_EQ(f.nav->GetPreview()->GetMarker(), wxPoint(-1, -1));
    EXPECT_DOUBLE_EQ(f.nav->GetPreview()->GetViewCentre().x, before.x);

    // Back to the navigator: a fresh frame; without a main preview none.
    f.nav->SetLoupeMode(false, false);
    EXPECT_NE(f.nav->GetNavigatorRect(), nullptr);
    f.nav->SetMainPreview(nullptr);
    EXPECT_EQ(f.nav->GetNavigatorRect(), nullptr);
    f.main->ClearNavigator();
}

TEST(Navigator, LoupeCentreOfAnOddImage) {
    NavFixture f(1001, 601);
    f.nav->SetLoupeMode(true, false);
    EXPECT_EQ(f.nav->GetLoupeCentre(), wxPoint(500, 300));
}
