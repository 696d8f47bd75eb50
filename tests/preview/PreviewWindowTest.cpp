// The preview window on a virtual display: what each view mode shows in which pane, no
// filter work in view mode 0, render events of deleted tiles, seamless tiles when scrolled
// by odd amounts, an empty image, and screenshots of the modes and indicators.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "controls/FontHelper.h"
#include "controls/Palette.h"
#include "core/NotificationEvent.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/Preview.h"
#include "support/RealPointer.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewBufferPS.h"
#include "preview/PreviewTestSupport.h"
#include "support/GuiTest.h"

using tlv::test::CaptureWindow;
using tlv::test::OffsetFilter;
using tlv::test::PlaneHost;
using tlv::test::PumpPending;
using tlv::test::PumpUntil;
using tlv::test::SaveScreenshot;

namespace {

constexpr int kSource = 50, kEffect = 150;

struct Fixture {
    Fixture(int width, int height, int viewMode, bool withFilter = true, int num = 1, int den = 1,
            wxSize client = wxSize(700, 400))
        : host(width, height, kModeRGB), filter(width, height, kModeRGB) {
        for (int c = 0; c < 3; ++c) host.Fill(c, [](int, int) { return unsigned(kSource); });
        filter.prepared = kEffect - kSource;
        filter.offset = kEffect - kSource;
        frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(10, 10), client);
        preview = new Preview(frame, wxID_ANY, num, den, viewMode, &host.record, nullptr, withFilter ? &filter : nullptr,
                              nullptr, nullptr, nullptr, nullptr, 0, wxDefaultPosition, frame->GetClientSize(), false,
                              0, false, 0, nullptr);
        frame->Show();
        Settle();
    }
    ~Fixture() { frame->Destroy(); PumpPending(); }

    // Until every tile has finished its passes and the window has painted.
    void Settle() {
        PumpUntil([&] {
            for (const auto& t : preview->GetTiles())
                if (t->IsRendering()) return false;
            return true;
        });
        PumpPending();
    }
    // Grey level the screen shows at a client point.
    int Probe(wxPoint p) {
        const wxImage shot = CaptureWindow(preview);
        return shot.IsOk() ? shot.GetGreen(p.x, p.y) : -1;
    }
    // The probe once the screen shows `expected` (or what it shows when it never does):
    // under a loaded machine the last paint may come a little after the tiles settle.
    int ProbeWhen(wxPoint p, int expected) {
        int last = -1;
        PumpUntil([&] { return (last = Probe(p)) == expected; });
        return last;
    }
    wxPoint Inside(int pane, double fx, double fy) {
        const wxRect r = preview->GetPaneRect(pane);
        return wxPoint(r.x + int(r.width * fx), r.y + int(r.height * fy));
    }

    PlaneHost host;
    OffsetFilter filter;
    wxFrame* frame = nullptr;
    Preview* preview = nullptr;
};

}  // namespace

TEST(PreviewWindow, ViewModesShowTheRightPictureInEachPane) {
    Fixture f(300, 200, 0);
    struct Case {
        int mode;
        int pane1Left, pane1Right, pane1Top, pane1Bottom;  // probes of pane 1
        int pane2;                                        // probe of pane 2, -1 none
    } cases[] = {
        {0, kSource, kSource, kSource, kSource, -1},
        {1, kEffect, kEffect, kEffect, kEffect, -1},
        {2, kSource, kSource, kSource, kSource, kEffect},
        {3, kSource, kSource, kSource, kSource, kEffect},
        {4, kSource, kSource, kSource, kSource, kEffect},
        {5, kSource, kEffect, -1, -1, -1},  // vertical line: effect right, source left
        {6, -1, -1, kSource, kEffect, -1},  // horizontal line: effect below
        {7, kSource, kEffect, -1, -1, -1},
        {8, kSource, kEffect, -1, -1, -1},
    };
    for (const Case& c : cases) {
        f.preview->SetViewMode(c.mode);
        f.Settle();
        SaveScreenshot(f.preview, "preview_mode_" + std::to_string(c.mode));
        const std::pair<int, wxPoint> probes[] = {{c.pane1Left, f.Inside(1, 0.2, 0.5)},
                                                  {c.pane1Right, f.Inside(1, 0.8, 0.5)},
                                                  {c.pane1Top, f.Inside(1, 0.5, 0.2)},
                                                  {c.pane1Bottom, f.Inside(1, 0.5, 0.8)},
                                                  {c.pane2, f.Inside(2, 0.5, 0.5)}};
        for (const auto& [expected, at] : probes) {
            if (expected >= 0) {
                EXPECT_EQ(f.ProbeWhen(at, expected), expected) << "mode " << c.mode << " at " << at.x << "," << at.y;
            }
        }
    }
    // Mode 4 the other way round.
    f.preview->ToggleSideBySideOrientation();
    f.Settle();
    SaveScreenshot(f.preview, "preview_mode_4_toggled");
    EXPECT_EQ(f.ProbeWhen(f.Inside(2, 0.5, 0.5), kEffect), kEffect);
    EXPECT_EQ(f.ProbeWhen(f.Inside(1, 0.5, 0.5), kSource), kSource);
    // The gap between the panes is the appearance's groove, darkest in its middle, and its
    // toggle sits in its centre.
    const wxRect p1 = f.preview->GetPaneRect(1), p2 = f.preview->GetPaneRect(2);
    ASSERT_EQ(p2.x - p1.GetRight() - 1, 25);
    const wxImage groove = PreviewArt::Bitmap(ComposedName("Preview.0.gap.gradient.2")).ConvertToImage();
    ASSERT_TRUE(groove.IsOk());
    const int row = p1.y + p1.height / 4;  // clear of the toggle and the end caps
    EXPECT_EQ(f.ProbeWhen({p1.GetRight() + 13, row}, groove.GetGreen(12, 0)), groove.GetGreen(12, 0));
    EXPECT_LT(groove.GetGreen(12, 0), groove.GetGreen(0, 0));
    const wxPoint centre(p1.GetRight() + 13, p1.y + p1.height / 2);
    EXPECT_NE(f.Probe(centre), groove.GetGreen(12, 0)) << "the toggle covers the groove there";
}

TEST(PreviewWindow, ModeZeroAsksForNoFilterWork) {
    Fixture f(300, 200, 0);
    EXPECT_EQ(f.ProbeWhen(f.Inside(1, 0.5, 0.5), kSource), kSource);
    EXPECT_EQ(f.filter.fills, 0);
    f.preview->SetViewMode(1);
    f.Settle();
    EXPECT_GT(f.filter.fills, 0);
    EXPECT_EQ(f.ProbeWhen(f.Inside(1, 0.5, 0.5), kEffect), kEffect);
}

TEST(PreviewWindow, GridAtOneToOneAndFourToOne) {
    Fixture f(300, 200, 0, false);
    // 300 x 200 at 1:1: blocks of 256 and 44 across, one down, two tiles.
    ASSERT_EQ(f.preview->GetSourceBuffers().size(), 2u);
    EXPECT_EQ(f.preview->GetSourceBuffers()[0]->GetRect(), wxRect(0, 0, 256, 200));
    EXPECT_EQ(f.preview->GetSourceBuffers()[1]->GetRect(), wxRect(256, 0, 44, 200));
    EXPECT_EQ(f.preview->GetTiles().size(), 2u);
    // Scrolling away and back leaves no stale tile: each tile links the buffer covering it.
    f.preview->SetZoom(4, 1);
    f.preview->ScrollTo(300, 200, 0x600);
    f.preview->ScrollTo(0, 0, 0);
    for (const auto& t : f.preview->GetTiles()) {
        EXPECT_TRUE(t->GetRect().Intersects(wxRect(f.preview->GetVisibleRect()).Inflate(256)));
        ASSERT_NE(t->GetSourceBuffer(), nullptr);
        EXPECT_TRUE(t->GetSourceBuffer()->GetRect().Contains(t->GetRect()));
        EXPECT_LE(t->GetRect().width, 64);  // 4:1: at most 64 image pixels, 256 on screen
    }
}

TEST(PreviewWindow, RenderEventForADeletedTileDoesNothing) {
    Fixture f(300, 200, 1);
    ASSERT_FALSE(f.preview->GetTiles().empty());
    const long serial = f.preview->GetTiles().front()->GetSerial();
    f.preview->SetZoom(2, 1);  // a new grid: every tile replaced
    for (const auto& t : f.preview->GetTiles()) EXPECT_NE(t->GetSerial(), serial);
    NotificationEvent stale(EVT_NOTIFICATION, kNotifyTileRender);
    stale.SetExtraLong(serial);
    f.preview->GetEventHandler()->ProcessEvent(stale);
    f.Settle();
    EXPECT_EQ(f.ProbeWhen(f.Inside(1, 0.5, 0.5), kEffect), kEffect);
}

TEST(PreviewWindow, TilesShowNoSeamWhenScrolledByOddAmounts) {
    // Magnified: every screen pixel shows the image pixel the mapping names.
    {
        Fixture f(1000, 800, 0, false, 3, 1, wxSize(400, 300));
        auto value = [](int x, int y) { return unsigned((x * 7 + y * 3) % 251); };
        for (int c = 0; c < 3; ++c) f.host.Fill(c, value);
        f.preview->CloseImage();
        f.preview->OpenImage();
        f.preview->SetZoom(3, 1);
        f.preview->ScrollTo(301.4, 77.7, 0);  // fractional: an odd scroll offset
        f.Settle();
        const wxRect vis = f.preview->GetVisibleRect();
        const wxPoint off = f.preview->GetScrollOffset();
        const wxRect pane = f.preview->GetPaneRect(1);
        ASSERT_GT(off.x, 0);
        int wrong = -1;
        PumpUntil([&] {
            const wxImage shot = CaptureWindow(f.preview);
            wrong = 0;
            for (int py = 16; py < pane.height; py += 7)  // below the zoom label
                for (int px = 0; px < pane.width; ++px) {
                    const int ix = vis.x + (px + off.x) / 3, iy = vis.y + (py + off.y) / 3;
                    if (shot.GetGreen(pane.x + px, pane.y + py) != value(ix, iy)) ++wrong;
                }
            return wrong == 0;
        });
        EXPECT_EQ(wrong, 0);
    }
    // Reduced: tiles meet without gaps (a gap would show the background).
    {
        Fixture f(3000, 2400, 0, false, 1, 3, wxSize(400, 300));
        f.preview->ScrollTo(1001.5, 777.3, 0);
        f.Settle();
        const wxRect pane = f.preview->GetPaneRect(1);
        int wrong = -1;
        PumpUntil([&] {
            const wxImage shot = CaptureWindow(f.preview);
            wrong = 0;
            for (int py = 0; py < pane.height; ++py)
                for (int px = 0; px < pane.width; ++px)
                    if (shot.GetGreen(pane.x + px, pane.y + py) != kSource) ++wrong;
            return wrong == 0;
        });
        EXPECT_EQ(wrong, 0);
        SaveScreenshot(f.preview, "preview_reduced_scrolled");
    }
}

TEST(PreviewWindow, AnEmptyImageOpensAsNoneAndARealOneAfterIt) {
    PlaneHost host(300, 200, kModeRGB);
    for (int c = 0; c < 3; ++c) host.Fill(c, [](int, int) { return unsigned(kSource); });
    const HostFilterRecord real = host.record;
    host.record.filterRect = HostRect16{};
    host.record.imageSize = HostPoint16{};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(10, 10), wxSize(500, 400));
    auto* preview = new Preview(frame, wxID_ANY, 1, 1, 0, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0, wxDefaultPosition, frame->GetClientSize(), false, 1, false, 0, nullptr);
    frame->Show();
    PumpPending();
    EXPECT_FALSE(preview->IsImageOpen());
    EXPECT_TRUE(preview->GetTiles().empty());
    preview->OpenImage();
    EXPECT_FALSE(preview->IsImageOpen());
    host.record = real;
    preview->OpenImage();
    EXPECT_TRUE(preview->IsImageOpen());
    PumpUntil([&] {
        for (const auto& t : preview->GetTiles())
            if (t->IsRendering()) return false;
        return !preview->GetTiles().empty();
    });
    PumpPending();
    const wxRect pane = preview->GetPaneRect(1);
    int shown = -1;
    PumpUntil([&] {
        return (shown = CaptureWindow(preview).GetGreen(pane.x + pane.width / 2, pane.y + pane.height / 2)) == kSource;
    });
    EXPECT_EQ(shown, kSource);
    frame->Destroy();
    PumpPending();
}

TEST(PreviewWindow, IndicatorsAndTheCheckerScreenshots) {
    // The pointer off the window, wherever an earlier test left it: over the pane it would
    // bring the hover looks into the pictures.
    const wxSize screen = wxGetDisplaySize();
    ASSERT_TRUE(tlv::test::PointerTo(wxPoint(screen.x - 1, screen.y - 1)));
    Fixture f(300, 200, 0, false, 3, 1);
    f.Settle();
    const wxRect zoomed = f.preview->GetPaneRect(1);
    // At 3:1 the picture fills the pane; the zoom label sits in its top right corner: white
    // "300%" after the label's cap, as wide as the two.
    {
        const wxImage shot = CaptureWindow(f.preview);
        SaveScreenshot(shot, "preview_zoom_label_300");
        ASSERT_TRUE(shot.IsOk());
        const int capHeight = PreviewArt::Bitmap(pictures::Preview::zoomLabelCap).GetHeight();
        const int labelWidth = PreviewArt::Bitmap(pictures::Preview::zoomLabelCap).GetWidth() + 4 +
                               f.preview->GetTextExtent("300%").x;
        int left = zoomed.GetRight() + 1, white = 0;
        for (int y = zoomed.y; y < zoomed.y + capHeight; ++y)
            for (int x = zoomed.x; x <= zoomed.GetRight(); ++x) {
                if (shot.GetGreen(x, y) == kSource) continue;
                left = std::min(left, x);
                white += shot.GetRed(x, y) > 230 && shot.GetGreen(x, y) > 230 && shot.GetBlue(x, y) > 230;
            }
        EXPECT_EQ(zoomed.GetRight() + 1 - left, labelWidth) << "the label's width";
        EXPECT_GT(white, 10) << "its text";
        int below = 0;
        for (int x = zoomed.x; x <= zoomed.GetRight(); ++x) below += shot.GetGreen(x, zoomed.y + capHeight + 1) != kSource;
        EXPECT_EQ(below, 0) << "the picture under the label";
    }
    // Working at 60 %: a box in the middle of the pane, its text, and a progress line along
    // its foot 10 pixels in from each side, 60 % of the way.
    f.preview->SetWorking(true);
    f.preview->SetProgress(0.6);
    PumpPending();
    {
        const wxImage shot = CaptureWindow(f.preview);
        SaveScreenshot(shot, "preview_working_progress");
        ASSERT_TRUE(shot.IsOk());
        auto is = [&](int x, int y, const wxColour& c) {
            return shot.GetRed(x, y) == c.Red() && shot.GetGreen(x, y) == c.Green() && shot.GetBlue(x, y) == c.Blue();
        };
        wxRect box, line;
        int text = 0;
        for (int y = zoomed.y; y <= zoomed.GetBottom(); ++y)
            for (int x = zoomed.x; x <= zoomed.GetRight(); ++x) {
                if (is(x, y, skin::colour::kPreviewNote)) box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
                if (is(x, y, skin::colour::kPreviewProgress))
                    line = line.IsEmpty() ? wxRect(x, y, 1, 1) : line.Union(wxRect(x, y, 1, 1));
                text += is(x, y, skin::colour::kPreviewNoteText);
            }
        ASSERT_FALSE(box.IsEmpty()) << "no working box";
        EXPECT_NEAR(box.x + box.width / 2.0, zoomed.x + zoomed.width / 2.0, 1.0) << "centred across";
        EXPECT_NEAR(box.y + box.height / 2.0, zoomed.y + zoomed.height / 2.0, 1.0) << "centred down";
        EXPECT_GT(text, 10) << "its text";
        ASSERT_FALSE(line.IsEmpty()) << "no progress line";
        EXPECT_EQ(line.height, 1);
        // Its end pixels are blended into the box.
        EXPECT_NEAR(line.x, box.x + 10, 1);
        EXPECT_NEAR(line.width, 0.6 * (box.width - 20), 2.5) << "60 % of the way";
        EXPECT_TRUE(box.Contains(line));
    }
    f.preview->SetWorking(false);

    PlaneHost masked(300, 200, kModeRGB, true);
    for (int c = 0; c < 3; ++c) masked.Fill(c, [](int x, int) { return unsigned(x < 150 ? 200 : 60); });
    masked.Fill(3, [](int x, int) { return unsigned(std::min(255, x * 255 / 299)); });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "masked", wxPoint(10, 10), wxSize(500, 400));
    auto* preview = new Preview(frame, wxID_ANY, 1, 1, 0, &masked.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0, wxDefaultPosition, frame->GetClientSize(), false, 0, false, 0, nullptr);
    frame->Show();
    PumpUntil([&] {
        for (const auto& t : preview->GetTiles())
            if (t->IsRendering()) return false;
        return true;
    });
    PumpPending();
    SaveScreenshot(preview, "preview_checker_under_mask");
    // Fully transparent at the left edge: the checker shows; opaque at the right: the image.
    const wxRect pane = preview->GetPaneRect(1);
    const wxImage shot = CaptureWindow(preview);
    const int y = pane.y + pane.height / 2 + 4;
    const int left = shot.GetGreen(pane.x + 1, y), left2 = shot.GetGreen(pane.x + 9, y);
    EXPECT_NE(left, left2);  // two checker greys
    EXPECT_EQ(shot.GetGreen(pane.GetRight() - 1, y), 60);
    frame->Destroy();
    PumpPending();
}


TEST(PreviewWindow, ClosingDuringAFillFreesNothingEarly) {
    // The worker is inside a filtered buffer's fill when the image closes: the buffer goes to
    // the queue, which deletes it when the job ends (the sanitizer build checks the "after").
    PlaneHost host(600, 400, kModeRGB);
    for (int c = 0; c < 3; ++c) host.Fill(c, [](int, int) { return unsigned(kSource); });
    OffsetFilter filter(600, 400, kModeRGB);
    struct Owner : wxEvtHandler {
        Owner() {
            Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
                if (manager && e.GetId() == kNotifyFilterJobDone)
                    manager->OnJobDone(static_cast<PreviewBuffer*>(e.GetClientData()), true);
            });
        }
        FilterThreadManager* manager = nullptr;
    } owner;
    FilterThreadManager manager(kNotifyFilterJobDone, &owner);
    owner.manager = &manager;
    ImageBufferSet set(&host.record, nullptr, &filter, 8, &manager);
    tlv::test::Latch latch;
    filter.latch = &latch;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "closing", wxPoint(10, 10), wxSize(500, 400));
    auto* preview = new Preview(frame, wxID_ANY, 1, 1, 1, &host.record, nullptr, &filter, nullptr, &set, &manager,
                                nullptr, 0, wxDefaultPosition, frame->GetClientSize(), false, 0, false, 0, nullptr);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return latch.Arrived(); }));  // the worker holds a filtered buffer now
    ASSERT_TRUE(manager.IsBusy());
    PreviewBuffer* inFlight = manager.GetJob();
    ASSERT_NE(inFlight, nullptr);
    preview->CloseImage();
    EXPECT_TRUE(preview->GetFilteredBuffers().empty());
    EXPECT_TRUE(inFlight->IsInProgress());  // still alive: the worker is writing it
    latch.Open();
    EXPECT_TRUE(PumpUntil([&] { return !manager.IsBusy(); }));
    frame->Destroy();
    PumpPending();
}

namespace {

// With captions, each appearance frames the panes with a shadow on its own background;
// a client only 30 pixels larger than the pane one way gets no pane frame, only the
// client border's bevel.
TEST(PreviewWindow, AppearancesFrameThePanes) {
    struct Case {
        wxSize client;
        bool paneFrame;
    };
    const wxColour backgrounds[3] = {wxColour(177, 177, 177), wxColour(129, 129, 129), wxColour(48, 46, 52)};
    for (const Case c : {Case{{700, 400}, true}, Case{{330, 400}, false}}) {
        PlaneHost host(300, 200, kModeRGB);
        for (int k = 0; k < 3; ++k) host.Fill(k, [](int, int) { return unsigned(kSource); });
        auto* frame = new wxFrame(nullptr, wxID_ANY, "appearance", wxPoint(10, 10), c.client);
        frame->SetClientSize(c.client);
        auto* preview = new Preview(frame, wxID_ANY, 1, 1, 0, &host.record, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0, wxDefaultPosition, c.client, true, 0, false, 0, nullptr);
        frame->Show();
        PumpUntil([&] { return preview->IsShownOnScreen(); });
        for (int a = 0; a < 3; ++a) {
            preview->SetAppearance(a);
            const wxRect pane = preview->GetPaneRect(1);
            ASSERT_EQ(pane.width, 300);
            const wxPoint above(pane.x + pane.width / 2, pane.y - 1), far(pane.x + pane.width / 2, pane.y / 2 + 5);
            const int background = backgrounds[a].Green();
            wxImage shot;
            PumpUntil([&] {
                shot = CaptureWindow(preview);
                return shot.IsOk() && shot.GetGreen(far.x, far.y) == background &&
                       shot.GetGreen(pane.x + pane.width / 2, pane.y + pane.height / 2) == kSource;
            });
            ASSERT_TRUE(shot.IsOk());
            EXPECT_EQ(shot.GetGreen(far.x, far.y), background) << "appearance " << a;
            if (c.paneFrame) {
                EXPECT_LT(shot.GetGreen(above.x, above.y), background) << "the shadow above the pane, appearance " << a;
                SaveScreenshot(shot, "preview_appearance_" + std::to_string(a));
            } else {
                EXPECT_EQ(shot.GetGreen(above.x, above.y), background) << "no pane frame, appearance " << a;
            }
            EXPECT_LT(shot.GetGreen(c.client.x / 2, 0), background) << "the client border's bevel, appearance " << a;
        }
        frame->Destroy();
        PumpPending();
    }
}

// At fit zoom the captions sit under the frame's right end, dark strokes on the light
// appearance; without caption 1 neither caption is shown, whatever caption 2 says.
TEST(PreviewWindow, CaptionsUnderThePanes) {
    PlaneHost host(600, 400, kModeRGB);
    for (int k = 0; k < 3; ++k) host.Fill(k, [](int, int) { return unsigned(kSource); });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "captions", wxPoint(10, 10), wxSize(700, 500));
    auto* preview = new Preview(frame, wxID_ANY, 0, 0, 0, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0, wxDefaultPosition, frame->GetClientSize(), true, 1, false, 0, nullptr,
                                "Sunset over the bay", "IMG_0042.jpg");
    frame->Show();
    PumpUntil([&] { return preview->IsShownOnScreen(); });
    EXPECT_TRUE(preview->IsCaption1Shown());
    EXPECT_TRUE(preview->IsCaption2Shown());
    auto strokes = [&] {
        const wxRect pane = preview->GetPaneRect(1);
        const wxRect below(pane.GetRight() - 150, pane.GetBottom() + 1, 150, 30);
        int dark = 0;
        PumpUntil([&] {
            const wxImage shot = CaptureWindow(preview);
            if (!shot.IsOk() || shot.GetGreen(pane.x + pane.width / 2, pane.y + pane.height / 2) != kSource) return false;
            dark = 0;
            for (int y = below.y; y < below.GetBottom() && y < shot.GetHeight(); ++y)
                for (int x = below.x; x < below.GetRight(); ++x) dark += shot.GetGreen(x, y) < 100;
            return true;
        });
        return dark;
    };
    EXPECT_GT(strokes(), 30);
    SaveScreenshot(preview, "preview_captions");
    preview->SetPaneLabels("", "IMG_0042.jpg");
    EXPECT_FALSE(preview->IsCaption1Shown());
    EXPECT_FALSE(preview->IsCaption2Shown());
    EXPECT_EQ(strokes(), 0);
    frame->Destroy();
    PumpPending();
}

// The facts under the name show for every shape of photo: a tall one fills the pane's height,
// and its facts line was drawn past the window's bottom.
TEST(PreviewWindow, TheFactsShowUnderEveryShapeOfPhoto) {
    // In a 700 x 500 window: tall ones whose fit zoom fills the pane's height (1:1, 1:3), wide,
    // square, and long both ways.
    const wxSize shapes[] = {{320, 480}, {960, 1440}, {480, 320}, {480, 480}, {160, 960}, {960, 160}};
    for (const wxSize shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.x << "x" << shape.y);
        PlaneHost host(shape.x, shape.y, kModeRGB);
        for (int k = 0; k < 3; ++k) host.Fill(k, [](int, int) { return unsigned(kSource); });
        auto* frame = new wxFrame(nullptr, wxID_ANY, "facts", wxPoint(10, 10), wxSize(700, 500));
        auto* preview = new Preview(frame, wxID_ANY, 0, 0, 0, &host.record, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0, wxDefaultPosition, frame->GetClientSize(), true, 1, false, 0,
                                    nullptr, "IMG_0042.jpg", "(4000 x 6000)");
        frame->Show();
        PumpUntil([&] { return preview->IsShownOnScreen(); });
        // Dark strokes in the facts' line: from 20 pixels under the panes, below the name.
        int strokes = -1;
        PumpUntil([&] {
            const wxImage shot = CaptureWindow(preview);
            const wxRect pane = preview->GetPaneRect(1);
            if (!shot.IsOk() || shot.GetGreen(pane.x + pane.width / 2, pane.y + pane.height / 2) != kSource) return false;
            strokes = 0;
            for (int y = pane.GetBottom() + 21; y < pane.GetBottom() + 40 && y < shot.GetHeight(); ++y)
                for (int x = pane.GetRight() - 100; x <= pane.GetRight(); ++x) strokes += shot.GetGreen(x, y) < 100;
            return true;
        });
        EXPECT_GT(strokes, 20) << "the facts are not shown";
        SaveScreenshot(preview, "preview_facts_" + std::to_string(shape.x) + "x" + std::to_string(shape.y));
        frame->Destroy();
        PumpPending();
    }
}

// A name too long for the frame shows its beginning and its end with an ellipsis between, no
// wider than the frame; a name that fits is shown whole.
TEST(PreviewWindow, ALongNameUnderThePaneKeepsItsBeginningAndEnd) {
    PlaneHost host(600, 400, kModeRGB);
    for (int k = 0; k < 3; ++k) host.Fill(k, [](int, int) { return unsigned(kSource); });
    const wxString name = "Familienurlaub_an_der_Ostsee_im_Sommer_2024_mit_Oma_und_Opa_und_den_Kindern_Strandtag_"
                          "Nummer_drei_und_vier_Originale_unbearbeitet_Kopie_von_Kopie_ENDE.jpg";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "captions", wxPoint(10, 10), wxSize(700, 500));
    auto* preview = new Preview(frame, wxID_ANY, 0, 0, 0, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0, wxDefaultPosition, frame->GetClientSize(), true, 1, false, 0, nullptr, name,
                                "IMG_0042.jpg");
    frame->Show();
    const wxRect pane = preview->GetPaneRect(1);
    ASSERT_TRUE(PumpUntil([&] {
        const wxImage shot = CaptureWindow(preview);
        return shot.IsOk() && shot.GetGreen(pane.x + pane.width / 2, pane.y + pane.height / 2) == kSource &&
               !preview->GetShownPaneLabel1().empty();
    }));
    const wxString shown = preview->GetShownPaneLabel1();
    SaveScreenshot(preview, "preview_long_caption");
    const int ellipsis = shown.Find(wxString(L"\u2026"));
    ASSERT_NE(ellipsis, wxNOT_FOUND) << shown;
    EXPECT_GE(ellipsis, 20) << shown;
    EXPECT_TRUE(name.StartsWith(shown.Left(ellipsis))) << shown;
    EXPECT_TRUE(name.EndsWith(shown.Mid(ellipsis + 1))) << shown;
    EXPECT_TRUE(shown.EndsWith("_ENDE.jpg")) << shown;
    wxMemoryDC dc;
    dc.SetFont(FontHelper::MakeFont(11, true));
    EXPECT_LE(dc.GetTextExtent(shown).x, pane.width) << shown;
    preview->SetPaneLabels("IMG_0042.jpg", "");
    ASSERT_TRUE(PumpUntil([&] {
        CaptureWindow(preview);
        return preview->GetShownPaneLabel1() == "IMG_0042.jpg";
    })) << preview->GetShownPaneLabel1();
    frame->Destroy();
    PumpPending();
}

// A message naming a photo whose name is one word far wider than the pane: broken into lines,
// its ground stays inside the pane on both sides.
TEST(PreviewWindow, AMessageWithALongNameIsBrokenIntoLinesInsideThePane) {
    PlaneHost host(300, 200, kModeRGB);
    host.record.filterRect = HostRect16{};
    host.record.imageSize = HostPoint16{};  // no image: the pane says why
    auto* frame = new wxFrame(nullptr, wxID_ANY, "message", wxPoint(10, 10), wxSize(500, 400));
    auto* preview = new Preview(frame, wxID_ANY, 1, 1, 0, &host.record, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0, wxDefaultPosition, frame->GetClientSize(), false, 1, false, 0, nullptr);
    frame->Show();
    preview->SetMessage("The file Familienurlaub_an_der_Ostsee_im_Sommer_2024_mit_Oma_und_Opa_und_den_Kindern_"
                        "Strandtag_Nummer_drei_Kopie.jpg could not be read: the file is cut short.");
    const wxColour note = skin::colour::kPreviewNote;
    const auto isNote = [&](const wxImage& shot, int x, int y) {
        return shot.GetRed(x, y) == note.Red() && shot.GetGreen(x, y) == note.Green() && shot.GetBlue(x, y) == note.Blue();
    };
    wxImage shot;
    int rows = 0;  // rows of the pane the message's ground crosses
    ASSERT_TRUE(PumpUntil([&] {
        shot = CaptureWindow(preview);
        if (!shot.IsOk()) return false;
        rows = 0;
        for (int y = 0; y < shot.GetHeight(); ++y) {
            bool ground = false;
            for (int x = 0; x < shot.GetWidth() && !ground; ++x) ground = isNote(shot, x, y);
            rows += ground;
        }
        return rows > 0;
    }));
    SaveScreenshot(shot, "preview_long_name_message");
    const wxSize client = preview->GetClientSize();
    for (int y = 0; y < client.y; ++y)
        for (const int x : {0, 1, 2, client.x - 3, client.x - 2, client.x - 1})
            ASSERT_FALSE(isNote(shot, x, y)) << "the message's ground reaches the pane's side at " << x << "," << y;
    EXPECT_GT(rows, 3 * 14) << "three lines of its 14-pixel font at least";
    frame->Destroy();
    PumpPending();
}

}  // namespace

// The filter's sources at the view's scale hold the image's pixels whatever the filter: a
// switch of filter on the same image copies them into the new sources (their own buffers),
// and fetches them again when the image, its geometry or its format changed.
TEST(PreviewWindow, AFilterSwitchKeepsTheSourcesOfTheSameImage) {
    struct Case {
        const char* what;
        bool sameImage;
        std::function<void(PlaneHost&)> change;
        bool kept;
    };
    const Case cases[] = {
        {"a switch of filter", true, [](PlaneHost&) {}, true},
        {"another image (the caller says so)", false, [](PlaneHost&) {}, false},
        {"the image is another size", true,
         [](PlaneHost& h) {
             h.record.imageSize.h = 230;
             h.record.filterRect.bottom = 230;
         },
         false},
        {"the image has another format", true, [](PlaneHost& h) { h.record.depth = 16; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(400, 240, 1, true, 1, 2);
        OffsetFilter second(400, 240, kModeRGB);
        second.prepared = second.offset = 30;
        const std::vector<PreviewBuffer*> before = f.preview->GetSourceBuffers();
        ASSERT_FALSE(before.empty());
        for (PreviewBuffer* b : before) ASSERT_TRUE(b->IsValid());
        f.host.Fill(0, [](int, int) { return 90u; });  // what a fetch would now give
        c.change(f.host);
        const int advances = f.host.advances;
        f.preview->SetFilterObject(&second, nullptr, c.sameImage);
        f.Settle();
        const std::vector<PreviewBuffer*>& after = f.preview->GetSourceBuffers();
        ASSERT_FALSE(after.empty());
        for (PreviewBuffer* b : after) {
            // Copies, never the old buffers (which stood while the new ones were made).
            if (c.kept) {
                EXPECT_EQ(std::count(before.begin(), before.end(), b), 0);
            }
            EXPECT_EQ(static_cast<PreviewBufferPS*>(b)->FilledFromDonor(), c.kept);
            std::uint16_t v[4];
            ASSERT_TRUE(b->ReadPixel(b->GetRect().GetTopLeft(), v));
            EXPECT_EQ(v[0], c.kept ? kSource : 90);
        }
        EXPECT_EQ(f.host.advances == advances, c.kept);
        EXPECT_EQ(f.ProbeWhen(f.Inside(0, 0.5, 0.5), kSource + 30), kSource + 30);  // the new filter shows
    }
}
