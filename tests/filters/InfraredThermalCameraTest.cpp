#include <vector>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::InfraredThermalCamera";
using Settings = IntSettings;  // changes from the defaults

// Working values; 8-bit samples are these / 8. With "Center Size" 0 there is neither lift
// nor jitter, so a flat image (whose blur is itself) gives one colour everywhere:
// L = 2c0 + c1 + c2 over 4, Z = round(sin(...) x (255 - c / 2)), clamped to 1..254.
struct Case {
    const char* name;
    Settings settings;
    Rgb in, blurred, out;
};
const Settings kFlat = {{"slider3val", 0}};
const Settings kFlatRamp = {{"slider3val", 0}, {"popup", 1}};
const Case kCases[] = {
    {"black: Z (215, 232, 1)", kFlat, {0, 0, 0}, {0, 0, 0}, {1720, 1856, 8}},
    {"grey 64: Y 64, Z (217, 75, 59)", kFlat, {512, 512, 512}, {512, 512, 512}, {1736, 600, 472}},
    {"grey 128: sin(2.6) x 191 = 98", kFlat, {1024, 1024, 1024}, {1024, 1024, 1024}, {784, 8, 776}},
    {"white: Z (1, 1, 112)", kFlat, {2040, 2040, 2040}, {2040, 2040, 2040}, {8, 8, 896}},
    {"(200, 100, 50): L 137", kFlat, {1600, 800, 400}, {1600, 800, 400}, {512, 8, 992}},
    {"(50, 100, 200): L 100", kFlat, {400, 800, 1600}, {400, 800, 1600}, {1432, 8, 504}},
    {"one wave, black: green 16 x 215 stops at 2047", kFlatRamp, {0, 0, 0}, {0, 0, 0}, {1720, 2047, 860}},
    {"one wave, grey 128: (8, 16, 4) x 98", kFlatRamp, {1024, 1024, 1024}, {1024, 1024, 1024}, {784, 1568, 392}},
    {"one wave, white", kFlatRamp, {2040, 2040, 2040}, {2040, 2040, 2040}, {8, 16, 4}},
    {"one wave, (200, 100, 50)", kFlatRamp, {1600, 800, 400}, {1600, 800, 400}, {512, 1024, 256}},
    {"smear 0 reads only the source", {{"slider3val", 0}, {"slider2val", 0}}, {2040, 2040, 2040}, {0, 0, 0},
     {8, 8, 896}},
    {"smear 40 over a black blur: c 153", kFlat, {2040, 2040, 2040}, {0, 0, 0}, {328, 8, 856}},
    {"smear 100 reads only the blur", {{"slider3val", 0}, {"slider2val", 100}}, {2040, 2040, 2040}, {0, 0, 0},
     {1720, 1856, 8}},
    {"a saved smear of 140 renders as 100", {{"slider3val", 0}, {"slider2val", 140}}, {2040, 2040, 2040},
     {0, 0, 0}, {1720, 1856, 8}},
    {"a saved type of 4 is not the single wave: three waves", {{"slider3val", 0}, {"popup", 4}}, {2040, 2040, 2040},
     {2040, 2040, 2040}, {8, 8, 896}},
    {"a saved type of -1 renders the three waves too", {{"slider3val", 0}, {"popup", -1}}, {1600, 800, 400},
     {1600, 800, 400}, {512, 8, 992}},
    {"a saved centre size of -30 renders as 0", {{"slider3val", -30}}, {1024, 1024, 1024}, {1024, 1024, 1024},
     {784, 8, 776}},
};

class InfraredThermalCameraTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(InfraredThermalCameraTest, FlatImages) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(c.settings);
        PlannedBoxBlur blur(f);
        blur.Plan(10, c.blurred);
        ExpectSolidRender(f, GetParam(), c.in, c.out);
    }
}

// Grey 128 on 101 x 101 at the defaults. The lift X = round(d x 24 / 100 x 100 + 1000) with
// d = sqrt(15 dx^2 + 15 dy^2), at most 2550; the jitter comes from the generator seeded with
// x + y of the rectangle, two draws a pixel; Y = (j + X - 16) x 15 / 1500 + 128.
struct Spot {
    const char* name;
    Settings settings;
    TileRect rect;
    std::vector<Rgb> out;  // the rectangle's pixels, row by row
};
const Spot kSpots[] = {
    {"corner: jitter 2 + 3 then 3, X 2550, Y 153.39 and 153.37", {}, {0, 0, 2, 1}, {{336, 8, 912}, {344, 8, 912}}},
    {"centre: jitter 1 + 0, X 1000, Y 137.85", {}, {50, 50, 1, 1}, {{624, 8, 832}}},
    {"centre, single wave", {{"popup", 1}}, {50, 50, 1, 1}, {{624, 1248, 312}}},
    {"10 pixels right: X 1930, Y 147.15", {}, {60, 50, 1, 1}, {{456, 8, 880}}},
    {"16 pixels right: X 2487, Y 152.74", {}, {66, 50, 1, 1}, {{352, 8, 912}}},
    {"17 pixels right: X 2550", {}, {67, 50, 1, 1}, {{344, 8, 912}}},
};

TEST_P(InfraredThermalCameraTest, LiftGrowsWithTheDistanceFromTheCentre) {
    const auto [level, bps] = GetParam();
    for (const Spot& s : kSpots) {
        SCOPED_TRACE(s.name);
        FilterUnderTest f(kId);
        f.SetInts(s.settings);
        PlannedBoxBlur blur(f);
        FrameTestImage src(101, 101, bps, 64), dst(101, 101, bps);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(src, dst, s.rect, level), IPM_OK);
        for (int i = 0; i < static_cast<int>(s.out.size()); ++i)  // multiples of 8: exact at both depths
            EXPECT_EQ(dst.GetWorking(s.rect.x + i % s.rect.w, s.rect.y + i / s.rect.w), s.out[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, InfraredThermalCameraTest, kAllKernels);

// A placed centre is in full-size pixels, scaled by the request; only both coordinates at -1
// mean "not placed". At the centre X is 1000; elsewhere on this image it is 2550.
TEST(InfraredThermalCameraModuleTest, PlacedCentreScalesWithTheRequest) {
    const struct {
        const char* name;
        int position[2];
        double scale;
        TileRect rect;
        Rgb out;
    } kCentres[] = {
        {"(100, 100) at 1/2 is (50, 50)", {100, 100}, 0.5, {50, 50, 1, 1}, {624, 8, 832}},
        {"(100, 100) at 0.3 is (30, 30): jitter 5, Y 137.89", {100, 100}, 0.3, {30, 30, 1, 1}, {624, 8, 832}},
        {"not placed: (30, 30) lies far from (50, 50)", {-1, -1}, 0.3, {30, 30, 1, 1}, {336, 8, 912}},
        {"(-1, 5) counts as placed: (0, 2) at 1/2", {-1, 5}, 0.5, {0, 2, 1, 1}, {624, 8, 832}},
        {"a far saved point neither overflows nor lifts less than the most", {2147483647, -2147483647}, 1.0,
         {0, 2, 1, 1}, {344, 8, 912}},
    };
    for (const auto& c : kCentres) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_TRUE(f.Params().SetPoint(f.Qualified("positionPicker"), wxPoint(c.position[0], c.position[1]), false));
        PlannedBoxBlur blur(f);
        FrameTestImage src(101, 101, 2), dst(101, 101, 2);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Prepare(src.Buffer(), c.scale), IPM_OK);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), c.rect, c.scale), IPM_OK);
        EXPECT_EQ(dst.GetWorking(c.rect.x, c.rect.y), c.out);
        EXPECT_EQ(blur.Radii(), std::vector<double>{10 * c.scale});
    }
}

// One- and two-pixel-wide images measure distances against a width of at least 1: black
// gets X 2550 (A = 100000 / 1) and the jitter 5, then 3, which round to the same colour.
TEST(InfraredThermalCameraModuleTest, TinyImagesAndEmptyRequests) {
    ExpectTinyImagesAndEmptyRequests(kId, {1976, 1496, 216});
}

TEST(InfraredThermalCameraModuleTest, DefaultsBitmapsMarginAndReset) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    wxPoint point;
    ASSERT_TRUE(f.Params().ReadPoint(f.Qualified("positionPicker"), &point));
    EXPECT_EQ(point, wxPoint(-1, -1));
    EXPECT_EQ(f.GetInt("popup"), 0);
    ExpectPopupPictures(kId, NumberedNames("popupa", 2), kThermalCameraTypeBitmaps);
    for (const auto& [scale, margin] : {std::pair{1.0, 50}, std::pair{0.125, 6}, std::pair{0.01, 0}})
        EXPECT_EQ(MarginAt(f, scale), margin) << scale;
    f.SetInt("slider1val", 77);
    ASSERT_EQ(NotifyCommand(f, "Reset"), IPM_OK);
    EXPECT_EQ(f.GetInt("slider1val"), 50);
    RenderQuery q{"RedIntegral", 7};
    ASSERT_EQ(f.Record()->affectsrendering(f.Record(), &q), IPM_OK);
    EXPECT_EQ(q.result, 0);
}

// Every read is checked: a missing parameter answers its status and the last settings stay.
TEST(InfraredThermalCameraModuleTest, AFailedReadReturnsItsStatusAndKeepsTheSettings) {
    ExpectFailedReadKeepsTheLastPrepare<PlannedBoxBlur>(
        kId, {"positionPicker", "slider1val", "slider2val", "slider3val", "popup"}, {{"popup", 1}, {"slider3val", 90}},
        {1600, 800, 400});
}

// The settings start at the defaults, so a Process before any Prepare renders them.
TEST(InfraredThermalCameraModuleTest, ProcessBeforePrepareRendersTheDefaults) {
    FilterUnderTest f(kId);
    PlannedBoxBlur blur(f);
    FrameTestImage src(101, 101, 1), dst(101, 101, 1);
    src.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {50, 50, 1, 1}), IPM_OK);
    EXPECT_EQ(dst.GetWorking(50, 50), (Rgb{624, 8, 832}));
}

}  // namespace
