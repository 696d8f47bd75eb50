#include <cstdint>
#include <memory>
#include <tuple>

#include "filters/PopupPictures.h"

namespace {

constexpr const char* kId = "tlv3::BiColorFilters";

// Rotation 90 runs the gradient across the 300 x 4 fixture: column 5 lies past its upper
// end (gradient position 2047), column 299 past its lower end (position 0), so there the
// smoothed offset curves hold the set's upper and lower colour exactly. On mid-grey at
// opacity 20 (tone weight 133, k = 2660) a channel becomes 1024 + trunc(F o 2660 / 16000),
// F = 100 (60 for Cool / Warm), where a negative F o ends 3 nearer 0: each of the three
// smoothings rounds a negative constant up by one. The output curve is the identity there.
struct Case {
    const char* name;
    int popup, shadows, highlights;
    Rgb upper, lower;
};
const Case kCases[] = {
    {"default 1: Brown 1 (-20 -23 -25 / 15 12 -5)", 1, 0, 0, {692, 643, 609}, {1273, 1223, 942}},
    {"4: Brown 4", 4, 0, 0, {859, 609, 360}, {1439, 1273, 776}},
    {"6: Cool / Warm 1 tints at 60 %", 6, 0, 0, {626, 776, 925}, {1273, 1173, 776}},
    {"14: Green / Brown 4", 14, 0, 0, {692, 609, 526}, {1439, 1273, 776}},
    {"16: Moss 1", 16, 0, 0, {692, 742, 609}, {1157, 1223, 942}},
    {"24: Violet / Pink 4", 24, 0, 0, {1190, 859, 942}, {1190, 975, 825}},
    {"protect shadows 100 lifts the dark upper colour by 12", 1, 100, 0, {892, 842, 809}, {1273, 1223, 942}},
    {"protect highlights 100 lowers the bright lower colour by 12", 1, 0, 100, {692, 643, 609}, {1073, 1024, 742}},
    {"Cool / Warm: protect shadows 100 halves negative offsets", 6, 100, 0, {825, 905, 975}, {1273, 1173, 905}},
    {"Cool / Warm: protect highlights 100 halves positive ones", 6, 0, 100, {626, 776, 925}, {1143, 1093, 776}},
    {"5, a group header, takes its group's first set", 5, 0, 0, {692, 643, 609}, {1273, 1223, 942}},
    {"0, the header before the first group, takes Brown 1", 0, 0, 0, {692, 643, 609}, {1273, 1223, 942}},
    {"-7 renders as 0", -7, 0, 0, {692, 643, 609}, {1273, 1223, 942}},
    {"99 renders as 24, the last set", 99, 0, 0, {1190, 859, 942}, {1190, 975, 825}},
};

void ExpectEnds(const FrameTestImage& out, int bps, Rgb left, Rgb right) {
    for (int y = 0; y < out.Height(); ++y) {
        EXPECT_EQ(out.GetWorking(5, y), AtDepth(left, bps)) << "row " << y;
        EXPECT_EQ(out.GetWorking(299, y), AtDepth(right, bps)) << "row " << y;
    }
}

// Mid-grey, with a little texture away from the two checked columns so the levels are
// also compared on varied pixels.
std::unique_ptr<RowSplitFixture> RenderCase(const Case& c, ImplementationLevel level, int bps) {
    FilterUnderTest f(kId);
    f.SetInt("slider1val", 90);
    f.SetInt("slider4val", 20);
    f.SetInt("popup", c.popup);
    f.SetInt("slider1adv", c.shadows);
    f.SetInt("slider2adv", c.highlights);
    auto fx = std::make_unique<RowSplitFixture>(bps);
    fx->source.FillWorking({1024, 1024, 1024});
    for (int x = 40; x < 260; ++x) fx->source.SetWorking(x, 2, {8 * x, 2040 - 8 * x, 1024});
    EXPECT_EQ(f.Render(fx->source, fx->result, fx->kRect, level), IPM_OK);
    return fx;
}

class BiColorFiltersTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(BiColorFiltersTest, ColourSetsAtBothEndsOfTheGradient) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto fx = RenderCase(c, level, bps);
        ExpectEnds(fx->result, bps, c.upper, c.lower);
        if (level != kImplAnsiC) {
            EXPECT_EQ(fx->result.Samples(), RenderCase(c, kImplAnsiC, bps)->result.Samples())
                << "differs from the plain kernel";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BiColorFiltersTest, kAllKernels);

TEST(BiColorFiltersGeometryTest, RotationTurnsTheGradient) {
    const Rgb upper{692, 643, 609}, lower{1273, 1223, 942};  // Brown 1 at opacity 20
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        {  // 270 turns the horizontal gradient of 90 around
            FilterUnderTest f(kId);
            f.SetInt("slider1val", 270);
            f.SetInt("slider4val", 20);
            RowSplitFixture fx(bps);
            fx.source.FillWorking({1024, 1024, 1024});
            ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
            ExpectEnds(fx.result, bps, lower, upper);
        }
        // On a tall image the default 180 puts the upper colour at the top, 0 at the bottom.
        for (const auto& [rotation, top, bottom] : {std::tuple{180, upper, lower}, std::tuple{0, lower, upper}}) {
            SCOPED_TRACE(rotation);
            FilterUnderTest f(kId);
            f.SetInt("slider1val", rotation);
            f.SetInt("slider4val", 20);
            FrameTestImage src(8, 300, bps, 4), dst(8, 300, bps);
            src.FillWorking({1024, 1024, 1024});
            ASSERT_EQ(f.Render(src, dst, {0, 0, 8, 300}, kImplAnsiC), IPM_OK);
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(dst.GetWorking(x, 0), AtDepth(top, bps)) << x;
                EXPECT_EQ(dst.GetWorking(x, 299), AtDepth(bottom, bps)) << x;
            }
        }
    }
}

TEST(BiColorFiltersGeometryTest, ImagesOfOneOrTwoPixelsRenderWithoutDividingByZero) {
    // At blend 0 every pixel of a tiny image sits past the lower end of the gradient at
    // vertical shift 0 and past its upper end at 100.
    const TileRect sizes[] = {{0, 0, 1, 1}, {0, 0, 2, 1}, {0, 0, 1, 2}, {0, 0, 2, 2}, {0, 0, 3, 1}};
    for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2})
        for (int bps : {1, 2})
            for (const TileRect& r : sizes)
                for (const auto& [shift, want] : {std::pair{0, Rgb{1273, 1223, 942}}, std::pair{100, Rgb{692, 643, 609}}}) {
                    SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " shift " << shift << " bps " << bps);
                    FilterUnderTest f(kId);
                    f.SetInt("slider2val", shift);
                    f.SetInt("slider3val", 0);
                    f.SetInt("slider4val", 20);
                    FrameTestImage src(r.w, r.h, bps), dst(r.w, r.h, bps);
                    src.FillWorking({1024, 1024, 1024});
                    ASSERT_EQ(f.Render(src, dst, r, level), IPM_OK);
                    for (int y = 0; y < r.h; ++y)
                        for (int x = 0; x < r.w; ++x)
                            EXPECT_EQ(dst.GetWorking(x, y), AtDepth(want, bps)) << x << "," << y;
                }
}

TEST(BiColorFiltersToneTest, OpacityZeroLeavesOnlyTheOutputCurve) {
    // Mid-tones pass; the curve's smoothing of width 100 lifts black to 39 (nine taps from
    // -150 to 150, the negative ones clamped to 0: (200 + 51 + 100 + 4) / 9) and lowers the
    // 8-bit white 2040 to 2004 (taps above 2047 clamped: (6084 + 5927 + 6027 + 4) / 9).
    for (int bps : {1, 2}) {
        FilterUnderTest f(kId);
        f.SetInt("slider4val", 0);
        FrameTestImage src(3, 1, bps), dst(3, 1, bps);
        src.SetWorking(0, 0, {0, 0, 0});
        src.SetWorking(1, 0, {1024, 400, 1600});
        src.SetWorking(2, 0, {2040, 2040, 2040});
        ASSERT_EQ(f.Render(src, dst, {0, 0, 3, 1}, kImplAnsiC), IPM_OK);
        EXPECT_EQ(dst.GetWorking(0, 0), AtDepth(Rgb{39, 39, 39}, bps));
        EXPECT_EQ(dst.GetWorking(1, 0), (Rgb{1024, 400, 1600}));
        EXPECT_EQ(dst.GetWorking(2, 0), AtDepth(Rgb{2004, 2004, 2004}, bps));
    }
}

TEST(BiColorFiltersToneTest, BlackGetsAFaintTintAndWhiteHardlyAny) {
    // The tone weight is 1 at tone 0 (the line through (100, 100) truncates one step up below
    // its pivot) and 2 at 2040. At opacity 100 black under Brown 1's upper colour (-1997,
    // -2297, -2497 after smoothing) moves by trunc(o x 100 / 16000) to -12, -14, -15, which the
    // output curve turns into 34, 33, 32 instead of black's own 39; white under the lower
    // colour (1500, 1200, -497) moves by trunc(o x 200 / 16000) to 2058, 2055, 2034 and comes
    // out 2013, 2012, 2001 instead of 2004. 16-bit only: 8-bit output cannot tell them apart.
    FilterUnderTest f(kId);
    f.SetInts({{"slider1val", 90}, {"slider4val", 100}});
    RowSplitFixture fx(2);
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = 0; x < fx.kWidth; ++x) fx.source.SetWorking(x, y, y < 2 ? Rgb{0, 0, 0} : Rgb{2040, 2040, 2040});
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
    EXPECT_EQ(fx.result.GetWorking(5, 0), (Rgb{34, 33, 32}));
    EXPECT_EQ(fx.result.GetWorking(299, 3), (Rgb{2013, 2012, 2001}));
}

TEST(BiColorFiltersDitherTest, SameRequestTwiceGivesTheSameBytes) {
    // The dither restarts from the rectangle at every request: no state carries over.
    FilterUnderTest f(kId);
    RowSplitFixture fx(1);
    fx.source.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
    const std::vector<int> first = fx.result.Samples();
    ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect), IPM_OK);
    EXPECT_EQ(fx.result.Samples(), first);
}

// At rotation 0 (dx 0, dy 499) the centre row of a 12 x 3 image has v = 0 in every pixel:
// its gradient index is 1021 plus the dither n alone, (state >> 16 & 32767) mod 6 of the
// generator seeded with the rectangle's x + y and stepped once per pixel from the first row
// of the request on. Vertical shift 51 (pivot 1027) and blend 0 put the steep part of the
// gradient there, so on mid-grey at opacity 100 each n gives Brown 1 a colour of its own
// (worked out from the smoothed curves, independently of this code).
TEST(BiColorFiltersDitherTest, AlongARowAcrossTheGradientOnlyTheDitherVaries) {
    const Rgb byDither[6] = {{1487, 1163, 409}, {1453, 1100, 348}, {1424, 1041, 286},
                             {1406, 1008, 251}, {1374, 941, 180},  {1356, 905, 142}};
    for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2})
        for (int bps : {1, 2})
            for (const TileRect& rect : {TileRect{0, 0, 12, 3}, TileRect{0, 1, 12, 1}, TileRect{3, 1, 9, 1}}) {
                SCOPED_TRACE(testing::Message() << "level " << level << " bps " << bps << " x " << rect.x
                                                << " y " << rect.y);
                FilterUnderTest f(kId);
                f.SetInts({{"slider1val", 0}, {"slider2val", 51}, {"slider3val", 0}, {"slider4val", 100}});
                FrameTestImage src(12, 3, bps), dst(12, 3, bps);
                src.FillWorking({1024, 1024, 1024});
                ASSERT_EQ(f.Render(src, dst, rect, level), IPM_OK);
                std::uint32_t state = static_cast<std::uint32_t>(rect.x + rect.y);
                auto dither = [&] {
                    state = state * 214013u + 2531011u;
                    return static_cast<int>((state >> 16) & 32767) % 6;
                };
                for (int i = 0; i < (1 - rect.y) * rect.w; ++i) dither();  // the rows above
                for (int x = rect.x; x < 12; ++x)
                    EXPECT_EQ(dst.GetWorking(x, 1), AtDepth(byDither[dither()], bps)) << x;
            }
}

// The filter on a host of our own: another host id, or reading back what it published.
class OwnHost {
public:
    explicit OwnHost(const char* hostId) : host_(nullptr, kId, &params_) {
        host_.GetInterface()->hostId = hostId;
        record_ = GetModuleTable()->createfilter(host_.GetInterface(), kId);
    }
    ~OwnHost() {
        if (record_ != nullptr) record_->destroy(record_, nullptr);
    }
    IPMHost& Host() { return host_; }
    // Brown 1's neighbours tell the numbering apart: renders mid-grey as in kCases.
    std::pair<Rgb, Rgb> Ends(int popup) {
        host_.SetInt("slider1val", 90);
        host_.SetInt("slider4val", 20);
        host_.SetInt("popup", popup);
        RowSplitFixture fx(2);  // 16-bit: the working values exactly
        fx.source.FillWorking({1024, 1024, 1024});
        PrepareRequest prq{fx.source.Buffer(), 0, 1.0, 1, 0, 1, 0, 0};
        EXPECT_EQ(record_->prepare(record_, &prq), IPM_OK);
        ScopedKernelLevel plain(kImplAnsiC);
        ProcessRequest rq{fx.source.Buffer(), fx.result.Buffer(), fx.kRect, 1.0, 4, 0};
        EXPECT_EQ(record_->process(record_, &rq), IPM_OK);
        return {fx.result.GetWorking(5, 1), fx.result.GetWorking(299, 1)};
    }

private:
    DynamicParameters params_;
    IPMHost host_;
    FilterInterface* record_ = nullptr;
};

TEST(BiColorFiltersModuleTest, OtherHostsNumberTheTwentyItemsFromZero) {
    OwnHost other("ANOTHER.HOST");
    int popup = -1;
    ASSERT_EQ(other.Host().GetInt("popup", &popup), IPM_OK);
    EXPECT_EQ(popup, 1);  // the same default, which there is the second Brown set
    using Ends = std::pair<Rgb, Rgb>;
    EXPECT_EQ(other.Ends(1), (Ends{{842, 776, 526}, {1223, 1190, 942}}));    // Brown 2
    EXPECT_EQ(other.Ends(4), (Ends{{626, 776, 925}, {1273, 1173, 776}}));    // Cool / Warm 1
    EXPECT_EQ(other.Ends(19), (Ends{{1190, 859, 942}, {1190, 975, 825}}));   // Violet / Pink 4
    EXPECT_EQ(other.Ends(20), (Ends{{909, 759, 975}, {1157, 1008, 975}}));   // no item: Violet / Pink 1
}

TEST(BiColorFiltersModuleTest, DefaultsPublishTheColoursAndTheTwentySwatches) {
    OwnHost own(kHostId);
    double colour[3];
    ASSERT_EQ(own.Host().GetColor("advancedColor2", colour), IPM_OK);
    EXPECT_EQ(colour[0] * 255, 130);
    EXPECT_EQ(colour[2] * 255, 8);
    ExpectPopupPictures(kId, NumberedNames("popupa", 20, 2), kBiColorSwatchBitmap);
}

TEST(BiColorFiltersPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "popup", "slider1adv",
                                 "slider2adv", "advancedColor1", "advancedColor2"});
    ExpectNeverRead(kId, {"slider2adv_2"});
}

}  // namespace
