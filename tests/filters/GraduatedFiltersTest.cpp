#include "filters/CaseTable.h"
#include "filters/GraduatedSupport.h"
#include "filters/PopupPictures.h"

namespace {

constexpr const char* kId = "tlv3::GraduatedFilters";

// in and out: working scale.
using Case = UniformCase<IntSettings>;
// The test host is the stand-alone host: list positions 1..4 Blue, 6..9 Olive, 11..14
// Coffee, 16..19 Orange, with headers at 0, 5, 10 and 15. Shift 100 saturates the ramp
// over the whole fixture (w = 2047 x opacity >> 6, 2398 at the default 75), shift 0 empties it.
const Case kCases[] = {
    {"Blue 1, ramp full", {{"slider2val", 100}}, {1024, 1024, 1024}, {68, 139, 279}},
    {"Blue 1: black stays near black", {{"slider2val", 100}}, {0, 0, 0}, {11, 11, 11}},
    {"Blue 1: light grey", {{"slider2val", 100}}, {2040, 2040, 2040}, {105, 571, 1490}},
    {"Blue 1: a colour", {{"slider2val", 100}}, {800, 1200, 1800}, {37, 186, 1102}},
    {"Olive 1", {{"slider2val", 100}, {"popup", 6}}, {1024, 1024, 1024}, {165, 178, 86}},
    {"Coffee 1", {{"slider2val", 100}, {"popup", 11}}, {1024, 1024, 1024}, {279, 235, 127}},
    {"header between Blue and Olive: all slopes 100", {{"slider2val", 100}, {"popup", 5}}, {1024, 1024, 1024},
     {340, 340, 340}},
    {"header between Olive and Coffee", {{"slider2val", 100}, {"popup", 10}}, {1024, 1024, 1024}, {340, 340, 340}},
    {"header before Orange", {{"slider2val", 100}, {"popup", 15}}, {1024, 1024, 1024}, {340, 340, 340}},
    {"Orange 1, ramp full", {{"slider2val", 100}, {"popup", 16}}, {1024, 1024, 1024}, {1303, 888, 49}},
    {"Orange 1: black", {{"slider2val", 100}, {"popup", 16}}, {0, 0, 0}, {93, 0, 0}},
    {"Orange 1: light grey", {{"slider2val", 100}, {"popup", 16}}, {2040, 2040, 2040}, {2047, 1995, 1708}},
    {"Orange 1: a colour", {{"slider2val", 100}, {"popup", 16}}, {800, 1200, 1800}, {1070, 1068, 858}},
    {"opacity 100 extrapolates past the curves: w = 3198", {{"slider2val", 100}, {"slider4val", 100}},
     {1024, 1024, 1024}, {0, 0, 0}},
    {"opacity 100: light grey", {{"slider2val", 100}, {"slider4val", 100}}, {2040, 2040, 2040}, {0, 0, 1302}},
    {"opacity 100: black", {{"slider2val", 100}, {"slider4val", 100}}, {0, 0, 0}, {15, 15, 15}},
    {"opacity 0: colour path unchanged", {{"slider2val", 100}, {"slider4val", 0}}, {800, 1200, 1800},
     {800, 1200, 1800}},
    {"opacity 0: offset path unchanged", {{"slider2val", 100}, {"slider4val", 0}, {"popup", 16}}, {800, 1200, 1800},
     {800, 1200, 1800}},
    {"ramp empty: colour path unchanged", {{"slider2val", 0}}, {800, 1200, 1800}, {800, 1200, 1800}},
    {"ramp empty: offset path unchanged", {{"slider2val", 0}, {"popup", 19}}, {800, 1200, 1800}, {800, 1200, 1800}},
    // Protect shadows 60 folds into the protection curve and lifts every slope but red's
    // first by 60 / 600 plus 3: (66, 91, 113, 47, 69, 91).
    {"protect shadows 60", {{"slider2val", 100}, {"slider1adv", 60}}, {1024, 1024, 1024}, {103, 252, 394}},
    {"protect shadows 60: black", {{"slider2val", 100}, {"slider1adv", 60}}, {0, 0, 0}, {56, 56, 51}},
    {"protect highlights 60 only bends the protection curve", {{"slider2val", 100}, {"slider2adv", 60}},
     {1024, 1024, 1024}, {49, 115, 231}},
    // Orange: every offset step moves by ps / 10 - ph / 10.
    {"Orange 1, protect shadows 100: steps + 10", {{"slider2val", 100}, {"popup", 16}, {"slider1adv", 100}},
     {1024, 1024, 1024}, {1583, 1163, 328}},
    {"Orange 1, protect highlights 100: steps - 10", {{"slider2val", 100}, {"popup", 16}, {"slider2adv", 100}},
     {1024, 1024, 1024}, {1024, 608, 0}},
    {"below the list: the first Blue entry renders", {{"slider2val", 100}, {"popup", 0}}, {1024, 1024, 1024},
     {68, 139, 279}},
    {"a negative preset too", {{"slider2val", 100}, {"popup", -7}}, {1024, 1024, 1024}, {68, 139, 279}},
};

class GraduatedFiltersTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(GraduatedFiltersTest, Cases) {
    ExpectChangedCases(kId, GetParam(), kCases);
}

// At the image centre N = 0 and the index is 1021 + r % 6: the ramp reads 92 for r % 6 = 0
// and 107 for 5, so w = 107 or 125. A one-pixel request at the centre takes the first
// draw from the seed x + y: 3 gives r % 6 = 0, 1 gives 5.
TEST_P(GraduatedFiltersTest, TheCentreTakesTheDitheredFootOfTheRamp) {
    const auto [level, bps] = GetParam();
    const struct {
        int w, h;  // the centre is ((w - 1) / 2, (h - 1) / 2)
        Rgb out;
    } kCases[] = {{3, 5, {990, 996, 1002}}, {3, 1, {984, 991, 998}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        FilterUnderTest f(kId);
        EXPECT_EQ(CentreRenderedAlone(f, c.w, c.h, level, bps), AtDepth(c.out, bps));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, GraduatedFiltersTest, kAllKernels);

// The geometry comes from the whole image: on 1001 x 801 at the defaults the ramp is full
// in rows 0 to 15 and 0 from row 458 down, rendered in one request or as a band.
TEST(GraduatedFiltersGeometryTest, RowsOfALargeImage) {
    FrameTestImage src(1001, 801, 2, 256);
    src.FillWorking({1024, 1024, 1024});
    for (const TileRect& rect : {TileRect{0, 0, 1001, 801}, TileRect{0, 0, 1001, 16}, TileRect{0, 458, 1001, 343}}) {
        SCOPED_TRACE(rect.y);
        FilterUnderTest f(kId);
        FrameTestImage dst(1001, 801, 2);
        ASSERT_EQ(f.Render(src, dst, rect, kImplAnsiC), IPM_OK);
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            if (y > 15 && y < 458) continue;
            const Rgb want = y <= 15 ? Rgb{68, 139, 279} : Rgb{1024, 1024, 1024};
            for (int x = 0; x < 1001; ++x) ASSERT_EQ(dst.GetWorking(x, y), want) << x << "," << y;
        }
    }
}

// The reads are checked (the first failure is Prepare's answer, and the last Prepare holds);
// the protect twins are the panel's and never read.
TEST(GraduatedFiltersHostTest, EveryReadIsChecked) {
    const char* const kReads[] = {"slider1val", "slider2val", "slider3val", "slider4val",
                                  "popup",      "slider1adv", "slider2adv"};
    ExpectEveryReadChecked(kId, kReads);
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
    ExpectFailedReadKeepsTheLastPrepare(kId, kReads, {{"slider2val", 100}, {"popup", 16}}, {1024, 512, 256});
}

// A varied picture through the gradient's transition, at 16 bits.
std::vector<int> RenderVaried(FilterInterface* record, auto& prepare) {
    RowSplitFixture fx(2);
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = 0; x < fx.kWidth; ++x) fx.source.SetWorking(x, y, {(x * 7) % 2048, (x * 13 + y * 300) % 2048, 1000});
    EXPECT_EQ(prepare(), IPM_OK);
    ProcessRequest rq{fx.source.Buffer(), fx.result.Buffer(), fx.kRect, 1.0, 4, 0};
    EXPECT_EQ(record->process(record, &rq), IPM_OK);
    return fx.result.Samples();
}

// Without the stand-alone host the list has no header lines: the sets start at 0, 4, 8, 12.
TEST(GraduatedFiltersHostTest, OtherHostsCountTheListWithoutHeaders) {
    const struct {
        int otherHost, standalone;
    } kSame[] = {{0, 1}, {1, 2}, {3, 4}, {4, 6}, {11, 14}, {12, 16}, {15, 19}, {-2, 1}, {16, 19}, {40, 19}};
    for (const auto& c : kSame) {
        SCOPED_TRACE(testing::Message() << c.otherHost << " ~ " << c.standalone);
        AlteredHost other(kId, [](HostInterface& h, ImageServicesTable&) { h.hostId = "QEL.IPM.IN.XX"; });
        other.Host().SetInt("popup", c.otherHost);
        FilterUnderTest standalone(kId);
        standalone.SetInt("popup", c.standalone);
        auto prepareOther = [&] { return other.Prepare(); };
        auto prepareStandalone = [&] { return standalone.Prepare(); };
        EXPECT_EQ(RenderVaried(other.Record(), prepareOther), RenderVaried(standalone.Record(), prepareStandalone));
    }
    // The picture lies in the transition, where neighbouring presets differ.
    FilterUnderTest blue1(kId), blue2(kId);
    blue2.SetInt("popup", 2);
    auto prepare1 = [&] { return blue1.Prepare(); };
    auto prepare2 = [&] { return blue2.Prepare(); };
    EXPECT_NE(RenderVaried(blue1.Record(), prepare1), RenderVaried(blue2.Record(), prepare2));
}

TEST(GraduatedFiltersHostTest, DefaultsAndPresetPictures) {
    FilterUnderTest f(kId);
    EXPECT_EQ(f.GetInt("popup"), 1);  // the first Blue entry of the stand-alone list
    ExpectPopupPictures(kId, NumberedNames("popupa", 16, 2), kGraduatedFiltersPopupBitmaps);
    RenderQuery q{"RedIntegral", 0};
    ASSERT_EQ(f.Record()->affectsrendering(f.Record(), &q), IPM_OK);
    EXPECT_EQ(q.result, 1);  // every name asks for a new rendering
}

}  // namespace
