/*
 * Pins down what the tlv3::InfraredFilm filter renders, from single colours to whole pictures. A
 * table of uniform colours fixes the arithmetic of the methods chosen by "popup", and a ramp
 * picture then compares each kernel level with the plain C one. Method 2 blurs its source, so it
 * gets tests of its own outside the table: one with the blur reduced to a copy, one with the real
 * blur on tiny images. The remaining tests cover 16-bit extremes, failing parameter reads and the
 * published bitmaps. Tests share no filter; each builds its own, sets parameters, then renders.
 */
#include <vector>

#include "filters/CaseTable.h"

namespace {

constexpr const char* kId = "tlv3::InfraredFilm";

// in and out: working scale; 8-bit sample x 8.
using Case = UniformCase<IntSettings>;
// Defaults: method 1, contrast 50, brightness 40, lighten highlights 33, protect 0 and 0.
const Case kCases[] = {
    {"black stays black", {}, {0, 0, 0}, {0, 0, 0}},
    {"white stays white", {}, {2040, 2040, 2040}, {2047, 2047, 2047}},
    {"grey 128 darkens to 112", {}, {1024, 1024, 1024}, {899, 899, 899}},
    {"blue goes black", {}, {400, 800, 1600}, {0, 0, 0}},
    {"orange 200,100,50 becomes 144", {}, {1600, 800, 400}, {1156, 1156, 1156}},
    {"foliage 30,160,60 glows at 252", {}, {240, 1280, 480}, {2022, 2022, 2022}},
    {"method 3 lifts black to 65", {{"popup", 3}}, {0, 0, 0}, {522, 522, 522}},
    {"method 4 lifts black to 65", {{"popup", 4}}, {0, 0, 0}, {522, 522, 522}},
    {"colour 1 on grey", {{"popup", 6}}, {1024, 1024, 1024}, {899, 339, 166}},
    {"colour 1 on foliage", {{"popup", 6}}, {240, 1280, 480}, {1886, 1976, 571}},
    {"colour 2 on orange", {{"popup", 7}}, {1600, 800, 400}, {1820, 1028, 491}},
    {"colour 3 on blue", {{"popup", 8}}, {400, 800, 1600}, {0, 0, 1510}},
    {"colour 4", {{"popup", 9}}, {1024, 512, 256}, {176, 11, 0}},
    {"colour 5", {{"popup", 10}}, {1024, 512, 256}, {488, 48, 48}},
    {"protect shadows 100 lifts black to 18", {{"slider1adv", 100}}, {0, 0, 0}, {150, 150, 150}},
    {"protect shadows 100: grey to 140", {{"slider1adv", 100}}, {1024, 1024, 1024}, {1120, 1120, 1120}},
    {"protect highlights 100: grey to 90", {{"slider2adv", 100}}, {1024, 1024, 1024}, {722, 722, 722}},
    // Colour methods divide the protect values by 3, not 5: 1024 -> 855 (921 in black and
    // white); x 250 / 200 = 1068 with no shift at brightness 50, so colour 4 gives
    // (out(1068), out(1068), out(534)).
    {"protect highlights 100 in a colour method", {{"popup", 9}, {"slider2adv", 100}, {"slider2val", 50},
      {"slider3val", 0}}, {1024, 1024, 1024}, {1112, 1112, 219}},
    {"the first header renders the plain mean", {{"popup", 0}}, {1024, 1024, 1024}, {1417, 1417, 1417}},
    // At brightness 0 the header's grey is its input, so the output curve shows alone.
    {"output curve: 400 -> 95", {{"popup", 0}, {"slider2val", 0}}, {400, 400, 400}, {95, 95, 95}},
    {"output curve: 512 -> 195", {{"popup", 0}, {"slider2val", 0}}, {512, 512, 512}, {195, 195, 195}},
    {"output curve: 768 -> 539", {{"popup", 0}, {"slider2val", 0}}, {768, 768, 768}, {539, 539, 539}},
    {"output curve: 1280 -> 1510", {{"popup", 0}, {"slider2val", 0}}, {1280, 1280, 1280}, {1510, 1510, 1510}},
    {"output curve: 1536 -> 1853", {{"popup", 0}, {"slider2val", 0}}, {1536, 1536, 1536}, {1853, 1853, 1853}},
    {"output curve: 1848 -> 2033", {{"popup", 0}, {"slider2val", 0}}, {1848, 1848, 1848}, {2033, 2033, 2033}},
    {"all sliders 0: grey goes black", {{"slider1val", 0}, {"slider2val", 0}, {"slider3val", 0}}, {1024, 1024, 1024},
     {0, 0, 0}},
    {"all sliders 0: white becomes 28", {{"slider1val", 0}, {"slider2val", 0}, {"slider3val", 0}},
     {2040, 2040, 2040}, {226, 226, 226}},
    {"the colour header shifts the brightness and swaps nothing", {{"popup", 5}}, {1024, 1024, 1024},
     {899, 899, 899}},
    {"a popup past the last method renders as the last", {{"popup", 11}}, {1024, 512, 256}, {488, 48, 48}},
    {"saved sliders beyond the range render as its ends", {{"slider1val", 900}, {"slider2val", -5}, {"slider3val", 33}},
     {1024, 1024, 1024}, {0, 0, 0}},
};

// The parameter pairs a kernel level with the bytes per sample, unpacked below as level and bps.
// The fixture holds no state.
class InfraredFilmTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(InfraredFilmTest, Cases) {
    // Table inputs are multiples of 8, so they are exact as 8-bit samples too. Outputs need not
    // be: 899 / 8 = 112.4, which is the 112 in that case's name.
    ExpectChangedCases(kId, GetParam(), kCases);
}

// Every method on a varied picture: the three levels agree byte for byte, the blurred
// copy of method 2 included.
TEST_P(InfraredFilmTest, EveryMethodRendersTheSameBytesAtEveryLevel) {
    const auto [level, bps] = GetParam();
    // 0 and 5 are the header entries of the popup. They are included because a saved value can
    // select them and they still render.
    for (int method = 0; method <= 10; ++method) {
        SCOPED_TRACE(method);
        std::vector<std::vector<int>> images;
        // The plain C render comes first, so images[0] is the reference and images[1] the level
        // under test.
        for (ImplementationLevel l : {kImplAnsiC, level}) {
            FilterUnderTest f(kId);
            // A non-zero protect value brings the protection step into the comparison; its default
            // is 0.
            f.SetInts({{"popup", method}, {"slider1adv", 30}});
            RowSplitFixture fx(bps);
            FillRamps(fx.source, fx.kWidth, fx.kHeight);
            // A failed ASSERT leaves the test here, so images[1] is not indexed below unless both
            // renders succeeded.
            ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, l), IPM_OK);
            images.push_back(fx.result.Samples());
        }
        EXPECT_EQ(images[1], images[0]);
    }
}

TEST(InfraredFilm16Test, FullRedGoesBlackAndFullGreenWhite) {
    FilterUnderTest f(kId);
    FrameTestImage src(2, 1, 2), dst(2, 1, 2);
    // Pixel 0 becomes pure red and pixel 1 pure green, both at the full 16-bit value.
    for (int k = 0; k < 3; ++k) {
        src.Set(0, 0, k, k == 0 ? 65535 : 0);
        src.Set(1, 0, k, k == 1 ? 65535 : 0);
    }
    ASSERT_EQ(f.Render(src, dst, {0, 0, 2, 1}, kImplAnsiC), IPM_OK);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(dst.Get(0, 0, k), 0);
        // White is the top of the working scale, 2047 x 32 = 65504, not 65535.
        EXPECT_EQ(dst.Get(1, 0, k), 65504);
    }
}

TEST(InfraredFilmPrepareTest, AMissingParameterIsReported) {
    ExpectEveryReadChecked(kId, {"slider1val", "popup", "slider2adv"});
}

// Method 2's arithmetic with a blur that returns its source: at a preview scale of 0.01 the
// box radius 0.2 rounds to 0, and the host copies.
TEST_P(InfraredFilmTest, SoftMethodOnAUniformAreaBrightensGreyTo143) {
    FilterUnderTest f(kId);
    f.SetInt("popup", 2);
    // 1150 / 8 = 143.75, and dropping the fraction gives the 143 of the test name.
    ExpectSolidRender(f, GetParam(), {1024, 1024, 1024}, {1150, 1150, 1150}, 0.01);  // 8-bit 143
}

// Supplies the parameters for all three TEST_P bodies above, the soft method's included.
INSTANTIATE_TEST_SUITE_P(AllKernels, InfraredFilmTest, kAllKernels);

// Method 2 with the real blur on the smallest images: every pixel is written.
TEST(InfraredFilmSoftTest, OneAndTwoPixelImagesRender) {
    for (int w : {1, 2}) {
        SCOPED_TRACE(w);
        FilterUnderTest f(kId);
        f.SetInt("popup", 2);
        FrameTestImage src(w, 1, 1), dst(w, 1, 1);
        src.FillWorking({1024, 1024, 1024});
        // 7 marks samples not yet written. It is far from the 143 that method 2 gives this grey on
        // a uniform area, so a 7 left over means a skipped pixel.
        dst.FillRaw(7);
        ASSERT_EQ(f.Render(src, dst, {0, 0, w, 1}, kImplAnsiC), IPM_OK);
        for (int x = 0; x < w; ++x) EXPECT_NE(dst.Get(x, 0, 0), 7);
    }
}

TEST(InfraredFilmModuleTest, PublishesItsNineMethodImages) {
    FilterUnderTest f(kId);
    // These are the ends of the two numbered runs, BW1 to BW4 and C1 to C5, which together make
    // nine. Nothing is prepared or rendered first, so the bitmaps must exist once the filter is
    // created.
    for (const char* name : {"popupaBW1", "popupaBW4", "popupaC1", "popupaC5"}) {
        SCOPED_TRACE(name);
        BitmapHandle handle = nullptr;
        EXPECT_TRUE(f.Params().ReadBmpHandle(f.Qualified(name), &handle));
    }
}

}  // namespace
