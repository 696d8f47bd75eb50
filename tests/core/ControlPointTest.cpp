/*
 * Checks a control point's defaults, its size stored as whole pixels of a scale, its bounded value
 * array and its two colour forms. Each test builds points, changes them through setters and reads
 * them back. Copy and assignment are then tested by changing one side and reading the other, which
 * shows that the value array is not shared.
 */
#include <gtest/gtest.h>

#include "core/ControlPoint.h"

namespace {

TEST(ControlPoint, DefaultPoint) {
    const ControlPoint point;
    EXPECT_EQ(point.GetRelativeSize(), 0.0);
    EXPECT_EQ(point.GetScale(), 200);
    EXPECT_EQ(point.GetType(), -1);
    EXPECT_FALSE(point.HasColour());
    EXPECT_EQ(point.GetValueCount(), 0);
    EXPECT_EQ(point.GetValue(0), 0.0);
}

TEST(ControlPoint, RelativeSizeTruncatesToWholePixels) {
    ControlPoint point;
    point.SetRelativeSize(0.337);
    // The default scale is 200, so 0.337 * 200 = 67.4 is kept as 67, and reading it back gives 67
    // / 200 = 0.335.
    EXPECT_EQ(point.GetSize(), 67);
    EXPECT_DOUBLE_EQ(point.GetRelativeSize(), 0.335);
}

TEST(ControlPoint, ValuesOutsideTheArrayReadZeroAndIgnoreWrites) {
    const int values[] = {5, -6};
    ControlPoint point(2, wxPoint(1, 2), 30, 100, values);
    EXPECT_EQ(point.GetValueInt(1), -6);
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        point.SetValue(index, 9.0);
        EXPECT_EQ(point.GetValue(index), 0.0);
    }
    point.SetValue(0, 2.75);
    EXPECT_EQ(point.GetValueInt(0), 2);
    ControlPoint none;
    none.SetValueInt(0, 4);
    EXPECT_EQ(none.GetValue(0), 0.0);
    EXPECT_EQ(ControlPoint(3, wxPoint(0, 0), 1, 1, nullptr).GetValue(2), 0.0);
}

TEST(ControlPoint, ColourForms) {
    ControlPoint point;
    point.SetColour(wxColour(10, 20, 30));
    ColorExt ext;
    point.GetColorExt(&ext);
    EXPECT_TRUE(point.HasColour());
    EXPECT_EQ(ext.red, 10);
    EXPECT_EQ(ext.blue, 30);
    EXPECT_EQ(ext.reserved, 0);
    EXPECT_EQ(ext.c[0], 10);
    EXPECT_EQ(ext.c[2], 30);
    EXPECT_EQ(ext.c[3], 0);
    EXPECT_EQ(ext.model, kColorModelRgb);

    ColorExt wide;
    wide.red = 300;
    wide.model = kColorModelLab;
    ControlPoint other;
    other.SetColorExt(wide);
    // A channel above 255 keeps only its low eight bits in the wxColour, 300 - 256 = 44, while
    // GetColorExt still returns the full 300.
    EXPECT_EQ(other.GetColour(), wxColour(44, 0, 0, 255));
    other.GetColorExt(&ext);
    EXPECT_EQ(ext.red, 300);
    EXPECT_TRUE(other.HasColour());
}

TEST(ControlPoint, CopiesAreDeep) {
    const int values[] = {1, 2, 3};
    ControlPoint point(3, wxPoint(4, 5), 60, 200, values);
    point.SetType(2);
    point.SetColour(wxColour(1, 2, 3));
    ControlPoint copy(point);
    copy.SetValue(1, 20.0);
    EXPECT_EQ(point.GetValue(1), 2.0);
    EXPECT_EQ(copy.GetValue(1), 20.0);
    EXPECT_EQ(copy.GetPosition(), wxPoint(4, 5));
    EXPECT_EQ(copy.GetType(), 2);
    EXPECT_TRUE(copy.HasColour());

    ControlPoint assigned;
    assigned = point;
    // Here the source changes after the assignment, the reverse of the check above, where the copy
    // changed.
    point.SetValue(0, -1.0);
    EXPECT_EQ(assigned.GetValue(0), 1.0);
    EXPECT_EQ(assigned.GetValueCount(), 3);
}

}  // namespace
