// The preview's tools driven by synthesized mouse events on the virtual display: Space for the
// hand, the rubber band, clicks and Shift- and Alt-drags of control points, the loupe, the
// custom tool, right clicks, double clicks, capture loss, removal and addition mid-drag, and
// the hit order of separator, objects and area.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "controls/RealInput.h"
#include "core/NotificationEvent.h"
#include "preview/Preview.h"
#include "preview/PreviewChildGenericControlPoint.h"
#include "preview/PreviewSeparator.h"
#include "preview/PreviewTestSupport.h"
#include "preview/PreviewTools.h"
#include "support/GuiTest.h"
#include "support/RealPointer.h"

using tlv::test::CaptureWindow;
using tlv::test::OffsetFilter;
using tlv::test::PlaneHost;
using tlv::test::PumpPending;
using tlv::test::PumpUntil;
using tlv::test::SaveScreenshot;
namespace T = PreviewTools;

namespace {

// Each test opens a preview in a frame, feeds it mouse events, and then checks what it reported
// and where it ended up. The shared fixture hands events straight to the preview's handler, so
// notifications, zoom and positions can be checked on the next line, while pixels need pumping
// until the tiles are drawn. Notifications travel up to the frame, where a bound handler copies
// them into one growing list that tests read in order and clear between phases. The source is a
// flat 50 and the filter adds 100, so a captured pixel of 150 is the filtered image and 50 the
// source.
constexpr int kSource = 50, kEffect = 150;

// One notification, copied while its handler runs, because the payload arrives as a bare pointer
// that belongs to the sender. rect is filled for code 3 only and point for codes 4 to 6, 8 and 9;
// for other codes they keep their default values.
struct Heard {
    int code;
    long extra;
    wxRect rect;
    wxPoint point;
    wxString text;
};

struct Fixture {
    // The image is 800 x 600 by default and the frame only 400 x 300, so at 1:1 the image is
    // larger than the pane and there is room to scroll and drag in both directions.
    explicit Fixture(int viewMode = 1, int width = 800, int height = 600)
        : host(width, height, kModeRGB), filter(width, height, kModeRGB), type("brush", "Brush") {
        for (int c = 0; c < 3; ++c) host.Fill(c, [](int, int) { return unsigned(kSource); });
        // Both are 150 - 50 = 100, which is what turns the source value into kEffect.
        filter.prepared = kEffect - kSource;
        filter.offset = kEffect - kSource;
        type.AddSlider("amount", "Amount", "How much", 0, 100, "%", "", "", 1, 1);
        types["brush"] = &type;
        SetSizeSliderMaximum(300);
        frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(10, 10), wxSize(400, 300));
        PreviewChildObjectList* lists[1] = {&points};
        // The loupe steps through this table: one click in from 1:1 gives 2:1 and a second gives
        // 3:1, and one click out from 1:1 gives 1:2. Changing an entry changes the zooms the loupe
        // tests expect.
        const std::vector<Preview::Zoom> table{{0, 0}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {3, 1}};
        preview = new Preview(frame, wxID_ANY, 1, 1, viewMode, &host.record, nullptr, &filter, nullptr, nullptr,
                              nullptr, lists, 1, wxDefaultPosition, frame->GetClientSize(), false, 0, false, 0, &table);
        frame->Bind(EVT_NOTIFICATION, [this](NotificationEvent& e) {
            // Notifications from other windows are passed on, so heard holds the preview's alone.
            if (e.GetId() != preview->GetId()) return e.Skip();
            Heard h{e.GetInt(), e.GetExtraLong(), {}, {}, e.GetString()};
            // The code decides what the client data points to, so each cast must match its code: a
            // wxRect for 3, a wxPoint for 4 to 6, 8 and 9, and the address of an object pointer
            // for 7.
            if (h.code == 3) h.rect = *static_cast<wxRect*>(e.GetClientData());
            if (h.code >= 4 && h.code <= 6) h.point = *static_cast<wxPoint*>(e.GetClientData());
            if (h.code == 8 || h.code == 9) h.point = *static_cast<wxPoint*>(e.GetClientData());
            // The callback can replace the object through this pointer before the handler returns,
            // which is how a test hands its copy back to the preview in the middle of a drag.
            if (h.code == 7 && onDuplicate) onDuplicate(static_cast<PreviewChildObject**>(e.GetClientData()));
            heard.push_back(h);
        });
        frame->Show();
        Settle();
    }
    // The order matters: a top-level window's Destroy is deferred, so the pending events are
    // pumped here, while the host, filter and types that the preview was given still exist. Left
    // to a later loop, the window would outlive them.
    ~Fixture() {
        points.DeleteAll();
        frame->Destroy();
        PumpPending();
    }
    // Waits until no tile is rendering, then handles what that left in the queue. Without it a
    // test could capture a half-drawn pane.
    void Settle() {
        PumpUntil([&] {
            for (const auto& t : preview->GetTiles())
                if (t->IsRendering()) return false;
            return true;
        });
        PumpPending();
    }
    // Sends one event in the preview's client coordinates without moving the real pointer. The
    // modifiers belong to this event alone; Space is not a mouse modifier and goes through
    // SetModifierKeys instead.
    void Mouse(wxEventType type, wxPoint at, int mods = 0) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetAltDown(mods & T::kAlt);
        e.SetShiftDown(mods & T::kShift);
        e.SetControlDown(mods & T::kControl);
        e.SetEventObject(preview);
        e.SetId(preview->GetId());
        preview->GetEventHandler()->ProcessEvent(e);
    }
    void Click(wxPoint at, int mods = 0) {
        Mouse(wxEVT_LEFT_DOWN, at, mods);
        Mouse(wxEVT_LEFT_UP, at, mods);
    }
    // Moves to the start before pressing, so the preview knows what is under the pointer when the
    // button goes down. The release is at the last point of through, which therefore must not be
    // empty. The same modifiers are held from the first move to the release.
    void Drag(wxPoint from, std::initializer_list<wxPoint> through, int mods = 0) {
        Mouse(wxEVT_MOTION, from, mods);
        Mouse(wxEVT_LEFT_DOWN, from, mods);
        for (wxPoint p : through) Mouse(wxEVT_MOTION, p, mods);
        Mouse(wxEVT_LEFT_UP, *(through.end() - 1), mods);
    }
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const Heard& h : heard) out.push_back(h.code);
        return out;
    }
    // Searches from the newest back and returns null if the code was not heard, so tests assert on
    // it before use. The pointer is into heard: the next notification or a clear makes it invalid.
    const Heard* Last(int code) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }
    int Count(int code) const {
        const std::vector<int> codes = Codes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
    wxPoint ClientOf(wxPoint image) const {
        PreviewViewInfo v;
        v.visibleRect = preview->GetVisibleRect();
        // The scroll offset counts display pixels cut off at the left and top, so it enters the
        // drawing position negated: an offset of 2 starts the image at -2.
        v.offset = -preview->GetScrollOffset();
        preview->GetZoom(&v.num, &v.den);
        return v.ImageToDrawing(image) + preview->GetPaneRect(1).GetTopLeft();
    }
    // The way back from ClientOf, through the preview's own mapping. The result depends on the
    // current zoom and scroll, so tests take it before the action that changes them.
    wxPoint ImageOf(wxPoint client) const { return preview->PaneToImage(preview->ClientToPane(client)); }
    // The new point joins the points list, and the fixture's destructor deletes it with the rest
    // unless a test has deleted it first. Its position is in image pixels.
    PreviewChildGenericControlPoint* Point(wxPoint image) {
        return new PreviewChildGenericControlPoint(&points, wxRect(0, 0, 800, 600), wxFont(), image, types, "brush");
    }
    // Reads green alone, since the source is filled alike in all three channels. A failed capture
    // gives -1, which no pixel can equal.
    int Probe(wxPoint p) {
        const wxImage shot = CaptureWindow(preview);
        return shot.IsOk() ? shot.GetGreen(p.x, p.y) : -1;
    }
    // Captures again and again while tiles redraw, and returns the last value seen rather than a
    // yes or no, so a failing check prints the colour that was really there.
    int ProbeWhen(wxPoint p, int expected) {
        int last = -1;
        PumpUntil([&] { return (last = Probe(p)) == expected; });
        return last;
    }

    PlaneHost host;
    OffsetFilter filter;
    ControlPointType type;
    ControlPointTypeMap types;
    PreviewChildObjectList points{1, "points"};
    // The preview is a child of the frame and goes with it, so neither pointer is deleted
    // directly.
    wxFrame* frame = nullptr;
    Preview* preview = nullptr;
    std::vector<Heard> heard;
    std::function<void(PreviewChildObject**)> onDuplicate;
};

}  // namespace

TEST(PreviewMouse, SpaceGivesTheHandWhoseDragShowsTheSource) {
    Fixture f(1);
    f.preview->SetTool(T::kArrow);
    const wxPoint mid(200, 150);
    f.Mouse(wxEVT_MOTION, mid);
    EXPECT_EQ(f.preview->GetCursorIndex(), T::kCursorArrow);
    f.preview->SetModifierKeys(T::kSpace);
    EXPECT_EQ(f.preview->GetEffectiveTool(), T::kHand);
    EXPECT_EQ(f.preview->GetCursorIndex(), T::kCursorOpenHand);  // the image scrolls
    EXPECT_EQ(f.ProbeWhen(mid, kEffect), kEffect);
    const wxRealPoint before = f.preview->GetViewCentre();
    f.Mouse(wxEVT_LEFT_DOWN, mid);
    EXPECT_EQ(f.preview->GetCursorIndex(), T::kCursorClosedHand);
    EXPECT_EQ(f.ProbeWhen(mid, kSource), kSource);  // the unfiltered while dragging
    // At 1:1 a move of (-40, -20) pulls the image left and up, so the view centre moves by (+40,
    // +20) image pixels.
    f.Mouse(wxEVT_MOTION, mid - wxPoint(40, 20));  // the image follows the hand
    EXPECT_DOUBLE_EQ(f.preview->GetViewCentre().x, before.x + 40);
    EXPECT_DOUBLE_EQ(f.preview->GetViewCentre().y, before.y + 20);
    f.preview->SetModifierKeys(0);  // Space let go mid-drag: still the hand
    EXPECT_EQ(f.preview->GetEffectiveTool(), T::kHand);
    f.Mouse(wxEVT_LEFT_UP, mid - wxPoint(40, 20));
    // Comparing the whole list also shows that neither the moves nor the changes of modifier sent
    // a notification.
    EXPECT_EQ(f.Codes(), std::vector<int>{Preview::kNotifyHandUp});
    EXPECT_EQ(f.preview->GetEffectiveTool(), T::kArrow);
    EXPECT_EQ(f.ProbeWhen(mid, kEffect), kEffect);

    // Space pressed while the button is held waits for the release; Ctrl+Space is the loupe.
    f.Mouse(wxEVT_LEFT_DOWN, mid);
    // The tool is settled at the press: the arrow pressed before Space stays the arrow until the
    // release, just as the hand above outlived its Space.
    f.preview->SetModifierKeys(T::kSpace);
    f.Mouse(wxEVT_MOTION, mid + wxPoint(1, 0));
    EXPECT_EQ(f.preview->GetEffectiveTool(), T::kArrow);
    f.Mouse(wxEVT_LEFT_UP, mid + wxPoint(1, 0));
    EXPECT_EQ(f.preview->GetEffectiveTool(), T::kHand);
    f.preview->SetModifierKeys(T::kSpace | T::kControl);
    EXPECT_EQ(f.preview->GetEffectiveTool(), T::kLoupe);
    f.preview->SetModifierKeys(0);
}

TEST(PreviewMouse, RubberBandStartsPastFourPixelsAndSelectsItsRect) {
    Fixture f(1);
    f.preview->SetTool(T::kArrow);
    const wxPoint a(100, 100);
    f.Mouse(wxEVT_MOTION, a);
    f.Mouse(wxEVT_LEFT_DOWN, a, T::kAlt | T::kShift);
    // The numbers are squared distances: 3*3 + 2*2 = 13 and 4*4 + 1*1 = 17, on either side of 4*4
    // = 16.
    f.Mouse(wxEVT_MOTION, a + wxPoint(3, 2), T::kAlt | T::kShift);  // 13: not yet
    EXPECT_FALSE(f.preview->IsRubberBandActive());
    f.Mouse(wxEVT_MOTION, a + wxPoint(4, 1), T::kAlt | T::kShift);  // 17
    EXPECT_TRUE(f.preview->IsRubberBandActive());
    const wxPoint b(260, 210);
    // Sent without modifiers, as is the release, so the flags checked below can only come from the
    // press.
    f.Mouse(wxEVT_MOTION, b);
    EXPECT_EQ(f.preview->GetCursorIndex(), T::kCursorDiagonalDown);
    f.Settle();
    SaveScreenshot(f.preview, "preview_rubber_band");
    f.Mouse(wxEVT_LEFT_UP, b);
    ASSERT_NE(f.Last(3), nullptr);
    // Shift alone gives 2 in the next test; Alt adds 1.
    EXPECT_EQ(f.Last(3)->extra, 3);  // Alt and Shift at the press
    // wxRect built from two corners includes both, so at 1:1 this is 161 x 111 image pixels, not
    // 160 x 110.
    EXPECT_EQ(f.Last(3)->rect, wxRect(f.ImageOf(a), f.ImageOf(b)));
    EXPECT_FALSE(f.preview->IsRubberBandActive());
    // A click on the empty image deselects all; a small wobble is still a click.
    f.heard.clear();
    // 2*2 + 2*2 = 8 stays below the limit, so no band starts.
    f.Drag(a, {a + wxPoint(2, 2)});
    EXPECT_EQ(f.Codes(), std::vector<int>{Preview::kNotifyDeselectAll});
}

TEST(PreviewMouse, ShiftClickSelectsAndShiftDragMovesInImagePixels) {
    Fixture f(1);
    f.preview->SetTool(T::kArrow);
    f.preview->SetZoom(2, 1);
    // The zoom changes the visible rect, so the point is placed from the rect read afterwards.
    f.Settle();
    const wxPoint image = f.preview->GetVisibleRect().GetTopLeft() + wxPoint(50, 40);
    f.Point(image);
    const wxPoint at = f.ClientOf(image);
    f.Mouse(wxEVT_MOTION, at);
    f.Click(at, T::kShift);
    ASSERT_NE(f.Last(3), nullptr);
    EXPECT_EQ(f.Last(3)->extra, 2);
    // A click sends an empty rect at the clicked image pixel, which tells it apart from a band.
    EXPECT_EQ(f.Last(3)->rect, wxRect(image.x, image.y, 0, 0));
    f.heard.clear();
    f.Drag(at, {at + wxPoint(20, 10), at + wxPoint(30, 16)}, T::kShift);
    ASSERT_NE(f.Last(8), nullptr);
    // The notice carries the whole movement since the press, (30, 16) / 2 = (15, 8); the last step
    // alone would be (5, 3).
    EXPECT_EQ(f.Last(8)->point, wxPoint(15, 8));  // half the pointer's movement at 2:1
    // One for each move with the button down; the move before the press and the release send none.
    EXPECT_EQ(f.Count(8), 2);
    EXPECT_EQ(f.points.GetFirst()->GetPosition(), image);  // the host moves the selection
}

TEST(PreviewMouse, AltDragDuplicatesOnceAndTheCopyTakesOverTheDrag) {
    Fixture f(1);
    f.preview->SetTool(T::kArrow);
    const wxPoint image = f.preview->GetVisibleRect().GetTopLeft() + wxPoint(100, 80);
    auto* original = f.Point(image);
    PreviewChildObject* copy = nullptr;
    // Clones the object it is given and writes the clone back in its place; the preview drags
    // whatever the pointer holds afterwards.
    f.onDuplicate = [&](PreviewChildObject** object) { *object = copy = (*object)->Clone(); };
    const wxPoint at = f.ClientOf(image);
    f.Drag(at, {at + wxPoint(10, 0), at + wxPoint(30, 5), at + wxPoint(40, 12)}, T::kAlt);
    EXPECT_EQ(f.Count(7), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(f.points.GetCount(), 2);
    EXPECT_EQ(original->GetPosition(), image);
    // The copy has the full movement from the press, including the first 10 pixels that set off
    // the duplication.
    EXPECT_EQ(copy->GetPosition(), image + wxPoint(40, 12));
    EXPECT_TRUE(copy->IsSelected());
}

TEST(PreviewMouse, LoupeZoomsInAndOutAndAroundABand) {
    Fixture f(1);
    f.preview->SetTool(T::kLoupe);
    const wxPoint at(120, 90);
    // Taken before the click, because afterwards the same client point shows another image pixel.
    const wxPoint image = f.ImageOf(at);
    f.Mouse(wxEVT_MOTION, at);
    EXPECT_EQ(f.preview->GetCursorIndex(), T::kCursorZoomIn);
    f.Click(at);
    int num = 0, den = 0;
    f.preview->GetZoom(&num, &den);
    EXPECT_EQ(num, 2);
    EXPECT_NEAR(f.preview->GetViewCentre().x, image.x, 1);
    EXPECT_NEAR(f.preview->GetViewCentre().y, image.y, 1);
    ASSERT_NE(f.Last(1), nullptr);
    f.Mouse(wxEVT_MOTION, at, T::kAlt);
    EXPECT_EQ(f.preview->GetCursorIndex(), T::kCursorZoomOut);
    f.Click(at, T::kAlt);
    // Two steps out from 2:1, through 1:1 to 1:2.
    f.Click(at, T::kAlt);
    f.preview->GetZoom(&num, &den);
    EXPECT_EQ(den, 2);
    // A band zooms in around its middle.
    const wxPoint a(100, 100), b(200, 160);
    // The middle of a and b, mapped while the zoom is still 1:2. The band then zooms in one step,
    // to 1:1.
    const wxPoint middle = f.ImageOf(wxPoint(150, 130));
    f.Drag(a, {a + wxPoint(10, 10), b});
    f.preview->GetZoom(&num, &den);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(den, 1);
    // The tolerance is 2 because at 1:2 one display pixel covers two image pixels.
    EXPECT_NEAR(f.preview->GetViewCentre().x, middle.x, 2);
    EXPECT_NEAR(f.preview->GetViewCentre().y, middle.y, 2);
}

TEST(PreviewMouse, CustomToolRightClickAndDoubleClick) {
    Fixture f(1);
    f.preview->SetTool(T::kArrow);
    f.preview->SetCustomToolCursors("pin", wxCursor(wxCURSOR_CROSS), wxCursor(wxCURSOR_ARROW));
    // Setting the cursors also switches to the custom tool, with no SetTool call.
    EXPECT_EQ(f.preview->GetTool(), T::kCustom);
    const wxPoint at(150, 120);
    f.Drag(at, {at + wxPoint(6, 0)});
    // Press, move and release in that order. It is an assertion because the lines below index into
    // heard.
    ASSERT_EQ(f.Codes(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(f.heard[0].point, f.ImageOf(at));
    EXPECT_EQ(f.heard[1].point, f.ImageOf(at + wxPoint(6, 0)));
    for (const Heard& h : f.heard) {
        EXPECT_EQ(h.extra, 1);
        EXPECT_EQ(h.text, "pin");
    }
    EXPECT_EQ(f.preview->GetCursorIndex(), T::kCursorCustomImage);

    f.heard.clear();
    f.preview->SetTool(T::kArrow);
    f.Mouse(wxEVT_RIGHT_DOWN, at);
    f.Mouse(wxEVT_RIGHT_UP, at);
    ASSERT_EQ(f.Codes(), std::vector<int>{Preview::kNotifyRightDown});
    EXPECT_EQ(f.heard[0].point, f.ImageOf(at));
    EXPECT_EQ(f.heard[0].extra, 1);
    EXPECT_FALSE(f.preview->IsButtonHeld());

    // Double click: fit, then 1:1 on the clicked point.
    f.Mouse(wxEVT_LEFT_DCLICK, at);
    EXPECT_EQ(f.preview->GetDisplayMode(), 1);
    // Read again at the fit zoom, where the same client point lies over a different image pixel
    // than before.
    const wxPoint image = f.ImageOf(at);
    f.Mouse(wxEVT_LEFT_DCLICK, at);
    EXPECT_EQ(f.preview->GetDisplayMode(), 0);
    int num = 0, den = 0;
    f.preview->GetZoom(&num, &den);
    // One check for both parts: 1:1 gives 11, while 2:1 would give 21 and 1:2 would give 12.
    EXPECT_EQ(num * 10 + den, 11);
    EXPECT_NEAR(f.preview->GetViewCentre().x, image.x, 1);
    // Tool 0 (the navigator's preview) never zooms on a double click: its second press is a
    // press, held until the release.
    f.preview->SetTool(T::kNone);
    f.Mouse(wxEVT_LEFT_DCLICK, at);
    EXPECT_EQ(f.preview->GetDisplayMode(), 0);
    EXPECT_TRUE(f.preview->IsButtonHeld());
    f.Mouse(wxEVT_LEFT_UP, at);
    EXPECT_FALSE(f.preview->IsButtonHeld());
}

// Two quick clicks with the loupe, through the X server as a person's: the toolkit hands the
// second press over as a double click, which zooms in a second time, as two clicks apart do.
TEST(PreviewMouse, TwoQuickLoupeClicksZoomInTwice) {
    const wxPoint at(120, 90);
    int twiceNum = 0, twiceDen = 0;
    {
        // The expected zoom is measured with two separate clicks rather than written down, so it
        // follows the table. The inner scope closes this window before the second preview opens.
        Fixture apart(1);
        apart.preview->SetTool(T::kLoupe);
        apart.Click(at);
        apart.Click(at);
        apart.preview->GetZoom(&twiceNum, &twiceDen);
    }
    Fixture f(1);
    f.preview->SetTool(T::kLoupe);
    const tlv::test::PointerKept kept;
    ctltest::RealMouse mouse(f.preview);
    ASSERT_TRUE(mouse.MoveTo(at));
    ASSERT_TRUE(mouse.DoubleClick());
    int num = 0, den = 0;
    // These clicks arrive through the event loop, unlike those of Mouse, so the zoom is polled
    // until it matches.
    ASSERT_TRUE(PumpUntil([&] {
        f.preview->GetZoom(&num, &den);
        return num == twiceNum && den == twiceDen;
    })) << num << ":" << den << " for " << twiceNum << ":" << twiceDen;
    EXPECT_EQ(f.Count(T::kNotifyZoom), 2) << "two steps";
}

TEST(PreviewMouse, DragsEndOnCaptureLossRemovalAndNewChildrenTakeThePress) {
    Fixture f(1);
    f.preview->SetTool(T::kArrow);
    const wxPoint image = f.preview->GetVisibleRect().GetTopLeft() + wxPoint(100, 80);
    auto* point = f.Point(image);
    const wxPoint at = f.ClientOf(image);
    f.Mouse(wxEVT_MOTION, at);
    f.Mouse(wxEVT_LEFT_DOWN, at);
    EXPECT_TRUE(point->IsPressed());
    // Sent by hand, as the system would when another window takes the mouse. The drag must end
    // although no release came.
    wxMouseCaptureLostEvent lost(f.preview->GetId());
    f.preview->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(point->IsPressed());
    EXPECT_FALSE(f.preview->IsButtonHeld());

    f.Mouse(wxEVT_MOTION, at);
    f.Mouse(wxEVT_LEFT_DOWN, at);
    EXPECT_EQ(f.preview->GetHoveredChild(), point);
    // Deleting the point takes it out of the list and makes the preview drop it at once. The move
    // and release that follow must not reach it any more.
    delete point;  // removed mid-drag
    EXPECT_EQ(f.preview->GetHoveredChild(), nullptr);
    EXPECT_FALSE(f.preview->IsButtonHeld());
    f.Mouse(wxEVT_MOTION, at + wxPoint(5, 5));
    f.Mouse(wxEVT_LEFT_UP, at + wxPoint(5, 5));

    // A child added while the button is down becomes the dragged one.
    const wxPoint empty(300, 220);
    f.Mouse(wxEVT_MOTION, empty);
    f.Mouse(wxEVT_LEFT_DOWN, empty);
    // The press landed on empty image; adding a point under the held button makes it the hovered
    // and pressed child, with no new press.
    auto* fresh = f.Point(f.ImageOf(empty));
    EXPECT_EQ(f.preview->GetHoveredChild(), fresh);
    EXPECT_TRUE(fresh->IsPressed());
    f.Mouse(wxEVT_MOTION, empty + wxPoint(-20, -10));
    EXPECT_EQ(fresh->GetPosition(), f.ImageOf(empty) + wxPoint(-20, -10));
    f.Mouse(wxEVT_LEFT_UP, empty + wxPoint(-20, -10));
}

TEST(PreviewMouse, TrackClickSendsValueAndGeometryNotices) {
    Fixture f(1);
    f.preview->SetTool(T::kArrow);
    const wxPoint image = f.preview->GetVisibleRect().GetTopLeft() + wxPoint(60, 60);
    auto* point = f.Point(image);
    point->Select();
    point->SetValue("amount", 80);
    // Packs each notice into one number, ten times its code plus the update kind, or plus 0 if it
    // is not an update event: 70 is code 7 with nothing added, 11 is code 1 with update 1.
    struct Rec : PreviewUpdateListener {
        void OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& e, PreviewChildObject*, const wxRect&) override {
            const auto* u = dynamic_cast<const PreviewChildEventUpdate*>(&e);
            codes.push_back(e.GetCode() * 10 + (u ? u->GetUpdate() : 0));
        }
        std::vector<int> codes;
    } rec;
    f.points.AddListener(&rec);
    // Row 0 of the bracket, a few pixels along the track.
    const ControlPointGeometry::Layout l = point->LayoutFor([&] {
        PreviewViewInfo v;
        v.visibleRect = f.preview->GetVisibleRect();
        v.offset = -f.preview->GetScrollOffset();
        return v;
    }());
    // The layout is relative to the pane, and mouse events are relative to the client, so the
    // pane's corner is added.
    const wxPoint track = wxPoint(l.track + l.dx * 20, l.Row(point->GetMetrics(), 0)) + f.preview->GetPaneRect(1).GetTopLeft();
    f.Mouse(wxEVT_MOTION, track);
    // Clears what Select, SetValue or hovering may have reported, so that only the press is
    // checked.
    rec.codes.clear();
    f.Mouse(wxEVT_LEFT_DOWN, track);
    EXPECT_EQ(rec.codes, (std::vector<int>{70, 11}));  // a value and a geometry change, no repaint-only notice
    f.Mouse(wxEVT_LEFT_UP, track);
    // rec is destroyed before the fixture, whose destructor still deletes the points, so the list
    // must let go of it here.
    f.points.RemoveListener(&rec);
}

TEST(PreviewMouse, HitOrderSeparatorObjectsArea) {
    Fixture f(7);
    f.preview->SetTool(T::kArrow);
    PreviewSeparator* separator = f.preview->GetSeparator();
    ASSERT_NE(separator, nullptr);
    const wxRect pane = f.preview->GetPaneRect(1);
    const wxPoint line(pane.x + pane.width / 2, pane.y + pane.height / 2);
    PreviewChildObject* child = nullptr;
    const wxPoint onLine = f.ImageOf(line);
    // Puts a point right on the separator, so both are under the pointer and the result shows
    // which is asked first.
    f.Point(onLine);
    EXPECT_EQ(f.preview->HitTestTools(line, &child), Preview::kHitSeparator);
    EXPECT_EQ(child, separator);
    const wxPoint off(pane.x + 40, pane.y + 40);
    auto* first = f.Point(f.ImageOf(off));
    auto* second = f.Point(f.ImageOf(off + wxPoint(2, 0)));
    // One pixel from each of two points that are 2 pixels apart, so both are hit.
    EXPECT_EQ(f.preview->HitTestTools(off + wxPoint(1, 0), &child), Preview::kHitObject);
    EXPECT_EQ(child, second);  // the last one hit wins
    (void)first;
    EXPECT_EQ(f.preview->HitTestTools(off + wxPoint(60, 60), &child), Preview::kHitPane);
    // child still held the second point from the previous call; a miss has to clear it.
    EXPECT_EQ(child, nullptr);
}

TEST(PreviewMouse, WheelScrollsAScrollableImage) {
    Fixture f(1);
    const wxRealPoint before = f.preview->GetViewCentre();
    // The middle of the 800 x 600 image, so that neither scroll below is cut short at an edge.
    f.preview->ScrollTo(400, 300, 0x900);
    const wxRealPoint centre = f.preview->GetViewCentre();
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.SetPosition({200, 150});
    e.m_wheelRotation = -60;  // half a step: nothing yet
    e.m_wheelDelta = 120;
    f.preview->GetEventHandler()->ProcessEvent(e);
    EXPECT_DOUBLE_EQ(f.preview->GetViewCentre().y, centre.y);
    // The same event again: -60 and -60 make -120, one whole step of 120.
    f.preview->GetEventHandler()->ProcessEvent(e);  // the step completes: 3 pixels down at 1:1
    EXPECT_DOUBLE_EQ(f.preview->GetViewCentre().y, centre.y + 3);
    e.m_wheelRotation = 120;
    e.SetControlDown(true);  // Ctrl: sideways
    f.preview->GetEventHandler()->ProcessEvent(e);
    // A positive rotation goes the other way, so with Ctrl the view moves 3 pixels to the left.
    EXPECT_DOUBLE_EQ(f.preview->GetViewCentre().x, centre.x - 3);
    (void)before;
}
