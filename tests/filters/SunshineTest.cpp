#include <cstdint>
#include <string>

#include "filter_host/ImageServices.h"
#include "filters/PlannedBlur.h"
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::Sunshine";

struct Case {
    const char* name;
    int light, prefilter, strength, cool, saturation;  // the rest at their defaults
    Rgb in;
    Rgb out8, out16;  // working scale; 8-bit kernels hand on every pass at 8-bit precision
};
// Protect curve at the defaults: T(x) = (50 + 94 x) / 100 - 150 + arch of 105, so
// T(1024) = 918. Light add: a + (b x 18) >> 7; cooling at 30: red x 542 / 512, green x 535 / 512.
const Case kCases[] = {
    {"grey, light off, the rest at defaults", 3, 6, 50, 30, 40, {1024, 1024, 1024}, {1112, 952, 872},
     {1119, 960, 878}},
    {"grey, light added from a blur that returns its source", 0, 6, 50, 30, 40, {1024, 1024, 1024},
     {1264, 1080, 992}, {1276, 1095, 1001}},
    {"black, light added", 0, 6, 50, 30, 40, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"black, light screened: 16-bit keeps the screen's 1", 1, 6, 50, 30, 40, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {"black, light dodged", 2, 6, 50, 30, 40, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"black, light off", 3, 6, 50, 30, 40, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"prefilter strength 0: the protect curve alone", 3, 6, 0, 0, 0, {1024, 1024, 1024}, {918, 918, 918},
     {918, 918, 918}},
    {"a prefilter beyond the list mixes in black: 20 % halves", 3, 9, 20, 0, 0, {1024, 1024, 1024},
     {410, 410, 410}, {410, 410, 410}},
    {"a prefilter beyond the list mixes in black: 50 % gives 0", 3, -1, 50, 0, 0, {1024, 1024, 1024}, {0, 0, 0},
     {0, 0, 0}},
    {"cool colour reduction 100: red x 612 / 512, green x 587 / 512", 3, 6, 0, 100, 0, {1024, 1024, 1024},
     {1088, 1040, 912}, {1097, 1052, 918}},
    {"saturation correction 100 on a bright colour", 3, 6, 0, 0, 100, {2000, 1600, 1200}, {2040, 1440, 464},
     {2047, 1446, 465}},
    {"saturation correction 0 leaves the colour", 3, 6, 0, 0, 0, {2000, 1600, 1200}, {1736, 1424, 1080},
     {1740, 1426, 1080}},
    {"a saved light beyond the list counts as off", 9, 6, 50, 30, 40, {1024, 1024, 1024}, {1112, 952, 872},
     {1119, 960, 878}},
};

class SunshineTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(SunshineTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        ASSERT_NE(f.Record(), nullptr);
        PlannedBoxBlur blur(f);  // nothing planned: the blur returns its source
        f.SetInts({{"popupA", c.light}, {"popupB", c.prefilter}, {"slider1val", c.strength}, {"slider6val", c.cool},
                   {"slider7val", c.saturation}});
        ExpectSolidRender(f, GetParam(), c.in, bps == 1 ? c.out8 : c.out16);
    }
}

// The light reads the blurred copy B beside the prefiltered one A: a blur planned to give
// (2000, 1000, 0) over grey 1024, whose A is (1056, 912, 872) at 8 bits and (1058, 919, 878)
// at 16, with cooling and saturation correction at 0 so the light reaches the destination.
// Screen, red at 8 bits: 2047 - ((2047 - (2000 x 75 >> 7)) x (2047 - 1056) >> 11) =
// 2047 - (876 x 991 >> 11) = 1624. Dodge, red at 16 bits: 1058 x 2048 / (2047 - 585) = 1482.
TEST_P(SunshineTest, LightComesFromTheBlurredCopy) {
    const auto [level, bps] = GetParam();
    struct Light {
        int light;
        Rgb out8, out16;
    };
    for (const Light& c : {Light{0, {1336, 1048, 872}, {1339, 1059, 878}},
                           Light{1, {1624, 1232, 872}, {1624, 1242, 879}},
                           Light{2, {1472, 1064, 872}, {1482, 1072, 878}}}) {
        SCOPED_TRACE(c.light);
        FilterUnderTest f(kId);
        PlannedBoxBlur blur(f);
        blur.Plan(40.0, {2000, 1000, 0});
        f.SetInts({{"popupA", c.light}, {"slider6val", 0}, {"slider7val", 0}});
        ExpectSolidRender(f, GetParam(), {1024, 1024, 1024}, bps == 1 ? c.out8 : c.out16);
    }
}

// Prefilter "1" moves every channel by (Y - 3200) / 20 with Y = row x 8000 / height: on
// four rows -160, -60, 40 and 140; at strength 40 the prefiltered value itself enters T.
TEST_P(SunshineTest, PrefilterRampsFollowTheRow) {
    const auto [level, bps] = GetParam();
    FilterUnderTest f(kId);
    f.SetInts({{"popupA", 3}, {"popupB", 0}, {"slider1val", 40}, {"slider6val", 0}, {"slider7val", 0}});
    RowSplitFixture fx(bps);
    fx.source.FillWorking({1024, 1024, 1024});
    const int kRows[4] = {764, 861, 955, 1047};  // T(864), T(964), T(1064), T(1164)
    for (int y = 0; y < 4; ++y)
        for (int x = fx.kRect.x; x < fx.kWidth; ++x) fx.expected.SetWorking(x, y, {kRows[y], kRows[y], kRows[y]});
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());

    // Prefilter "2" darkens the top, red most, and leaves the rows from 60 % down alone.
    f.SetInt("popupB", 1);
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    const Rgb top = fx.result.GetWorking(100, 0);
    EXPECT_LT(top.r, top.g);
    EXPECT_LT(top.g, top.b);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fx.result.Get(100, 3, k), bps == 1 ? 918 >> 3 : 918 << 5);  // T(1024)
}

// Each prefilter on one colour, (1200, 904, 296) with mean 800, at strength 40 (so the
// prefiltered value itself enters T) with the light, cooling and saturation steps neutral:
// out = T(p) per channel, T the protect curve at the defaults. On the top row of four the
// ramp k is 4800, on the last (Y = 6000) it is 0. For example prefilter "3": p = (2r - m,
// g + r - m, b + r - m) = (1600, 1304, 696), and T(1600) = (50 + 94 x 1600) / 100 - 150 +
// floor((1 - (576 / 1024)^2) x 105 + 0.5) = 1504 - 150 + 72 = 1426. Prefilter "6" widens
// (400, 104, -504) to r1 1421, g1 925, b1 12, then 1.08 around 1024 gives (1452, 918, 0).
TEST_P(SunshineTest, EachPrefilterOnAColour) {
    const auto [level, bps] = GetParam();
    struct Row {
        Rgb top16, bottom16, top8, bottom8;
    };
    const Row kPrefilters[8] = {
        {{1292, 1029, 435}, {1540, 1294, 737}, {1288, 1024, 432}, {1536, 1288, 736}},
        {{726, 476, 30}, {1257, 992, 393}, {720, 472, 24}, {1256, 992, 392}},
        {{1426, 1173, 598}, {1426, 1173, 598}, {1424, 1168, 592}, {1424, 1168, 592}},
        {{1173, 903, 292}, {1173, 903, 292}, {1168, 896, 288}, {1168, 896, 288}},
        {{1774, 1673, 1173}, {1774, 1673, 1173}, {1768, 1672, 1168}, {1768, 1672, 1168}},
        {{1302, 817, 0}, {1302, 817, 0}, {1296, 816, 0}, {1296, 816, 0}},
        {{1746, 1291, 480}, {1746, 1291, 480}, {1744, 1288, 480}, {1744, 1288, 480}},
        {{1156, 866, 220}, {1531, 1060, 137}, {1152, 864, 216}, {1528, 1056, 136}},
    };
    for (int p = 0; p < 8; ++p) {
        SCOPED_TRACE(testing::Message() << "prefilter " << p);
        FilterUnderTest f(kId);
        f.SetInts({{"popupA", 3}, {"popupB", p}, {"slider1val", 40}, {"slider6val", 0}, {"slider7val", 0}});
        RowSplitFixture fx(bps);
        fx.source.FillWorking({1200, 904, 296});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        const Row& r = kPrefilters[p];
        EXPECT_EQ(fx.result.GetWorking(fx.kRect.x, 0), bps == 1 ? r.top8 : r.top16);
        EXPECT_EQ(fx.result.GetWorking(fx.kWidth - 1, 3), bps == 1 ? r.bottom8 : r.bottom16);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, SunshineTest, kAllKernels);

TEST(SunshineModuleTest, MarginRadiusAndDefaults) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    for (const auto& [scale, margin] : {std::pair{1.0, 501}, std::pair{0.5, 251}, std::pair{0.125, 63}})
        EXPECT_EQ(MarginAt(f, scale), margin) << scale;
    ExpectInts(f, {{"slider1val", 50}, {"slider3val", 40}, {"slider4val", 25}, {"slider6val", 30}, {"slider7val", 40},
                   {"popupA", 0}, {"popupB", 6}, {"slider1adv", 0}, {"slider2adv", 20}, {"slider1adv_2", 0},
                   {"slider2adv_2", 20}});
    ExpectPopupPictures(kId, NumberedNames("popupa", 4), kSunshineLightBitmaps);
    ExpectPopupPictures(kId, NumberedNames("popupb", 8), kSunshinePrefilterBitmaps);
    NotifyInt(f, "slider2adv_2", 30);
    EXPECT_EQ(f.GetInt("slider2adv"), 30);

    // Blur radius: s3 x scale rounded down, except just below an integer.
    struct Radius {
        int slider;
        double scale, asked;
    };
    for (const Radius& r : {Radius{40, 1.0, 40}, Radius{40, 0.5, 20}, Radius{0, 1.0, 0}, Radius{3, 0.9, 2},
                            Radius{3, 0.999999997, 3}, Radius{5, 0.1, 0}}) {
        FilterUnderTest g(kId);
        g.SetInt("slider3val", r.slider);
        EXPECT_EQ(BlurRadiiAt(g, r.scale, 20, 2), std::vector<double>{r.asked}) << r.slider << " at " << r.scale;
    }
}

// Saturation correction is the one slider whose description gives no default.
TEST(SunshineModuleTest, SaturationCorrectionSliderHasNoDefaultInTheDescription) {
    FilterUnderTest f(kId);
    const char* text = nullptr;
    ASSERT_EQ(f.Record()->getuidescription(f.Record(), &text), IPM_OK);
    const std::string xml(text);
    const std::size_t at = xml.find("\"slider7val\"");
    ASSERT_NE(at, std::string::npos);
    const std::string slider = xml.substr(at, xml.find("</slider>", at) - at);
    EXPECT_NE(slider.find("<maxproposed>110</maxproposed>"), std::string::npos);
    EXPECT_EQ(slider.find("<default>"), std::string::npos);
}

TEST(SunshineModuleTest, TinyImagesEmptyRequestsAndFailedReads) {
    ExpectTinyImagesAndEmptyRequests(kId, {0, 0, 0});
    ExpectEveryReadChecked(kId, {"slider1val", "slider3val", "slider4val", "slider6val", "slider7val", "popupA",
                                 "popupB", "slider1adv", "slider2adv"});
}

ImageBuffer* NoWorkBuffer(ImageBuffer*, const TileRect*) { return nullptr; }
int FailingBlur(ImageBuffer*, ImageBuffer*, double, const TileRect*) { return IPM_OUT_OF_BOUNDS; }

TEST(SunshineModuleTest, AMissingWorkBufferOrAFailedBlurIsAStatus) {
    for (int which = 0; which < 2; ++which) {
        FilterUnderTest f(kId);
        ImageServicesTable services = *HostImageServices();
        if (which == 0) services.createbuffer = NoWorkBuffer;
        else services.boxblur = FailingBlur;
        f.Host()->images = &services;
        FrameTestImage src(8, 2, 1), dst(8, 2, 1);
        ASSERT_EQ(f.Prepare(), IPM_OK);
        EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, 8, 2}), which == 0 ? IPM_NO_MEMORY : IPM_OUT_OF_BOUNDS);
    }
}

// The passes never ask the abort query: a host that answers "stop" still gets the whole
// rectangle (grey 128 with the light off and the rest at defaults gives 139, 119, 109).
TEST(SunshineModuleTest, AStopAnswerDoesNotEndTheRender) {
    static int asked = 0;
    for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
        FilterUnderTest f(kId);
        f.SetInt("popupA", 3);
        f.Host()->checkabort = [](HostInterface*) -> std::uint8_t {
            ++asked;
            return 1;
        };
        FrameTestImage src(8, 3, 1, 4), dst(8, 3, 1), expected(8, 3, 1);
        src.FillWorking({1024, 1024, 1024});
        dst.FillRaw(7);
        expected.FillWorking({1112, 952, 872});
        ASSERT_EQ(f.Render(src, dst, {0, 0, 8, 3}, level), IPM_OK);
        EXPECT_EQ(dst.Samples(), expected.Samples());
    }
    EXPECT_EQ(asked, 0);
}

// Light, prefilter and blur over a textured image whose tiles split rows: every level
// gives the same bytes, at both depths, with the host's own blur.
TEST(SunshineModuleTest, EveryLightAndPrefilterGivesTheSameBytesAtEveryLevel) {
    for (int bps : {1, 2})
        for (int light = 0; light < 4; ++light) {
            SCOPED_TRACE(testing::Message() << bps << " bytes, light " << light);
            std::vector<std::vector<int>> images;
            for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
                FilterUnderTest f(kId);
                f.SetInt("popupA", light);
                f.SetInt("popupB", 2 * light + 1);
                f.SetInt("slider3val", 3);
                f.SetInt("slider7val", 100);
                RowSplitFixture fx(bps);
                for (int y = 0; y < fx.kHeight; ++y)
                    for (int x = 0; x < fx.kWidth; ++x)
                        fx.source.SetWorking(x, y, {(x * 37) % 2048, (x * 11 + y * 500) % 2048, (2047 - x * 7) & 2047});
                ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
                images.push_back(fx.result.Samples());
            }
            EXPECT_EQ(images[1], images[0]);
            EXPECT_EQ(images[2], images[0]);
        }
}

}  // namespace
