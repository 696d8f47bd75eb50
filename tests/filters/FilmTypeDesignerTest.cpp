/*
 * Checks the film-type designer in two ways: the tables it builds are read directly, and whole
 * renders are compared with expected pixels. The table tests write parameters, call Prepare and
 * then look at the noise table, tone curves and channel curves through Designer(). The render
 * tests start from a neutral setting or a film preset, override single parameters and compare
 * samples across implementation levels and depths. One grain test rebuilds the whole pixel
 * arithmetic from the designer's own tables, so it checks how they are combined, while the table
 * tests check their content.
 */
#include <expat.h>

#include <algorithm>
#include <cstring>

#include "filters/CaseTable.h"
#include "filters/FilmTestSupport.h"

namespace {

constexpr const char* kHost = "tlv3::CrossProcessingFT";  // no grain of its own: a clean base

TEST(FilmTypeDesignerTest, NoiseTableIsFixedAndInRange) {
    // Two different film-type filters, because the table must not depend on which one asks for it.
    FilterUnderTest a(kHost), b("tlv3::FilmEffectsFT");
    const auto noise = Designer(a).NoiseTable();
    ASSERT_EQ(noise.size(), 16384u);
    EXPECT_EQ(noise[0], -105);  // the generator seeded with 0 draws 38 first
    EXPECT_EQ(noise[1], -11);
    EXPECT_GE(*std::min_element(noise.begin(), noise.end()), -300);
    EXPECT_LE(*std::max_element(noise.begin(), noise.end()), 297);
    EXPECT_TRUE(std::equal(noise.begin(), noise.end(), Designer(b).NoiseTable().begin()));
}

// Each column moves the start by eight table entries: at y = 10, x0 = 5 gives 3805 + 5 x 8 = 3845.
// 46341 squared is 2147488281, which a signed 32-bit int cannot hold, so the arithmetic has to be
// unsigned.
TEST(FilmTypeDesignerTest, GrainRowStartsWrapIn32Bits) {
    const struct {
        int y, x0;
        std::uint32_t start;
    } kCases[] = {{0, 0, 0},       {1, 0, 1023},     {10, 0, 3805},     {10, 5, 3845},
                  {100, 0, 2849},  {46341, 0, 11641},  // the square passes INT_MAX
                  {50000, 0, 5329}};
    for (const auto& c : kCases) EXPECT_EQ(FilmTypeDesigner::GrainRowStart(c.y, c.x0), c.start) << c.y;
}

// The weights are shadows, midtones and highlights. Shadows are 100 - (L - 100) / 6 and highlights
// 100 - (2048 - L) / 6, in integer division and not below 0; midtones take what is left of 100. L
// = 400 gives 100 - 50 = 50 for shadows, 0 for highlights and 50 for midtones. At L = 0 shadows
// reach 116, so midtones need their own floor at 0.
TEST(FilmTypeDesignerTest, ZoneWeights) {
    using Z = FilmTypeDesigner::ZoneWeights;
    const struct {
        int L;
        Z z;
    } kCases[] = {{0, {116, 0, 0}}, {400, {50, 50, 0}}, {1024, {0, 100, 0}}, {1449, {0, 99, 1}}, {2047, {0, 0, 100}}};
    for (const auto& c : kCases) EXPECT_EQ(FilmTypeDesigner::ZoneWeightsOf(c.L), c.z) << c.L;
}

TEST(FilmTypeDesignerTest, ToneCurves) {
    FilterUnderTest f(kHost);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    // The reference stays valid over the second Prepare, so the later checks read the rebuilt
    // curves through the same d.
    const FilmTypeDesigner& d = Designer(f);
    for (int x = 0; x < 2048; ++x) ASSERT_EQ(d.ProtectCurve()[x], x);
    // Brightness 0 still runs the power curve: (x + 50) / 2098 x 2048, rounded.
    EXPECT_EQ(d.ContrastCurve()[0], 49);
    EXPECT_EQ(d.ContrastCurve()[1024], 1048);
    EXPECT_EQ(d.ContrastCurve()[2046], 2046);
    EXPECT_EQ(d.ContrastCurve()[2047], 2047);

    f.SetInt("slider1adv", 100);
    f.SetInt("slider2adv", 100);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    EXPECT_EQ(d.ProtectCurve()[0], 500);  // slope 25 %, lifted by 500, half the arch back
    // The straight part gives 1024 x 0.25 + 500 = 756 and the arch adds the other 134. At the
    // right end the arch adds nothing: 2047 x 0.25 + 500 = 1011.75, rounded to 1012.
    EXPECT_EQ(d.ProtectCurve()[1024], 890);
    EXPECT_EQ(d.ProtectCurve()[2047], 1012);
}

TEST(FilmTypeDesignerTest, DefaultPointsGiveIdentityCurvesAndComposites) {
    FilterUnderTest f(kHost);
    // Point y runs downwards: 160 is output 0 and 0 is output 1, so these two points make the
    // rising diagonal.
    for (const char* ch : {"luminance", "red", "green", "blue"}) SetCurve(f, ch, {{0, 160}, {160, 0}});
    ASSERT_EQ(f.Prepare(), IPM_OK);
    // Curves 0 to 3 are luminance, red, green and blue, and 4 to 6 the composites of the three
    // channels with luminance. 2047 is 23 x 89, so the samples include both ends.
    for (int which = 0; which < 7; ++which)
        for (int k = 0; k < 2048; k += 89) EXPECT_NEAR(Designer(f).Curve(which)[k], k / 2047.0, 1e-9) << which;
}

TEST(FilmTypeDesignerTest, AChannelCurveAtWhiteMakesItsCompositeTheLuminanceAtWhite) {
    FilterUnderTest f(kHost);
    // Both points at y = 0 hold the red curve at 1 for every input. The composite looks luminance
    // up at the channel curve's output, so each entry must be the luminance curve's last one.
    SetCurve(f, "red", {{0, 0}, {160, 0}});
    ASSERT_EQ(f.Prepare(), IPM_OK);
    const FilmTypeDesigner& d = Designer(f);
    for (int k = 0; k < 2048; k += 97) EXPECT_EQ(d.Curve(4)[k], d.Curve(0)[2047]);
}

// Points are saved values: the spline sees them sorted, once per x, and never a partial list.
TEST(FilmTypeDesignerTest, CurvePointsAreSanitizedBeforeTheSpline) {
    // Four points off the diagonal, so a lost, swapped or replaced point bends the curve visibly
    // away from the expected one.
    const Points kClean = {{0, 160}, {40, 100}, {120, 60}, {160, 0}};
    FilterUnderTest ref(kHost);
    SetCurve(ref, "green", kClean);
    ASSERT_EQ(ref.Prepare(), IPM_OK);
    const std::vector<double> expected(Designer(ref).Curve(2).begin(), Designer(ref).Curve(2).end());

    const struct {
        const char* name;
        // In the second list (40, 100) comes before (40, 10), so the later point is dropped and
        // kClean remains.
        Points points;
    } kCases[] = {{"unsorted", {{120, 60}, {0, 160}, {160, 0}, {40, 100}}},
                  {"a repeated x keeps its first point", {{0, 160}, {40, 100}, {40, 10}, {120, 60}, {160, 0}}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kHost);
        SetCurve(f, "green", c.points);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        // Exact equality of doubles is meant: after sorting and dropping repeats the spline gets
        // the very same input, so not even the last bit may differ.
        for (int k = 0; k < 2048; ++k) ASSERT_EQ(Designer(f).Curve(2)[k], expected[k]) << k;
    }

    // A count larger than the stored points is not an error to Prepare, unlike a missing slider:
    // it still answers IPM_OK.
    FilterUnderTest f(kHost);
    SetCurve(f, "green", kClean);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    f.SetInt(CountName("green").c_str(), 6);  // points 5 and 6 do not exist
    ASSERT_EQ(f.Prepare(), IPM_OK);
    for (int k = 0; k < 2048; ++k) ASSERT_EQ(Designer(f).Curve(2)[k], expected[k]) << "previous curve kept";
}

TEST(FilmTypeDesignerTest, PointCountIsCapped) {
    FilterUnderTest f(kHost);
    Points flat;
    // y = 80 is half of 160, so the curve is 1 - 80 / 160 = 0.5 at every index.
    for (int x = 0; x <= 160; ++x) flat.push_back({x, 80});  // as many points as the box has columns
    SetCurve(f, "blue", flat);
    // Only 161 points are stored. The flat curve can reach the spline only if the count is cut to
    // at most that many; a read past them would find no point and leave the earlier curve in
    // place.
    f.SetInt(CountName("blue").c_str(), 1000000000);  // read no further than the cap
    ASSERT_EQ(f.Prepare(), IPM_OK);
    for (int k = 0; k < 2048; k += 101) EXPECT_DOUBLE_EQ(Designer(f).Curve(3)[k], 0.5);
}

TEST(FilmTypeDesignerTest, PrepareReportsAMissingParameter) {
    ExpectEveryReadChecked(kHost, {"sensitivityred", "graintype", "strength", "contrastslider"});
}

TEST(FilmTypeDesignerTest, NotifyAndMargin) {
    FilterUnderTest f(kHost);
    NotifyInt(f, "curvesRGB", 2);
    EXPECT_EQ(f.GetInt("curves.channel"), 2);
    // The four curves are numbered 0 to 3, so 4 is not passed on and the channel stays 2.
    NotifyInt(f, "curvesRGB", 4);
    EXPECT_EQ(f.GetInt("curves.channel"), 2);
    // The advanced sliders exist twice, and a change to either is copied to its twin: slider2adv
    // writes slider2adv_2, and slider1adv_2 writes slider1adv.
    NotifyInt(f, "slider2adv", 35);
    EXPECT_EQ(f.GetInt("slider2adv_2"), 35);
    NotifyInt(f, "slider1adv_2", 12);
    EXPECT_EQ(f.GetInt("slider1adv"), 12);
    // A notification for another name must leave the sliders alone.
    NotifyInt(f, "curves", 7);
    EXPECT_EQ(f.GetInt("slider1adv"), 12);
    f.SetInt("curvesRGB", -3);
    ASSERT_EQ(f.Prepare(), IPM_OK);
    EXPECT_EQ(f.GetInt("curvesRGB"), 0);
    f.SetInt("curvesRGB", 5);  // only a negative channel is written back
    ASSERT_EQ(f.Prepare(), IPM_OK);
    EXPECT_EQ(f.GetInt("curvesRGB"), 5);
    // The margin is 8 at either scale; it does not shrink with the preview.
    for (double scale : {0.125, 1.0}) {
        int m[2] = {0, 0};
        Designer(f).GetMargin(m, scale);
        EXPECT_EQ(m[0], 8);
        EXPECT_EQ(m[1], 8);
    }
}

// The designer's own panel is shown by no registered filter; it still has to parse.
TEST(FilmTypeDesignerTest, OwnDescriptionIsWellFormed) {
    FilterUnderTest f(kHost);
    const char* text = nullptr;
    // The qualified name calls this class's own version, even where the registered filter
    // overrides it.
    ASSERT_EQ(Designer(f).FilmTypeDesigner::GetUIXml(&text), IPM_OK);
    XML_Parser p = XML_ParserCreate("UTF-8");
    // The final 1 marks the text as complete, so an element left open is an error as well. The
    // check is an EXPECT, so a failure still reaches XML_ParserFree.
    EXPECT_EQ(XML_Parse(p, text, static_cast<int>(std::strlen(text)), 1), XML_STATUS_OK);
    XML_ParserFree(p);
    EXPECT_NE(std::strstr(text, "name=\"Filmtype_Designer\""), nullptr);
    EXPECT_NE(std::strstr(text, "<advancedblock factors=\"no\"/>"), nullptr);
}

// ---- rendering ----

// in and out: working scale.
using Case = UniformCase<IntSettings>;
// Neutral base: no sensitivity, saturation or grain; brightness and contrast 0 (the tone is
// the power curve t = (x + 50) / 2098 x 2048 rounded: 1024 -> 1048, 1536 -> 1548); identity
// channel curves and the luminance line (0, 120) (160, 40), so o = 511.75 + i / 2.
const Case kCases[] = {
    {"grey: 1048 -> 1035.75", {}, {1024, 1024, 1024}, {1035, 1035, 1035}},
    {"grey ignores every sensitivity and saturation",
     {{"sensitivityred", 100}, {"sensitivityblue", -100}, {"sensitivitymagenta", 60}, {"saturationgreen", 50},
      {"saturationcyan", -50}},
     {1024, 1024, 1024}, {1035, 1035, 1035}},
    {"blue sensitivity: gain K = 1548 / 1173", {{"sensitivityblue", 100}}, {1024, 1024, 1536}, {1203, 1203, 1533}},
    {"blue saturation: F = 1.5025 spreads blue from Y", {{"saturationblue", 50}}, {1024, 1024, 1536},
     {1035, 1035, 1411}},
    {"strength 50 mixes half the source", {{"strength", 50}}, {1024, 1024, 1024}, {1029, 1029, 1029}},
    // f = 0.16f, 1 - f = 0.84000003f: 0.16f x 731.25 + 0.84000003 x 400 = 453.00001 in double;
    // the product rounded to single precision (336.0) would give 452.99999.
    {"strength 16: the source's share is a double product", {{"strength", 16}}, {400, 400, 400}, {453, 453, 453}},
    {"strength 0 writes the source", {{"strength", 0}, {"sensitivityred", 80}}, {1024, 512, 256}, {1024, 512, 256}},
    {"saved values beyond the range: strength 500 is 100", {{"strength", 500}}, {1024, 1024, 1024},
     {1035, 1035, 1035}},
    // The gain sums the six percent-weighted deviations before taking 0.01 of the sum; scaling
    // each term first rounds K differently and puts red at index 344 (683) instead of 345.
    {"six sensitivities: 0.01 x (sum), not the sum of 0.01 x term",
     {{"sensitivityred", -91}, {"sensitivityyellow", -83}, {"sensitivitygreen", 75}, {"sensitivitycyan", -34},
      {"sensitivityblue", -69}, {"sensitivitymagenta", -71}},
     {536, 792, 24}, {684, 759, 533}},
};

// The parameter is the implementation level and the bytes per sample, 1 or 2.
class FilmTypeDesignerRenderTest : public testing::TestWithParam<LevelAndDepth> {};

// Call this before a case's own settings, since it overwrites the sensitivities, saturations,
// strength and curves. Grain, brightness and contrast are not touched: the cases rely on the
// defaults of kHost for them.
void MakeNeutral(FilterUnderTest& f) {
    for (const char* name : {"sensitivityred", "sensitivityyellow", "sensitivitygreen", "sensitivitycyan",
                             "sensitivityblue", "sensitivitymagenta", "saturationred", "saturationyellow",
                             "saturationgreen", "saturationcyan", "saturationblue", "saturationmagenta"})
        f.SetInt(name, 0);
    f.SetInt("strength", 100);
    // Heights 120 and 40 are outputs 0.25 and 0.75, that is 511.75 to 1535.25 in working values.
    // Results stay clear of both ends, so clamping cannot hide a wrong index.
    SetCurve(f, "luminance", {{0, 120}, {160, 40}});
    for (const char* ch : {"red", "green", "blue"}) SetCurve(f, ch, {{0, 160}, {160, 0}});
}

TEST_P(FilmTypeDesignerRenderTest, Cases) {
    ExpectUniformCases(kHost, GetParam(), kCases, [](FilterUnderTest& f, const Case& c) {
        MakeNeutral(f);
        f.SetInts(c.settings);
    });
}

// All values stay within 0 to 2047, on wide images too: from x = 409 the third channel's term is
// negative, and the mask wraps -5 to 2043.
void FillVaried(FrameTestImage& img) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetWorking(x, y, {(x * 37 + y * 11) % 2048, (x * 13 + y * 300) % 2048, (2040 - x * 5) & 2047});
}

// Heavy grain with every colour control: strength 0 still writes each source value back.
TEST_P(FilmTypeDesignerRenderTest, StrengthZeroUnderHeavyGrainKeepsTheSource) {
    const auto [level, bps] = GetParam();
    FilterUnderTest f("tlv3::FilmEffectsFT");
    NotifyInt(f, "filmtypecombobox", 9);  // the coarsest film
    f.SetInt("strength", 0);
    // Set after the film is chosen, because choosing one writes the preset values, the opacities
    // among them.
    f.SetInt("opacityshadows", 100);
    RowSplitFixture fx(bps);
    FillVaried(fx.source);
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
            Rgb w{fx.source.Get(x, y, 0), fx.source.Get(x, y, 1), fx.source.Get(x, y, 2)};
            // A 16-bit sample is the 11-bit working value shifted left by 5, so whatever lies
            // below that step cannot survive the render.
            if (bps == 2) w = {w.r >> 5 << 5, w.g >> 5 << 5, w.b >> 5 << 5};  // low 5 bits cleared
            for (int k = 0; k < 3; ++k) fx.expected.Set(x, y, k, k == 0 ? w.r : k == 1 ? w.g : w.b);
        }
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    // The comparison covers the whole image, so the five columns left of the request must still
    // hold their fill value.
    EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
}

// Grain of every size over a varied picture: the levels agree byte for byte.
TEST_P(FilmTypeDesignerRenderTest, GrainRendersTheSameBytesAtEveryLevel) {
    const auto [level, bps] = GetParam();
    for (int grain = 0; grain <= 4; ++grain) {
        SCOPED_TRACE(grain);
        std::vector<std::vector<int>> images;
        // The plain kernel comes first as the reference. When level is the plain kernel too, this
        // checks that two fresh filters give the same image.
        for (ImplementationLevel l : {kImplAnsiC, level}) {
            FilterUnderTest f("tlv3::FilmEffectsFT");
            NotifyInt(f, "filmtypecombobox", 22);
            // The grain settings follow the preset for the same reason as above: the film's own
            // values would replace them.
            f.SetInt("graintype", grain);
            f.SetInt("opacitymidtones", 100);
            f.SetInt("grainsaturation", 100);
            RowSplitFixture fx(bps);
            FillVaried(fx.source);
            ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, l), IPM_OK);
            images.push_back(fx.result.Samples());
        }
        EXPECT_EQ(images[1], images[0]);
    }
}

// A black source under the strongest shadow grain: pixels that the grain takes to 0 on all
// three channels have a mean of 0 and take curve index 0 (o = 511.75), never 0 / 0.
TEST_P(FilmTypeDesignerRenderTest, BlackAfterGrainTakesIndexZero) {
    const auto [level, bps] = GetParam();
    FilterUnderTest f(kHost);
    MakeNeutral(f);
    f.SetInt("gammaslider", -100);  // the tone lifts black only to 8
    f.SetInt("graintype", 4);
    f.SetInt("opacityshadows", 100);
    f.SetInt("grainsaturation", 100);
    f.SetInt("sensitivityred", 100);
    f.SetInt("saturationblue", 50);
    RowSplitFixture fx(bps);
    fx.source.FillWorking({0, 0, 0});
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    int atIndexZero = 0;
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
            // Back to working scale. With 8 bits 511 is stored as 63 and comes back as 504.
            const int v = bps == 1 ? fx.result.Get(x, y, 0) << 3 : fx.result.Get(x, y, 0) >> 5;
            ASSERT_GE(v, bps == 1 ? 504 : 511);
            // 700 corresponds to curve index 378 at most: 511.75 + 189 = 700.75, cut to 700.
            ASSERT_LE(v, 700);  // grain lifts some pixels a little
            // Index 1 already gives 512.25, which is 512 at both depths, so 511 (or 504) can only
            // come from index 0.
            atIndexZero += v == (bps == 1 ? 504 : 511);
        }
    // Without this the test would pass even if the grain never took a pixel to black.
    EXPECT_GT(atIndexZero, 0);
}

// Three levels by two depths: every TEST_P above runs six times.
INSTANTIATE_TEST_SUITE_P(AllKernels, FilmTypeDesignerRenderTest, kAllKernels);

TEST(FilmTypeDesignerGrainTest, WithoutOpacityTheGrainSizeChangesNothing) {
    std::vector<std::vector<int>> images;
    for (int grain : {0, 4}) {
        FilterUnderTest f("tlv3::FilmEffectsFT");
        // With all three opacities at 0 the grain's amplitude is 0 for each pixel, so its size has
        // nothing to act on.
        for (const char* name : {"opacityhilights", "opacitymidtones", "opacityshadows"}) f.SetInt(name, 0);
        f.SetInt("graintype", grain);
        RowSplitFixture fx(1);
        FillVaried(fx.source);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
        images.push_back(fx.result.Samples());
    }
    EXPECT_EQ(images[0], images[1]);
}

// The grain path against the description's arithmetic, end to end. At these preview scales
// both blur sigmas are at most 0.3, where the host's Gaussian keeps only its centre tap and
// copies, so the blurred grain is the raw grain that the noise table gives. The grain here
// is rebuilt from the table with the offset walk as described (wrapping at 16376); the
// reals are doubles except the named single-precision steps e, w, 1/3 and the amplitude a,
// which is P x w / 1500 converted to single precision.
TEST(FilmTypeDesignerGrainTest, UnblurredGrainFollowsTheDescribedArithmetic) {
    const struct {
        int grainType, amplitude;
        double scale;
    } kSizes[] = {{0, 1, 0.5}, {4, 5, 0.15}};  // sigmas (0.1, 0.3) and (0.12, 0.2325)
    // A pixel uses eight entries, and 16376 / 8 = 2047, so a row of 2100 pixels must wrap.
    constexpr int kW = 2100, kH = 48;  // every row passes the 2047 steps of the walk
    for (const auto& size : kSizes) {
        for (int bps : {1, 2}) {  // 8-bit grain buffers keep their values' top 8 bits only
          for (int strength : {100, 70}) {
            SCOPED_TRACE(testing::Message() << "grain " << size.grainType << ", bytes " << bps << ", strength " << strength);
            const auto stored = [bps](int v) { return bps == 1 ? v >> 3 << 3 : v; };
            FilterUnderTest f(kHost);
            MakeNeutral(f);
            f.SetInts({{"graintype", size.grainType}, {"opacityhilights", 60}, {"opacitymidtones", 100},
                       {"opacityshadows", 80}, {"grainsaturation", 100}, {"sensitivityred", 40},
                       {"sensitivitycyan", -30}, {"saturationgreen", 50}, {"saturationmagenta", -20},
                       {"gammaslider", 30}, {"contrastslider", 20}, {"strength", strength}});
            FrameTestImage src(kW, kH, bps), dst(kW, kH, bps);
            FillVaried(src);
            ASSERT_EQ(f.Render(src, dst, {0, 0, kW, kH}, kImplAnsiC, size.scale), IPM_OK);

            const FilmTypeDesigner& d = Designer(f);
            const auto noise = d.NoiseTable();
            // Grain saturation 100 gives 2.5 for the colour grain and 0.025 for the nearly grey
            // one.
            const double a1 = 100 * 0.025, a2 = a1 * 0.01;
            // Integer divisions: 10922, 3413 and 3072. Pure midtones then give P = (100 x 3413) >>
            // 8 = 1333.
            const int oS = 80 * 2048 / 15, oM = 100 * 2048 / 60, oH = 60 * 2048 / 40;
            const int sens[6] = {40, 0, 0, -30, 0, 0};  // red, yellow, green, cyan, blue, magenta
            double sat[6] = {0, 0, 50, 0, 0, -20};
            for (double& c : sat) c = c * 0.335 * 0.01;
            int mismatches = 0;
            for (int y = 0; y < kH; ++y) {
                std::uint32_t off = FilmTypeDesigner::GrainRowStart(y, 0);
                for (int x = 0; x < kW; ++x) {
                    // 16376 goes to 0 and 16380 to 4, so off + k is at most 16375 + 7 = 16382,
                    // inside the table.
                    if (off >= 16376) off = off + 8 - 16384;
                    int tk[8];
                    // The cast cuts towards zero: -105 x 0.5 = -52.5 becomes -52.
                    for (int k = 0; k < 8; ++k) tk[k] = static_cast<int>(noise[off + k] * size.scale);
                    off += 8;
                    const Rgb px = src.GetWorking(x, y);
                    const int in[3] = {px.r, px.g, px.b};
                    int t[3], g[3];
                    for (int c = 0; c < 3; ++c) {
                        const int G = size.amplitude;
                        const int colour = std::clamp(static_cast<int>(G * (tk[0] + a1 * tk[1 + c])) + 1024, 0, 2047);
                        const int mono = std::clamp(static_cast<int>(G * (tk[4] + a2 * tk[5 + c])) + 1024, 0, 2047);
                        // Both grains are stored around 1024, which is a multiple of 8, so no
                        // grain stays exactly 0 with 8 bits. A small negative one does not: 1023
                        // is kept as 1016, or -8.
                        g[c] = 3 * (stored(mono) - 1024) + (stored(colour) - 1024);
                        t[c] = d.ContrastCurve()[d.ProtectCurve()[in[c]]];
                    }
                    // Blue plays no part in the luminance that chooses the zone; green counts
                    // twice.
                    const int S = t[0] + 2 * t[1];
                    const int L = static_cast<int>((S + 0.5) / 3);
                    // w is 1 at S = 3072 and falls towards 0 at black and white, so grain fades at
                    // both ends.
                    const float e = static_cast<float>(S) * static_cast<float>(1.0 / 3072) - 1.0f;
                    const float w = 1.0f - e * e;
                    const int wH = std::max(0, 100 - (2048 - L) / 6), wS = std::max(0, 100 - (L - 100) / 6);
                    const int wM = std::max(0, 100 - wS - wH);
                    const int P = (wS * oS + wM * oM + wH * oH) >> 8;
                    const float a = static_cast<float>(P * static_cast<double>(w) / 1500);
                    double X[3];
                    for (int c = 0; c < 3; ++c) X[c] = std::clamp(t[c] + g[c] * static_cast<double>(a), 0.0, 2047.0);
                    const double M = (X[0] + 2 * X[1] + X[2]) / 4;
                    double o[3];
                    // Index 0 is the answer for a pixel whose mean is 0; the block below would
                    // divide by M.
                    for (int c = 0; c < 3; ++c) o[c] = 2047 * d.Curve(4 + c)[0];
                    if (M > 0) {
                        // A channel above the mean counts for its own colour, one below it for the
                        // complement: red for cyan, green for magenta, blue for yellow. With t =
                        // (1048, 1048, 1548), M is 1173 and only bP (375), rN and gN (125 each)
                        // are above 0.
                        const double rP = std::max(X[0] - M, 0.0), rN = std::max(M - X[0], 0.0);
                        const double gP = std::max(X[1] - M, 0.0), gN = std::max(M - X[1], 0.0);
                        const double bP = std::max(X[2] - M, 0.0), bN = std::max(M - X[2], 0.0);
                        const double K = (M + 0.01 * (sens[0] * rP + sens[1] * bN + sens[2] * gP + sens[3] * rN +
                                                      sens[4] * bP + sens[5] * gN)) / M;
                        // The yellow term precedes the red one here, unlike in K. Floating-point
                        // sums round by order, so keep it.
                        const double F = 1 + 0.008 * (sat[1] * bN + sat[0] * rP + sat[2] * gP + sat[3] * rN +
                                                      sat[4] * bP + sat[5] * gN);
                        const double Y = (K * X[0] + 2 * K * X[1]) * static_cast<double>(1.0f / 3.0f);
                        for (int c = 0; c < 3; ++c) {
                            const int i = std::clamp(static_cast<int>(Y + F * (K * X[c] - Y) + 0.5), 0, 2047);
                            o[c] = 2047 * d.Curve(4 + c)[static_cast<std::size_t>(i)];
                        }
                    }
                    // This f is the strength as a fraction and hides the filter f inside the loop.
                    const float f = static_cast<float>(strength) * 0.01f, rest = 1.0f - f;
                    int want[3];
                    for (int c = 0; c < 3; ++c) {
                        // At full strength the source is left out altogether. Otherwise the float
                        // factors are widened, so products and sum are doubles, and the cast below
                        // cuts the fraction off.
                        const double v = f == 1.0f ? o[c] : f * o[c] + static_cast<double>(rest) * in[c];
                        want[c] = std::clamp(static_cast<int>(v), 0, 2047);
                    }
                    // Every mismatch is counted, but only the first five are printed.
                    for (int c = 0; c < 3; ++c)
                        if (dst.Get(x, y, c) != (bps == 1 ? want[c] >> 3 : want[c] << 5) && ++mismatches <= 5)
                            ADD_FAILURE() << "(" << x << ", " << y << ") plane " << c << ": " << dst.Get(x, y, c)
                                          << " for the working value " << want[c];
                }
            }
            EXPECT_EQ(mismatches, 0);
          }
        }
    }
}

TEST(FilmTypeDesignerGrainTest, TinyImagesAndPreviewScalesRender) {
    for (double scale : {1.0, 0.01}) {
        for (int w : {1, 2}) {
            SCOPED_TRACE(w);
            FilterUnderTest f("tlv3::FilmEffectsFT");
            f.SetInt("opacitymidtones", 100);
            FrameTestImage src(w, 1, 2), dst(w, 1, 2);
            src.FillWorking({1024, 1024, 1024});
            // A written 16-bit sample is a multiple of 32, so 7 can remain only where nothing was
            // written.
            dst.FillRaw(7);
            ASSERT_EQ(f.Prepare(src.Buffer(), scale), IPM_OK);
            ASSERT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, w, 1}, scale), IPM_OK);
            for (int x = 0; x < w; ++x) EXPECT_NE(dst.Get(x, 0, 0), 7);
        }
    }
}

}  // namespace
