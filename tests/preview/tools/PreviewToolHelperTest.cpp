// The tool helper without a window: the modifier keys choose the tool (never while a button is
// held), the right button, the end of a drag by capture loss or removal, a new object taking
// the press over, and what the navigator is told.
#include <gtest/gtest.h>

#include "ToolTestHost.h"
#include "preview/PreviewTools.h"

namespace T = PreviewTools;
using tlv::test::ToolTestObject;

using Rig = tlv::test::ToolTestRig;

TEST(PreviewToolHelper, KeysChooseTheToolAndItsCursorButNotWhileAButtonIsHeld) {
    Rig h(T::kArrow);
    h.Move({200, 150});
    EXPECT_EQ(h.host.cursor, T::kCursorArrow);
    h.tools.SetModifierKeys(T::kSpace);  // the cursor follows without a move
    EXPECT_EQ(h.tools.GetEffectiveTool(), T::kHand);
    EXPECT_EQ(h.host.cursor, T::kCursorOpenHand);
    h.tools.SetModifierKeys(T::kSpace | T::kControl | T::kAlt);
    EXPECT_EQ(h.tools.GetEffectiveTool(), T::kLoupe);
    EXPECT_EQ(h.host.cursor, T::kCursorZoomOut);
    h.tools.SetModifierKeys(T::kSpace);
    h.Down({200, 150}, T::kSpace);  // the window adds the held Space to the event's keys
    EXPECT_TRUE(h.host.holding);
    h.tools.SetModifierKeys(0);  // let go mid-drag: still the hand
    h.Move({190, 150});
    EXPECT_EQ(h.tools.GetEffectiveTool(), T::kHand);
    EXPECT_EQ(h.host.centres.size(), 1u);
    h.Up({190, 150});
    EXPECT_FALSE(h.host.holding);
    EXPECT_EQ(h.tools.GetEffectiveTool(), T::kArrow);
    EXPECT_EQ(h.host.cursor, T::kCursorArrow);
}

TEST(PreviewToolHelper, RightButtonOnThePictureHoldsAndReportsOnAnObjectPressesIt) {
    Rig h(T::kArrow);
    h.host.Zoom(2, 1, {100, 50});
    ToolTestObject* object = h.host.AddObject({300, 200});
    h.tools.RightDown({150, 120}, 0);
    ASSERT_EQ(h.host.Codes(), std::vector<int>{T::kNotifyRightDown});
    EXPECT_EQ(h.host.notices[0].point, wxPoint(175, 110));
    EXPECT_EQ(h.host.notices[0].extra, 1);
    EXPECT_TRUE(h.host.holding);
    EXPECT_FALSE(h.tools.LeftUp({150, 120}, 0));  // not the button that is held
    EXPECT_TRUE(h.tools.RightUp());
    EXPECT_FALSE(h.host.holding);
    EXPECT_FALSE(h.tools.RightUp());

    h.tools.RightDown({300, 200}, T::kShift);  // Shift or Alt: the object is left alone
    h.tools.RightDown({300, 200}, 0);
    EXPECT_EQ(object->Calls(), "right");
    EXPECT_EQ(h.host.Codes().size(), 1u);
    EXPECT_FALSE(h.host.holding);
}

TEST(PreviewToolHelper, CaptureLossAndRemovalEndADragAndANewObjectTakesThePress) {
    Rig h(T::kArrow);
    ToolTestObject* object = h.host.AddObject({100, 100});
    h.Move({100, 100});
    h.Down({100, 100});
    h.tools.CaptureLost();
    EXPECT_EQ(object->Calls(), "enter move down up");
    EXPECT_EQ(object->last, wxPoint(100, 100));  // the press point
    EXPECT_FALSE(h.tools.GetState().held);
    EXPECT_EQ(h.host.cursor, T::kCursorNone);
    ASSERT_FALSE(h.host.repaints.empty());
    EXPECT_EQ(h.host.repaints.back(), h.host.view.ImageArea());

    h.Move({100, 100});
    h.Down({100, 100});
    EXPECT_FALSE(h.tools.ObjectRemoved(nullptr));
    EXPECT_TRUE(h.tools.ObjectRemoved(object));  // the dragged one
    EXPECT_FALSE(h.tools.GetState().held);
    EXPECT_FALSE(h.host.holding);
    EXPECT_EQ(h.tools.GetState().hovered, nullptr);
    object->calls.clear();
    h.host.objects.clear();
    h.Move({110, 105});  // reaches nothing
    h.Up({110, 105});

    // An object made while the left button is held is pressed where the press was.
    h.Move({300, 220});
    h.Down({300, 220});
    ToolTestObject* fresh = h.host.AddObject({300, 220});
    h.tools.ObjectAdded(fresh);
    EXPECT_EQ(h.tools.GetState().hovered, fresh);
    h.Move({280, 210});
    h.Up({280, 210});
    EXPECT_EQ(fresh->Calls(), "down drag up move");
    EXPECT_EQ(fresh->GetPosition(), wxPoint(280, 210));
    // Not while nothing is held.
    ToolTestObject* later = h.host.AddObject({50, 50});
    h.tools.ObjectAdded(later);
    EXPECT_TRUE(later->calls.empty());
}

TEST(PreviewToolHelper, SelectionFollowsTheHoveredObject) {
    Rig h(T::kArrow);
    ToolTestObject* a = h.host.AddObject({100, 100});
    ToolTestObject* b = h.host.AddObject({200, 100});
    h.Move({100, 100});
    h.tools.ObjectSelected(a);
    EXPECT_EQ(h.tools.GetState().active, a);
    h.tools.ObjectSelected(b);  // selected elsewhere (by the host): not the clicked one
    EXPECT_EQ(h.tools.GetState().active, nullptr);
    h.tools.ObjectSelected(a);
    EXPECT_FALSE(h.tools.ObjectRemoved(b));
    EXPECT_EQ(h.tools.GetState().active, a);
    EXPECT_TRUE(h.tools.ObjectRemoved(a));
    EXPECT_EQ(h.tools.GetState().active, nullptr);
}

TEST(PreviewToolHelper, TheNavigatorFollowsThePointerOverThePicture) {
    Rig h(T::kArrow);
    h.host.view.pane1 = wxRect(50, 50, 300, 200);
    h.Move({60, 70});
    h.Move({20, 20});  // beside the pane
    ToolTestObject* object = h.host.AddObject({100, 100});
    h.Move({150, 150});
    h.Down({150, 150});
    h.Move({160, 150});  // not while the arrow drags
    h.Up({160, 150});
    h.Move({150, 150});
    h.tools.Leave({150, 150}, 0);
    const std::vector<wxPoint> expected{{10, 20}, {-1, -1}, {100, 100}, {110, 100}, {100, 100}, {-1, -1}};
    EXPECT_EQ(h.host.followed, expected);
    object->calls.clear();
    h.Move({160, 150});  // onto the object, where the drag left it
    h.tools.Leave({160, 150}, 0);
    EXPECT_EQ(object->Calls(), "enter move leave");
    EXPECT_EQ(h.tools.GetState().hovered, nullptr);
    // A replayed hover tells the navigator again.
    h.host.followed.clear();
    h.tools.RefreshHover();
    EXPECT_EQ(h.host.followed, (std::vector<wxPoint>{{110, 100}}));
}
