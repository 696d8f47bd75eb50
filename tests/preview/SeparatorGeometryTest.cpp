// The split-view separator's geometry: crossings, hits, the handle's quarter turn, dragging,
// bringing a line back onto the area, and the halves it clips the two pictures by.
#include <gtest/gtest.h>

#include "preview/PreviewSeparator.h"
#include "preview/SeparatorGeometry.h"

using namespace SeparatorGeometryMath;

namespace {
const wxRect kArea(20, 30, 400, 300);  // W 400, H 300 inside the window
const wxSize kWindow(440, 360);
const wxSize kHandle(17, 20);

SeparatorGeometry MiddleVertical(bool handle = true) {
    return SeparatorGeometry(kArea, kWindow, {200, 0}, {200, 300}, handle ? kHandle : wxSize(-1, -1));
}
}  // namespace

TEST(SeparatorMath, IntersectEdge) {
    struct Case {
        const char* what;
        wxPoint a, b, s, e;
        int crossing;
        wxPoint cut;
    } cases[] = {
        {"top edge, downward line enters", {0, 0}, {400, 0}, {200, 0}, {200, 300}, -1, {200, 0}},
        {"bottom edge, downward line leaves", {400, 300}, {0, 300}, {200, 0}, {200, 300}, 1, {200, 300}},
        {"right edge, leftward line enters", {400, 0}, {400, 300}, {400, 150}, {0, 150}, -1, {400, 150}},
        {"left edge, leftward line leaves", {0, 300}, {0, 0}, {400, 150}, {0, 150}, 1, {0, 150}},
        {"parallel to the edge", {0, 0}, {400, 0}, {0, 10}, {50, 10}, 0, {0, 0}},
        {"edge end excluded", {0, 0}, {400, 0}, {400, 0}, {400, 300}, 0, {0, 0}},
        {"oblique through the top", {0, 0}, {400, 0}, {100, -100}, {200, 100}, -1, {150, 0}},
        {"degenerate line", {0, 0}, {400, 0}, {5, 5}, {5, 5}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        const EdgeCut cut = IntersectEdge(c.a, c.b, c.s, c.e);
        EXPECT_EQ(cut.crossing, c.crossing) << c.what;
        if (c.crossing) {
            EXPECT_EQ(cut.cut, c.cut) << c.what;
        }
    }
}

TEST(SeparatorMath, DistanceAndSideTest) {
    EXPECT_NEAR(DistanceToLine({203, 50}, {200, 0}, {200, 300}), 3.0, 1e-9);
    EXPECT_NEAR(DistanceToLine({0, 0}, {0, 10}, {10, 0}), std::sqrt(50.0), 1e-9);
    EXPECT_EQ(DistanceToLine({1, 1}, {5, 5}, {5, 5}), 1000.0);
    struct Case {
        wxPoint s, e;
        bool whole0;
    } cases[] = {
        {{-5, 0}, {-5, 300}, true},    // left of the area, downward: all on side 0 (its right)
        {{-5, 300}, {-5, 0}, false},
        {{405, 300}, {405, 0}, true},
        {{0, -5}, {-100, -5}, true},   // above, leftward
        {{0, 305}, {100, 305}, true},  // below, rightward
        {{5, 5}, {5, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SideTest(c.s, c.e, 400, 300), c.whole0) << c.s.x << "," << c.s.y;
}

TEST(Separator, ConstructionAndCuts) {
    // Start = end: the end moves one pixel down.
    SeparatorGeometry g(kArea, kWindow, {50, 50}, {50, 50}, kHandle);
    EXPECT_EQ(g.End(), wxPoint(50, 51));

    const SeparatorGeometry v = MiddleVertical();
    EXPECT_TRUE(v.IsValid());
    EXPECT_EQ(v.AreaCuts().entry, 0);
    EXPECT_EQ(v.AreaCuts().exit, 2);
    EXPECT_EQ(v.Position(), wxPoint(200, 150));
    // Window cuts in area coordinates; line ends in window coordinates.
    EXPECT_EQ(v.WindowCuts().cut[0], wxPoint(200, -30));
    EXPECT_EQ(v.LineEnds()[0], wxPoint(220, 0));
    EXPECT_EQ(v.LineEnds()[1], wxPoint(220, 360));
    // The handle sits on the top window border at the line.
    EXPECT_EQ(v.HandleRect(), wxRect(200, -30, 17, 20));
    EXPECT_EQ(v.HandlePosition(), wxPoint(220, 0));
    EXPECT_EQ(MiddleVertical(false).HandlePosition(), wxPoint(-1, -1));

    // Entering through the right window edge: the handle moves left of the cut.
    const SeparatorGeometry h(kArea, kWindow, {400, 150}, {0, 150}, kHandle);
    EXPECT_EQ(h.HandleRect(), wxRect(420 - 17, 150, 17, 20));

    // A line that crosses neither the area nor the window has no handle.
    SeparatorGeometry off(kArea, kWindow, {-100, 0}, {-100, 300}, kHandle);
    EXPECT_FALSE(off.IsValid());
    EXPECT_EQ(off.HandleRect(), wxRect(-1, -1, -1, -1));
    EXPECT_EQ(off.HandlePosition(), wxPoint(-1, -1));
}

TEST(Separator, HitParts) {
    SeparatorGeometry v = MiddleVertical();
    struct Case {
        wxPoint p;
        bool freeEnds;
        int part;
    } cases[] = {
        {{203, 150}, false, SeparatorGeometry::kLine},
        {{204, 150}, false, SeparatorGeometry::kNone},  // 4 pixels away misses
        {{216, -11}, false, SeparatorGeometry::kHandle},
        {{200, -30}, false, SeparatorGeometry::kHandle},
        {{200, 5}, false, SeparatorGeometry::kLine},   // ends not free
        {{200, 5}, true, SeparatorGeometry::kEntryEnd},
        {{201, 292}, true, SeparatorGeometry::kExitEnd},
        {{200, 150}, true, SeparatorGeometry::kLine},
    };
    for (const Case& c : cases) EXPECT_EQ(v.HitPart(c.p, c.freeEnds), c.part) << c.p.x << "," << c.p.y;

    // Cuts closer than 20 pixels: every press on the line takes the whole line.
    SeparatorGeometry corner(kArea, kWindow, {10, 0}, {0, 10}, wxSize(-1, -1));
    ASSERT_TRUE(corner.IsValid());
    EXPECT_EQ(corner.HitPart({9, 1}, true), SeparatorGeometry::kLine);
}

TEST(Separator, HandleTurnsTheLineByAQuarterAndBack) {
    SeparatorGeometry v = MiddleVertical();
    EXPECT_EQ(v.Press({205, -20}, false), SeparatorGeometry::kHandle);
    EXPECT_EQ(v.Start(), wxPoint(300, 150));
    EXPECT_EQ(v.End(), wxPoint(0, 150));
    v.Release();
    EXPECT_EQ(v.Start(), wxPoint(400, 150));  // starts where it enters
    EXPECT_EQ(v.Start().y, v.End().y);
    // The horizontal line's handle is at the right window edge: turning again gives a vertical line.
    const wxRect handle = v.HandleRect();
    ASSERT_GT(handle.width, 0);
    EXPECT_EQ(v.Press(handle.GetTopLeft() + wxPoint(3, 3), false), SeparatorGeometry::kHandle);
    v.Release();
    EXPECT_EQ(v.Start().x, 200);
    EXPECT_EQ(v.End().x, 200);
}

TEST(Separator, DragsAndNormalises) {
    // The whole line moves in parallel; released outside the area it comes back through the
    // nearer corner with its direction kept.
    SeparatorGeometry v = MiddleVertical();
    ASSERT_EQ(v.Press({200, 100}, false), SeparatorGeometry::kLine);
    v.Drag({-400, 100});
    EXPECT_EQ(v.Start(), wxPoint(-400, 0));
    EXPECT_FALSE(v.IsValid());
    v.Release();
    EXPECT_TRUE(v.IsValid());
    EXPECT_EQ(v.Start(), wxPoint(0, 0));
    EXPECT_EQ(v.End() - v.Start(), wxPoint(0, 300));

    // Free ends: a press near the entry cut moves only the start.
    SeparatorGeometry f = MiddleVertical();
    ASSERT_EQ(f.Press({200, 4}, true), SeparatorGeometry::kEntryEnd);
    f.Drag({260, 4});
    EXPECT_EQ(f.Start(), wxPoint(260, 0));
    EXPECT_EQ(f.End(), wxPoint(200, 300));
    f.Release();
    EXPECT_TRUE(f.IsValid());
}

TEST(Separator, ResizingKeepsTheRelativePlace) {
    SeparatorGeometry v(kArea, kWindow, {100, 0}, {100, 300}, kHandle);
    EXPECT_FALSE(v.SetArea(kArea, kWindow));
    EXPECT_TRUE(v.SetArea(wxRect(10, 10, 801, 600), wxSize(821, 620)));
    EXPECT_EQ(v.Start(), wxPoint(200, 0));
    EXPECT_EQ(v.End(), wxPoint(200, 600));
}

TEST(Separator, Halves) {
    // Downward middle line: side 0 (the effect) is the right half, side 1 the left; the line's
    // column belongs to both.
    const SeparatorGeometry v = MiddleVertical();
    SeparatorGeometry::Half right = v.GetHalf(0, 1.0), left = v.GetHalf(1, 1.0);
    EXPECT_TRUE(right.isRect);
    EXPECT_EQ(right.rect, wxRect(wxPoint(200, 0), wxPoint(400, 300)));
    EXPECT_EQ(left.rect, wxRect(wxPoint(0, 0), wxPoint(200, 300)));
    // Leftward middle line: side 0 is the bottom half.
    const SeparatorGeometry h(kArea, kWindow, {400, 150}, {0, 150}, kHandle);
    EXPECT_EQ(h.GetHalf(0, 1.0).rect, wxRect(wxPoint(0, 150), wxPoint(400, 300)));
    EXPECT_EQ(h.GetHalf(1, 1.0).rect, wxRect(wxPoint(0, 0), wxPoint(400, 150)));
    // A display scale below 1 extends the area.
    EXPECT_EQ(v.GetHalf(0, 0.5).rect, wxRect(wxPoint(200, 0), wxPoint(800, 600)));
    // A line missing the area: one half whole, the other empty.
    const SeparatorGeometry off(kArea, kWindow, {-5, 0}, {-5, 300}, kHandle);
    EXPECT_FALSE(off.GetHalf(0, 1.0).empty);
    EXPECT_EQ(off.GetHalf(0, 1.0).rect, wxRect(wxPoint(0, 0), wxPoint(400, 300)));
    EXPECT_TRUE(off.GetHalf(1, 1.0).empty);
    // An oblique line clips by each half's polygon: the two outlines share the cut points and
    // together cover the area's corners once each.
    const SeparatorGeometry o(kArea, kWindow, {100, 0}, {300, 300}, kHandle);
    const SeparatorGeometry::Half a = o.GetHalf(0, 1.0), b = o.GetHalf(1, 1.0);
    ASSERT_FALSE(a.isRect);
    ASSERT_FALSE(b.isRect);
    EXPECT_EQ(a.polygon, (std::vector<wxPoint>{{100, 0}, {400, 0}, {400, 300}, {300, 300}}));
    EXPECT_EQ(b.polygon, (std::vector<wxPoint>{{300, 300}, {0, 300}, {0, 0}, {100, 0}}));
}


namespace {
class CodeRecorder : public PreviewUpdateListener {
public:
    void OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event, PreviewChildObject*,
                  const wxRect& rect) override {
        codes.push_back(event.GetCode());
        rects.push_back(rect);
        if (auto* u = dynamic_cast<const PreviewChildEventUpdate*>(&event)) updates.push_back(u->GetUpdate());
    }
    std::vector<int> codes;
    std::vector<wxRect> rects;
    std::vector<bool> updates;
};
}  // namespace

TEST(PreviewSeparatorObject, NotifiesAndClips) {
    PreviewChildObjectList list(0, "");
    CodeRecorder rec;
    list.AddListener(&rec);
    auto* sep = new PreviewSeparator(&list, wxRect(), wxFont(), kArea, kWindow, {200, 0}, {200, 300}, false, 17, 20);
    EXPECT_EQ(rec.codes, (std::vector<int>{3}));
    EXPECT_EQ(list.GetFirst(), sep);

    PreviewViewInfo view;
    view.visibleRect = wxRect(0, 0, 400, 300);
    // Hovering the handle highlights it (a repaint of the handle); leaving clears it.
    sep->OnMouseEnter({205, -25}, view, nullptr, false);
    EXPECT_TRUE(sep->IsHighlighted());
    sep->OnMouseLeave({0, 0}, view, nullptr);
    EXPECT_FALSE(sep->IsHighlighted());
    EXPECT_EQ(rec.codes, (std::vector<int>{3, 1, 1}));
    EXPECT_EQ(rec.updates, (std::vector<bool>{false, false}));

    // A handle press turns the line at once but says nothing until the release.
    rec.codes.clear();
    sep->OnLeftDown({205, -25}, view, nullptr, false);
    EXPECT_TRUE(rec.codes.empty());
    sep->OnLeftUp({205, -25}, view, nullptr, false);
    EXPECT_EQ(rec.codes, (std::vector<int>{1}));
    EXPECT_EQ(rec.rects.back(), view.visibleRect);
    EXPECT_EQ(sep->Geometry().Start().y, sep->Geometry().End().y);

    // The regions: a horizontal line leaves the effect (side 0) below it.
    const wxRegion effect = sep->GetRegion(0), source = sep->GetRegion(1);
    EXPECT_EQ(effect.Contains(200, 250), wxInRegion);
    EXPECT_EQ(effect.Contains(200, 50), wxOutRegion);
    EXPECT_EQ(source.Contains(200, 50), wxInRegion);

    // A drag moves it in parallel, announcing each step as a geometry change.
    rec.codes.clear();
    rec.updates.clear();
    const int y = sep->Geometry().Start().y;
    sep->OnLeftDown({50, y}, view, nullptr, false);
    sep->OnDrag({50, y + 40}, view, nullptr);
    EXPECT_EQ(sep->Geometry().Start().y, y + 40);
    EXPECT_EQ(rec.codes, (std::vector<int>{1}));
    EXPECT_EQ(rec.updates, (std::vector<bool>{true}));
    sep->OnLeftUp({50, y + 40}, view, nullptr, false);

    // Oblique (free ends): each half is clipped by its polygon, not by a box.
    sep->SetFreeEnds(true);
    sep->SetLine({100, 0}, {300, 300});
    const wxRegion a = sep->GetRegion(0), b = sep->GetRegion(1);
    EXPECT_EQ(a.Contains(350, 20), wxInRegion);
    EXPECT_EQ(a.Contains(50, 280), wxOutRegion);
    EXPECT_EQ(b.Contains(50, 280), wxInRegion);
    EXPECT_EQ(b.Contains(350, 20), wxOutRegion);

    rec.codes.clear();
    delete sep;
    EXPECT_EQ(rec.codes, (std::vector<int>{4}));
}
