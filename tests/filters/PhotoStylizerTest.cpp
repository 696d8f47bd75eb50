/*
 * Renders solid colours and a varied image through the PhotoStylizer filter and compares the
 * results with tables of expected values or with a second render. RenderSolid serves the table of
 * 8-bit colours, while the toning table is checked on the finer 11-bit working scale. RenderVaried
 * and VariedUnchanged answer whole images, which the image tests compare sample by sample. The
 * parameterised suites repeat this for the kernel levels and depths in kAllKernels, against the
 * same expected values. The remaining tests cover a failed preparation, the published defaults and
 * the panel description.
 */
#include <array>

#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::PhotoStylizer";

// Prepares with the settings, renders one solid 8-bit colour at a level and depth, and
// answers the result as 8-bit samples. A 16-bit image meets the same working values
// (8-bit v is 16-bit v << 8); its result, in steps of 32, is scaled down by 8 bits.
struct Rendered {
    // Returned rather than asserted on, because GoogleTest's ASSERT macros need a function that
    // returns void. The caller checks it before it looks at pixel.
    int status;
    std::array<int, 3> pixel;
};
Rendered RenderSolid(const IntSettings& settings, std::array<int, 3> in, ImplementationLevel level, int bps) {
    FilterUnderTest f(kId);
    f.SetInts(settings);
    RowSplitFixture fx(bps);
    // The working scale runs from 0 to 2047, so an 8-bit sample moves up by three bits: 200
    // becomes 1600 and 255 becomes 2040, not 2047. The white rows therefore test 2040 at both
    // depths.
    fx.source.FillWorking({in[0] << 3, in[1] << 3, in[2] << 3});
    const int st = f.Render(fx.source, fx.result, fx.kRect, level);
    const Rgb first = fx.result.GetWorking(fx.kRect.x, 0);
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
            EXPECT_EQ(fx.result.GetWorking(x, y), first) << "a solid image renders solid, at " << x << ", " << y;
            // A 16-bit sample is the working value shifted up by five, so a set bit among the
            // lowest five can't come from the working scale. Working 1824, for example, is stored
            // as 58368, which is 1824 x 32.
            if (bps == 2) {
                for (int k = 0; k < 3; ++k) EXPECT_EQ(fx.result.Get(x, y, k) % 32, 0);
            }
        }
    // Undoes the shift made on the way in. An 8-bit result loses nothing; a 16-bit one drops three
    // bits, so 1296 and 1301 both answer 162, and one table row can serve both depths.
    return {st, {first.r >> 3, first.g >> 3, first.b >> 3}};
}

// The settings name only what differs from the filter's defaults, so a changed default in the
// filter also moves the rows that leave that control out.
struct Case {
    const char* name;
    IntSettings settings;         // on top of the defaults
    std::array<int, 3> in, out;  // 8-bit samples
};

// Some rows share a name and differ only in the input colour, so the name in a failure may not
// identify the row; the expected pixel does. The rows for values out of range repeat results from
// higher up: style 9 expects 156, 80, 55, as in "Russet colour", so new curves for Russet have to
// be carried into both.
const Case kCases[] = {
    // Every parameter at its default but the style; protect sliders at 0.
    {"Varitone black", {{"TLVTab", 0}}, {0, 0, 0}, {1, 1, 4}},
    {"Varitone white", {{"TLVTab", 0}}, {255, 255, 255}, {246, 247, 251}},
    {"Varitone grey", {{"TLVTab", 0}}, {128, 128, 128}, {141, 145, 179}},
    {"Varitone colour", {{"TLVTab", 0}}, {200, 100, 50}, {255, 102, 38}},
    {"Cool Ice black", {{"TLVTab", 1}}, {0, 0, 0}, {5, 5, 2}},
    {"Cool Ice white", {{"TLVTab", 1}}, {255, 255, 255}, {255, 255, 255}},
    {"Cool Ice grey", {{"TLVTab", 1}}, {128, 128, 128}, {185, 212, 224}},
    {"Cool Ice colour", {{"TLVTab", 1}}, {200, 100, 50}, {226, 185, 168}},
    {"Cool Silver black", {{"TLVTab", 2}}, {0, 0, 0}, {0, 1, 15}},
    {"Cool Silver white", {{"TLVTab", 2}}, {255, 255, 255}, {246, 253, 255}},
    {"Cool Silver grey", {{"TLVTab", 2}}, {128, 128, 128}, {120, 126, 156}},
    {"Cool Silver colour", {{"TLVTab", 2}}, {200, 100, 50}, {169, 98, 91}},
    {"Copper black", {{"TLVTab", 3}}, {0, 0, 0}, {0, 0, 0}},
    {"Copper white", {{"TLVTab", 3}}, {255, 255, 255}, {255, 255, 222}},
    {"Copper grey", {{"TLVTab", 3}}, {128, 128, 128}, {163, 99, 37}},
    {"Copper colour", {{"TLVTab", 3}}, {200, 100, 50}, {228, 54, 0}},
    {"Russet black", {{"TLVTab", 4}}, {0, 0, 0}, {0, 0, 0}},
    {"Russet white", {{"TLVTab", 4}}, {255, 255, 255}, {254, 254, 250}},
    {"Russet grey", {{"TLVTab", 4}}, {128, 128, 128}, {134, 109, 105}},
    {"Russet colour", {{"TLVTab", 4}}, {200, 100, 50}, {156, 80, 55}},
    // Variants and protect sliders; values worked from the curve operations and the per-pixel
    // arithmetic by an independent reference (which reproduces the rows above).
    {"Varitone variant 0", {{"TLVTab", 0}, {"popupV", 0}}, {150, 120, 100}, {189, 132, 136}},
    {"Varitone variant 0", {{"TLVTab", 0}, {"popupV", 0}}, {90, 130, 160}, {66, 153, 229}},
    {"Varitone variant 1", {{"TLVTab", 0}, {"popupV", 1}}, {150, 120, 100}, {226, 148, 85}},
    {"Varitone variant 1", {{"TLVTab", 0}, {"popupV", 1}}, {90, 130, 160}, {25, 153, 227}},
    {"Varitone variant 2", {{"TLVTab", 0}, {"popupV", 2}}, {150, 120, 100}, {173, 135, 109}},
    {"Varitone variant 2", {{"TLVTab", 0}, {"popupV", 2}}, {90, 130, 160}, {40, 173, 210}},
    {"Varitone variant 3", {{"TLVTab", 0}, {"popupV", 3}}, {150, 120, 100}, {191, 134, 126}},
    {"Varitone variant 3", {{"TLVTab", 0}, {"popupV", 3}}, {90, 130, 160}, {77, 155, 209}},
    {"Varitone variant 4", {{"TLVTab", 0}, {"popupV", 4}}, {150, 120, 100}, {199, 161, 47}},
    {"Varitone variant 4", {{"TLVTab", 0}, {"popupV", 4}}, {90, 130, 160}, {84, 147, 203}},
    {"Varitone variant 5", {{"TLVTab", 0}, {"popupV", 5}}, {150, 120, 100}, {208, 114, 112}},
    {"Varitone variant 5", {{"TLVTab", 0}, {"popupV", 5}}, {90, 130, 160}, {69, 161, 209}},
    {"Varitone variant 6", {{"TLVTab", 0}, {"popupV", 6}}, {150, 120, 100}, {221, 138, 47}},
    {"Varitone variant 6", {{"TLVTab", 0}, {"popupV", 6}}, {90, 130, 160}, {88, 140, 158}},
    {"Cool Ice variant 1", {{"TLVTab", 1}, {"popupCI", 1}}, {200, 100, 50}, {226, 163, 168}},
    {"Cool Ice variant 1", {{"TLVTab", 1}, {"popupCI", 1}}, {40, 160, 220}, {133, 223, 255}},
    {"Cool Ice variant 2", {{"TLVTab", 1}, {"popupCI", 2}}, {200, 100, 50}, {195, 152, 168}},
    {"Cool Ice variant 2", {{"TLVTab", 1}, {"popupCI", 2}}, {40, 160, 220}, {102, 213, 255}},
    {"Cool Ice variant 3 (no panel entry)", {{"TLVTab", 1}, {"popupCI", 3}}, {200, 100, 50}, {255, 199, 172}},
    {"Cool Ice variant 3 (no panel entry)", {{"TLVTab", 1}, {"popupCI", 3}}, {40, 160, 220}, {166, 243, 255}},
    {"Cool Silver variant 1", {{"TLVTab", 2}, {"popupCS", 1}}, {200, 100, 50}, {178, 95, 77}},
    {"Cool Silver variant 1", {{"TLVTab", 2}, {"popupCS", 1}}, {40, 160, 220}, {46, 157, 219}},
    {"Cool Silver variant 2", {{"TLVTab", 2}, {"popupCS", 2}}, {200, 100, 50}, {145, 89, 75}},
    {"Cool Silver variant 2", {{"TLVTab", 2}, {"popupCS", 2}}, {40, 160, 220}, {47, 143, 199}},
    {"Cool Silver variant 3 (no panel entry)", {{"TLVTab", 2}, {"popupCS", 3}}, {200, 100, 50}, {221, 86, 60}},
    {"Cool Silver variant 3 (no panel entry)", {{"TLVTab", 2}, {"popupCS", 3}}, {40, 160, 220}, {20, 168, 237}},
    {"Cool Silver variant 4 (no panel entry)", {{"TLVTab", 2}, {"popupCS", 4}}, {200, 100, 50}, {188, 96, 100}},
    {"Cool Silver variant 4 (no panel entry)", {{"TLVTab", 2}, {"popupCS", 4}}, {40, 160, 220}, {22, 165, 237}},
    {"Russet variant 1", {{"TLVTab", 4}, {"popupR", 1}}, {200, 100, 50}, {196, 68, 30}},
    {"Russet variant 1", {{"TLVTab", 4}, {"popupR", 1}}, {40, 160, 220}, {69, 138, 170}},
    {"Russet variant 2", {{"TLVTab", 4}, {"popupR", 2}}, {200, 100, 50}, {191, 83, 67}},
    {"Russet variant 2", {{"TLVTab", 4}, {"popupR", 2}}, {40, 160, 220}, {87, 149, 194}},
    {"Russet variant 3", {{"TLVTab", 4}, {"popupR", 3}}, {200, 100, 50}, {194, 55, 38}},
    {"Russet variant 3", {{"TLVTab", 4}, {"popupR", 3}}, {40, 160, 220}, {90, 119, 164}},
    {"Varitone protect 50, 20, strength 30", {{"TLVTab", 0}, {"slider1adv", 50}, {"slider2adv", 20}, {"slider1valV", 30}}, {200, 100, 50}, {234, 115, 81}},
    {"Varitone protect 50, 20, strength 30", {{"TLVTab", 0}, {"slider1adv", 50}, {"slider2adv", 20}, {"slider1valV", 30}}, {40, 160, 220}, {30, 181, 255}},
    {"Cool Ice protect shadows 100, brightness 0", {{"TLVTab", 1}, {"slider1adv", 100}, {"slider1valCI", 0}}, {200, 100, 50}, {185, 167, 202}},
    {"Cool Ice protect shadows 100, brightness 0", {{"TLVTab", 1}, {"slider1adv", 100}, {"slider1valCI", 0}}, {40, 160, 220}, {128, 203, 255}},
    {"Cool Silver protect 30, 80, strength 100", {{"TLVTab", 2}, {"slider1adv", 30}, {"slider2adv", 80}, {"slider1valCS", 100}}, {200, 100, 50}, {130, 92, 131}},
    {"Cool Silver protect 30, 80, strength 100", {{"TLVTab", 2}, {"slider1adv", 30}, {"slider2adv", 80}, {"slider1valCS", 100}}, {40, 160, 220}, {57, 141, 220}},
    {"Copper protect 60, 40, strength 40, warmth 10", {{"TLVTab", 3}, {"slider1adv", 60}, {"slider2adv", 40}, {"slider1valC", 40}, {"slider2valC", 10}}, {200, 100, 50}, {216, 90, 4}},
    {"Copper protect 60, 40, strength 40, warmth 10", {{"TLVTab", 3}, {"slider1adv", 60}, {"slider2adv", 40}, {"slider1valC", 40}, {"slider2valC", 10}}, {40, 160, 220}, {48, 175, 177}},
    {"Russet protect highlights 100, strength 55", {{"TLVTab", 4}, {"slider2adv", 100}, {"slider1valR", 55}}, {200, 100, 50}, {146, 74, 43}},
    {"Russet protect highlights 100, strength 55", {{"TLVTab", 4}, {"slider2adv", 100}, {"slider1valR", 55}}, {40, 160, 220}, {53, 114, 144}},
    // Saved values beyond the ranges render as the ends of the ranges.
    {"a style past Russet renders as Russet", {{"TLVTab", 9}}, {200, 100, 50}, {156, 80, 55}},
    {"a style below Varitone renders as Varitone", {{"TLVTab", -3}}, {200, 100, 50}, {255, 102, 38}},
    {"Varitone variant 99 renders as variant 6", {{"TLVTab", 0}, {"popupV", 99}}, {150, 120, 100}, {221, 138, 47}},
    {"Russet variant 7 and strength 250: variant 3 at 100", {{"TLVTab", 4}, {"popupR", 7}, {"slider1valR", 250}},
     {200, 100, 50}, {193, 44, 35}},
    {"Cool Ice variant 9 renders as variant 3", {{"TLVTab", 1}, {"popupCI", 9}}, {200, 100, 50}, {255, 199, 172}},
};

class PhotoStylizerTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(PhotoStylizerTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rendered r = RenderSolid(c.settings, c.in, level, bps);
        // After a failed render the pixel means nothing, so ASSERT ends the test and the later
        // rows are not tried. A wrong pixel is only noted by the EXPECT below, and the loop goes
        // on to the next row.
        ASSERT_EQ(r.status, IPM_OK);
        EXPECT_EQ(r.pixel, c.out);
    }
}

// Also covers ToningStylesOnTheWorkingScale further down, because GoogleTest joins tests and
// parameters when it starts, not in the order of the source.
INSTANTIATE_TEST_SUITE_P(AllKernels, PhotoStylizerTest, kAllKernels);

// The toning styles on the working scale, so 16-bit images check every bit of the channel
// and toning curves and 8-bit ones the top eight. Values worked from the curve operations
// and the per-pixel arithmetic by an independent reference, which reproduces the
// description's table of Cool Silver, Copper and Russet results.
struct ToningCase {
    const char* name;
    IntSettings settings;  // on top of the defaults
    Rgb in, out;
    // On the working scale an 8-bit source holds only multiples of 8: 1234 would be stored as 154
    // and read back as 1232, and the expected output would belong to another input. A new row with
    // an input that is not a multiple of 8 needs this flag.
    bool only16 = false;  // inputs off the 8-bit grid
};

// The first row sets the blue curve apart from the other two: each plane starts at 1024, red and
// green stay there and blue falls to 725. Inputs such as 1023 and 1025 test single steps of the
// working scale, which 8 bits can't express, hence their trailing true.
const ToningCase kToningCases[] = {
    // Copper at strength 0 reads its toning curves straight: out = (C4(r), C5(g), C6(b)).
    {"Copper toning curves at mid-grey", {{"TLVTab", 3}, {"slider1valC", 0}}, {1024, 1024, 1024}, {1024, 1024, 725}},
    {"Copper toning curves in the shadows", {{"TLVTab", 3}, {"slider1valC", 0}}, {256, 512, 768}, {74, 267, 299}},
    {"Copper toning curves in the highlights", {{"TLVTab", 3}, {"slider1valC", 0}}, {1280, 1536, 1792}, {1462, 1781, 1788}},
    {"Copper toning curves near the ends", {{"TLVTab", 3}, {"slider1valC", 0}}, {2040, 8, 1016}, {2044, 4, 710}},
    {"Copper toning curves at the ends", {{"TLVTab", 3}, {"slider1valC", 0}}, {0, 2047, 1}, {3, 2044, 0}, true},
    {"Copper toning curves about the pivot", {{"TLVTab", 3}, {"slider1valC", 0}}, {1023, 1025, 2000}, {1022, 1026, 1934}, true},
    // Copper at full strength: the warmth keeps 20 % (warmth 0) to 60 % (warmth 100) of the colour.
    {"Copper warmth 0", {{"TLVTab", 3}, {"slider1valC", 100}, {"slider2valC", 0}}, {1600, 800, 400}, {1301, 604, 30}},
    {"Copper warmth 100", {{"TLVTab", 3}, {"slider1valC", 100}, {"slider2valC", 100}}, {1600, 800, 400}, {1896, 354, 0}},
    {"Copper strength 45, warmth 33", {{"TLVTab", 3}, {"slider1valC", 45}, {"slider2valC", 33}}, {1234, 567, 1890}, {1363, 346, 1414}, true},
    // Cool Silver at full strength, each variant's chroma and toning curves.
    {"Cool Silver variant 0", {{"TLVTab", 2}, {"slider1valCS", 100}, {"popupCS", 0}}, {1600, 800, 400}, {1115, 769, 1062}},
    {"Cool Silver variant 1", {{"TLVTab", 2}, {"slider1valCS", 100}, {"popupCS", 1}}, {1600, 800, 400}, {1255, 728, 832}},
    {"Cool Silver variant 2", {{"TLVTab", 2}, {"slider1valCS", 100}, {"popupCS", 2}}, {1600, 800, 400}, {728, 628, 813}},
    {"Cool Silver variant 3", {{"TLVTab", 2}, {"slider1valCS", 100}, {"popupCS", 3}}, {1600, 800, 400}, {1936, 591, 575}},
    {"Cool Silver variant 4", {{"TLVTab", 2}, {"slider1valCS", 100}, {"popupCS", 4}}, {1600, 800, 400}, {1411, 740, 1207}},
    // Chroma 130 % reads the toning curves beyond 0..2047 (at 2473 and -167, at -136 and 2228).
    {"Cool Silver variant 3, saturated red", {{"TLVTab", 2}, {"slider1valCS", 100}, {"popupCS", 3}}, {2040, 0, 0}, {2047, 4, 263}},
    {"Cool Silver variant 3, saturated blue", {{"TLVTab", 2}, {"slider1valCS", 100}, {"popupCS", 3}}, {0, 0, 2040}, {0, 11, 2047}},
    {"Cool Silver strength 37", {{"TLVTab", 2}, {"slider1valCS", 37}}, {1001, 1523, 77}, {988, 1473, 445}, true},
    // Russet at full strength, each variant's chroma and toning curves.
    {"Russet variant 0", {{"TLVTab", 4}, {"slider1valR", 100}, {"popupR", 0}}, {1600, 800, 400}, {1168, 609, 454}},
    {"Russet variant 1", {{"TLVTab", 4}, {"slider1valR", 100}, {"popupR", 1}}, {1600, 800, 400}, {1568, 488, 209}},
    {"Russet variant 2", {{"TLVTab", 4}, {"slider1valR", 100}, {"popupR", 2}}, {1600, 800, 400}, {1518, 639, 578}},
    {"Russet variant 3", {{"TLVTab", 4}, {"slider1valR", 100}, {"popupR", 3}}, {1600, 800, 400}, {1547, 354, 282}},
    {"Russet variant 2, strength 63", {{"TLVTab", 4}, {"slider1valR", 63}, {"popupR", 2}}, {2047, 3, 999}, {1746, 138, 842}, true},
};

// The lambda applies only the settings of the row. "Cool Silver strength 37", for instance, runs
// with the default variant and default protect sliders.
TEST_P(PhotoStylizerTest, ToningStylesOnTheWorkingScale) {
    ExpectUniformCases(kId, GetParam(), kToningCases,
                       [](FilterUnderTest& f, const ToningCase& c) { f.SetInts(c.settings); });
}

// A varied image: every sample differs from its neighbours, at full 16-bit precision.
void FillVaried(FrameTestImage& img) {
    // The steps of 218 across, 4099 down and 977 between planes are larger than 32, so 16-bit
    // neighbours still differ once their five lowest bits are cleared. The mask wraps the sum into
    // 16 bits: x = 299, y = 3, k = 2 gives 79433, which becomes 13897.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            for (int k = 0; k < 3; ++k) img.Set(x, y, k, (x * 218 + y * 4099 + k * 977) & 0xffff);
}

// Answers the samples of the whole result image and not just of the request rectangle, so a
// comparison also catches pixels written outside it. A failed render is reported here, but the
// samples are returned all the same.
std::vector<int> RenderVaried(const IntSettings& settings, ImplementationLevel level, int bps) {
    FilterUnderTest f(kId);
    f.SetInts(settings);
    RowSplitFixture fx(bps);
    FillVaried(fx.source);
    EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    return fx.result.Samples();
}

// The fixture's result if the request rectangle kept the varied source, 16-bit samples with
// their five lowest bits cleared.
std::vector<int> VariedUnchanged(int bps) {
    // Nothing is rendered here. Only the rectangle of fx.expected is written; the rest stays as
    // the fixture made it and has to match the part of the result that the filter must not touch.
    RowSplitFixture fx(bps);
    FillVaried(fx.source);
    // The filter works on 11 bits, so an unchanged 16-bit sample comes back as (s >> 5) << 5: 218
    // becomes 6 and then 192, the same as 218 & 0xffe0. For 8-bit samples the mask 0xff removes
    // nothing.
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = fx.kRect.x; x < fx.kWidth; ++x)
            for (int k = 0; k < 3; ++k) fx.expected.Set(x, y, k, fx.source.Get(x, y, k) & (bps == 1 ? 0xff : 0xffe0));
    return fx.expected.Samples();
}

class PhotoStylizerImageTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(PhotoStylizerImageTest, SilverAndRussetAtStrength0KeepThePicture) {
    const auto [level, bps] = GetParam();
    // Strength 0 is paired with another control that would show if it still acted: variant 3 for
    // Cool Silver, shadow protection 70 for Russet.
    for (const IntSettings& style : {IntSettings{{"TLVTab", 2}, {"slider1valCS", 0}, {"popupCS", 3}},
                                     IntSettings{{"TLVTab", 4}, {"slider1valR", 0}, {"slider1adv", 70}}}) {
        EXPECT_EQ(RenderVaried(style, level, bps), VariedUnchanged(bps));
    }
}

TEST_P(PhotoStylizerImageTest, CopperAtStrength0StillTonesButIgnoresProtectAndWarmth) {
    // At strength 0 each plane is its toning curve of the untouched sample.
    const auto [level, bps] = GetParam();
    const std::vector<int> plain = RenderVaried({{"TLVTab", 3}, {"slider1valC", 0}}, level, bps);
    const std::vector<int> other =
        RenderVaried({{"TLVTab", 3}, {"slider1valC", 0}, {"slider2valC", 5}, {"slider1adv", 60}, {"slider2adv", 30}},
                     level, bps);
    EXPECT_EQ(plain, other);
    // Backs up the comparison above, which would also pass if Copper did nothing at strength 0.
    // The toning table shows the change to expect: mid-grey 1024 comes out with 725 in blue.
    EXPECT_NE(plain, VariedUnchanged(bps));
}

TEST_P(PhotoStylizerImageTest, EachStyleReadsOnlyItsOwnControls) {
    // The other styles' sliders and variants change nothing.
    const auto [level, bps] = GetParam();
    // Indexed by the style number: entry 0 holds controls foreign to Varitone, entry 1 those
    // foreign to Cool Ice. The protect sliders are left out because both styles use them. Another
    // style in the loop below needs its own entry here at the same index, or the lookup runs past
    // the array.
    const IntSettings others[] = {
        {{"slider1valCI", 0}, {"popupCI", 2}, {"slider1valCS", 10}, {"popupCS", 1}, {"slider1valC", 5},
         {"slider2valC", 5}, {"slider1valR", 5}, {"popupR", 2}},
        {{"slider1valV", 0}, {"popupV", 4}, {"slider1valCS", 10}, {"popupCS", 1}, {"slider1valC", 5}, {"popupR", 2}},
    };
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        FilterUnderTest f(kId);
        f.SetInt("TLVTab", style);
        f.SetInts(others[style]);
        RowSplitFixture fx(bps), plain(bps);
        FillVaried(fx.source);
        FillVaried(plain.source);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        // The second filter gets the style alone, and its source has the same pattern, so a
        // difference between the results can only come from the extra settings of the first.
        FilterUnderTest g(kId);
        g.SetInt("TLVTab", style);
        ASSERT_EQ(g.Render(plain.source, plain.result, plain.kRect, level), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), plain.result.Samples());
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, PhotoStylizerImageTest, kAllKernels);

TEST(PhotoStylizerPrepareTest, EveryReadIsCheckedAndAFailureKeepsTheLastCurves) {
    ExpectEveryReadChecked(kId, {"TLVTab", "slider1valV", "popupV", "slider1valCI", "popupCI", "slider1valCS",
                                 "popupCS", "slider1valC", "slider2valC", "slider1valR", "popupR", "slider1adv",
                                 "slider2adv"});
    ExpectNeverRead(kId, {"slider1adv_2", "slider2adv_2"});
    // Copper prepared, then a failed Prepare after choosing Cool Ice: Copper still renders.
    FilterUnderTest f(kId);
    f.SetInt("TLVTab", 3);
    FrameTestImage src(8, 1, 1), before(8, 1, 1), after(8, 1, 1);
    src.FillWorking({1600, 800, 400});
    ASSERT_EQ(f.Render(src, before, {0, 0, 8, 1}, kImplAnsiC), IPM_OK);
    f.SetInt("TLVTab", 1);
    f.Params().Remove(f.Qualified("slider2adv"));
    ASSERT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
    // Process runs without a new successful Prepare, so it has to use what the earlier one stored.
    // Had the failed call taken over style 1, the pixel would be 226, 185, 168, as in "Cool Ice
    // colour", and not Copper's 228, 54, 0.
    ASSERT_EQ(f.Process(src.Buffer(), after.Buffer(), {0, 0, 8, 1}), IPM_OK);
    EXPECT_EQ(after.Samples(), before.Samples());
    // Pins the reference itself, since two equal but wrong images would satisfy the comparison
    // above. The source is 200, 100, 50 in 8 bits, so the result must be that of "Copper colour".
    EXPECT_EQ(before.GetWorking(0, 0), (Rgb{228 << 3, 54 << 3, 0}));
}

TEST(PhotoStylizerModuleTest, DefaultsPublishTheVariantSwatches) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    // The counts follow the panel and not the renderer: Cool Ice has 3 pictures although variants
    // 0 to 3 render, and Cool Silver has 3 although 0 to 4 do. Copper has no line because it has
    // no variant popup.
    ExpectPopupPictures(kId, NumberedNames("popupaV", 7), kVaritoneSwatchBitmaps);
    ExpectPopupPictures(kId, NumberedNames("popupaCI", 3), kCoolIceSwatchBitmaps);
    ExpectPopupPictures(kId, NumberedNames("popupaCS", 3), kCoolSilverSwatchBitmaps);
    ExpectPopupPictures(kId, NumberedNames("popupaR", 4), kRussetSwatchBitmaps);
    EXPECT_FALSE(f.Params().Has(f.Qualified("popupaV8")));
    EXPECT_FALSE(f.Params().Has(f.Qualified("stylepopup")));  // the style lives in "TLVTab"
    EXPECT_EQ(f.GetInt("TLVTab"), 0);
}

TEST(PhotoStylizerModuleTest, DescriptionHasTwoTabsNamedTLVTab) {
    FilterUnderTest f(kId);
    const char* text = nullptr;
    ASSERT_EQ(f.Record()->getuidescription(f.Record(), &text), IPM_OK);
    const std::string doc(text);
    EXPECT_NE(doc.find("name=\"Photo Styler: Varitone\""), std::string::npos);
    std::size_t tabs = 0;
    // Resumes one character past the last match; a search from the match itself would find it
    // again without end.
    for (std::size_t at = doc.find("<tab name=\"TLVTab\">"); at != std::string::npos;
         at = doc.find("<tab name=\"TLVTab\">", at + 1))
        ++tabs;
    EXPECT_EQ(tabs, 2u);
    // The second search matches a tab of whatever name, so the positions agree only if no other
    // tab stands before the first TLVTab. Two failed searches would agree as well, which the count
    // of 2 rules out.
    EXPECT_EQ(doc.find("<tab name=\"TLVTab\">"), doc.find("<tab"));  // the style tab comes first
}

}  // namespace
