#include <array>

#include "filters/CaseTable.h"
#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::Pastel";
constexpr const char* kRead[] = {"slider1val", "slider2val", "slider3val", "popup", "slider1adv", "slider2adv"};
using Settings = std::array<int, 6>;  // contrast, saturation, diffusion, method, protect shadows, highlights
constexpr Settings kDefaults = {70, 80, 50, 0, 25, 25};
constexpr Settings With(int index, int value, Settings s = kDefaults) { return Changed(s, index, value); }

// in and out: working scale, on a uniform image whose blurred copy is itself.
using Case = UniformCase<Settings>;
// Worked by hand: protection 0 -> 75, 1024 -> 1024, 2047 -> 1958 at 25/25; inverted values
// u (blue from 5/4 of its protected value), the multiply with the inverted blur, the gamma of
// exponent 125 - diffusion/2, V = (B + 2R + G) >> 2, the S-curve 5 (contrast - 25) at 1300,
// the spread (saturation + 35) / 60 and tints /155, inverted back.
const Case kCases[] = {
    {"defaults: mid-grey turns a warm pastel", kDefaults, {1024, 1024, 1024}, {1434, 1511, 1784}},
    {"defaults, method 2: red equals green, blue lighter", With(3, 1), {1024, 1024, 1024}, {1511, 1511, 1741}},
    {"method 2, a darker grey", With(3, 1), {400, 400, 400}, {619, 619, 799}},
    {"defaults: black", kDefaults, {0, 0, 0}, {0, 191, 483}},
    {"defaults: white", kDefaults, {2040, 2040, 2040}, {2006, 2011, 2047}},
    {"defaults: orange", kDefaults, {1600, 800, 400}, {2047, 1253, 1012}},
    {"defaults: blue", kDefaults, {400, 800, 1600}, {450, 1278, 2047}},
    {"method 3 tints cool", With(3, 2), {1600, 800, 400}, {2047, 1253, 667}},
    {"a saved method of 3 is the third", With(3, 3), {1600, 800, 400}, {2047, 1253, 667}},
    {"a saved method of -1 too", With(3, -1), {1600, 800, 400}, {2047, 1253, 667}},
    {"saturation 25 keeps the spread", With(1, 25), {1600, 800, 400}, {1791, 1398, 1306}},
    {"saturation 0", With(1, 0), {1600, 800, 400}, {1664, 1465, 1440}},
    {"saturation 100", With(1, 100), {1600, 800, 400}, {2047, 1200, 905}},
    {"contrast 0 flattens", With(0, 0), {1600, 800, 400}, {2047, 757, 366}},
    {"contrast 100", With(0, 100), {1600, 800, 400}, {2047, 1467, 1291}},
    {"diffusion 0", With(2, 0), {1600, 800, 400}, {2047, 1134, 948}},
    {"diffusion 100", With(2, 100), {1600, 800, 400}, {2047, 1287, 1005}},
    {"no protection", {70, 80, 50, 0, 0, 0}, {1600, 800, 400}, {2047, 1230, 939}},
    {"both protects 100", {70, 80, 50, 0, 100, 100}, {1600, 800, 400}, {1908, 1322, 1226}},
    {"no protection: white", {70, 80, 50, 0, 0, 0}, {2040, 2040, 2040}, {2026, 2030, 2047}},
    {"saved values beyond the range render as its end", {70, 80, 50, 0, 300, 101}, {1600, 800, 400},
     {1908, 1322, 1226}},
};

// At 1/32 the blur radius is 0.625: a box of one pixel, so the blurred copy is the source.
constexpr double kIdentityBlurScale = 1.0 / 32;

class PastelTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(PastelTest, UniformImages) {
    ExpectSliderCases(kId, GetParam(), kRead, kCases, kIdentityBlurScale);
}

// The blurred copy enters only through the diffusion share: at 0 it changes nothing.
TEST_P(PastelTest, TheBlurredCopyDiffuses) {
    const struct {
        const char* name;
        Settings settings;
        Rgb out;
    } kBlurred[] = {{"defaults", kDefaults, {1953, 1253, 1151}}, {"diffusion 0", With(2, 0), {2047, 1134, 948}}};
    for (const auto& c : kBlurred) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        f.SetInts(kRead, c.settings);
        PlannedBoxBlur blur(f);
        blur.Plan(20.0, {800, 800, 800});
        ExpectSolidRender(f, GetParam(), {1600, 800, 400}, c.out);
        EXPECT_EQ(blur.Radii(), std::vector<double>{20.0}) << "the blur is made even when unused";
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, PastelTest, kAllKernels);

TEST(PastelBlurTest, TinyImagesRenderAndEmptyRequestsWriteNothing) {
    ExpectTinyImagesAndEmptyRequests(kId, {0, 191, 483});
}

TEST(PastelBlurTest, TheMarginAndRadiusFollowTheScale) {
    FilterUnderTest f(kId);
    EXPECT_EQ(BlurRadiiAt(f, 0.25, 8, 8), std::vector<double>{5.0});
    EXPECT_EQ(MarginAt(f, 0.125), 12) << "trunc(100 x 0.125)";
}

TEST(PastelBlurTest, AHostWithoutWorkBuffersOrBlurIsAStatusAndNothingIsWritten) {
    ExpectWorkCopyFailuresReported(kId);
}

TEST(PastelPrepareTest, EveryReadIsCheckedAndNothingChangesOnAFailure) {
    ExpectFailedReadKeepsTheDefaults(kId, kRead, {{"slider1val", 0}}, {1024, 1024, 1024}, {1434, 1511, 1784},
                                     kIdentityBlurScale);
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
}

TEST(PastelModuleTest, DefaultsThenTheThreeMethodPictures) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 70}, {"slider2val", 80}, {"slider3val", 50}, {"popup", 0}, {"slider1adv", 25},
                   {"slider2adv", 25}, {"slider1adv_2", 25}, {"slider2adv_2", 25}});
    ExpectPopupPictures(kId, NumberedNames("popupa", 3), kPastelMethodBitmaps);
}

}  // namespace
