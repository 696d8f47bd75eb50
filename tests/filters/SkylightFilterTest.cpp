/*
 * Renders solid colours through tlv3::SkylightFilter and compares them with expected 8-bit values
 * at each kernel level and depth. Two more tests look at what that comparison cannot show: the
 * small lift that 16-bit black gets, and which strength stays in force after a preparation fails.
 * The latter depends on call order: a good Prepare, then the failing one, then Process alone.
 */
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::SkylightFilter";

struct Case {
    const char* name;
    int strength;
    Rgb in, out;  // 8-bit samples
};
const Case kCases[] = {
    {"strength 0 keeps the image", 0, {100, 50, 12}, {100, 50, 12}},
    {"black stays black at 25", 25, {0, 0, 0}, {0, 0, 0}},
    {"black stays black at 100", 100, {0, 0, 0}, {0, 0, 0}},
    {"white at 25", 25, {255, 255, 255}, {255, 255, 251}},
    {"white at 100", 100, {255, 255, 255}, {255, 255, 239}},
    {"mid grey at 25", 25, {128, 128, 128}, {139, 130, 124}},
    {"mid grey at 100: the contrast curve alone", 100, {128, 128, 128}, {175, 138, 114}},
    {"warm colour at 25", 25, {200, 150, 100}, {213, 154, 84}},
    {"cool colour at 25", 25, {50, 100, 200}, {48, 98, 213}},
    {"a saved strength beyond 100 counts as 100", 250, {128, 128, 128}, {175, 138, 114}},
};

class SkylightFilterTest : public testing::TestWithParam<LevelAndDepth> {};

// The vectors are 8-bit; an 8-bit sample enters both depths as the same working value, so
// the 16-bit result carries the 8-bit one in its top bits.
TEST_P(SkylightFilterTest, WorkedValues) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInt("slider1val", c.strength);
        RowSplitFixture fx(bps);
        fx.source.FillWorking({8 * c.in.r, 8 * c.in.g, 8 * c.in.b});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
                const Rgb v = fx.result.GetWorking(x, y);
                // Dropping the low three bits lets both depths share one table: an expected 114
                // accepts working values from 912 to 919.
                ASSERT_EQ((Rgb{v.r >> 3, v.g >> 3, v.b >> 3}), c.out) << x << "," << y;
            }
        // Column 4 must keep the fixture's filler, so a write ahead of the requested rectangle
        // fails here.
        EXPECT_EQ(fx.result.Get(4, 0, 0), fx.kUntouched);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, SkylightFilterTest, kAllKernels);

TEST(SkylightFilterModuleTest, SixteenBitBlackAtFullStrengthTakesTheWarmingLift) {
    FilterUnderTest f(kId);
    f.SetInt("slider1val", 100);
    FrameTestImage src(3, 1, 2), dst(3, 1, 2);
    src.FillWorking({0, 0, 0});
    ASSERT_EQ(f.Render(src, dst, {0, 0, 3, 1}, kImplAnsiC), IPM_OK);
    // A raw 16-bit sample is the working value times 32, so 160 and 32 stand for 5 and 1. Both
    // become 0 when shifted down to 8 bits, which is why the table can list black as unchanged at
    // 100.
    EXPECT_EQ(dst.Get(1, 0, 0), 160);
    EXPECT_EQ(dst.Get(1, 0, 1), 32);
    EXPECT_EQ(dst.Get(1, 0, 2), 0);
    EXPECT_EQ(f.GetInt("slider1val"), 100);
}

TEST(SkylightFilterModuleTest, DefaultsAndAFailedReadKeepsTheCurvesAndStrength) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.GetInt("slider1val"), 25);
    f.SetInt("slider1val", 100);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    f.Params().Remove(f.Qualified("slider1val"));
    EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
    FrameTestImage src(2, 1, 1), dst(2, 1, 1);
    src.FillWorking({1024, 1024, 1024});
    // With no new preparation in between, this shows the tables of the last one that succeeded;
    // strength 25 would give 139, 130 and 124 instead.
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 2, 1}), IPM_OK);
    EXPECT_EQ(dst.GetWorking(1, 0), (Rgb{8 * 175, 8 * 138, 8 * 114}));
}

}  // namespace
