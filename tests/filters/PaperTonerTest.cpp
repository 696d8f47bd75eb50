/*
 * Checks a toning filter that maps the mean of a pixel's three channels through one curve per
 * channel. A table of settings, input colour and expected colour is rendered on uniform images for
 * the kernel levels and sample depths in the suite. Separate tests cover what a failed parameter
 * read leaves behind, the default values and the tone pictures. The table, the failed-read test
 * and the defaults test depend on the same starting values, so a changed default has to be carried
 * through all three.
 */
#include <array>

#include "filters/CaseTable.h"
#include "filters/PopupPictures.h"

namespace {

constexpr const char* kId = "tlv3::PaperToner";
// The order matches the columns of Settings: {100, 1, 0, 0} means slider1val 100, popup 1 and both
// protections 0. The failed-read test uses the same list, so a parameter the filter newly reads
// belongs here too.
constexpr const char* kRead[] = {"slider1val", "popup", "slider1adv", "slider2adv"};
using Settings = std::array<int, 4>;  // strength, tone, protect shadows, protect highlights
// Tone 0 here is the "tone 1" of the case names, which count from one.
constexpr Settings kDefaults = {50, 0, 0, 0};

// in and out: working scale.
using Case = UniformCase<Settings>;
// Every pixel is looked up at y = (R + G + B) / 3 in three curves. Effective strength c:
// 50 -> 50, 100 -> 168.
const Case kCases[] = {
    {"defaults: tone 1 at c 50 scales green 105 % and blue 110 % about 2500", kDefaults, {1024, 1024, 1024},
     {1025, 951, 877}},
    {"a colour with the same mean gives the same tone", kDefaults, {1600, 800, 672}, {1025, 951, 877}},
    {"defaults, black: red alone is lifted by the smoothing", kDefaults, {0, 0, 0}, {17, 0, 0}},
    {"defaults, white", kDefaults, {2040, 2040, 2040}, {2028, 2005, 1981}},
    {"strength 0 is neutral, one step up", {0, 0, 0, 0}, {800, 800, 800}, {801, 801, 801}},
    {"strength 0, another tone: unchanged", {0, 3, 0, 0}, {800, 800, 800}, {800, 800, 800}},
    {"tone 2 at c 168: arches 252, 84, -235, then green 87 %, blue 67 %", {100, 1, 0, 0}, {1024, 1024, 1024},
     {1276, 964, 529}},
    // The strength steepens at 67 and at 84: c 66, 68, 100 and 104, red arched by 1.5 c.
    {"tone 2, strength 66: c 66", {66, 1, 0, 0}, {1024, 1024, 1024}, {1123, 1004, 811}},
    {"tone 2, strength 67: c 68", {67, 1, 0, 0}, {1024, 1024, 1024}, {1126, 1005, 808}},
    {"tone 2, strength 83: c 100", {83, 1, 0, 0}, {1024, 1024, 1024}, {1174, 988, 707}},
    {"tone 2, strength 84: c 104", {84, 1, 0, 0}, {1024, 1024, 1024}, {1180, 990, 703}},
    {"tone 2 at c 168, a darker grey", {100, 1, 0, 0}, {512, 512, 512}, {701, 500, 225}},
    {"tone 3 keeps black", {50, 2, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"tone 3 nearly keeps white", {50, 2, 0, 0}, {2040, 2040, 2040}, {2039, 2040, 2041}},
    {"tone 3 at c 168", {100, 2, 0, 0}, {1024, 1024, 1024}, {873, 940, 1192}},
    {"tone 4 at c 168", {100, 3, 0, 0}, {1024, 1024, 1024}, {479, 648, 1024}},
    {"tone 5 at c 168", {100, 4, 0, 0}, {1024, 1024, 1024}, {1158, 1057, 924}},
    {"tone 6 at c 168", {100, 5, 0, 0}, {1024, 1024, 1024}, {1208, 1008, 789}},
    {"tone 7 at c 168", {100, 6, 0, 0}, {1024, 1024, 1024}, {1208, 937, 529}},
    {"tone 8 at c 168", {100, 7, 0, 0}, {1024, 1024, 1024}, {1057, 924, 1124}},
    {"a saved tone of 8 is no tone", {50, 8, 0, 0}, {800, 800, 800}, {800, 800, 800}},
    {"a saved tone of -1 too", {50, -1, 0, 0}, {800, 800, 800}, {800, 800, 800}},
    {"no tone, protect 40 and 40: the toe lifted", {50, 8, 40, 40}, {0, 0, 0}, {47, 47, 47}},
    {"no tone, protect 40 and 40: the shoulder lowered", {50, 8, 40, 40}, {2040, 2040, 2040}, {1996, 1996, 1996}},
    {"tone 1 with protection, black", {50, 0, 40, 40}, {0, 0, 0}, {50, 0, 0}},
    {"tone 1 with protection, white", {50, 0, 40, 40}, {2040, 2040, 2040}, {1996, 1970, 1945}},
    {"saved values beyond the range render as its end", {300, 1, -5, -5}, {1024, 1024, 1024}, {1276, 964, 529}},
};

class PaperTonerTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(PaperTonerTest, UniformImages) {
    // No blur is planned, because the result depends only on the pixel's own mean.
    ExpectSliderCases(kId, GetParam(), kRead, kCases);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, PaperTonerTest, kAllKernels);

TEST(PaperTonerPrepareTest, EveryReadIsCheckedAndNothingChangesOnAFailure) {
    // The expected colour is the first case's: green 2500 - 1.05 x 1476 = 950.2 and blue 2500 -
    // 1.10 x 1476 = 876.4, each ending one step up. Strength 0 is neutral, so a change that
    // slipped through would show in green and blue, hardly in red.
    ExpectFailedReadKeepsTheDefaults(kId, kRead, {{"slider1val", 0}}, {1024, 1024, 1024}, {1025, 951, 877});
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
}

TEST(PaperTonerModuleTest, DefaultsThenTheEightTonePictures) {
    FilterUnderTest f(kId);
    // Stops here without a record, before the parameters are looked at.
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 50}, {"popup", 0}, {"slider1adv", 0}, {"slider2adv", 0}, {"slider1adv_2", 0},
                   {"slider2adv_2", 0}});
    // Eight pictures match the popup values 0 to 7; the table's 8 is the first value without a
    // tone.
    ExpectPopupPictures(kId, NumberedNames("popupa", 8), kPaperTonerToneBitmaps);
}

}  // namespace
