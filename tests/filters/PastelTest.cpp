#include <array>

#include "filter_interface/BitmapResources.h"
#include "filters/PlannedBlur.h"
#include "filters/SolidRender.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::Pastel";
constexpr const char* kRead[] = {"slider1val", "slider2val", "slider3val", "popup", "slider1adv", "slider2adv"};
using Settings = std::array<int, 6>;  // contrast, saturation, diffusion, method, protect shadows, highlights
constexpr Settings kDefaults = {70, 80, 50, 0, 25, 25};
constexpr Settings With(int index, int value, Settings s = kDefaults) {
    s[index] = value;
    return s;
}

struct Case {
    const char* name;
    Settings settings;
    Rgb in, out;  // working scale, on a uniform image whose blurred copy is itself
};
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

void SetAll(FilterUnderTest& f, const Settings& s) {
    for (int i = 0; i < 6; ++i) f.SetInt(kRead[i], s[i]);
}

class PastelTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(PastelTest, UniformImages) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        SetAll(f, c.settings);
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        fx.ExpectSolid(c.out);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        ScopedKernelLevel use(level);
        ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect, kIdentityBlurScale), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
    }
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
        SetAll(f, c.settings);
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
    PlannedBoxBlur blur(f);
    FrameTestImage src(8, 8, 1), dst(8, 8, 1);
    ASSERT_EQ(f.Prepare(src.Buffer()), IPM_OK);
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 8, 8}, 0.25), IPM_OK);
    EXPECT_EQ(blur.Radii(), std::vector<double>{5.0});
    RegionRequest rq{4000, 3000, {1000, 1000, 10, 10}, {}, 0.125};
    ASSERT_EQ(f.Record()->getsourcerect(f.Record(), &rq), IPM_OK);
    EXPECT_EQ(rq.source, (TileRect{988, 988, 34, 34})) << "margin trunc(100 x 0.125) = 12";
}

TEST(PastelBlurTest, AHostWithoutWorkBuffersOrBlurIsAStatusAndNothingIsWritten) {
    ExpectWorkCopyFailuresReported(kId);
}

TEST(PastelPrepareTest, EveryReadIsCheckedAndNothingChangesOnAFailure) {
    for (const char* missing : kRead) {
        SCOPED_TRACE(missing);
        FilterUnderTest f(kId);
        f.SetInt("slider1val", 0);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
        RowSplitFixture fx(2);
        fx.source.FillWorking({1024, 1024, 1024});
        ScopedKernelLevel use(kImplAnsiC);
        ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect, kIdentityBlurScale), IPM_OK);
        EXPECT_EQ(fx.result.GetWorking(100, 1), (Rgb{1434, 1511, 1784})) << "the defaults still hold";
    }
}

TEST(PastelModuleTest, DefaultsThenTheThreeMethodPictures) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    const struct {
        const char* name;
        int value;
    } kWritten[] = {{"slider1val", 70}, {"slider2val", 80}, {"slider3val", 50}, {"popup", 0},
                    {"slider1adv", 25}, {"slider2adv", 25}, {"slider1adv_2", 25}, {"slider2adv_2", 25}};
    for (const auto& d : kWritten) EXPECT_EQ(f.GetInt(d.name), d.value) << d.name;
    for (int i = 0; i < 3; ++i) {
        const HBITMAP b = LoadBitmapResource(kPastelMethodBitmaps + i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->width, 58);
        EXPECT_EQ(b->height, 14);
        const std::string name = "popupa" + std::to_string(i + 1);
        BitmapHandle handle = nullptr;
        EXPECT_TRUE(f.Params().ReadBmpHandle(f.Qualified(name.c_str()), &handle)) << name;
    }
}

}  // namespace
