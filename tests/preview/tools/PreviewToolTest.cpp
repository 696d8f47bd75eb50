// Each tool's press, drag and release without a window: the tool helper drives the tools as
// the preview does, in a host that records what the tools ask of the preview.
#include <gtest/gtest.h>

#include "ToolTestHost.h"
#include "preview/PreviewTools.h"

namespace T = PreviewTools;
using tlv::test::ToolTestObject;

using Rig = tlv::test::ToolTestRig;

TEST(PreviewHandTool, DragMovesTheViewCentreByThePointerInImagePixels) {
    struct Case {
        const char* name;
        int num, den, displayMode;
        double factor;
        wxRealPoint moved;  // how far the centre moves for a drag of (-40, -20)
    } cases[] = {
        {"1:1", 1, 1, 0, 1.0, {40, 20}},
        {"2:1: half the pointer's way", 2, 1, 0, 1.0, {20, 10}},
        {"1:2: twice", 1, 2, 0, 1.0, {80, 40}},
        {"free zoom x1.5: through the factor, truncated after adding a half", 1, 1, 2, 1.5, {26, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(T::kHand);
        r.host.view.imageRect = wxRect(0, 0, 4000, 3000);
        r.host.Zoom(c.num, c.den, {100, 100});
        r.host.view.displayMode = c.displayMode;
        r.host.view.factor = c.factor;
        const wxRealPoint centre = r.host.view.Centre();
        r.Move({200, 150});
        r.Down({200, 150});
        EXPECT_EQ(r.host.cursor, T::kCursorClosedHand);
        EXPECT_EQ(r.host.tileUpdates, 1);  // the unfiltered is shown while the hand drags
        ASSERT_FALSE(r.host.repaints.empty());
        EXPECT_EQ(r.host.repaints.back(), r.host.view.ImageArea());
        r.Move({180, 140});
        r.Move({160, 130});
        ASSERT_EQ(r.host.centres.size(), 2u);
        // Every move is measured from the press, not from the move before.
        EXPECT_DOUBLE_EQ(r.host.centres[1].x, centre.x + c.moved.x);
        EXPECT_DOUBLE_EQ(r.host.centres[1].y, centre.y + c.moved.y);
        r.Up({160, 130});
        EXPECT_EQ(r.host.Codes(), std::vector<int>{T::kNotifyHandUp});
        EXPECT_FALSE(r.host.holding);
        EXPECT_EQ(r.host.cursor, T::kCursorOpenHand);  // the hover after the release
    }
}

TEST(PreviewHandTool, OnlyAPressOnThePictureDragsAndAWholeImageShowsTheArrow) {
    Rig r(T::kHand);
    r.host.view.pane1 = wxRect(50, 50, 300, 200);
    r.Drag({20, 20}, {{60, 60}});  // pressed in the client beside the pane
    EXPECT_TRUE(r.host.centres.empty());
    EXPECT_EQ(r.host.Codes(), std::vector<int>{T::kNotifyHandUp});
    r.host.view.visibleRect = r.host.view.imageRect;  // nothing to scroll
    r.Move({100, 100});
    EXPECT_EQ(r.host.cursor, T::kCursorArrow);
    r.Down({100, 100});
    EXPECT_EQ(r.host.cursor, T::kCursorArrow);
}

TEST(PreviewObjectTools, HandAndArrowPressDragAndReleaseAnObject) {
    for (const int tool : {T::kHand, T::kArrow}) {
        SCOPED_TRACE(tool == T::kHand ? "hand" : "arrow");
        Rig r(tool);
        ToolTestObject* object = r.host.AddObject({100, 100});
        r.Move({101, 101});
        EXPECT_EQ(r.host.cursor, T::kCursorNone);  // the object sets its own
        r.Down({101, 101});
        EXPECT_EQ(r.tools.GetState().hovered, object);
        r.Move({130, 120});
        r.Up({130, 120});
        // Entered by the cursor update and the move alike; after the release it is still under
        // the pointer.
        EXPECT_EQ(object->Calls(), "enter move down drag up move");
        EXPECT_EQ(object->last, wxPoint(130, 120));
        EXPECT_TRUE(r.host.centres.empty());  // the view stays
        EXPECT_FALSE(r.tools.GetState().band.IsActive());
        EXPECT_EQ(r.host.Codes(), tool == T::kHand ? std::vector<int>{T::kNotifyHandUp} : std::vector<int>{});
        // Away from it: it hears it is left, and the area's cursor comes back.
        object->calls.clear();
        r.Move({300, 250});
        EXPECT_EQ(object->Calls(), "leave");
        EXPECT_EQ(r.tools.GetState().hovered, nullptr);
        EXPECT_EQ(r.host.cursor, tool == T::kHand ? T::kCursorOpenHand : T::kCursorArrow);
    }
}

TEST(PreviewObjectTools, ShiftClickSelectsAndShiftDragMovesTheSelectionInImagePixels) {
    Rig r(T::kArrow);
    r.host.Zoom(2, 1, {100, 50});
    ToolTestObject* object = r.host.AddObject({60, 40});
    r.Click({60, 40}, T::kShift);
    ASSERT_EQ(r.host.Codes(), std::vector<int>{T::kNotifyRectSelect});
    EXPECT_EQ(r.host.notices[0].extra, 2);
    EXPECT_EQ(r.host.notices[0].rect, wxRect(60, 40, 0, 0));  // at the object's position
    EXPECT_EQ(r.tools.GetState().active, nullptr);
    r.host.notices.clear();
    r.Drag({60, 40}, {{80, 50}, {90, 56}}, T::kShift);
    ASSERT_EQ(r.host.Codes(), (std::vector<int>{T::kNotifyRectSelect, T::kNotifyMoveSelected, T::kNotifyMoveSelected}));
    EXPECT_EQ(r.host.repaintsAll, 4);  // each select and each move
    EXPECT_EQ(r.host.notices[1].point, wxPoint(10, 5));  // half the pointer's way at 2:1
    EXPECT_EQ(r.host.notices[2].point, wxPoint(15, 8));
    // The host moves the selection; the object itself is neither pressed, dragged nor released.
    EXPECT_EQ(object->Calls(), "enter move move move leave");
}

TEST(PreviewObjectTools, AltDragDuplicatesOnceAndTheCopyTakesOverThePress) {
    Rig r(T::kArrow);
    ToolTestObject* original = r.host.AddObject({100, 100});
    ToolTestObject* copy = nullptr;
    r.host.onDuplicate = [&](PreviewChildObject** object) {
        copy = r.host.AddObject(static_cast<ToolTestObject*>(*object)->GetPosition());
        *object = copy;
    };
    r.Drag({101, 100}, {{111, 100}, {131, 105}, {141, 112}}, T::kAlt);
    EXPECT_EQ(r.host.Codes(), std::vector<int>{T::kNotifyDuplicate});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(original->Calls(), "enter move down leave");
    EXPECT_EQ(original->GetPosition(), wxPoint(100, 100));
    // The copy is entered and pressed where the original was pressed, then dragged.
    EXPECT_EQ(copy->Calls(), "enter down drag drag drag up move");
    EXPECT_EQ(copy->GetPosition(), wxPoint(141, 112));

    // A handler that keeps the object: the original is dragged.
    r.host.notices.clear();
    r.host.onDuplicate = nullptr;
    original->calls.clear();
    r.Drag({101, 100}, {{121, 100}}, T::kAlt);
    EXPECT_EQ(r.host.Codes(), std::vector<int>{T::kNotifyDuplicate});
    EXPECT_EQ(original->Calls(), "enter down drag up move");
}

TEST(PreviewArrowTool, AClickDeselectsAllAndABandSelectsItsImageRectangle) {
    Rig r(T::kArrow);
    r.host.Zoom(2, 1, {100, 50});
    // A wobble of under five pixels is still a click.
    r.Drag({100, 100}, {{102, 102}});
    EXPECT_EQ(r.host.Codes(), std::vector<int>{T::kNotifyDeselectAll});
    r.host.notices.clear();

    const wxPoint a(100, 100), b(260, 210);
    r.Move(a);
    r.Down(a, T::kAlt | T::kShift);
    r.Move(a + wxPoint(3, 2));  // 13: not yet
    EXPECT_FALSE(r.tools.GetState().band.IsActive());
    r.Move(a + wxPoint(4, 1));  // 17
    EXPECT_TRUE(r.tools.GetState().band.IsActive());
    r.Move(b);
    EXPECT_EQ(r.host.cursor, T::kCursorDiagonalDown);
    EXPECT_EQ(r.tools.GetState().band.Rect(), wxRect(a, b));
    ASSERT_FALSE(r.host.repaints.empty());
    EXPECT_TRUE(r.host.repaints.back().Contains(wxRect(a, b)));
    // Past the pane the band stops at its edge.
    r.Move({500, 20});
    EXPECT_EQ(r.tools.GetState().band.Rect(), wxRect(wxPoint(100, 20), wxPoint(399, 100)));
    EXPECT_EQ(r.host.cursor, T::kCursorDiagonalUp);
    r.Move(b);
    r.Up(b);
    ASSERT_EQ(r.host.Codes(), std::vector<int>{T::kNotifyRectSelect});
    EXPECT_EQ(r.host.notices[0].extra, 3);  // Alt and Shift at the press
    EXPECT_EQ(r.host.notices[0].rect, wxRect(wxPoint(150, 100), wxPoint(230, 155)));  // image pixels at 2:1
    EXPECT_FALSE(r.tools.GetState().band.IsActive());
}

TEST(PreviewLoupeTool, ClicksZoomAroundThePointAndABandAroundItsMiddle) {
    struct Case {
        const char* name;
        wxPoint from;
        std::vector<wxPoint> through;  // none: a click
        int mods;
        bool in;
        wxRealPoint at;  // image point at 2:1 from (100, 50), in doubles
    } cases[] = {
        {"click: in", {121, 91}, {}, 0, true, {160.5, 95.5}},
        {"Alt-click: out", {121, 91}, {}, T::kAlt, false, {160.5, 95.5}},
        {"band: in around its middle", {100, 100}, {{110, 110}, {200, 161}}, 0, true, {175, 115.25}},
        {"Alt-drag draws no band: out at the release", {100, 100}, {{110, 110}, {200, 160}}, T::kAlt, false,
         {200, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(T::kLoupe);
        r.host.Zoom(2, 1, {100, 50});
        r.Move(c.from, c.mods);
        EXPECT_EQ(r.host.cursor, c.mods & T::kAlt ? T::kCursorZoomOut : T::kCursorZoomIn);
        r.Down(c.from, c.mods);
        for (wxPoint p : c.through) r.Move(p, c.mods);
        EXPECT_EQ(r.tools.GetState().band.IsActive(), c.in && !c.through.empty());
        r.Up(c.through.empty() ? c.from : c.through.back(), c.mods);
        ASSERT_EQ(r.host.zoomSteps.size(), 1u);
        EXPECT_EQ(r.host.zoomSteps[0].in, c.in);
        EXPECT_DOUBLE_EQ(r.host.zoomSteps[0].at.x, c.at.x);
        EXPECT_DOUBLE_EQ(r.host.zoomSteps[0].at.y, c.at.y);
        EXPECT_FALSE(r.tools.GetState().band.IsActive());
    }
    // Released beside the pane: no zoom, the arrow.
    Rig r(T::kLoupe);
    r.host.view.pane1 = wxRect(50, 50, 300, 200);
    r.Click({20, 20});
    EXPECT_TRUE(r.host.zoomSteps.empty());
    EXPECT_EQ(r.host.cursor, T::kCursorArrow);
}

TEST(PreviewCustomTool, ReportsPressDragAndReleaseWithTheImagePointAndItsName) {
    Rig r(T::kArrow);
    r.tools.SetCustomTool("pin");
    EXPECT_EQ(r.tools.GetTool(), T::kCustom);
    r.host.view.displayMode = PreviewGeometry::kFreeZoom;
    r.host.view.factor = 2.0;
    r.host.view.pane1 = wxRect(0, 0, 300, 300);
    r.Move({150, 121});
    EXPECT_EQ(r.host.cursor, T::kCursorCustomImage);
    r.Move({350, 121});
    EXPECT_EQ(r.host.cursor, T::kCursorCustomElsewhere);
    r.Move({150, 121});
    r.Down({150, 121});
    r.host.followed.clear();
    // The host makes an object at the press; it takes the press over and follows the drag.
    ToolTestObject* made = r.host.AddObject({150, 121});
    r.tools.ObjectAdded(made);
    r.Move({156, 121});
    r.Move({350, 121});  // dragged off the picture
    r.Up({350, 121});
    ASSERT_EQ(r.host.Codes(), (std::vector<int>{4, 5, 5, 6}));
    const wxPoint expected[] = {{75, 60}, {78, 60}, {175, 60}, {175, 60}};  // through the factor, truncated
    const long onPicture[] = {1, 1, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.host.notices[i].point, expected[i]);
        EXPECT_EQ(r.host.notices[i].extra, onPicture[i]);
        EXPECT_EQ(r.host.notices[i].text, "pin");
    }
    EXPECT_EQ(made->Calls(), "down drag drag up leave");
    // Its drags are followed by the navigator too (image points at 1:1, none off the picture).
    EXPECT_EQ(r.host.followed, (std::vector<wxPoint>{{156, 121}, {-1, -1}, {-1, -1}}));
}
