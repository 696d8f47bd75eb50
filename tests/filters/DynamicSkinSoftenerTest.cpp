#include <array>

#include "filters/PlannedBlur.h"
#include "filters/SolidRender.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::DynamicSkinSoftener";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider3val", "slider4val"};
constexpr std::array<int, 4> kDefaults = {25, 20, 10, 5};

struct Case {
    const char* name;
    std::array<int, 4> sliders;  // colour reach, small, medium, large details
    std::array<int, 3> skin;     // 8-bit colour
    Rgb in, fine, medium, large, out;  // source, the blurs of radius 2, 5 and 8; working scale
    bool only16 = false;               // samples not multiples of 8
};
// out = B3 + (S - B1)(100 - a)/100 + soft(B1 - B2, Dm) + soft(B2 - B3, Dl), the weights set by
// how near B1 is to the skin colour; soft(x, d) = trunc(x - d atan(x / d)).
const Case kCases[] = {
    {"all bands flat: unchanged", kDefaults, {200, 140, 100}, {1600, 1120, 800}, {1600, 1120, 800},
     {1600, 1120, 800}, {1600, 1120, 800}, {1600, 1120, 800}},
    {"on the skin colour: a 13, D 31 and 16", kDefaults, {200, 140, 100}, {1640, 1100, 820},
     {1600, 1120, 800}, {1560, 1150, 790}, {1580, 1110, 800}, {1620, 1107, 816}, true},
    {"far from skin: w 0, fine band kept, x - atan(x) on the others", kDefaults, {200, 140, 100},
     {420, 790, 1650}, {400, 800, 1600}, {380, 820, 1580}, {350, 840, 1550}, {416, 794, 1646}, true},
    {"colour reach 95 treats every pixel as skin", {95, 20, 10, 5}, {200, 140, 100}, {420, 790, 1650},
     {400, 800, 1600}, {380, 820, 1580}, {350, 840, 1550}, {381, 825, 1607}, true},
    {"8-bit samples on the skin colour", kDefaults, {200, 140, 100}, {1680, 1080, 840}, {1600, 1120, 800},
     {1520, 1160, 760}, {1600, 1104, 800}, {1653, 1094, 825}},
    {"8-bit samples far from skin", kDefaults, {200, 140, 100}, {400, 800, 1600}, {440, 760, 1640},
     {400, 816, 1600}, {360, 800, 1560}, {396, 800, 1596}},
    {"8-bit samples far from skin, reach 95", {95, 20, 10, 5}, {200, 140, 100}, {400, 800, 1600},
     {440, 760, 1640}, {400, 816, 1600}, {360, 800, 1560}, {357, 815, 1557}},
    // B1 is the skin colour brightened by 23 and 24 in 8-bit units (dY alone): 40 x 23 / 45 is
    // 20, so w stays 100 (a 13); 40 x 24 / 45 is 21, so w is 99 (a 12) and more fine detail is kept.
    {"distance 23: w 100", kDefaults, {200, 140, 100}, {1984, 1504, 1184}, {1784, 1304, 984}, {1784, 1304, 984},
     {1784, 1304, 984}, {1958, 1478, 1158}},
    {"distance 24: w 99", kDefaults, {200, 140, 100}, {1992, 1512, 1192}, {1792, 1312, 992}, {1792, 1312, 992},
     {1792, 1312, 992}, {1968, 1488, 1168}},
    {"distance 46 at tolerance 45: w 80", kDefaults, {200, 140, 100}, {1680, 1080, 840}, {1600, 960, 800},
     {1520, 1160, 760}, {1600, 1104, 800}, {1659, 1087, 827}},
    {"the same pixel matches a greener skin colour", kDefaults, {200, 120, 100}, {1680, 1080, 840},
     {1600, 960, 800}, {1520, 1160, 760}, {1600, 1104, 800}, {1653, 1087, 825}},
    {"reach 0: distance 23 at tolerance 20 gives w 74", {0, 20, 10, 5}, {200, 140, 100}, {1680, 1080, 840},
     {1600, 1040, 800}, {1520, 1160, 760}, {1600, 1104, 800}, {1660, 1091, 827}},
    {"a saved reach of -20 renders as 0 rather than dividing by 0", {-20, 20, 10, 5}, {200, 140, 100},
     {1680, 1080, 840}, {1600, 1040, 800}, {1520, 1160, 760}, {1600, 1104, 800}, {1660, 1091, 827}},
    {"every detail slider at 100", {25, 100, 100, 100}, {200, 140, 100}, {1680, 1080, 840},
     {1600, 1120, 800}, {1520, 1160, 760}, {1600, 1104, 800}, {1627, 1091, 813}},
    {"detail sliders beyond 100 render as 100", {25, 300, 101, 1000}, {200, 140, 100}, {1680, 1080, 840},
     {1600, 1120, 800}, {1520, 1160, 760}, {1600, 1104, 800}, {1627, 1091, 813}},
};

class DynamicSkinSoftenerTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(DynamicSkinSoftenerTest, Cases) {
    for (const Case& c : kCases) {
        if (c.only16 && std::get<1>(GetParam()) == 1) continue;
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(kSliders, c.sliders);
        SetColour(f, "advancedColor1", c.skin[0], c.skin[1], c.skin[2]);
        PlannedBoxBlur blur(f);
        blur.Plan(2.0, c.fine);
        blur.Plan(5.0, c.medium);
        blur.Plan(8.0, c.large);
        ExpectSolidRender(f, GetParam(), c.in, c.out);
        EXPECT_EQ(blur.Radii(), (std::vector<double>{2.0, 5.0, 8.0}));
    }
}

// With the host's own blurs at a preview scale of 1/10 (radii 0.2, 0.5, 0.8, which blur
// nothing) a flat image comes out unchanged.
TEST_P(DynamicSkinSoftenerTest, HostBlursAtAPreviewScaleKeepAFlatImage) {
    FilterUnderTest f(kId);
    ExpectSolidRender(f, GetParam(), {1600, 1120, 800}, {1600, 1120, 800}, 0.1);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, DynamicSkinSoftenerTest, kAllKernels);

TEST(DynamicSkinSoftenerModuleTest, DefaultsAndMargins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.GetColour("advancedColor1"), wxColour(200, 140, 100));
    ExpectInts(f, {{"slider1adv", 0}, {"slider2adv", 0}, {"slider1adv_2", 0}, {"slider2adv_2", 0}});
    EXPECT_EQ(MarginAt(f, 1.0), 50);
    EXPECT_EQ(MarginAt(f, 0.125), 6);
}

TEST(DynamicSkinSoftenerModuleTest, TinyImagesAndEmptyRequests) { ExpectTinyImagesAndEmptyRequests(kId, {0, 0, 0}); }

TEST(DynamicSkinSoftenerModuleTest, WorkCopyFailuresAreReported) { ExpectWorkCopyFailuresReported(kId); }

TEST(DynamicSkinSoftenerPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "advancedColor1",
                                 "slider1adv", "slider2adv"});
}

}  // namespace
