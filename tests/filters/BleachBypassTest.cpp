#include <array>
#include <cstdint>
#include <cstring>

#include "filters/CaseTable.h"
#include "filters/PlannedBlur.h"

namespace {

constexpr const char* kId = "tlv3::BleachBypass";
constexpr const char* kSliders[] = {"slider1val", "slider2val", "slider3val", "slider4val", "slider1adv", "slider2adv"};
// brightness, saturation, global contrast, local contrast, protect shadows, protect highlights
using Sliders = std::array<int, 6>;
// Local contrast -15 makes the multiplier -1: on a uniform image the tone map lies within
// the noise's 22 steps of the luminance, so the local term (lum - t') * -1 / 100 is 0 and
// the result no longer depends on the noise.
constexpr Sliders kFlat = {0, 40, 15, -15, 0, 0};
constexpr Sliders With(int index, int value, Sliders s = kFlat) { return Changed(s, index, value); }

// in and out: working scale, on a uniform image.
using Case = UniformCase<Sliders>;
// Worked through the channel curve (identity without protection), the mix
// (sat a_k + (c/3 - sat + 100) lum) / 100, the output curve (slope c + 100 around 1024,
// gamma 125 - b/2) and the cosine shoulder ((1 - cos(pi F / 2047)) 1024 + 2F) / 3.
const Case kCases[] = {
    {"defaults, mid-grey", kFlat, {1024, 1024, 1024}, {1400, 1400, 1400}},
    {"defaults, colour", kFlat, {1600, 800, 400}, {1620, 1065, 777}},
    {"black lifts to 33: the output gamma maps 0 to 49", kFlat, {0, 0, 0}, {33, 33, 33}},
    {"8-bit white", kFlat, {2040, 2040, 2040}, {2047, 2047, 2047}},
    {"saturation 0 makes any colour grey", With(1, 0), {1600, 800, 400}, {1139, 1139, 1139}},
    {"saturation 100, global contrast -100: the curved channels alone", {0, 100, -100, -15, 0, 0},
     {1600, 800, 400}, {1683, 795, 368}},
    {"global contrast 100 brightens the mix by a third", With(2, 100), {1600, 800, 400}, {1966, 1357, 992}},
    {"brightness 100", With(0, 100), {1024, 1024, 1024}, {1563, 1563, 1563}},
    {"brightness -100", With(0, -100), {1024, 1024, 1024}, {1246, 1246, 1246}},
    {"protect shadows 100 bends the channel curve", With(4, 100), {400, 400, 400}, {360, 360, 360}},
    {"protect highlights 100 widens the tone map above mid-grey", With(5, 100), {1600, 1600, 1600},
     {1946, 1946, 1946}},
    {"both protects 60", {0, 40, 15, -15, 60, 60}, {1600, 800, 400}, {1593, 1062, 784}},
    {"saved values beyond the range render as its end", With(0, 900), {1024, 1024, 1024}, {1563, 1563, 1563}},
};

class BleachBypassTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(BleachBypassTest, UniformImages) {
    ExpectSliderCases(kId, GetParam(), kSliders, kCases);
}

// Below 1/64 a cell of the tone map would be 0 pixels wide; it is one pixel, and the map
// of a uniform image is the same as at full size.
TEST_P(BleachBypassTest, TinyPreviewScales) {
    for (double scale : {1.0 / 64, 1.0 / 65, 0.01, 0.001}) {
        SCOPED_TRACE(scale);
        FilterUnderTest f(kId);
        f.SetInt("slider4val", -15);
        ExpectSolidRender(f, GetParam(), {1600, 800, 400}, {1620, 1065, 777}, scale);
    }
}

// A varied picture: diagonal ramps in each channel, so luminance and tone map differ.
void FillVaried(FrameTestImage& image) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.SetWorking(x, y, {(x * 56 + y * 200) % 2048, (x * 24 + 600) % 2048, (2040 - x * 40 + y * 16) & 2047});
}

std::vector<int> RenderVaried(const Sliders& s, ImplementationLevel level, int bps) {
    FilterUnderTest f(kId);
    f.SetInts(kSliders, s);
    RowSplitFixture fx(bps);
    FillVaried(fx.source);
    EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    return fx.result.Samples();
}

// The multiplier 2 ((local + 100) / 2) - 85 is odd and never 0: -16 and -15 give -1,
// -14 and -13 give 1, -17 gives -3.
TEST_P(BleachBypassTest, LocalContrastMovesInOddSteps) {
    const auto [level, bps] = GetParam();
    auto local = [&](int v) { return RenderVaried(With(3, v, {0, 40, 15, 0, 0, 0}), level, bps); };
    const auto m17 = local(-17), m16 = local(-16), m15 = local(-15), m14 = local(-14), m13 = local(-13);
    EXPECT_EQ(m16, m15);
    EXPECT_EQ(m14, m13);
    EXPECT_NE(m15, m14);
    EXPECT_NE(m17, m16);
}

TEST_P(BleachBypassTest, SaturationZeroIsGreyAndExtremeSlidersStayInTheCurve) {
    const auto [level, bps] = GetParam();
    FilterUnderTest f(kId);
    f.SetInt("slider2val", 0);
    RowSplitFixture fx(bps);
    FillVaried(fx.source);
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
        const Rgb p = fx.result.GetWorking(x, 2);
        ASSERT_EQ(p.r, p.g) << x;
        ASSERT_EQ(p.r, p.b) << x;
    }
}

// Lone white pixels on black and lone black ones on white, at full local and global contrast
// with full protection: the tone map differs most from the luminance there, and the output
// curve's index swings widest (about -850..3555 here). Indices past either end would read
// the end; the sanitizer build checks that nothing reads beside the curve.
TEST_P(BleachBypassTest, ExtremeSlidersOnLonePixels) {
    const auto [level, bps] = GetParam();
    for (const Sliders& s : {Sliders{100, 0, 100, 100, 100, 100}, Sliders{100, 100, 100, 100, 100, 100},
                             Sliders{-100, 100, -100, -100, 100, 100}}) {
        std::vector<std::vector<int>> images;
        for (ImplementationLevel l : {kImplAnsiC, level}) {
            FilterUnderTest f(kId);
            f.SetInts(kSliders, s);
            FrameTestImage src(64, 16, bps, 32), dst(64, 16, bps);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 64; ++x) {
                    const bool dark = x < 32, lone = x % 4 == 1 && y % 4 == 1;
                    const int v = dark != lone ? 0 : bps == 1 ? 255 : 65535;
                    for (int k = 0; k < 3; ++k) src.Set(x, y, k, v);
                }
            ASSERT_EQ(f.Render(src, dst, {0, 0, 64, 16}, l), IPM_OK);
            images.push_back(dst.Samples());
        }
        EXPECT_EQ(images[1], images[0]);
    }
}

// Stands in for the tone map's closing Gaussian: the blurred map is one planned grey, so the
// final pass meets a tone t of the test's choosing at every pixel.
class PlannedToneMap {
public:
    PlannedToneMap(FilterUnderTest& f, int tone) : host_(f.Host()), saved_(host_->images), table_(*saved_) {
        tone_ = tone;
        table_.gaussianblur = &PlannedToneMap::Fill;
        host_->images = &table_;
    }
    ~PlannedToneMap() { host_->images = saved_; }
    PlannedToneMap(const PlannedToneMap&) = delete;
    PlannedToneMap& operator=(const PlannedToneMap&) = delete;

private:
    static int Fill(ImageBuffer*, ImageBuffer* dst, double, const TileRect* r) {
        const int i = FindTileForRect(dst, *r);
        if (i < 0) return IPM_OUT_OF_BOUNDS;
        const TileRect& t = dst->tileRects[i];
        const int bps = BytesPerSample(dst);
        for (int k = 0; k < 3; ++k)
            for (int y = r->y; y < r->y + r->h; ++y)
                for (int x = r->x; x < r->x + r->w; ++x) {
                    std::uint8_t* p = dst->tileData[i] + k * dst->planeStrides[i] + (y - t.y) * dst->rowStrides[i] +
                                      (x - t.x) * bps;
                    if (bps == 1) *p = static_cast<std::uint8_t>(tone_ >> 3);
                    else {
                        const auto v = static_cast<std::uint16_t>(tone_ << 5);
                        std::memcpy(p, &v, 2);
                    }
                }
        return IPM_OK;
    }

    static inline thread_local int tone_ = 0;
    HostInterface* host_;
    const ImageServicesTable* saved_;
    ImageServicesTable table_;
};

// The final pass against a tone t that differs from the luminance, worked by hand: lum =
// (a0 + 2 a1 + a2) / 4; t' = 1024 + (t - 1024)(p + 1024) / 1024 with p the protect value of
// t's side of mid-grey; o = (lum - t')(2 ((local + 100) / 2) - 85) / 100; f_k = output(o + m_k)
// and the cosine shoulder. Example, the first row: lum 900, t' 400, o 500 x 65 / 100 = 325,
// m (1351, 1031, 871), output(1356) = 1557 whose shoulder is 1628.
struct ToneCase {
    const char* name;
    Sliders sliders;
    Rgb in;
    int tone;
    Rgb out;
};
const ToneCase kToneCases[] = {
    {"local contrast 50: a dark neighbourhood lifts the pixel", {0, 40, 15, 50, 0, 0}, {1600, 800, 400}, 400,
     {2047, 1628, 1362}},
    {"local contrast 50: a bright neighbourhood darkens it", {0, 40, 15, 50, 0, 0}, {1024, 1024, 1024}, 2000,
     {304, 304, 304}},
    {"local contrast -100: multiplier -85 inverts the term", {0, 40, 15, -100, 0, 0}, {1600, 800, 400}, 200,
     {576, 107, 33}},
    {"sat 0, global -100, local -100, brightness 100", {100, 0, -100, -100, 0, 0}, {800, 800, 800}, 1600,
     {1687, 1687, 1687}},
    {"t below mid-grey, no protection", {0, 40, 15, 50, 0, 0}, {1024, 1024, 1024}, 400, {1990, 1990, 1990}},
    {"t below mid-grey: protect shadows 100 pushes t' to 340", {0, 40, 15, 50, 100, 0}, {1024, 1024, 1024}, 400,
     {2047, 2047, 2047}},
    {"t below mid-grey: protect highlights leaves t' at t", {0, 40, 15, 50, 0, 100}, {1024, 1024, 1024}, 400,
     {1786, 1786, 1786}},
    {"t above mid-grey, no protection", {0, 40, 15, 50, 0, 0}, {1024, 1024, 1024}, 1600, {728, 728, 728}},
    {"t above mid-grey: protect highlights 100 pushes t' to 1656", {0, 40, 15, 50, 0, 100}, {1024, 1024, 1024},
     1600, {575, 575, 575}},
    {"t 1024 keeps t' at 1024 whatever the protects", {0, 40, 15, 50, 100, 100}, {1600, 800, 400}, 1024,
     {1413, 917, 682}},
    {"an index past the curve's top (5191) reads its end", {0, 40, 100, 100, 100, 0}, {2040, 2040, 2040}, 0,
     {2047, 2047, 2047}},
    {"an index past the curve's bottom (-2459) reads its end", {0, 40, 15, 100, 0, 100}, {0, 0, 0}, 2040,
     {33, 33, 33}},
};

TEST_P(BleachBypassTest, FinalPassAgainstAPlannedToneMap) {
    for (const ToneCase& c : kToneCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        f.SetInts(kSliders, c.sliders);
        PlannedToneMap map(f, c.tone);
        ExpectSolidRender(f, GetParam(), c.in, c.out);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BleachBypassTest, kAllKernels);

// An empty request writes nothing and succeeds, as every kernel's row loop does; black
// on one- and two-pixel images meets the uniform case (33).
TEST(BleachBypassModuleTest, TinyImagesAndEmptyRequests) { ExpectTinyImagesAndEmptyRequests(kId, {33, 33, 33}); }

TEST(BleachBypassPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, kSliders);
    ExpectNeverRead(kId, {"slider2adv_2"});
}

TEST(BleachBypassModuleTest, DefaultsAndEveryParameterAffectsRendering) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"slider1val", 0}, {"slider2val", 40}, {"slider3val", 15}, {"slider4val", 50}, {"slider1adv", 0},
                   {"slider2adv", 0}});
    RenderQuery q{"GreenIntegral", 0};
    f.Record()->affectsrendering(f.Record(), &q);
    EXPECT_EQ(q.result, 1);
}

}  // namespace
