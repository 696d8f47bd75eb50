#include "filters/CaseTable.h"
#include "filters/PopupPictures.h"

namespace {

constexpr const char* kId = "tlv3::Ink";
using Settings = IntSettings;  // changes from the defaults

// Working values. Per channel a = input curve(c), ink = low + (high - low) a / 2048 with the
// set's ends x 8, v = (strength ink + (40 - strength) a) / 40, the set's mix, then the output
// curve (a line of 120 % about 532, clamped, smoothed over 100 and 50).
using Case = UniformCase<Settings>;
constexpr Rgb kSample = {400, 800, 1600};  // 8-bit (50, 100, 200)
const Case kCases[] = {
    {"defaults: (50, 100, 200) -> (46, 105, 157)", {}, kSample, {370, 844, 1257}},
    {"defaults: white -> (255, 255, 171)", {}, {2040, 2040, 2040}, {2047, 2047, 1370}},
    {"defaults: black -> (1, 1, 106), blue from its dark ink of 50", {}, {0, 0, 0}, {14, 14, 854}},
    {"defaults: grey 128 -> 139", {}, {1024, 1024, 1024}, {1113, 1113, 1113}},
    {"strength 40 is the ink itself", {{"slider1val", 40}}, kSample, {372, 849, 1535}},
    {"strength 0 is the curved source, both curves still applied", {{"slider1val", 0}}, kSample, {375, 854, 1813}},
    {"strength 100", {{"slider1val", 100}}, kSample, {369, 842, 1118}},
    {"a saved strength of 180 renders as 100", {{"slider1val", 180}}, kSample, {369, 842, 1118}},
    {"set 2", {{"popup", 1}}, kSample, {1605, 1163, 1432}},
    {"set 3: red's light ink beyond 255", {{"popup", 2}}, kSample, {1254, 844, 1048}},
    {"set 4", {{"popup", 3}}, kSample, {659, 818, 1790}},
    {"set 5: red's dark ink below 0", {{"popup", 4}}, kSample, {61, 1067, 1257}},
    {"set 6", {{"popup", 5}}, kSample, {791, 1242, 880}},
    {"set 7", {{"popup", 6}}, kSample, {1048, 98, 2047}},
    {"set 8 swaps red and green; blue takes 30 % of red", {{"popup", 7}}, kSample, {844, 370, 633}},
    {"set 8 on (100, 50, 200)", {{"popup", 7}}, {800, 400, 1600}, {370, 844, 776}},
    {"set 9 blends red and green 60 %", {{"popup", 8}}, kSample, {653, 557, 633}},
    {"set 10 clips blue to 0", {{"popup", 9}}, kSample, {370, 657, 0}},
    {"set 11 blends red and blue 70 %", {{"popup", 10}}, kSample, {1655, 544, 866}},
    {"a saved set of 11 renders as set 11", {{"popup", 11}}, kSample, {1655, 544, 866}},
    {"a negative saved set renders as set 1", {{"popup", -2}}, kSample, {370, 844, 1257}},
    {"protect shadows 100: black enters as 300 -> (31, 31, 116)", {{"slider1adv", 100}}, {0, 0, 0},
     {250, 250, 928}},
    {"protect highlights 100: white enters as 1719", {{"slider2adv", 100}}, {2040, 2040, 2040},
     {1923, 1923, 1287}},
    {"protect highlights 100: grey enters as 942", {{"slider2adv", 100}}, {1024, 1024, 1024},
     {1014, 1014, 1091}},
};

class InkTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(InkTest, Cases) {
    ExpectChangedCases(kId, GetParam(), kCases);
}

// Away from the defaults, on an image with every tone, the levels agree byte for byte.
class InkLevelsTest : public testing::TestWithParam<int> {};

TEST_P(InkLevelsTest, SseAndSse2AgreeWithThePlainKernelForEverySet) {
    const int bps = GetParam();
    for (int set = 0; set <= 10; ++set) {
        SCOPED_TRACE(set);
        ExpectLevelsAgree(kId, bps, [&](FilterUnderTest& f) {
            f.SetInts({{"popup", set}, {"slider1val", 20 + 7 * set}, {"slider1adv", 3 * set}});
        });
    }
}

INSTANTIATE_TEST_SUITE_P(BothDepths, InkLevelsTest, kBothDepths);

INSTANTIATE_TEST_SUITE_P(AllKernels, InkTest, kAllKernels);

TEST(InkModuleTest, DefaultsBitmapsAndTwins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.GetInt("popup"), 0);
    ExpectPopupPictures(kId, NumberedNames("popupa", 11, 2), kInkColorSetBitmaps);
    ASSERT_EQ(NotifyInt(f, "slider1adv_2", 35), IPM_OK);
    EXPECT_EQ(f.GetInt("slider1adv"), 35);
    EXPECT_EQ(MarginAt(f, 1.0), 0) << "the source is the request";
}

// Every read is checked, not only the last: a missing parameter answers its status and
// both curves and the settings stay as the last Prepare left them.
TEST(InkModuleTest, AFailedReadReturnsItsStatusAndKeepsTheCurves) {
    ExpectFailedReadKeepsTheLastPrepare(kId, {"slider1val", "popup", "slider1adv", "slider2adv"},
                                        {{"popup", 4}, {"slider1adv", 60}}, kSample);
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
}

// The curves are built with the object, so a Process before any Prepare renders the defaults.
TEST(InkModuleTest, ProcessBeforePrepareRendersTheDefaults) {
    FilterUnderTest f(kId);
    FrameTestImage src(8, 1, 2), dst(8, 1, 2);
    src.FillWorking(kSample);
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 8, 1}), IPM_OK);
    EXPECT_EQ(dst.GetWorking(3, 0), (Rgb{370, 844, 1257}));
}

}  // namespace
