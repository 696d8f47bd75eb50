#include <array>
#include <vector>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"

namespace {

constexpr const char* kId = "tlv3::OldPhoto";
using Settings = IntSettings;  // changes from the defaults

// Grain is seeded by the rectangle, so each case renders the two pixels of the request
// (5, 0, 2 x 1): the state starts at 5, three draws a pixel. Worked from the steps: L and
// M = (Gw + Bw) / 2 give the gain, the grain n is added to each scaled channel, Y (or the
// colour share of each channel) passes the protect, contrast and channel curves.
// Default grain 50 in style 1: spread 2 x 56, centre 56; the two pixels draw n = -46 and 43.
struct Case {
    const char* name;
    Settings settings;
    Rgb in, blurred;
    std::array<Rgb, 2> out;
};
constexpr Rgb kDim = {800, 400, 200}, kGrey = {1024, 1024, 1024}, kBlack = {0, 0, 0};
const Case kCases[] = {
    {"style 1: L 450 over M 300, K capped at 350, gain 295 %", {}, kDim, kDim, {{{1236, 984, 780}, {1398, 1181, 984}}}},
    {"style 2", {{"popup", 2}}, kDim, kDim, {{{733, 509, 149}, {818, 600, 232}}}},
    {"style 3", {{"popup", 3}}, kDim, kDim, {{{747, 647, 547}, {672, 572, 472}}}},
    {"style 4", {{"popup", 4}}, kDim, kDim, {{{96, 96, 98}, {80, 80, 81}}}},
    {"style 5", {{"popup", 5}}, kDim, kDim, {{{321, 221, 161}, {321, 221, 161}}}},
    {"style 6", {{"popup", 6}}, kDim, kDim, {{{111, 166, 221}, {111, 166, 221}}}},
    {"colour 1: 25 % of each channel's own colour", {{"popup", 8}}, kDim, kDim,
     {{{1131, 496, 164}, {1033, 418, 115}}}},
    {"colour 2", {{"popup", 9}}, kDim, kDim, {{{285, 160, 113}, {281, 160, 113}}}},
    {"colour 3", {{"popup", 10}}, kDim, kDim, {{{1754, 1524, 1360}, {1703, 1446, 1274}}}},
    {"colour 4", {{"popup", 11}}, kDim, kDim, {{{527, 271, 175}, {321, 221, 161}}}},
    {"colour 5", {{"popup", 12}}, kDim, kDim, {{{1112, 935, 882}, {1004, 821, 761}}}},
    {"colour 6", {{"popup", 13}}, kDim, kDim, {{{335, 166, 221}, {846, 205, 221}}}},
    {"black-and-white header: style 6's curves, grain 30, cap 600", {{"popup", 0}}, kDim, kDim,
     {{{1951, 1905, 1858}, {1951, 1905, 1858}}}},
    {"colour header: style 13's curves, pivot up by 90", {{"popup", 7}}, kDim, kDim,
     {{{946, 334, 250}, {932, 329, 248}}}},
    // Beyond 13: the colour header's curves, grain and gain (N 30, P 350, E 15), the pivot
    // lowered by 90 for each step past 8.
    {"a saved style of 14: pivot 1448 - 540", {{"popup", 14}}, kDim, kDim, {{{1951, 1905, 1831}, {1951, 1905, 1829}}}},
    {"a saved style of 20: pivot 368", {{"popup", 20}}, kDim, kDim, {{{1951, 1905, 1858}, {1951, 1905, 1858}}}},
    {"the largest saved style neither overflows nor differs", {{"popup", 2147483647}}, kDim, kDim,
     {{{1951, 1905, 1858}, {1951, 1905, 1858}}}},
    {"a negative saved style renders as the header", {{"popup", -3}}, kDim, kDim,
     {{{1951, 1905, 1858}, {1951, 1905, 1858}}}},
    {"grey: K 199, gain 149 %", {}, kGrey, kGrey, {{{1580, 1402, 1213}, {1711, 1560, 1377}}}},
    {"black gets gain 100: n alone, below the curves' floor", {}, kBlack, kGrey,
     {{{615, 233, 69}, {615, 233, 69}}}},
    {"a black surround (M 1) gives the cap 350: 225 %", {}, kGrey, kBlack, {{{1993, 1938, 1799}, {1993, 1938, 1799}}}},
    {"beyond 3000 is looked up as 2000: gain 350 %, pivot 2048", {{"popup", 0}, {"slider1val", 0}}, kGrey, kBlack,
     {{{1222, 1215, 1208}, {1222, 1215, 1208}}}},
    {"grain 0 in black and white still spreads 12", {{"slider2val", 0}}, kDim, kDim,
     {{{1305, 1068, 867}, {1299, 1060, 859}}}},
    {"grain 0 in colour: n -6..-3", {{"slider2val", 0}, {"popup", 8}}, kDim, kDim,
     {{{1042, 428, 119}, {1040, 426, 119}}}},
    {"brightness 100: pivot 548", {{"slider1val", 100}}, kDim, kDim, {{{1978, 1913, 1767}, {1989, 1933, 1792}}}},
    {"brightness 0: pivot 2048", {{"slider1val", 0}}, kDim, kDim, {{{694, 327, 126}, {767, 414, 198}}}},
    {"protect 0 and 0: the identity", {{"slider1adv", 0}, {"slider2adv", 0}}, kDim, kDim,
     {{{1291, 1051, 849}, {1468, 1266, 1072}}}},
    {"protect highlights 100", {{"slider2adv", 100}}, kDim, kDim, {{{958, 646, 430}, {1047, 755, 543}}}},
    {"a saved brightness of 250 renders as 100", {{"slider1val", 250}}, kDim, kDim,
     {{{1978, 1913, 1767}, {1989, 1933, 1792}}}},
};

class OldPhotoTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(OldPhotoTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(c.settings);
        PlannedBoxBlur blur(f);
        blur.Plan(20, c.blurred);
        FrameTestImage src(12, 2, bps), dst(12, 2, bps), expected(12, 2, bps);
        src.FillWorking(c.in);
        dst.FillRaw(7);
        expected.FillRaw(7);
        expected.SetWorking(5, 0, c.out[0]);
        expected.SetWorking(6, 0, c.out[1]);
        ASSERT_EQ(f.Render(src, dst, {5, 0, 2, 1}, level), IPM_OK);
        EXPECT_EQ(dst.Samples(), expected.Samples());
    }
}

// Away from the defaults, on an image whose tiles split rows and with the host's own blur,
// the levels agree byte for byte in every style.
class OldPhotoLevelsTest : public testing::TestWithParam<int> {};

TEST_P(OldPhotoLevelsTest, SseAndSse2AgreeWithThePlainKernelForEveryStyle) {
    const int bps = GetParam();
    for (int style = 0; style <= 13; ++style) {
        SCOPED_TRACE(style);
        ExpectLevelsAgree(kId, bps,
                          [&](FilterUnderTest& f) { f.SetInts({{"popup", style}, {"slider2val", 7 * style}}); });
    }
}

INSTANTIATE_TEST_SUITE_P(BothDepths, OldPhotoLevelsTest, kBothDepths);

INSTANTIATE_TEST_SUITE_P(AllKernels, OldPhotoTest, kAllKernels);

// The same rectangle gives the same grain every time; splitting it moves the grain, since
// each request starts the generator at its own origin.
TEST(OldPhotoModuleTest, GrainFollowsTheRequestRectangle) {
    FilterUnderTest f(kId);
    PlannedBoxBlur blur(f);
    FrameTestImage src(16, 1, 2), whole(16, 1, 2), again(16, 1, 2), split(16, 1, 2);
    src.FillWorking(kDim);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    ASSERT_EQ(f.Process(src.Buffer(), whole.Buffer(), {0, 0, 16, 1}), IPM_OK);
    ASSERT_EQ(f.Process(src.Buffer(), again.Buffer(), {0, 0, 16, 1}), IPM_OK);
    ASSERT_EQ(f.Process(src.Buffer(), split.Buffer(), {0, 0, 8, 1}), IPM_OK);
    ASSERT_EQ(f.Process(src.Buffer(), split.Buffer(), {8, 0, 8, 1}), IPM_OK);
    EXPECT_EQ(again.Samples(), whole.Samples());
    for (int x = 0; x < 8; ++x) EXPECT_EQ(split.GetWorking(x, 0), whole.GetWorking(x, 0)) << x;
    bool moved = false;
    for (int x = 8; x < 16; ++x) moved = moved || split.GetWorking(x, 0) != whole.GetWorking(x, 0);
    EXPECT_TRUE(moved);
}

TEST(OldPhotoModuleTest, BlurRadiusBitmapsAndMargin) {
    for (double scale : {1.0, 0.25}) {
        FilterUnderTest f(kId);
        EXPECT_EQ(BlurRadiiAt(f, scale), std::vector<double>{20 * scale});
        EXPECT_EQ(MarginAt(f, scale), static_cast<int>(100 * scale));
    }
    FilterUnderTest f(kId);
    ExpectInts(f, {{"popup", 1}, {"slider2adv_2", 20}});
    ExpectPopupPictures(kId, NumberedNames("popupaBW", 6), kOldPhotoBlackWhiteBitmaps);
    ExpectPopupPictures(kId, NumberedNames("popupaC", 6), kOldPhotoColorBitmaps);
}

// Every read is checked, not only the last: a missing parameter answers its status and the
// five curves and the settings stay as the last Prepare left them.
TEST(OldPhotoModuleTest, AFailedReadReturnsItsStatusAndKeepsTheCurves) {
    ExpectFailedReadKeepsTheLastPrepare<PlannedBoxBlur>(
        kId, {"slider1val", "slider2val", "popup", "slider1adv", "slider2adv"},
        {{"popup", 10}, {"slider2val", 90}, {"slider1val", 5}}, kDim);
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
}

// The curves are built with the object, so a Process before any Prepare renders the defaults.
TEST(OldPhotoModuleTest, ProcessBeforePrepareRendersTheDefaults) {
    FilterUnderTest f(kId);
    PlannedBoxBlur blur(f);
    FrameTestImage src(12, 2, 2), dst(12, 2, 2);
    src.FillWorking(kDim);
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {5, 0, 2, 1}), IPM_OK);
    EXPECT_EQ(dst.GetWorking(5, 0), (Rgb{1236, 984, 780}));
    EXPECT_EQ(dst.GetWorking(6, 0), (Rgb{1398, 1181, 984}));
}

// Black under the host's blur: gain 100, and whatever the grain the curves' floor.
TEST(OldPhotoModuleTest, TinyImagesAndEmptyRequests) { ExpectTinyImagesAndEmptyRequests(kId, {615, 233, 69}); }

}  // namespace
