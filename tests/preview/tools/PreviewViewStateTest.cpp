// The preview's view as a value: pane and image points agree at every zoom, the points each
// tool reports, which pane and area a client point is in, the fit placement, and what overlay
// objects are told.
#include <gtest/gtest.h>

#include "preview/PreviewTools.h"
#include "preview/PreviewViewState.h"

namespace G = PreviewGeometry;
namespace T = PreviewTools;

namespace {

PreviewViewState View(G::Zoom zoom, wxPoint scroll = wxPoint()) {
    PreviewViewState v;
    v.imageRect = wxRect(0, 0, 800, 600);
    v.visibleRect = wxRect(100, 50, 200, 150);
    v.zoom = zoom;
    v.scrollOffset = scroll;
    v.pane1 = wxRect(0, 0, 400, 300);
    return v;
}

}  // namespace

TEST(PreviewViewState, PanePointsAndImagePointsAgreeAtEveryZoom) {
    const struct {
        G::Zoom zoom;
        wxPoint scroll;
    } cases[] = {{{1, 1}, {0, 0}}, {{2, 1}, {0, 0}}, {{2, 1}, {1, 1}},
                 {{3, 1}, {2, 0}}, {{1, 2}, {0, 0}}, {{1, 3}, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom.num << ":" << c.zoom.den << " scrolled " << c.scroll.x);
        const PreviewViewState v = View(c.zoom, c.scroll);
        // The image pixel reported for a pane point is the one drawn there: it starts at or
        // before the point, and the next one (den pixels on) after it.
        for (int p = 0; p < 40; ++p) {
            const wxPoint image = v.PaneToImage({p, p});
            EXPECT_LE(v.ImageToPane(image).x, p);
            EXPECT_GT(v.ImageToPane(image + wxPoint(c.zoom.den, c.zoom.den)).x, p);
            EXPECT_LE(v.ImageToPane(image).y, p);
        }
    }
}

TEST(PreviewViewState, EachToolsImagePointOfOnePanePoint) {
    PreviewViewState v = View({2, 1}, {1, 0});
    EXPECT_EQ(v.PaneToImage({8, 21}), wxPoint(104, 60));  // (8 + 1) / 2 and 21 / 2, truncated
    const wxRealPoint exact = v.PaneToImageExact({8, 21});  // the loupe: in doubles
    EXPECT_DOUBLE_EQ(exact.x, 104.5);
    EXPECT_DOUBLE_EQ(exact.y, 60.5);
    EXPECT_EQ(v.DisplayToImageDistance({-3, 5}), wxPoint(-1, 2));  // toward zero
    // The custom tool divides by the free zoom's factor and truncates.
    v.displayMode = G::kFreeZoom;
    v.factor = 1.5;
    EXPECT_EQ(v.PaneToImageScaled({8, 21}), wxPoint(100 + 2, 50 + 6));  // 4 / 1.5, 10 / 1.5
    v.factor = 0;  // not yet known: as 1
    EXPECT_EQ(v.PaneToImageScaled({8, 21}), wxPoint(104, 60));
}

TEST(PreviewViewState, PanesHitsAndTheImageArea) {
    for (const bool captions : {false, true}) {
        SCOPED_TRACE(captions ? "captions" : "no captions");
        PreviewViewState v = View({1, 1});
        v.viewMode = 2;
        v.captions = captions;
        v.available = wxSize(150, 300);
        G::LayoutInput in;
        in.client = wxSize(400, 300);
        in.viewMode = 2;
        v.LayoutPanes(in);
        ASSERT_EQ(v.pane1, wxRect(37, 75, 150, 150));
        ASSERT_EQ(v.pane2, wxRect(212, 75, 150, 150));
        // Half the gap (one pixel with captions) belongs to pane 2.
        EXPECT_EQ(v.PaneAt({211, 100}), captions ? 2 : 1);
        EXPECT_EQ(v.PaneAt({210, 100}), 1);
        EXPECT_EQ(v.PaneAt({212, 100}), 2);
        EXPECT_EQ(v.HitArea({220, 100}, in.client), T::kHitPane);
        EXPECT_EQ(v.HitArea(v.toggle.GetTopLeft(), in.client), T::kHitToggle);
        EXPECT_EQ(v.HitArea({200, 20}, in.client), T::kHitClient);
        EXPECT_EQ(v.HitArea({405, 20}, in.client), T::kHitOutside);
        EXPECT_EQ(v.ImageArea(), wxRect(37, 75, 150 + 25 + 150, 150));
        // Above and below.
        v.viewMode = 4;
        v.orientation = 3;
        v.pane2 = wxRect(37, 250, 150, 150);
        EXPECT_EQ(v.PaneAt({40, 249}), captions ? 2 : 1);
        EXPECT_EQ(v.ImageArea(), wxRect(37, 75, 150, 150 + 25 + 150));
        // One pane: no second pane, no toggle.
        v.viewMode = 1;
        EXPECT_EQ(v.PaneAt({300, 280}), 1);
        EXPECT_EQ(v.HitArea(v.toggle.GetTopLeft(), in.client), T::kHitClient);
        EXPECT_EQ(v.HitArea({40, 260}, in.client), T::kHitClient);
        EXPECT_EQ(v.ImageArea(), v.pane1);
    }
}

TEST(PreviewViewState, FitShowsTheWholeImageAndNoImageNothing) {
    PreviewViewState v;
    v.imageRect = wxRect(0, 0, 800, 600);
    v.available = wxSize(400, 300);
    v.displayMode = G::kFitZoom;
    v.NormaliseZoom({0, 0}, true, {});
    EXPECT_EQ(v.zoom, (G::Zoom{1, 2}));
    v.Place(400, 300, G::kAlignCentreH | G::kAlignCentreV, true);
    G::LayoutInput in;
    in.client = wxSize(400, 300);
    in.viewMode = 1;
    v.LayoutPanes(in);
    EXPECT_EQ(v.visibleRect, v.imageRect);
    EXPECT_EQ(v.pane1, wxRect(0, 0, 400, 300));
    EXPECT_FALSE(v.IsScrollable());
    EXPECT_DOUBLE_EQ(v.Centre().x, 400);
    EXPECT_DOUBLE_EQ(v.Centre().y, 300);

    v.NormaliseZoom({3, 1}, false, {});
    v.Place(400, 300, 0, false);
    EXPECT_EQ(v.zoom, (G::Zoom{1, 1}));
    EXPECT_TRUE(v.visibleRect.IsEmpty());
    EXPECT_EQ(v.scrollOffset, wxPoint());
}

TEST(PreviewViewState, OverlayObjectsHearTheFactorAndKeysOnlyOnMouseCalls) {
    PreviewViewState v = View({2, 1}, {1, 3});
    v.displayMode = G::kFreeZoom;
    v.factor = 1.25;
    const PreviewViewInfo drawing = v.DrawingInfo(), mouse = v.MouseInfo(T::kShift);
    for (const PreviewViewInfo& info : {drawing, mouse}) {
        EXPECT_EQ(info.visibleRect, v.visibleRect);
        EXPECT_EQ(info.offset, wxPoint(-1, -3));
        EXPECT_EQ(info.num * 10 + info.den, 21);
    }
    EXPECT_DOUBLE_EQ(drawing.factor, 1.0);
    EXPECT_EQ(drawing.modifiers, 0);
    EXPECT_DOUBLE_EQ(mouse.factor, 1.25);
    EXPECT_EQ(mouse.modifiers, T::kShift);
}
