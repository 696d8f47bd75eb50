#include <vector>

#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"
#include "filters/WorkBufferFailures.h"

namespace {

constexpr const char* kId = "tlv3::DetailStylizer";

struct Case {
    const char* name;
    IntSettings settings;  // changes from the defaults
    Rgb in, blurred, out;  // working scale
    bool only16 = false;   // samples not multiples of 8
};
// Values worked by hand from each style's steps; Pop Art and Weird Lines also read the
// source, Stairs and Weird Dreams only the blurred copy, at 8-bit precision.
const Case kCases[] = {
    // Pop Art: curves of the colour set, posterised, folded about 1024; colour from the
    // deviations of the folded channels; a green ramp inside the band.
    {"Pop Art, mid-grey: all deviations 0, black", {}, {1024, 1024, 1024}, {1024, 1024, 1024}, {0, 0, 0}},
    {"Pop Art, black: K 2196, c (3757, 558, 712)", {}, {0, 0, 0}, {0, 0, 0}, {2047, 558, 712}},
    {"Pop Art, 8-bit white: w 73, ramp 484", {}, {2040, 2040, 2040}, {2040, 2040, 2040}, {1367, 545, 503}},
    {"Pop Art, band position 100: green 148 takes the ramp alone", {{"slider5valPA", 100}}, {1600, 148, 400},
     {400, 148, 1600}, {1024, 1024, 1024}, true},
    {"Pop Art, band position 100: green 144 is 1 % off the band centre", {{"slider5valPA", 100}},
     {1600, 144, 400}, {400, 144, 1600}, {1030, 1001, 998}},
    {"Pop Art, band position 50 with source and blur apart", {{"slider5valPA", 50}}, {1600, 1040, 400},
     {400, 1120, 1600}, {853, 825, 309}},
    {"Pop Art, colour set 0", {}, {800, 800, 800}, {1600, 800, 400}, {2047, 1841, 0}},
    {"Pop Art, colour set 1", {{"popupPA", 1}}, {800, 800, 800}, {1600, 800, 400}, {423, 1382, 257}},
    {"Pop Art, colour set 2", {{"popupPA", 2}}, {800, 800, 800}, {1600, 800, 400}, {471, 1597, 318}},
    {"Pop Art, colour set 3", {{"popupPA", 3}}, {800, 800, 800}, {1600, 800, 400}, {245, 1690, 1204}},
    {"Pop Art, colour set 4", {{"popupPA", 4}}, {800, 800, 800}, {1600, 800, 400}, {900, 1860, 0}},
    {"Pop Art, colour set 5", {{"popupPA", 5}}, {800, 800, 800}, {1600, 800, 400}, {505, 2047, 2047}},
    {"Pop Art, colour set 6", {{"popupPA", 6}}, {800, 800, 800}, {1600, 800, 400}, {171, 338, 977}},
    {"Pop Art, a saved colour set above 6 is set 6", {{"popupPA", 9}}, {800, 800, 800}, {1600, 800, 400},
     {171, 338, 977}},
    {"Pop Art, a negative colour set is set 6", {{"popupPA", -1}}, {800, 800, 800}, {1600, 800, 400},
     {171, 338, 977}},
    {"Pop Art, brightness and saturation 0 leave black", {{"slider2valPA", 0}, {"slider3valPA", 0}}, {0, 0, 0},
     {0, 0, 0}, {0, 0, 0}},
    {"Pop Art, saved brightness and saturation below 0 render as 0", {{"slider2valPA", -40}, {"slider3valPA", -9}},
     {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},

    // Stairs: the channel sum on a grid of n = contrast + 1, lifted by 2 (S - Q).
    {"Stairs, 128: S 384, Q 357, D 54", {{"TLVTab", 1}}, {0, 0, 0}, {1024, 1024, 1024}, {1456, 1456, 1456}},
    {"Stairs, black stays black", {{"TLVTab", 1}}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"Stairs, white stays white", {{"TLVTab", 1}}, {0, 0, 0}, {2040, 2040, 2040}, {2040, 2040, 2040}},
    {"Stairs, contrast 0: n 1, D -6", {{"TLVTab", 1}, {"slider3valS", 0}}, {0, 0, 0}, {1024, 1024, 1024},
     {976, 976, 976}},
    {"Stairs, saturation 64 at S 40: D 80", {{"TLVTab", 1}, {"slider1valS", 64}}, {0, 0, 0}, {320, 0, 0},
     {960, 640, 640}},
    {"Stairs, S 45: the first drop, D 66", {{"TLVTab", 1}, {"slider1valS", 64}}, {0, 0, 0}, {360, 0, 0},
     {888, 528, 528}},
    {"Stairs, S 51: the next stair, D 0", {{"TLVTab", 1}, {"slider1valS", 64}}, {0, 0, 0}, {408, 0, 0},
     {408, 0, 0}},
    {"Stairs, the lift pushes bright channels past the top", {{"TLVTab", 1}}, {0, 0, 0}, {2040, 2040, 1600},
     {2047, 2047, 2016}},
    {"Stairs, saturation 0 gives grey", {{"TLVTab", 1}, {"slider1valS", 0}}, {0, 0, 0}, {1600, 800, 400},
     {1632, 1632, 1632}},
    {"Stairs, saturation 100", {{"TLVTab", 1}, {"slider1valS", 100}}, {0, 0, 0}, {1600, 800, 400},
     {2047, 1432, 808}},
    {"Stairs, a saved saturation of 200 renders as 100", {{"TLVTab", 1}, {"slider1valS", 200}}, {0, 0, 0},
     {1600, 800, 400}, {2047, 1432, 808}},
    {"Stairs, a saved contrast of -5 renders as 0", {{"TLVTab", 1}, {"slider3valS", -5}}, {0, 0, 0},
     {1024, 1024, 1024}, {976, 976, 976}},

    // Weird Dreams: bitwise mixes of the blurred channels at offset L.
    {"Weird Dreams, set 0 at size 60 (L 2): (200, 100, 50) -> (251, 84, 64)", {{"TLVTab", 2}}, {0, 0, 0},
     {1600, 800, 400}, {2008, 672, 512}},
    {"Weird Dreams, set 1", {{"TLVTab", 2}, {"popupWD", 1}}, {0, 0, 0}, {1600, 800, 400}, {152, 1368, 1528}},
    {"Weird Dreams, set 2", {{"TLVTab", 2}, {"popupWD", 2}}, {0, 0, 0}, {1600, 800, 400}, {1888, 512, 1136}},
    {"Weird Dreams, set 3", {{"TLVTab", 2}, {"popupWD", 3}}, {0, 0, 0}, {1600, 800, 400}, {152, 1528, 1368}},
    {"Weird Dreams, set 4", {{"TLVTab", 2}, {"popupWD", 4}}, {0, 0, 0}, {1600, 800, 400}, {2000, 512, 672}},
    {"Weird Dreams, set 5", {{"TLVTab", 2}, {"popupWD", 5}}, {0, 0, 0}, {1600, 800, 400}, {2000, 2040, 2040}},
    {"Weird Dreams, black, set 2: blue on its floor of 100", {{"TLVTab", 2}, {"popupWD", 2}}, {0, 0, 0},
     {0, 0, 0}, {0, 0, 800}},
    {"Weird Dreams, black, set 4", {{"TLVTab", 2}, {"popupWD", 4}}, {0, 0, 0}, {0, 0, 0}, {400, 0, 0}},
    {"Weird Dreams, black, set 5", {{"TLVTab", 2}, {"popupWD", 5}}, {0, 0, 0}, {0, 0, 0}, {400, 800, 800}},
    {"Weird Dreams, white, set 0", {{"TLVTab", 2}}, {0, 0, 0}, {2040, 2040, 2040}, {2040, 0, 2040}},
    {"Weird Dreams, a saved set of 6 passes the blur through", {{"TLVTab", 2}, {"popupWD", 6}}, {0, 0, 0},
     {1600, 800, 400}, {1600, 800, 400}},
    {"Weird Dreams, a negative set passes the blur through", {{"TLVTab", 2}, {"popupWD", -1}}, {0, 0, 0},
     {1600, 800, 400}, {1600, 800, 400}},
    {"Weird Dreams, size 6 gives L 5", {{"TLVTab", 2}, {"slider1valWD", 6}}, {0, 0, 0}, {1600, 800, 400},
     {2008, 704, 536}},
    {"Weird Dreams, size 7 gives L 4", {{"TLVTab", 2}, {"slider1valWD", 7}}, {0, 0, 0}, {1600, 800, 400},
     {2008, 704, 528}},
    {"Weird Dreams, size 21 gives L 3", {{"TLVTab", 2}, {"slider1valWD", 21}}, {0, 0, 0}, {1600, 800, 400},
     {2008, 672, 520}},

    // Weird Lines: n from sin(Y / 10) x A x 5 with Y = (R + G) / 2 of the blur, A 202.
    {"Weird Lines, style 0 on Y 1024: clamped to +202 over the source", {{"TLVTab", 3}}, {400, 800, 1200},
     {1024, 1024, 1024}, {602, 1002, 1402}},
    {"Weird Lines, style 1: n 483 over the blur", {{"TLVTab", 3}, {"popupWL", 1}}, {400, 800, 1200},
     {1024, 1024, 1024}, {1507, 1507, 1507}},
    {"Weird Lines, style 2: n 2896 on mid-grey", {{"TLVTab", 3}, {"popupWL", 2}}, {400, 800, 1200},
     {1024, 1024, 1024}, {2047, 2047, 2047}},
    {"Weird Lines, style 3: n 965, rescaled blur", {{"TLVTab", 3}, {"popupWL", 3}}, {400, 800, 1200},
     {1024, 1024, 1024}, {1989, 1989, 1989}},
    {"Weird Lines, style 0 on Y 40: clamped to -202", {{"TLVTab", 3}}, {400, 800, 1200}, {80, 0, 800},
     {198, 598, 998}},
    {"Weird Lines, style 1 on Y 40: n -382", {{"TLVTab", 3}, {"popupWL", 1}}, {400, 800, 1200}, {80, 0, 800},
     {0, 0, 418}},
    {"Weird Lines, style 2 on Y 40", {{"TLVTab", 3}, {"popupWL", 2}}, {400, 800, 1200}, {80, 0, 800}, {0, 0, 0}},
    {"Weird Lines, style 3 on Y 40: n -764, blue beyond white", {{"TLVTab", 3}, {"popupWL", 3}},
     {400, 800, 1200}, {80, 0, 800}, {468, 52, 2047}},
    {"Weird Lines, style 0 on a black blur returns the source", {{"TLVTab", 3}}, {400, 800, 1200}, {0, 0, 0},
     {400, 800, 1200}},
    {"Weird Lines, style 2 on a black blur is mid-grey", {{"TLVTab", 3}, {"popupWL", 2}}, {400, 800, 1200},
     {0, 0, 0}, {1024, 1024, 1024}},
    {"Weird Lines, style 3 on a black blur is 1024 where b is 0", {{"TLVTab", 3}, {"popupWL", 3}},
     {400, 800, 1200}, {0, 0, 0}, {1024, 1024, 1024}},
    {"Weird Lines, contrast 0: A 2", {{"TLVTab", 3}, {"slider1valWL", 0}}, {400, 800, 1200}, {1024, 1024, 1024},
     {402, 802, 1202}},
    {"Weird Lines, contrast 100: A 402, style 1 n 961", {{"TLVTab", 3}, {"slider1valWL", 100}, {"popupWL", 1}},
     {400, 800, 1200}, {1024, 1024, 1024}, {1985, 1985, 1985}},
    {"Weird Lines, a saved style above 3 renders as style 3", {{"TLVTab", 3}, {"popupWL", 9}}, {400, 800, 1200},
     {80, 0, 800}, {468, 52, 2047}},
    {"Weird Lines, a negative saved style renders as style 0", {{"TLVTab", 3}, {"popupWL", -4}},
     {400, 800, 1200}, {80, 0, 800}, {198, 598, 998}},

    // The style tab beyond its pages.
    {"a style of 7 renders Weird Lines", {{"TLVTab", 7}}, {400, 800, 1200}, {1024, 1024, 1024},
     {602, 1002, 1402}},
    {"a negative style renders Weird Lines", {{"TLVTab", -1}}, {400, 800, 1200}, {1024, 1024, 1024},
     {602, 1002, 1402}},
};

class DetailStylizerTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(DetailStylizerTest, Cases) {
    for (const Case& c : kCases) {
        if (c.only16 && std::get<1>(GetParam()) == 1) continue;
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts(c.settings);
        PlannedBoxBlur blur(f);
        for (int radius = 2; radius <= 30; ++radius) blur.Plan(radius, c.blurred);  // whatever the style's size
        ExpectSolidRender(f, GetParam(), c.in, c.out);
    }
}

// Stairs and Weird Dreams see the high byte of a 16-bit sample and write 8 x v on the working
// scale, that is v x 256; a 16-bit 0x80FF counts as 128.
class DetailStylizer16Test : public testing::TestWithParam<ImplementationLevel> {};

TEST_P(DetailStylizer16Test, EightBitStylesReadTheHighByte) {
    const ImplementationLevel level = GetParam();
    const struct {
        int style, colourSet, out;
    } kStyles[] = {{1, 0, 182 * 256}, {2, 6, 128 * 256}};
    for (const auto& s : kStyles) {
        FilterUnderTest f(kId);
        f.SetInts({{"TLVTab", s.style}, {"popupWD", s.colourSet}});
        PlannedBoxBlur blur(f);  // nothing planned: the blur returns the source
        RowSplitFixture fx(2);
        fx.source.FillRaw(0x80FF);
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = fx.kRect.x; x < fx.kWidth; ++x)
                for (int k = 0; k < 3; ++k) fx.expected.Set(x, y, k, s.out);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples()) << "style " << s.style;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, DetailStylizer16Test, kAllLevels);

// With the host's own blur at a preview scale of 1/25 every radius is below 1 and blurs
// nothing, so a flat image meets the worked values.
TEST_P(DetailStylizerTest, HostBlurAtAPreviewScale) {
    FilterUnderTest f(kId);
    f.SetInt("TLVTab", 1);
    ExpectSolidRender(f, GetParam(), {1024, 1024, 1024}, {1456, 1456, 1456}, 0.04);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, DetailStylizerTest, kAllKernels);

TEST(DetailStylizerModuleTest, BlurRadiusPerStyle) {
    const struct {
        const char* name;
        IntSettings settings;
        double scale, radius;
    } kRadii[] = {
        {"Pop Art at size 50", {}, 1.0, 16.0},
        {"Pop Art at size 0: at least 4", {{"slider1valPA", 0}}, 1.0, 4.0},
        {"Pop Art at size 100", {{"slider1valPA", 100}}, 1.0, 29.0},
        {"Pop Art, a saved size of 104 renders as 100", {{"slider1valPA", 104}}, 1.0, 29.0},
        {"Pop Art at scale 1/8", {}, 0.125, 2.0},
        {"Stairs at effect size 50", {{"TLVTab", 1}}, 1.0, 7.0},
        {"Stairs at effect size 100", {{"TLVTab", 1}, {"slider2valS", 100}}, 1.0, 12.0},
        {"Weird Dreams at size 60", {{"TLVTab", 2}}, 1.0, 10.0},
        {"Weird Dreams at size 0", {{"TLVTab", 2}, {"slider1valWD", 0}}, 1.0, 2.0},
        {"Weird Lines at size 50", {{"TLVTab", 3}}, 1.0, 16.0},
        {"Weird Lines at size 100 and scale 1/2", {{"TLVTab", 3}, {"slider2valWL", 100}}, 0.5, 14.5},
    };
    for (const auto& r : kRadii) {
        FilterUnderTest f(kId);
        f.SetInts(r.settings);
        EXPECT_EQ(BlurRadiiAt(f, r.scale), std::vector<double>{r.radius}) << r.name;
    }
}

TEST(DetailStylizerModuleTest, DefaultsBitmapsAndMargins) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectInts(f, {{"TLVTab", 0}, {"popupPA", 0}, {"popupWD", 0}, {"popupWL", 0}});
    ExpectPopupPictures(kId, NumberedNames("popupa", 7), kPopArtColorSetBitmaps);
    ExpectPopupPictures(kId, NumberedNames("popupaWD", 6), kWeirdDreamsColorSetBitmaps);
    ExpectPopupPictures(kId, NumberedNames("popupaWL", 4), kWeirdLinesStyleBitmaps);
    EXPECT_EQ(MarginAt(f, 1.0), 150);
    EXPECT_EQ(MarginAt(f, 0.125), 18);
}

TEST(DetailStylizerModuleTest, TinyImagesAndEmptyRequests) {
    ExpectTinyImagesAndEmptyRequests(kId, {2047, 558, 712});
}

TEST(DetailStylizerModuleTest, WorkCopyFailuresAreReported) { ExpectWorkCopyFailuresReported(kId); }

TEST(DetailStylizerPrepareTest, AFailedReadReturnsItsStatusAndKeepsTheCurves) {
    ExpectFailedReadKeepsTheLastPrepare(kId, {"TLVTab", "slider1valPA", "popupPA", "slider3valS", "popupWD", "popupWL"},
                                        {{"popupPA", 3}}, {1600, 800, 400});
}

}  // namespace
