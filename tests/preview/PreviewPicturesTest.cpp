// The preview's decoration on a virtual display: the split-view separator's handle, end
// images and outside line, the caption tab under the frame, the client border clipped
// against a pane that nearly fills the window, and the idle repaint that readies the
// toolkit's buffers for the first slider move.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewGeometry.h"
#include "preview/PreviewSeparator.h"
#include "preview/PreviewTestSupport.h"
#include "support/GuiTest.h"

using tlv::test::CaptureWindow;
using tlv::test::PlaneHost;
using tlv::test::PumpPending;
using tlv::test::PumpUntil;
using tlv::test::SaveScreenshot;

namespace {

constexpr int kSource = 50;

// A window with one preview on a flat grey image.
struct Window {
    Window(wxSize image, wxSize client, int viewMode, bool captions, bool handle, int num = 0, int den = 0,
           const wxString& caption1 = wxString(), const wxString& caption2 = wxString())
        : host(image.x, image.y, kModeRGB) {
        for (int c = 0; c < 3; ++c) host.Fill(c, [](int, int) { return unsigned(kSource); });
        frame = new wxFrame(nullptr, wxID_ANY, "pictures", wxPoint(10, 10), client);
        frame->SetClientSize(client);
        preview = new Preview(frame, wxID_ANY, num, den, viewMode, &host.record, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0, wxDefaultPosition, client, captions, 1, handle, 0, nullptr,
                              caption1, caption2);
        frame->Show();
        PumpUntil([&] { return preview->IsShownOnScreen(); });
    }
    ~Window() {
        frame->Destroy();
        PumpPending();
    }
    // The screen once the pane shows the image near its top-left (the unfiltered side of every
    // split: without a filter the effect's side stays empty).
    wxImage Shot() {
        const wxRect pane = preview->GetPaneRect(1);
        wxImage shot;
        PumpUntil([&] {
            shot = CaptureWindow(preview);
            return shot.IsOk() && shot.GetGreen(pane.x + pane.width / 4, pane.y + 10) == kSource;
        });
        return shot;
    }

    PlaneHost host;
    wxFrame* frame = nullptr;
    Preview* preview = nullptr;
};

bool IsRed(const wxImage& shot, wxPoint p) {
    return shot.GetRed(p.x, p.y) > 200 && shot.GetGreen(p.x, p.y) < 60 && shot.GetBlue(p.x, p.y) < 60;
}

}  // namespace

// Once the picture is complete the image area is painted whole one time, on idle, and not
// again while nothing changes.
TEST(PreviewPictures, IdleRepaintsTheWholeImageAreaOnce) {
    Window w({600, 400}, {700, 500}, 1, false, false);
    std::vector<wxRect> boxes;
    w.preview->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        boxes.push_back(w.preview->GetUpdateRegion().GetBox());
        e.Skip();
    });
    // A new size moves the pane: the area to ready is a new one.
    const wxRect before = w.preview->GetPaneRect(1);
    w.frame->SetClientSize(760, 540);
    w.preview->SetSize(w.frame->GetClientSize());
    const wxRect area = w.preview->GetPaneRect(1);
    ASSERT_NE(area, before);
    w.preview->RefreshRect(wxRect(area.x, area.y, 10, 10), false);  // a partial paint, as tiles make
    auto whole = [&] { return std::count(boxes.begin(), boxes.end(), area); };
    EXPECT_TRUE(PumpUntil([&] { return whole() > 0; }));
    for (int i = 0; i < 5; ++i) {
        w.preview->RefreshRect(wxRect(area.x, area.y, 10, 10), false);
        PumpPending();
    }
    EXPECT_EQ(whole(), 1);
}

// View mode 8: the red line runs on outside the pane to the window's edges, and the handle
// tab hangs from the top border beside it; a line entering through the right border gets
// the side tab under it. Modes 5 to 7 draw nothing outside the pane.
TEST(PreviewPictures, SeparatorLineAndHandleOutsideThePane) {
    Window w({600, 300}, {700, 500}, 8, true, true);
    const wxColour background(177, 177, 177);
    wxImage shot = w.Shot();
    const wxRect pane = w.preview->GetPaneRect(1);
    ASSERT_GT(pane.y, 40);
    PreviewSeparator* s = w.preview->GetSeparator();
    ASSERT_NE(s, nullptr);
    const wxPoint handle = s->GetHandlePosition();
    const int lineX = pane.x + pane.width / 2;
    EXPECT_EQ(handle, wxPoint(lineX, 0));
    EXPECT_TRUE(IsRed(shot, {lineX, pane.y - 12})) << "above the pane";
    EXPECT_TRUE(IsRed(shot, {lineX, pane.GetBottom() + 30})) << "below the pane";
    EXPECT_TRUE(IsRed(shot, {lineX, pane.y + 20})) << "inside the pane";
    EXPECT_FALSE(IsRed(shot, {lineX + 1, pane.y - 12}));
    // The tab: its face differs from the window's ground, which resumes past its 17 pixels.
    EXPECT_NE(shot.GetGreen(lineX + 8, 8), background.Green());
    EXPECT_EQ(shot.GetGreen(lineX + 19, 8), background.Green());
    SaveScreenshot(shot, "preview_separator_handle_top");

    // Hovered, the tab lights up.
    wxUIActionSimulator sim;
    const int idle = shot.GetGreen(lineX + 8, 16);
    sim.MouseMove(w.preview->ClientToScreen(wxPoint(lineX + 8, 10)));
    EXPECT_TRUE(PumpUntil([&] { return s->IsHighlighted(); }));
    EXPECT_TRUE(PumpUntil([&] { return CaptureWindow(w.preview).GetGreen(lineX + 8, 16) > idle; }));
    SaveScreenshot(w.preview, "preview_separator_handle_top_hovered");
    sim.MouseMove(w.preview->ClientToScreen(wxPoint(20, 480)));
    PumpUntil([&] { return !s->IsHighlighted(); });

    // A line across, entering through the right border: the side tab at the window's edge.
    s->SetLine(wxPoint(pane.width, pane.height / 3), wxPoint(0, pane.height / 3));
    const int lineY = pane.y + pane.height / 3;
    EXPECT_EQ(s->GetHandlePosition(), wxPoint(700 - 17, lineY));
    shot = w.Shot();
    EXPECT_TRUE(IsRed(shot, {pane.GetRight() + 20, lineY}));
    EXPECT_TRUE(IsRed(shot, {10, lineY}));
    EXPECT_NE(shot.GetGreen(700 - 8, lineY + 10), background.Green());
    SaveScreenshot(shot, "preview_separator_handle_side");

    for (int mode : {5, 6, 7}) {
        w.preview->SetViewMode(mode);
        shot = w.Shot();
        for (int x = pane.GetRight() + 5; x < 700; ++x)
            for (int y = 0; y < 500; y += 7) ASSERT_FALSE(IsRed(shot, {x, y})) << "mode " << mode;
    }
}

// A pane that reaches the window's top and right hides the handle: the end images show over
// the picture at the handle's place, brighter while the separator is highlighted.
TEST(PreviewPictures, SeparatorEndImagesWhereThePaneHidesTheHandle) {
    auto brightest = [](const wxImage& shot, const wxRect& r) {
        int top = 0;
        for (int y = r.y; y <= r.GetBottom(); ++y)
            for (int x = r.x; x <= r.GetRight(); ++x) top = std::max(top, int(shot.GetGreen(x, y)));
        return top;
    };
    Window w({600, 400}, {600, 400}, 8, false, true);
    const wxRect pane = w.preview->GetPaneRect(1);
    ASSERT_EQ(pane, wxRect(0, 0, 600, 400));
    PreviewSeparator* s = w.preview->GetSeparator();
    ASSERT_NE(s, nullptr);
    wxImage shot = w.Shot();
    const wxRect top(s->GetHandlePosition(), wxSize(17, 14));
    EXPECT_EQ(top.GetTopLeft(), wxPoint(300, 0));
    EXPECT_EQ(brightest(shot, top), 205) << "the idle arrow's grey";
    EXPECT_EQ(shot.GetGreen(top.x - 8, 30), kSource) << "the picture beside the end image";
    SaveScreenshot(shot, "preview_separator_end_top");

    wxUIActionSimulator sim;
    sim.MouseMove(w.preview->ClientToScreen(wxPoint(top.x + 8, 8)));
    ASSERT_TRUE(PumpUntil([&] { return s->IsHighlighted(); }));
    EXPECT_TRUE(PumpUntil([&] { return brightest(CaptureWindow(w.preview), top) == 255; }));
    sim.MouseMove(w.preview->ClientToScreen(wxPoint(40, 380)));
    PumpUntil([&] { return !s->IsHighlighted(); });

    // Entering through the right border: the handle's span crosses the pane's right edge.
    s->SetLine(wxPoint(600, 100), wxPoint(0, 100));
    const wxRect side(s->GetHandlePosition(), wxSize(17, 14));
    EXPECT_EQ(side.GetTopLeft(), wxPoint(600 - 17, 100));
    shot = w.Shot();
    EXPECT_EQ(brightest(shot, side), 205);
    SaveScreenshot(shot, "preview_separator_end_side");
}

// With captions at fit zoom they stand on a tab of the frame: the ground under them is the
// window's own, the frame's shadow runs round the tab and along the pane elsewhere.
TEST(PreviewPictures, CaptionsStandOnATabOfTheFrame) {
    for (int a = 0; a < 3; ++a) {
        Window w({600, 300}, {700, 500}, 0, true, false, 0, 0, "Harbour at dawn", "IMG_0042.jpg");
        w.preview->SetAppearance(a);
        const wxImage shot = w.Shot();
        const int ground = shot.GetGreen(5 * 700 / 10, 480 - 20 + 5);  // far from every frame
        const wxRect pane = w.preview->GetPaneRect(1);
        const int x = pane.GetRight() - 2, below = pane.GetBottom() + 1;
        // Under the pane's left end the bottom shadow strip, darker than the ground.
        EXPECT_NE(shot.GetGreen(pane.x + 5, below), ground) << "appearance " << a;
        // Under its right end the tab: the ground for the captions' height, then the shadow.
        int rows = 0;
        while (below + rows < 500 && shot.GetGreen(x, below + rows) == ground) ++rows;
        EXPECT_GT(rows, 20) << "appearance " << a;
        EXPECT_LT(rows, 60) << "appearance " << a;
        EXPECT_NE(shot.GetGreen(x, below + rows), ground) << "the tab's bottom shadow, appearance " << a;
        SaveScreenshot(shot, "preview_caption_tab_" + std::to_string(a));
    }
}

// The tab made from the frame pieces, headless of the window: ground inside, the strips'
// colours round it, and the darker of two strips where its left side leaves the frame.
TEST(PreviewPictures, CaptionTabPixels) {
    const wxColour ground(177, 177, 177);
    const wxImage tab = PreviewArt::CaptionTab(0, wxSize(40, 20), ground);
    ASSERT_EQ(tab.GetSize(), wxSize(60, 30));
    const wxImage left = PreviewArt::Bitmap(ComposedName("Preview.0.frame.pane.edge.3")).ConvertToImage();
    const wxImage right = PreviewArt::Bitmap(ComposedName("Preview.0.frame.pane.edge.1")).ConvertToImage();
    const wxImage bottom = PreviewArt::Bitmap(ComposedName("Preview.0.frame.pane.edge.2")).ConvertToImage();
    const wxImage corner = PreviewArt::Bitmap(ComposedName("Preview.0.frame.pane.2")).ConvertToImage();
    EXPECT_EQ(tab.GetGreen(30, 10), 177);
    EXPECT_EQ(tab.GetGreen(3, 15), left.GetGreen(3, 0));
    EXPECT_EQ(tab.GetGreen(55, 5), right.GetGreen(5, 0));
    EXPECT_EQ(tab.GetGreen(30, 24), bottom.GetGreen(0, 4));
    EXPECT_EQ(tab.GetGreen(53, 27), corner.GetGreen(3, 7));
    EXPECT_EQ(tab.GetGreen(2, 1), std::min(left.GetGreen(2, 0), bottom.GetGreen(0, 1)));
    EXPECT_LT(tab.GetGreen(9, 0), 177) << "right by the frame, the darkest";
    EXPECT_FALSE(PreviewArt::CaptionTab(0, wxSize(0, 20), ground).IsOk());
}

// The client border's share of a small client: opposite sides split it, and nothing lies
// on the frame rect when the pieces are clipped to it.
TEST(PreviewPictures, ClientBorderAreas) {
    namespace G = PreviewGeometry;
    struct Case {
        wxSize client;
        wxRect exclude;
        int horizontal, vertical;
        std::vector<wxRect> areas;
    } cases[] = {
        {{700, 400}, wxRect(), -1, -1, {wxRect(0, 0, 350, 200)}},
        {{700, 400}, wxRect(), 0, 1, {wxRect(0, 200, 700, 200)}},
        {{15, 100}, wxRect(), -1, 0, {wxRect(0, 0, 7, 100)}},
        {{15, 100}, wxRect(), 1, 0, {wxRect(7, 0, 8, 100)}},
        {{110, 60}, wxRect(5, 5, 100, 50), -1, -1, {wxRect(0, 0, 55, 5), wxRect(0, 5, 5, 25)}},
        {{110, 60}, wxRect(5, 5, 100, 50), 1, 1, {wxRect(55, 55, 55, 5), wxRect(105, 30, 5, 25)}},
        {{110, 60}, wxRect(0, 0, 110, 60), 0, -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::ClientBorderArea(c.client, c.exclude, c.horizontal, c.vertical), c.areas)
            << c.client.x << "x" << c.client.y << " side " << c.horizontal << "," << c.vertical;
    // A rectangle less one inside it: four bands that cover the rest exactly.
    const std::vector<wxRect> rest = G::SubtractRect(wxRect(0, 0, 10, 10), wxRect(3, 4, 2, 2));
    int area = 0;
    for (const wxRect& r : rest) {
        area += r.width * r.height;
        EXPECT_FALSE(r.Intersects(wxRect(3, 4, 2, 2)));
    }
    EXPECT_EQ(area, 96);
    EXPECT_EQ(G::SubtractRect(wxRect(0, 0, 10, 10), wxRect(20, 20, 5, 5)), std::vector<wxRect>{wxRect(0, 0, 10, 10)});
}

// The separator's pictures at their sizes; the move cursors' hot spots lie on their bars.
TEST(PreviewPictures, SeparatorPictureSizesAndCursorHotSpots) {
    for (const char* end : {"top", "side"})
        for (int hover = 0; hover < 2; ++hover)
            EXPECT_EQ(PreviewArt::Bitmap(
                          ComposedName(std::string("Preview.separator.end.") + end + "." + std::to_string(hover)))
                          .GetSize(),
                      wxSize(17, 14));
    for (int a = 0; a < 3; ++a)
        for (const char* side : {"top", "side"})
            for (int hover = 0; hover < 2; ++hover)
                EXPECT_EQ(PreviewArt::Bitmap(ComposedName("Preview." + std::to_string(a) + ".separator.handle." + side +
                                                          "." + std::to_string(hover)))
                              .GetSize(),
                          wxSize(17, 20));
    struct Cursor {
        const char* name;
        wxPoint hot;
    };
    wxImage sheet(40, 20);
    sheet.SetRGB(wxRect(0, 0, 40, 20), 200, 200, 200);
    int x = 2;
    for (const Cursor c : {Cursor{"Separator.cursor.leftRight", {7, 6}}, Cursor{"Separator.cursor.upDown", {6, 7}}}) {
        const wxImage image = PreviewArt::Bitmap(ComposedName(c.name)).ConvertToImage();
        ASSERT_EQ(image.GetSize(), wxSize(16, 16)) << c.name;
        EXPECT_FALSE(image.IsTransparent(c.hot.x, c.hot.y)) << c.name;
        EXPECT_TRUE(image.IsTransparent(0, 15)) << c.name;
        sheet.Paste(image, x, 2);
        x += 20;
    }
    SaveScreenshot(sheet.Scale(320, 160, wxIMAGE_QUALITY_NEAREST), "preview_separator_cursors");
}

// A pane with only a few pixels to spare: the client border's bevel fills the margin and
// stops at the pane, whose first row and column show the picture.
TEST(PreviewPictures, NarrowMarginKeepsTheBevelOffThePane) {
    Window w({600, 300}, {612, 312}, 0, true, false, 1, 1);
    const wxImage shot = w.Shot();
    const wxRect pane = w.preview->GetPaneRect(1);
    ASSERT_EQ(pane.GetSize(), wxSize(600, 300));
    ASSERT_GT(pane.x, 0);
    EXPECT_LT(shot.GetGreen(0, 150), 177) << "the bevel at the client's edge";
    for (const wxPoint p : {pane.GetTopLeft(), pane.GetBottomRight(), wxPoint(pane.x, pane.GetBottom())})
        EXPECT_EQ(shot.GetGreen(p.x, p.y), kSource) << p.x << "," << p.y;
    SaveScreenshot(shot, "preview_narrow_margin");
}
