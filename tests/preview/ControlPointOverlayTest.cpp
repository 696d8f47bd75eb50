// The control point on the preview: a typeless point, end labels, values set by name, cloning,
// position limits, the notices of a marker drag, a track click and a snapped value drag, and
// the drawn bracket on each side.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include "preview/PreviewChildGenericControlPoint.h"
#include "support/GuiTest.h"

namespace CG = ControlPointGeometry;

namespace {

// One heard notice flattened to plain values, so the tests can compare it after the event object
// is gone. The child pointer serves to check identity.
struct Notice {
    int code;
    int update;  // code 1: the update flag, else -1
    wxString name;
    double value;
    PreviewChildObject* child;
};

class Recorder : public PreviewUpdateListener {
public:
    void OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& e, PreviewChildObject* child,
                  const wxRect&) override {
        Notice n{e.GetCode(), -1, {}, 0, child};
        // The two casts are separate tests of the event's run-time class. An event that is neither
        // kind keeps the defaults: update -1, an empty name and value 0.
        if (auto* u = wxDynamicCast(&e, PreviewChildEventUpdate)) n.update = u->GetUpdate();
        if (auto* v = wxDynamicCast(&e, PreviewChildEventUpdateVal)) {
            n.name = v->GetName();
            n.value = v->GetValue();
        }
        heard.push_back(n);
    }
    std::vector<Notice> heard;
};

PreviewViewInfo View() {
    PreviewViewInfo v;
    v.imageRect = wxRect(0, 0, 800, 600);
    // The visible part is smaller than the image, so a marker held at (399, 299) by a drag can be
    // told from one held at (799, 599) by the image rectangle.
    v.visibleRect = wxRect(0, 0, 400, 300);
    return v;
}

struct Fixture {
    Fixture() : type("brush", "Brush") {
        // The two sliders differ on purpose: "amount" takes whole numbers and labels both ends,
        // while "soft" has a negative minimum, no labels and no step.
        type.AddSlider("amount", "Amount", "How much", 0, 100, "%", "none", "full", 1, 0.4);
        type.AddSlider("soft", "Soft", "Softness", -10, 10, "", "", "", 0, 0);
        types["brush"] = &type;
        // The size slider is shared by the whole process, so the fixture sets its maximum before a
        // point is made instead of relying on what an earlier test left there.
        SetSizeSliderMaximum(200);
        list.AddListener(&recorder);
    }
    // Members are destroyed in reverse order, so the recorder goes before the list. Taking it off
    // here keeps the list from holding a pointer to a dead listener.
    ~Fixture() { list.RemoveListener(&recorder); }
    // The new point enters the list from its constructor, without a further call, and the tests do
    // not delete the returned pointer.
    PreviewChildGenericControlPoint* Make(wxPoint at, const wxString& name = "brush") {
        return new PreviewChildGenericControlPoint(&list, wxRect(0, 0, 800, 600), wxFont(), at, types, name);
    }
    // Declared ahead of the map and the list so that it outlives both; the map holds a bare
    // pointer to it.
    ControlPointType type;
    ControlPointTypeMap types;
    PreviewChildObjectList list{1, "points"};
    Recorder recorder;
};

}  // namespace

TEST(ControlPointOverlay, TypelessPointHasOnlyTheSizeSlider) {
    Fixture f;
    for (const wxString& name : {wxString(), wxString("missing")}) {
        auto* p = f.Make({100, 100}, name);
        EXPECT_EQ(p->GetPointType(), nullptr);
        EXPECT_EQ(p->GetValueCount(), 0);
        EXPECT_DOUBLE_EQ(p->GetMaximumSize(), 1.0);
        EXPECT_TRUE(p->GetHideUnselected());
        // The first point stays in the list during the second pass, so the count is 1 for the
        // empty name and 2 for "missing".
        EXPECT_EQ(f.list.GetCount(), name.empty() ? 1 : 2);
    }
    EXPECT_TRUE(f.types.count("missing"));  // the look-up leaves an empty entry
    // This must come after the count check: operator[] would insert a null entry itself and make
    // that check pass by its own doing.
    EXPECT_EQ(f.types["missing"], nullptr);
    auto* typed = f.Make({10, 10});
    EXPECT_EQ(typed->GetValueCount(), 2);
    EXPECT_DOUBLE_EQ(typed->GetMaximumSize(), 200);
}

TEST(ControlPointOverlay, LabelsValuesAndLimits) {
    Fixture f;
    auto* p = f.Make({100, 100});
    EXPECT_EQ(p->ValueText(0, 0, true), "0% (none)");
    EXPECT_EQ(p->ValueText(0, 100, true), "100% (full)");
    // Away from the ends there is no label, and the whole-number slider cuts the fraction off:
    // 42.7 reads 42, not 43.
    EXPECT_EQ(p->ValueText(0, 42.7, true), "42%");
    // This is the minimum too, but its label is empty, so no brackets follow the number.
    EXPECT_EQ(p->ValueText(1, -10, true), "-10.00");
    EXPECT_GT(p->GetMetrics().W, 0);

    p->SetValue("size", 500);
    EXPECT_DOUBLE_EQ(p->GetValue("size"), 200);
    p->SetValue("size", -3);
    EXPECT_DOUBLE_EQ(p->GetValue("size"), 0);
    p->SetValue("soft", 3.333);  // no snapping here
    EXPECT_DOUBLE_EQ(p->GetValue("soft"), 3.333);
    p->SetValue("amount", 150);
    EXPECT_DOUBLE_EQ(p->GetValue("amount"), 100);
    p->SetValue("nothing", 5);
    EXPECT_DOUBLE_EQ(p->GetValue("nothing"), -1);

    p->SetPosition({900, -5});  // its own rectangle
    // The limit is the 800 by 600 rectangle given at construction: 900 becomes 799 and -5 becomes
    // 0. The 3 by 3 rectangle around the point may still reach outside, hence -1 below.
    EXPECT_EQ(p->GetPosition(), wxPoint(799, 0));
    EXPECT_EQ(p->GetRect(), wxRect(798, -1, 3, 3));
}

TEST(ControlPointOverlay, CloneJoinsTheListBeforeItsValues) {
    Fixture f;
    auto* p = f.Make({100, 120});
    p->SetValue("size", 37.8);
    p->SetValue("amount", 64);
    p->Select();
    // Drops the notices of the set-up, so that the single one left belongs to Clone. Copying the
    // values and the position adds none.
    f.recorder.heard.clear();
    auto* copy = static_cast<PreviewChildGenericControlPoint*>(p->Clone());
    ASSERT_EQ(f.recorder.heard.size(), 1u);
    EXPECT_EQ(f.recorder.heard[0].code, PreviewChildEvent::kAdded);
    EXPECT_EQ(f.recorder.heard[0].child, copy);
    EXPECT_DOUBLE_EQ(copy->GetValue("size"), 37);  // truncated
    EXPECT_DOUBLE_EQ(copy->GetValue("amount"), 64);
    EXPECT_EQ(copy->GetPosition(), wxPoint(100, 120));
    EXPECT_FALSE(copy->IsSelected());
}

TEST(ControlPointOverlay, MarkerDragSelectsMovesAndIsHeldOnTheView) {
    Fixture f;
    auto* p = f.Make({100, 100});
    p->SetColour(*wxRED);
    const PreviewViewInfo v = View();
    f.recorder.heard.clear();
    // The mouse tests go through enter, press, drag and release in that order, as real input
    // would. Entering already shows the tooltip and so sends the first notice.
    p->OnMouseEnter({100, 100}, v, nullptr, false);
    p->OnLeftDown({100, 100}, v, nullptr, false);
    EXPECT_TRUE(p->IsSelected());
    p->OnDrag({130, 90}, v, nullptr);
    EXPECT_EQ(p->GetPosition(), wxPoint(130, 90));
    // The colour set above is gone once the marker has been dragged.
    EXPECT_FALSE(p->HasColour());
    p->OnDrag({1000, 1000}, v, nullptr);
    EXPECT_EQ(p->GetPosition(), wxPoint(399, 299));  // the visible rect's last pixel
    p->OnLeftUp({1000, 1000}, v, nullptr, false);
    std::vector<int> codes;
    // Packs code and flag into one number: a drag with code 1 and flag 1 gives 11. A notice
    // without a flag counts as 0, so the selection, code 5, gives 50.
    for (const Notice& n : f.recorder.heard) codes.push_back(n.code * 10 + (n.update < 0 ? 0 : n.update));
    // Tooltip shown (1, flag 0), selected (5), press repaint (1, 0), two drags (1, 1), the release
    // hiding the tooltip (1, 0) and the final notice (2).
    EXPECT_EQ(codes, (std::vector<int>{10, 50, 10, 11, 11, 10, 20}));
}

TEST(ControlPointOverlay, TrackClickJumpsTheKnobAndSendsOnlyGeometryNotices) {
    Fixture f;
    auto* p = f.Make({100, 100});
    p->SetValue("amount", 0);
    p->Select();
    const PreviewViewInfo v = View();
    const CG::Layout l = p->LayoutFor(v);
    // The pixel positions below hold for a bracket to the right and below, so another side must
    // end the test here.
    ASSERT_EQ(l.side, 3);
    // At 50 the knob's box starts at 126 + 48 = 174, which leaves x = 150 on the bare track to its
    // left.
    p->SetValue("amount", 50);  // knob 48 px along: track 126 .. 173 on row 115
    p->OnMouseEnter({150, 115}, v, nullptr, true);
    // Cleared after the enter, so that its tooltip notice does not mix with those of the press.
    f.recorder.heard.clear();
    p->OnLeftDown({150, 115}, v, nullptr, true);
    std::vector<std::pair<int, int>> got;
    for (const Notice& n : f.recorder.heard) got.push_back({n.code, n.update});
    // The knob centre follows the mouse: 150 - (126 + 2) = 22 px = 23.16 -> snapped down to 26 from 50.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, PreviewChildEvent::kValue);
    EXPECT_EQ(f.recorder.heard[0].name, "amount");
    EXPECT_EQ(got[1], std::make_pair(1, 1));
    // The knob's centre is at 176, so the mouse lies 26 px to its left. That is 27.37 of the
    // range, and 50 - 27.37 = 22.63 rounds to 23.
    const double expected = std::round(50 + (150.0 - (126 + 2 + 48)) / 95 * 100);
    EXPECT_DOUBLE_EQ(p->GetValue("amount"), expected);
    // The press has turned the track into the knob as the held part, so a drag that follows would
    // move the knob.
    EXPECT_EQ(p->GetCurrentPart(), CG::kValueKnob);
}

TEST(ControlPointOverlay, SizeAndValueDragsClampAndSnap) {
    Fixture f;
    auto* p = f.Make({100, 100});
    p->Select();
    p->SetValue("size", 100);
    const PreviewViewInfo v = View();
    const wxRect knob = CG::SizeKnobRect(p->GetMetrics(), p->LayoutFor(v), 100, 200);
    const wxPoint centre(knob.x + 4, knob.y + 4);
    p->OnMouseEnter(centre, v, nullptr, true);
    p->OnLeftDown(centre, v, nullptr, true);
    // 400 px is far more than the knob's travel, so both drags run past an end and the range must
    // hold them.
    p->OnDrag(centre + wxPoint(400, 0), v, nullptr);
    EXPECT_DOUBLE_EQ(p->GetValue("size"), 200);
    p->OnDrag(centre - wxPoint(400, 0), v, nullptr);
    EXPECT_DOUBLE_EQ(p->GetValue("size"), 0);
    p->OnLeftUp(centre, v, nullptr, true);
    // The integer slider (increment 0.4) moves in whole steps; the plain one (increment 0) freely.
    for (int i : {0, 1}) {
        const wxRect k = CG::ValueKnobRect(p->GetMetrics(), p->LayoutFor(v), i,
                                           {i ? -10.0 : 0.0, i ? 10.0 : 100.0, p->ControlPoint::GetValue(i), 0, false, {}});
        const wxPoint c(k.x + 2, k.y + 2);
        // The qualified call asks ControlPoint by slider index, where the overlay tests otherwise
        // ask by name.
        const double before = p->ControlPoint::GetValue(i);
        p->OnMouseEnter(c, v, nullptr, true);
        p->OnLeftDown(c, v, nullptr, true);
        // The same 3 px is 3.16 on a range of 100 and 0.63 on a range of 20; the first snaps to 3,
        // the second stays as it is.
        p->OnDrag(c + wxPoint(3, 0), v, nullptr);
        const double after = p->ControlPoint::GetValue(i);
        if (i == 0) EXPECT_DOUBLE_EQ(after, before + 3);  // 3.16 -> 3
        else EXPECT_NEAR(after, before + 3.0 / 95 * 20, 1e-9);
        p->OnLeftUp(c, v, nullptr, true);
    }
}

TEST(ControlPointOverlay, DrawsItsBracketOnEachSide) {
    Fixture f;
    auto* p = f.Make({0, 0});
    p->Select();
    p->SetValue("size", 60);
    p->SetValue("amount", 30);
    p->SetValue("soft", 4);
    const PreviewViewInfo v = View();
    // The index is the expected side: bit 0 set means the bracket opens to the right, bit 1 that
    // it opens downwards. Each spot lies near the opposite edges.
    const wxPoint spots[4] = {{330, 280}, {60, 280}, {330, 40}, {60, 40}};
    wxImage sheet(800, 600);
    for (int side = 0; side < 4; ++side) {
        wxBitmap bitmap(400, 300, 24);
        {
            wxMemoryDC dc(bitmap);
            // The red of 120 lies above the limit of 100 tested below, so an undrawn marker would
            // fail the check.
            dc.SetBackground(wxBrush(wxColour(120, 130, 140)));
            dc.Clear();
            p->SetPosition(spots[side]);
            EXPECT_EQ(p->LayoutFor(v).side, side);
            if (side == 1) {  // pressed on the size knob: the circle
                const wxRect k = CG::SizeKnobRect(p->GetMetrics(), p->LayoutFor(v), 60, 200);
                p->OnMouseEnter(k.GetTopLeft() + wxPoint(4, 4), v, nullptr, true);
                p->OnLeftDown(k.GetTopLeft() + wxPoint(4, 4), v, nullptr, true);
            }
            if (side == 2) p->OnMouseEnter(p->GetPosition(), v, nullptr, true);  // the type's tooltip
            p->Draw(dc, wxRect(0, 0, 400, 300), v, false, false, false);
            // Lets go of the knob, so that the next side does not start with a press in progress.
            if (side == 1) p->OnLeftUp({0, 0}, v, nullptr, true);
        }
        // The inner scope has ended the memory DC, which releases the bitmap before its pixels are
        // read.
        const wxImage image = bitmap.ConvertToImage();
        // The marker's dark rim is drawn where the point is.
        const wxPoint at = spots[side];
        EXPECT_LT(image.GetRed(at.x - 5, at.y), 100) << side;
        // Lays the four pictures out two by two; side 3 lands at (400, 300).
        sheet.Paste(image, (side % 2) * 400, (side / 2) * 300);
    }
    tlv::test::SaveScreenshot(sheet, "control_point_sides");
}
