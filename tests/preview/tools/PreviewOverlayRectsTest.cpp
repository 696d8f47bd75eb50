// The overlay objects' last drawn rectangles: a change repaints where the object was drawn and
// where it is now, and the remembered rectangle stays what the screen shows until the next draw.
#include <gtest/gtest.h>

#include "ToolTestHost.h"
#include "preview/PreviewOverlayRects.h"

using tlv::test::ToolTestObject;

TEST(PreviewOverlayRects, AChangeRepaintsWhereTheObjectWasDrawnAndWhereItIsNow) {
    ToolTestObject a({0, 0}), b({0, 0});
    PreviewOverlayRects rects;
    EXPECT_FALSE(rects.Dirty(&a, wxRect(0, 0, 5, 5)));  // never drawn: the whole picture
    rects.Drawn(&a, wxRect(10, 10, 20, 20));
    EXPECT_TRUE(rects.Knows(&a));
    EXPECT_FALSE(rects.Knows(&b));
    EXPECT_EQ(rects.Dirty(&a, wxRect(40, 10, 20, 20)), wxRect(8, 8, 54, 24));  // both, and 2 around
    // Two changes before a paint: the second still starts from where it was drawn, not from
    // the first change's area grown by it.
    EXPECT_EQ(rects.Dirty(&a, wxRect(10, 50, 20, 20)), wxRect(8, 8, 24, 64));
    EXPECT_EQ(rects.Dirty(&a, wxRect(12, 12, 5, 5)), wxRect(8, 8, 24, 24));
    EXPECT_FALSE(rects.Dirty(&a, wxRect()));  // cannot tell where it draws now
    // Drawn again: the change starts from there.
    rects.Drawn(&a, wxRect(10, 50, 20, 20));
    EXPECT_EQ(rects.Dirty(&a, wxRect(10, 52, 20, 20)), wxRect(8, 48, 24, 26));
    rects.Drawn(&a, wxRect());  // drawn where it cannot tell: forgotten
    EXPECT_FALSE(rects.Knows(&a));
    rects.Drawn(&b, wxRect(1, 1, 2, 2));
    rects.Forget(&b);
    EXPECT_FALSE(rects.Dirty(&b, wxRect(1, 1, 2, 2)));
}
