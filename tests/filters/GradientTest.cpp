// The gradient geometry and curves that the four graduated filters share.
#include <gtest/gtest.h>

#include "filter_interface/FrameTestImage.h"
#include "filters/Gradient.h"

namespace {

// Components are in thousandths, so a direction is about 1000 long. The step slightly over one
// degree shows in the component that would be 0 at an exact quarter turn: its size grows 1, 4, 6,
// 9, 11 from rotation 0 to 360.
TEST(GradientTest, RotationTurnsTheDirectionByAlmostADegreePerStep) {
    const struct {
        int rotation, dx, dy;
    } kCases[] = {
        {0, -1, 999},     // effect at the bottom
        {90, -999, -4},   // on the left
        {180, 6, -999},   // at the top
        {270, 999, 9},    // on the right
        {360, -11, 999},  // 1.0016 degrees a step: a full turn overshoots
    };
    for (const auto& c : kCases) {
        const GradientDirection d = GradientDirectionOf(c.rotation);
        EXPECT_EQ(d.dx, c.dx) << c.rotation;
        EXPECT_EQ(d.dy, c.dy) << c.rotation;
    }
}

// The expected values fit ((x - 500) * 6 + (y - 400) * -999) / 900, with (6, -999) the direction
// at 180. For (0, 0) that is 396600 / 900 = 440.67, cut to 440; (0, 800) gives -447.33 and -447,
// so the division truncates toward zero.
TEST(GradientTest, PositionComesFromTheWholeImageNotTheRequest) {
    // 1001 x 801 at rotation 180: centre (500, 400), span 900.
    FrameTestImage image(1001, 801, 1);
    const struct {
        int x, y, position;
    } kCases[] = {{0, 0, 440}, {1000, 0, 447}, {500, 0, 444}, {500, 400, 0}, {0, 800, -447}, {1000, 800, -440}};
    // The second rectangle is just the bottom right corner. A centre or span taken from the
    // request would change the results, and tiles of one image would no longer join up.
    for (const TileRect& rect : {TileRect{0, 0, 1001, 801}, TileRect{990, 790, 11, 11}}) {
        const GradientWalk walk(*image.Buffer(), rect, 180);
        EXPECT_EQ(walk.Span(), 900);
        for (const auto& c : kCases) EXPECT_EQ(walk.Position(c.x, c.y), c.position) << c.x << "," << c.y;
    }
}

// The span adds the halves of width - 1 and height - 1, each truncated first: 2 x 2 gives 0 + 0,
// not 1. A position divides by the span, so 0 needs its own answer, the centre.
TEST(GradientTest, ImagesOfTwoByTwoOrLessSitAtTheCentre) {
    const struct {
        int w, h, span;
    } kSizes[] = {{1, 1, 0}, {2, 2, 0}, {2, 1, 0}, {1, 2, 0}, {3, 1, 1}, {1, 3, 1}};
    for (const auto& s : kSizes) {
        FrameTestImage image(s.w, s.h, 1);
        const GradientWalk walk(*image.Buffer(), {0, 0, s.w, s.h}, 90);
        EXPECT_EQ(walk.Span(), s.span) << s.w << "x" << s.h;
        if (s.span != 0) continue;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) EXPECT_EQ(walk.Position(x, y), 0);
    }
}

// The seed is x + y of the request: 3 + 4 and 0 + 7 both give 7, so the two walks must draw alike.
TEST(GradientTest, DitherRestartsFromTheRequestOrigin) {
    FrameTestImage image(64, 64, 1);
    GradientWalk a(*image.Buffer(), {3, 4, 10, 10}, 180), b(*image.Buffer(), {0, 7, 10, 10}, 180);
    KernelRandom reference;
    reference.Seed(7);
    // Drawing from both walks in turn also shows that each keeps its own generator state; with a
    // shared one, b would get the number after a's.
    for (int i = 0; i < 5; ++i) {
        const int r = reference.Next();
        EXPECT_EQ(a.Draw(), r);
        EXPECT_EQ(b.Draw(), r);
    }
}

// The pivot is 2048 - 20 * shift and the slope, in hundredths, slopeScale / (blend + 5): 20000 /
// 30 = 666. Input 1021 lies 27 below pivot 1048, so it loses about 179 and reads 869. Near both
// ends the corners are rounded, which is why 1200 reads 1975 and not yet 2047.
TEST(GradientTest, RampPlacesAndWidensTheTransition) {
    const struct {
        const char* name;
        int shift, blend, slopeScale;
        std::vector<std::pair<int, int>> points;  // input, ramp
    } kCases[] = {
        {"shift 50, blend 25: pivot 1048, slope 666", 50, 25, 20000,
         {{846, 0}, {900, 113}, {1021, 869}, {1048, 1048}, {1200, 1975}, {1243, 2047}, {2048, 2047}}},
        {"shift 40, blend 33: pivot 1248, slope 526", 40, 33, 20000,
         {{966, 0}, {1000, 37}, {1021, 92}, {1100, 471}, {1248, 1248}, {1350, 1785}, {1445, 2047}}},
        {"the wider orange transition: slope 394", 40, 33, 15000, {{887, 0}, {1021, 355}, {1495, 2047}}},
        {"blend 0: steep", 50, 0, 20000, {{1000, 140}, {1100, 1954}}},
        {"shift 0 puts the pivot at 2048", 0, 25, 20000, {{0, 0}, {1600, 0}}},
        {"shift 100 puts it at 48", 100, 25, 20000, {{500, 2047}, {2048, 2047}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ToneCurve ramp;
        BuildGradientRamp(ramp, c.shift, c.blend, c.slopeScale);
        for (const auto& [x, value] : c.points) EXPECT_EQ(ramp[x], value) << "input " << x;
    }
    ToneCurve ramp;  // the knee below the first rise stays at 0
    BuildGradientRamp(ramp, 50, 25);
    for (int x = 0; x <= 846; ++x) ASSERT_EQ(ramp[x], 0) << x;
    for (int x = 1243; x <= 2048; ++x) ASSERT_EQ(ramp[x], 2047) << x;
    // The index may fall outside the table once position and dither are added, so RampAt holds it
    // to the ends.
    EXPECT_EQ(RampAt(ramp, -40), 0);
    EXPECT_EQ(RampAt(ramp, 5000), 2047);
}

// The ends keep about a third of the peak, so black and white still take some tint. OffsetTint
// divides by 200, so the peak of 199 passes nearly the whole offset.
TEST(GradientTest, LuminanceWeightFavoursTheMidTones) {
    ToneCurve weight;
    BuildLuminanceWeight(weight);
    const std::pair<int, int> kPoints[] = {{0, 67},    {99, 91}, {100, 91}, {200, 113}, {512, 166},
                                           {1024, 199}, {1536, 166},  {2000, 78}, {2047, 66}};
    for (const auto& [x, value] : kPoints) EXPECT_EQ(weight[x], value) << x;
}

// A step counts 30 units: high 46 levels off at 1380. Inputs 1020 and 1530 lie about halfway up
// the first and second rise: for 18 and 46, 273 is near 540 / 2 and 965 near (540 + 1380) / 2.
TEST(GradientTest, OffsetTablesRiseInTwoSoftSteps) {
    const struct {
        const char* name;
        int mid, high;
        std::vector<std::pair<int, int>> points;
    } kCases[] = {
        {"steps 18 and 46", 18, 46, {{546, 0}, {700, 30}, {1020, 273}, {1300, 612}, {1530, 965}, {2002, 1380}, {2048, 1380}}},
        {"steps 5 and 10", 5, 10, {{500, 0}, {1020, 76}, {1275, 150}, {1530, 226}, {2047, 300}}},
        {"steps -25 and -35", -25, -35, {{500, 0}, {1020, -378}, {1275, -697}, {1530, -899}, {2047, -1047}}},
        {"negative plateaus creep up one step per smoothing", -15, -39, {{2047, -1167}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ToneCurve table;
        BuildOffsetTable(table, c.mid, c.high);
        for (const auto& [x, value] : c.points) EXPECT_EQ(table[x], value) << "input " << x;
    }
}

TEST(GradientTest, OffsetTintTruncatesBeforeTheOpacity) {
    EXPECT_EQ(OffsetTint(1024, 199, 30, 75), 1024 + 27);  // 5970 / 200 = 29, x 75 / 80 = 27
    // Negative offsets truncate toward zero: 199 * -1167 / 200 = -1161, then x 75 / 80 = -1088.
    // The result is -64, so OffsetTint does not limit it to the working scale.
    EXPECT_EQ(OffsetTint(1024, 199, -1167, 75), 1024 - 1088);
    EXPECT_EQ(OffsetTint(1024, 199, 30, 80), 1024 + 29);  // full strength at 80
    EXPECT_EQ(OffsetTint(500, 199, 1380, 0), 500);
}

}  // namespace
