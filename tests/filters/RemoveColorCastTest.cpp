#include <cstdlib>

#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::RemoveColorCast";

// Mid-grey shows each channel's arch height: red's curve is the arch itself, green's and
// blue's are smoothed over +-90 around 1024, where the arch falls by less than 0.8 %.
TEST(RemoveColorCastAmountsTest, ArchHeightsOfRedGreenAndBlue) {
    struct Case {
        int hue, strength;
        int amounts[3];
    };
    const Case kCases[] = {
        {291, 33, {148, 52, 6}},     // defaults: h = 80
        {290, 33, {148, 52, 6}},     // the panel's 290 gives the same step
        {36, 33, {-16, 66, 148}},    // h = 10: red's distance held at 0.001
        {180, 33, {148, -16, 148}},  // h = 50
        {324, 33, {148, 66, -16}},   // h = 90
        {0, 100, {5, 225, 450}},
        {360, 100, {450, 225, 5}},
        {200, 0, {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.hue << " degrees at " << c.strength);
        FilterUnderTest f(kId);
        f.SetInts({{"slider1val", c.hue}, {"slider2val", c.strength}});
        FrameTestImage src(2, 1, 2), dst(2, 1, 2);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(src, dst, {0, 0, 2, 1}, kImplAnsiC), IPM_OK);
        const Rgb out = dst.GetWorking(1, 0);
        EXPECT_EQ(out.r, 1024 + c.amounts[0]);
        EXPECT_NEAR(out.g, 1024 + c.amounts[1] - c.amounts[1] / 200, 2 + std::abs(c.amounts[1]) / 200);
        EXPECT_NEAR(out.b, 1024 + c.amounts[2] - c.amounts[2] / 200, 2 + std::abs(c.amounts[2]) / 200);
    }
}

struct Case {
    const char* name;
    int hue, strength;
    Rgb in, out;  // working scale
};
// Mid-grey: red 1024 + its arch; green and blue the arch smoothed over +-60 (worked out
// from the nine-tap mean of the arched entries around 1024).
const Case kCases[] = {
    {"defaults on mid-grey", 291, 33, {1024, 1024, 1024}, {1172, 1076, 1030}},
    {"strength 0: the identity", 291, 0, {1600, 800, 8}, {1600, 800, 8}},
    {"black and white keep their ends under every arch", 0, 100, {0, 0, 0}, {0, 0, 0}},
    {"a saved hue and strength beyond the ranges count as 360 and 100", 900, 400, {1024, 0, 0},
     {1474, 0, 0}},
    {"a negative arch lowers red's mid-tones", 36, 33, {1024, 2047, 2047}, {1008, 2047, 2047}},
};

class RemoveColorCastTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(RemoveColorCastTest, Cases) {
    ExpectUniformCases(kId, GetParam(), kCases, [](FilterUnderTest& f, const Case& c) {
        f.SetInts({{"slider1val", c.hue}, {"slider2val", c.strength}});
    });
}

INSTANTIATE_TEST_SUITE_P(AllKernels, RemoveColorCastTest, kAllKernels);

TEST(RemoveColorCastModuleTest, DefaultsAndFailedReads) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 291}, {"slider2val", 33}});
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val"});
}

}  // namespace
