/*
 * Checks the cubic spline: its values, its segment coefficients, the tables sampled from it and
 * the editing of its points. CurveThrough builds most of the curves under test by inserting points
 * in order of x and then computing the coefficients, which has to happen before Evaluate or
 * GetSegment is used. Expected values are worked out by hand for small curves, and larger ones are
 * tested against the conditions a natural spline meets. The editing tests need no coefficients, as
 * they look only at points, flags and the selected index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/SplineCurve.h"

namespace {

struct Pt {
    double x, y;
};

// With high at -1 there is no upper limit: the cases below let 7 and 40 through.
SplineCurve CurveThrough(const std::vector<Pt>& points, bool clampEnds = false, double low = -1, double high = -1) {
    SplineCurve curve(low, high);
    curve.SetClampEnds(clampEnds);
    // The two flags ask for insertion in order of x and for neighbours to be left alone, so close
    // points are not removed.
    for (const Pt& p : points) curve.InsertPoint(p.x, p.y, kSplinePointFree, true, false);
    curve.ComputeCoefficients();
    return curve;
}

struct EvalCase {
    const char* what;
    std::vector<Pt> points;
    bool clampEnds;
    double low, high;
    double x;
    double expected;
};

TEST(SplineCurveEvaluate, WorkedValues) {
    const std::vector<Pt> hump = {{0, 0}, {1, 1}, {2, 0}};
    const std::vector<Pt> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // The two-point line has slope 2: at 2.5 it gives 10 + 5 = 15, and at -5 it gives 0. The
    // hump's first segment is 1.5 t - 0.5 t^3, so at 0.5 it gives 0.75 - 0.0625 = 0.6875, and a
    // high limit of 0.5 cuts that to 0.5. At the inner point x = 1 the stored 1 is returned
    // unlimited. The last point obeys the limit only when the ends are not flat.
    const EvalCase cases[] = {
        {"one point, left", {{5, 7}}, false, -1, -1, -100, 7},
        {"one point, right", {{5, 7}}, false, -1, -1, 100, 7},
        {"two points between", {{0, 10}, {10, 30}}, false, -1, -1, 2.5, 15},
        {"two points continue left", {{0, 10}, {10, 30}}, false, -1, -1, -5, 0},
        {"two points continue right", {{0, 10}, {10, 30}}, false, -1, -1, 15, 40},
        {"two points flat right", {{0, 10}, {10, 30}}, true, -1, -1, 15, 30},
        {"two points flat left", {{0, 10}, {10, 30}}, true, -1, -1, -5, 10},
        {"three points S(0.5)", hump, false, -1, -1, 0.5, 0.6875},
        {"three points S(1.5)", hump, false, -1, -1, 1.5, 0.6875},
        {"three points at the middle", hump, false, -1, -1, 1, 1},
        {"five points on a line", line, false, -1, -1, 2.7, 2.7},
        {"five points beyond", line, false, -1, -1, 6, 6},
        {"clamped between points", hump, false, -1, 0.5, 0.5, 0.5},
        {"an inner point ignores the clamps", hump, false, -1, 0.5, 1, 1},
        {"the last point passes through the clamps", {{0, 10}, {10, 30}}, false, -1, 20, 10, 20},
        {"the last point of flat ends is unclamped", {{0, 10}, {10, 30}}, true, -1, 20, 10, 30},
        {"low clamp", {{0, 10}, {10, 30}}, false, 12, -1, 0.5, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SplineCurve curve = CurveThrough(c.points, c.clampEnds, c.low, c.high);
        EXPECT_TRUE(curve.IsValid());
        EXPECT_NEAR(curve.Evaluate(c.x), c.expected, 1e-12);
    }
    EXPECT_EQ(SplineCurve().Evaluate(3), 0.0);  // no points
}

TEST(SplineCurveCoefficients, ThreePointsQuadratic) {
    const SplineCurve curve = CurveThrough({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_EQ(curve.GetSegmentCount(), 2);
    // Coefficients count from the segment's left point. The first segment's second derivative at
    // its end is 6 * -0.5 = -3, and half of that is the next segment's quadratic term, -1.5.
    EXPECT_DOUBLE_EQ(curve.GetSegment(1).quadratic, -1.5);
    EXPECT_DOUBLE_EQ(curve.GetSegment(0).quadratic, 0.0);
    EXPECT_DOUBLE_EQ(curve.GetSegment(0).cubic, -0.5);
    EXPECT_DOUBLE_EQ(curve.GetSegment(0).linear, 1.5);
}

// A natural spline meets its points with matching slope and curvature and has no curvature
// at its ends; the four-point formula and the general solver must both give one.
TEST(SplineCurveCoefficients, NaturalSplineConditions) {
    const std::vector<std::vector<Pt>> sets = {
        {{0, 0}, {3, 5}, {4, 2}, {9, 7}},
        {{0, 160}, {40, 100}, {90, 80}, {120, 30}, {160, 0}},
        {{-2, 1}, {0, 0}, {1, 3}, {5, -1}, {6, 0}, {10, 4}, {11, 4}},
    };
    for (const auto& points : sets) {
        SCOPED_TRACE(points.size());
        const SplineCurve curve = CurveThrough(points);
        ASSERT_TRUE(curve.IsValid());
        const int n = static_cast<int>(points.size());
        ASSERT_EQ(curve.GetSegmentCount(), n - 1);
        for (int i = 0; i < n - 1; ++i) {
            const SplineSegment& s = curve.GetSegment(i);
            // Segments have different widths in these sets, so a solver that assumed equal spacing
            // would fail.
            const double h = points[i + 1].x - points[i].x;
            EXPECT_DOUBLE_EQ(s.constant, points[i].y);
            // The segment evaluated at its full width must arrive at the next point.
            const double end = s.cubic * h * h * h + s.quadratic * h * h + s.linear * h + s.constant;
            EXPECT_NEAR(end, points[i + 1].y, 1e-9);
            if (i + 1 < n - 1) {
                const SplineSegment& next = curve.GetSegment(i + 1);
                // The slope at the end of this segment must equal the next one's linear term,
                // which is its slope at offset 0.
                EXPECT_NEAR(3 * s.cubic * h * h + 2 * s.quadratic * h + s.linear, next.linear, 1e-9);
                EXPECT_NEAR(6 * s.cubic * h + 2 * s.quadratic, 2 * next.quadratic, 1e-9);
            } else {
                // The last segment has no successor, so its curvature must fall to 0 at the end
                // instead.
                EXPECT_NEAR(6 * s.cubic * h + 2 * s.quadratic, 0.0, 1e-9);
            }
        }
        EXPECT_EQ(curve.GetSegment(0).quadratic, 0.0);
    }
}

TEST(SplineCurveCoefficients, DegenerateCurvesAreInvalid) {
    // Each set repeats an x, which gives a segment of width 0, and the coefficients would need a
    // division by that width. The sets have two to five points, so the check is made for each size
    // of curve.
    const std::vector<std::vector<Pt>> sets = {
        {{1, 0}, {1, 1}},
        {{0, 0}, {0, 1}, {0, 2}},
        {{0, 0}, {1, 1}, {1, 2}, {3, 3}},
        {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {4, 4}},
    };
    for (const auto& points : sets) {
        SCOPED_TRACE(points.size());
        EXPECT_FALSE(CurveThrough(points).IsValid());
    }
    SplineCurve empty;
    empty.ComputeCoefficients();
    EXPECT_FALSE(empty.IsValid());
}

TEST(SplineTable, FilmCurveTableIsTheDiagonal) {
    // Pairs of x and y on a square of 160 units with y pointing down: (0, 160) gives 0 and (160,
    // 0) gives 1.
    const double points[] = {0, 160, 160, 0};
    std::vector<double> table(256);
    ComputeSplineTable(2, points, 256, table.data());
    for (int k = 0; k < 256; ++k) EXPECT_NEAR(table[std::size_t(k)], k / 255.0, 1e-12) << k;
}

TEST(SplineTable, OutsideTheOuterPointsHoldsTheEndValues) {
    // Output is 1 - y / 160, so the points give 0.25, 0.5 and 0.75. With 161 samples the table
    // index equals x, and the entries below 40 and above 120 keep the value of the nearest point.
    const double points[] = {40, 120, 80, 80, 120, 40};
    std::vector<double> table(161);
    ComputeSplineTable(3, points, 161, table.data());
    EXPECT_NEAR(table[0], 0.25, 1e-12);
    EXPECT_NEAR(table[20], 0.25, 1e-12);
    EXPECT_NEAR(table[80], 0.5, 1e-12);
    EXPECT_NEAR(table[140], 0.75, 1e-12);
    EXPECT_NEAR(table[160], 0.75, 1e-12);
}

TEST(SplineTable, SampleTableTracksMinimumAndMaximum) {
    SplineCurve curve = CurveThrough({{0, 100}, {50, 20}, {100, 60}});
    std::vector<double> table(11);
    // Both start at -1, below any sample here, so a minimum merely compared with the old value
    // would stay at -1.
    double low = -1, high = -1;
    curve.SampleTable(11, table.data(), &low, &high, 100, 100);
    EXPECT_DOUBLE_EQ(table[0], 0.0);
    // The last sample falls on x = 100, where y = 60 gives 1 - 60 / 100 = 0.4.
    EXPECT_NEAR(table[10], 0.4, 1e-12);
    double expectedLow = table[0], expectedHigh = table[0];
    for (double v : table) {
        expectedLow = std::min(expectedLow, v);
        expectedHigh = std::max(expectedHigh, v);
    }
    EXPECT_EQ(low, expectedLow);
    EXPECT_EQ(high, expectedHigh);

    // A rising table still reports its first sample as the minimum.
    curve = CurveThrough({{0, 100}, {100, 0}});
    curve.SampleTable(5, table.data(), &low, &high, 100, 100);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 1.0);
}

TEST(SplineCurvePoints, SetPointLeavesSpareNodesUntilCounted) {
    SplineCurve curve;
    // Setting index 2 on an empty curve creates nodes 0 to 2 but leaves the count at 0. The true
    // argument counts the spare nodes too.
    ASSERT_NE(curve.SetPoint(2, 5, 6), nullptr);
    EXPECT_EQ(curve.GetPointCount(), 0);
    EXPECT_EQ(curve.GetPointCount(true), 3);
    EXPECT_EQ(curve.GetPoint(1)->flag, kSplinePointFree);
    curve.SetPointCount(3);
    EXPECT_EQ(curve.GetPointCount(), 3);
    EXPECT_EQ(curve.GetLastPoint()->x, 5);
    // Lowering the count keeps the nodes, so the insertion that follows lands at index 1 without
    // adding a fourth.
    curve.SetPointCount(1);
    EXPECT_EQ(curve.GetPointCount(true), 3);
    EXPECT_EQ(curve.InsertPoint(9, 9, kSplinePointFree, false, false), 1);  // reuses a spare node
    EXPECT_EQ(curve.GetPointCount(true), 3);
    EXPECT_EQ(curve.GetPoint(5), nullptr);
    // Raising the count beyond the existing nodes creates the missing ones.
    curve.SetPointCount(5);
    EXPECT_EQ(curve.GetPointCount(true), 5);
    curve.Clear();
    EXPECT_EQ(curve.GetPointCount(true), 0);
}

TEST(SplineCurvePoints, InsertSortedAndRemoveNear) {
    SplineCurve curve;
    for (double x : {10.0, 47.0, 50.0, 53.0, 54.0, 90.0}) curve.InsertPoint(x, 0, kSplinePointFree, true, false);
    // A distance of 3 counts as near and 4 does not, so 54 survives. Only 10 remains to the left,
    // hence index 1.
    EXPECT_EQ(curve.InsertPoint(50, 7, kSplinePointFree, true, true), 1);  // 47, 50 and 53 go first
    EXPECT_EQ(curve.GetPointCount(), 4);
    std::vector<double> xs;
    for (int i = 0; i < curve.GetPointCount(); ++i) xs.push_back(curve.GetPoint(i)->x);
    EXPECT_EQ(xs, (std::vector<double>{10, 50, 54, 90}));
    EXPECT_EQ(curve.GetPoint(1)->y, 7);
    EXPECT_EQ(curve.InsertPoint(50, 8, kSplinePointFree, true, false), 2);  // equal x goes after
    EXPECT_EQ(curve.InsertPoint(200, 0, kSplinePointFree, true, false), 5);
    EXPECT_FALSE(curve.IsXFree(54));
    EXPECT_TRUE(curve.IsXFree(55));
}

TEST(SplineCurveEditing, HitTestPrefersTheNearerThenTheLowerIndex) {
    SplineCurve curve = CurveThrough({{0, 0}, {8, 0}, {20, 0}});
    EXPECT_EQ(curve.HitTest(4, 0, 10, false), 0);  // both at distance 4
    // The distances are now 5 and 3, so the higher index wins because it is nearer.
    EXPECT_EQ(curve.HitTest(5, 0, 10, false), 1);
    EXPECT_EQ(curve.HitTest(50, 0, 10, false), -1);
    EXPECT_EQ(curve.HitTest(20, 10, 10, false), 2);  // on the radius counts
    curve.SetSelectedIndex(0);
    // The flag leaves out the selected point 0, and point 1 at the same distance is found instead.
    EXPECT_EQ(curve.HitTest(4, 0, 10, true), 1);
}

TEST(SplineCurveEditing, MoveRespectsFlags) {
    SplineCurve curve;
    curve.InsertPoint(0, 0, kSplinePointVertical, true, false);
    curve.InsertPoint(50, 50, kSplinePointFree, true, false);
    curve.InsertPoint(100, 100, kSplinePointFixed, true, false);
    curve.SetSelectedIndex(0);
    // A vertical point ignores the new x and takes only y. The call returns true because something
    // changed.
    EXPECT_TRUE(curve.MoveSelectedPoint(30, 40));
    EXPECT_EQ(curve.GetPoint(0)->x, 0);
    EXPECT_EQ(curve.GetPoint(0)->y, 40);
    EXPECT_FALSE(curve.MoveSelectedPoint(0, 40));  // unchanged
    curve.SetSelectedIndex(2);
    EXPECT_FALSE(curve.MoveSelectedPoint(90, 10));
    EXPECT_EQ(curve.GetPoint(2)->y, 100);
    curve.SetSelectedIndex(1);
    // The new x must lie strictly between the neighbours at 0 and 100: 1 and 99 pass, 0 and 100 do
    // not.
    EXPECT_TRUE(curve.CanMoveSelectedTo(99));
    EXPECT_FALSE(curve.CanMoveSelectedTo(100));
    EXPECT_TRUE(curve.CanMoveSelectedTo(1));
    EXPECT_FALSE(curve.CanMoveSelectedTo(0));
    EXPECT_TRUE(curve.MoveSelectedPoint(60, 55));
    EXPECT_EQ(curve.GetPoint(1)->x, 60);
    curve.SetSelectedIndex(-1);
    EXPECT_FALSE(curve.CanMoveSelectedTo(5));
    EXPECT_FALSE(curve.MoveSelectedPoint(5, 5));
    // With nothing selected, the flag reads as 0.
    EXPECT_EQ(curve.GetSelectedFlag(), 0);
}

TEST(SplineCurveEditing, DeleteSelectedOnlyFreePoints) {
    SplineCurve curve;
    curve.InsertPoint(0, 0, kSplinePointVertical, true, false);
    curve.InsertPoint(50, 50, kSplinePointFree, true, false);
    curve.InsertPoint(70, 50, kSplinePointFree, true, false);
    curve.InsertPoint(100, 100, kSplinePointFixed, true, false);
    // Index 0 is the vertical point and index 3 the fixed one; both must survive.
    for (int fixed : {0, 3}) {
        curve.SetSelectedIndex(fixed);
        curve.DeleteSelectedPoint(false);
        EXPECT_EQ(curve.GetPointCount(), 4);
    }
    curve.SetSelectedIndex(2);
    curve.DeleteSelectedPoint(true);
    EXPECT_EQ(curve.GetPointCount(), 3);
    // True moves the selection to the point before the deleted one, while false clears it.
    EXPECT_EQ(curve.GetSelectedIndex(), 1);  // the previous point
    curve.DeleteSelectedPoint(false);
    EXPECT_EQ(curve.GetPointCount(), 2);
    EXPECT_EQ(curve.GetSelectedIndex(), -1);

    SplineCurve single;
    single.InsertPoint(5, 5, kSplinePointFree, true, false);
    single.InsertPoint(9, 5, kSplinePointFree, true, false);
    single.SetSelectedIndex(0);
    single.DeleteSelectedPoint(true);
    // The first point has no predecessor, so the selection stays at 0 as long as a point is left.
    // Deleting the last one clears it.
    EXPECT_EQ(single.GetSelectedIndex(), 0);  // points remain
    single.DeleteSelectedPoint(true);
    EXPECT_EQ(single.GetSelectedIndex(), -1);
}

TEST(SplineChannel, IntegerFormsAndName) {
    // Allocated with new because the object ends through its own DeleteSelf; the pointer must not
    // be used after that call.
    auto* channel = new SplineChannel("Red", -1, -1);
    EXPECT_EQ(channel->GetName(), "Red");
    channel->SetName("Blue");
    EXPECT_EQ(channel->GetName(), "Blue");
    EXPECT_EQ(channel->InsertPoint(10, 20, kSplinePointFree, true, false), 0);
    channel->SetPoint(1, wxPoint(30, 40));
    // SetPoint alone leaves index 1 uncounted; this makes it a real neighbour, so that 29 below is
    // tested against its x of 30.
    channel->SetPointCount(2);
    EXPECT_EQ(channel->HitTest(12, 20, 3, false), 0);
    channel->SetSelectedIndex(0);
    EXPECT_TRUE(channel->CanMoveSelectedTo(29));
    EXPECT_TRUE(channel->MoveSelectedPoint(11, 21));
    EXPECT_FALSE(channel->IsXFree(11));
    channel->DeleteSelf();
}

}  // namespace
