#include <algorithm>
#include <cstdint>
#include <vector>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"

namespace {

constexpr const char* kId = "tlv3::MondayMorning";
using Settings = IntSettings;  // changes from the defaults

// The grain as documented: per pixel, in row order over the request, two draws of the
// generator seeded with x + y of the rectangle; n = d1 mod a + d2 mod a - 2 b.
struct Grain {
    std::uint32_t q;
    int a, b;
    int Next() {
        auto draw = [&] {
            q = q * 214013u + 2531011u;
            return static_cast<int>((q >> 16) & 0x7fff);
        };
        const int d1 = draw(), d2 = draw();
        return d1 % a + d2 % a - 2 * b;
    }
};

// v: the three 8-bit levels before the grain, worked by hand. With the defaults (colour 20,
// brightness 30 so a gain of 90 / 45, protect 0 so the input curve is the identity):
// P = s b / 255 on the 8-bit scale, N = (2 P0 + P1 + P2) / 4,
// v = ((20 P + 100 N) / 120) x 90 / 45 (the tinted styles use (80 P + a) / 100 for P, clamped).
struct Case {
    const char* name;
    Settings settings;
    Rgb in, blurred, v;
};
constexpr Rgb kGrey = {1024, 1024, 1024}, kColour = {1600, 800, 400}, kWhite = {2040, 2040, 2040};
const Case kCases[] = {
    {"grey: P 64, v 128", {}, kGrey, kGrey, {128, 128, 128}},
    {"grey, blue: T (51, 76, 102)", {{"popup", 1}}, kGrey, kGrey, {122, 132, 140}},
    {"grey, green", {{"popup", 2}}, kGrey, kGrey, {130, 138, 124}},
    {"grey, sepia", {{"popup", 3}}, kGrey, kGrey, {132, 134, 126}},
    {"grey, violet", {{"popup", 4}}, kGrey, kGrey, {138, 124, 132}},
    {"colour: P (156, 39, 9), N 90", {}, kColour, kColour, {202, 162, 152}},
    {"colour, blue", {{"popup", 1}}, kColour, kColour, {190, 168, 168}},
    {"colour, green", {{"popup", 2}}, kColour, kColour, {198, 174, 154}},
    {"colour, sepia", {{"popup", 3}}, kColour, kColour, {200, 170, 154}},
    {"colour, violet", {{"popup", 4}}, kColour, kColour, {206, 160, 160}},
    {"a saved style of 9 takes the violet tint", {{"popup", 9}}, kColour, kColour, {206, 160, 160}},
    {"a negative saved style takes the violet tint", {{"popup", -1}}, kColour, kColour, {206, 160, 160}},
    {"black stays black untinted", {}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"black, blue: the tint alone", {{"popup", 1}}, {0, 0, 0}, {0, 0, 0}, {0, 8, 16}},
    {"colour strength 0 is neutral: N x 2", {{"slider1val", 0}}, kColour, kColour, {180, 180, 180}},
    {"colour strength 0 is neutral in a tint too", {{"slider1val", 0}, {"popup", 1}}, kColour, kColour,
     {180, 180, 180}},
    {"colour strength 100", {{"slider1val", 100}}, kColour, kColour, {290, 94, 44}},
    {"colour strength 100, green: red stops at 255", {{"slider1val", 100}, {"popup", 2}}, kColour, kColour,
     {255, 154, 50}},
    {"white untinted is not clamped: 510", {}, kWhite, kWhite, {510, 510, 510}},
    {"white, blue: clamped to 255", {{"popup", 1}}, kWhite, kWhite, {255, 255, 255}},
    {"white under a grey blur: P 128", {}, kWhite, kGrey, {256, 256, 256}},
    {"brightness 0: gain 60 / 45", {{"slider3val", 0}}, kColour, kColour, {134, 108, 101}},
    {"brightness 100: gain 160 / 45", {{"slider3val", 100}}, kColour, kColour, {359, 288, 270}},
    {"protect shadows 100: black enters as 375", {{"slider1adv", 100}}, {0, 0, 0}, {0, 0, 0}, {30, 30, 30}},
    {"protect shadows 100: grey", {{"slider1adv", 100}}, kGrey, kGrey, {160, 160, 160}},
    {"protect highlights 100: white enters lower", {{"slider2adv", 100}}, kWhite, kWhite, {286, 286, 286}},
    {"a saved brightness of -50 renders as 0", {{"slider3val", -50}}, kColour, kColour, {134, 108, 101}},
};

// Grain a and b on the working scale for "Grain" g x scale: 8 max(g / 4 + 2, 2), 8 max(g / 8 + 1, 2).
Grain GrainFor(int grain, TileRect r) {
    return {static_cast<std::uint32_t>(r.x + r.y), 8 * std::max(grain / 4 + 2, 2), 8 * std::max(grain / 8 + 1, 2)};
}

class MondayMorningTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(MondayMorningTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(c.settings);
        PlannedBoxBlur blur(f);
        blur.Plan(10, c.blurred);  // smear 30: radius 30 / 4 + 3
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        Grain grain = GrainFor(20, fx.kRect);
        for (int y = fx.kRect.y; y < fx.kRect.y + fx.kRect.h; ++y)
            for (int x = fx.kRect.x; x < fx.kRect.x + fx.kRect.w; ++x) {
                const int n = grain.Next();
                auto out = [&](int v) { return std::clamp(n + 8 * v, 0, 2047); };
                fx.expected.SetWorking(x, y, {out(c.v.r), out(c.v.g), out(c.v.b)});
            }
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
    }
}

// The grain worked by hand for the first pixels of a request at (5, 0): the state starts at
// 5; at "Grain" 20, a = 56 and b = 24, so draws (54, 28693) give 54 + 21 - 48 = 27, then
// (12255, 24449) give 32, then (27660, 31430) give 18. At "Grain" 0, a = b = 16: -21, -16, -14.
TEST_P(MondayMorningTest, GrainOfTheFirstPixels) {
    const auto [level, bps] = GetParam();
    const struct {
        int grain;
        int n[3];
    } kGrains[] = {{20, {27, 32, 18}}, {0, {-21, -16, -14}}};
    for (const auto& g : kGrains) {
        FilterUnderTest f(kId);
        f.SetInt("slider4val", g.grain);
        PlannedBoxBlur blur(f);
        FrameTestImage src(12, 2, bps), dst(12, 2, bps);
        src.FillWorking(kGrey);
        ASSERT_EQ(f.Render(src, dst, {5, 0, 3, 1}, level), IPM_OK);
        for (int i = 0; i < 3; ++i) {
            const int v = 8 * 128 + g.n[i];
            EXPECT_EQ(dst.GetWorking(5 + i, 0), AtDepth(Rgb{v, v, v}, bps)) << "grain " << g.grain << ", pixel " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, MondayMorningTest, kAllKernels);

// Grain ends and preview scales: "Grain" 0 still spans -32..-2; 100 gives a = 216, b = 104;
// at scale 1/4, "Grain" 20 counts as 5 (a = 24, b = 16). Rendered on grey at the defaults.
TEST(MondayMorningModuleTest, GrainAmplitudeFollowsSliderAndScale) {
    const struct {
        int grain;
        double scale;
        int effective;
    } kGrains[] = {{0, 1.0, 0}, {100, 1.0, 100}, {20, 0.25, 5}, {20, 0.01, 0}, {130, 1.0, 100}};
    for (const auto& g : kGrains) {
        SCOPED_TRACE(testing::Message() << g.grain << " at " << g.scale);
        FilterUnderTest f(kId);
        f.SetInt("slider4val", g.grain);
        PlannedBoxBlur blur(f);
        const TileRect rect{3, 1, 40, 2};
        FrameTestImage src(48, 4, 2), dst(48, 4, 2);
        src.FillWorking(kGrey);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), rect, g.scale), IPM_OK);
        Grain grain = GrainFor(g.effective, rect);
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                const int v = 1024 + grain.Next();
                ASSERT_EQ(dst.GetWorking(x, y), (Rgb{v, v, v})) << x << "," << y;
            }
    }
}

// Radius min(smear / 4 + 3, 24) x scale; the same request twice gives the same grain.
TEST(MondayMorningModuleTest, BlurRadiusAndRepeatableGrain) {
    const struct {
        int smear;
        double scale, radius;
    } kRadii[] = {{30, 1.0, 10}, {0, 1.0, 3}, {84, 1.0, 24}, {100, 1.0, 24}, {100, 0.5, 12}};
    for (const auto& r : kRadii) {
        FilterUnderTest f(kId);
        f.SetInt("slider2val", r.smear);
        PlannedBoxBlur blur(f);
        FrameTestImage src(8, 2, 1), first(8, 2, 1), second(8, 2, 1);
        src.FillWorking(kColour);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        ASSERT_EQ(f.Process(src.Buffer(), first.Buffer(), {0, 0, 8, 2}, r.scale), IPM_OK);
        ASSERT_EQ(f.Process(src.Buffer(), second.Buffer(), {0, 0, 8, 2}, r.scale), IPM_OK);
        EXPECT_EQ(blur.Radii(), (std::vector<double>{r.radius, r.radius})) << r.smear << " at " << r.scale;
        EXPECT_EQ(first.Samples(), second.Samples());
    }
}

TEST(MondayMorningModuleTest, DefaultsBitmapsAndMargin) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.GetInt("popup"), 0);
    ExpectPopupPictures(kId, NumberedNames("popupa", 5), kMondayMorningStyleBitmaps);
    EXPECT_EQ(MarginAt(f, 0.125), 18);
}

// Every read is checked, not only the style's: a missing parameter answers its status and
// the curve and the settings stay as the last Prepare left them.
TEST(MondayMorningModuleTest, AFailedReadReturnsItsStatusAndKeepsTheCurve) {
    ExpectFailedReadKeepsTheLastPrepare<PlannedBoxBlur>(
        kId, {"slider1val", "slider2val", "slider3val", "slider4val", "slider1adv", "slider2adv", "popup"},
        {{"popup", 3}, {"slider1adv", 70}, {"slider4val", 90}}, kColour);
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
}

// The curve is built with the object, so a Process before any Prepare renders the defaults.
TEST(MondayMorningModuleTest, ProcessBeforePrepareRendersTheDefaults) {
    FilterUnderTest f(kId);
    PlannedBoxBlur blur(f);
    FrameTestImage src(12, 2, 2), dst(12, 2, 2);
    src.FillWorking(kGrey);
    ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {5, 0, 1, 1}), IPM_OK);
    EXPECT_EQ(dst.GetWorking(5, 0), (Rgb{1051, 1051, 1051}));  // 8 x 128 + 27
}

// One- and two-pixel images with the host's own blur, which keeps black exact: only the
// grain shows, above 0. Empty requests write nothing.
TEST(MondayMorningModuleTest, TinyImagesAndEmptyRequests) {
    for (int width : {1, 2}) {
        SCOPED_TRACE(width);
        FilterUnderTest f(kId);
        FrameTestImage src(width, 1, 2), dst(width, 1, 2);
        src.FillWorking({0, 0, 0});
        ASSERT_EQ(f.Render(src, dst, {0, 0, width, 1}, kImplAnsiC), IPM_OK);
        Grain grain = GrainFor(20, {0, 0, width, 1});
        for (int x = 0; x < width; ++x) {
            const int v = std::max(grain.Next(), 0);
            EXPECT_EQ(dst.GetWorking(x, 0), (Rgb{v, v, v})) << x;
        }
        dst.FillRaw(7);
        for (TileRect r : {TileRect{0, 0, 0, 1}, TileRect{0, 0, width, 0}})
            EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), r), IPM_OK);
        EXPECT_EQ(dst.Samples(), std::vector<int>(3 * width, 7));
    }
}

}  // namespace
