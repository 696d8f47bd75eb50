#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::BWConversion";

struct Case {
    const char* name;
    IntSettings set;  // on top of the defaults
    Rgb in;
    int out;  // written to all three channels; working scale
};
// Defaults: style 0, hue 60 (weights 330, 0, 0), strength 100, brightness 0, contrast 30.
const Case kCases[] = {
    {"defaults: mid-grey", {}, {1024, 1024, 1024}, 617},
    {"defaults: a colour is 11/12 of its protected red", {}, {1600, 800, 400}, 1212},
    {"defaults: white", {}, {2040, 2040, 2040}, 1682},
    {"strength 0 gives the fixed grey whatever the hue", {{"slider2val", 0}}, {1600, 800, 400}, 760},
    {"hue 50: red alone", {{"slider1val", 50}}, {1600, 800, 400}, 1375},
    {"hue 180: green alone", {{"slider1val", 180}}, {1600, 800, 400}, 463},
    {"hue 310: blue alone", {{"slider1val", 310}}, {1600, 800, 400}, 107},
    {"brightness 100, strength 200, hue 50: pure red reaches 2047",
     {{"slider3val", 100}, {"slider2val", 200}, {"slider1val", 50}}, {2040, 0, 0}, 2047},
    {"style 1, method 0: mid-grey", {{"TLVTab", 1}}, {1024, 1024, 1024}, 577},
    {"style 1, method 0: white", {{"TLVTab", 1}}, {2040, 2040, 2040}, 1898},
    {"style 2: mid-grey", {{"TLVTab", 2}}, {1024, 1024, 1024}, 466},
    {"style 2: white", {{"TLVTab", 2}}, {2040, 2040, 2040}, 2047},
    {"style 1 reads only its own sliders", {{"TLVTab", 1}, {"slider1val", 300}, {"slider4val", 100}},
     {1024, 1024, 1024}, 577},
    {"style 0 ignores the other styles' sliders", {{"slider2valTE", 0}, {"slider4valDC", 100}}, {1024, 1024, 1024}, 617},
    {"a saved style past the last renders as style 2", {{"TLVTab", 9}}, {1024, 1024, 1024}, 466},
    {"a negative style renders as style 0", {{"TLVTab", -1}}, {1024, 1024, 1024}, 617},
};

class BWConversionTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(BWConversionTest, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        f.SetInts(c.set);
        ExpectSolidRender(f, GetParam(), c.in, {c.out, c.out, c.out});  // 8-bit output drops the low 3 bits
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BWConversionTest, kAllKernels);

// One pixel on a 16-bit image, rendered at the given settings.
Rgb RenderOne(const IntSettings& set, Rgb in) {
    FilterUnderTest f(kId);
    f.SetInts(set);
    FrameTestImage src(1, 1, 2), dst(1, 1, 2);
    src.FillWorking(in);
    EXPECT_EQ(f.Render(src, dst, {0, 0, 1, 1}, kImplAnsiC), IPM_OK);
    return dst.GetWorking(0, 0);
}

TEST(BWConversionStyleTest, EveryStyleLevelAndMethodAgreesAcrossLevelsOnVariedPixels) {
    for (int style : {0, 1, 2})
        for (int method : {0, 1, 2})
            for (int bps : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "style " << style << " method " << method << " bps " << bps);
                ExpectLevelsAgree(kId, bps, [&](FilterUnderTest& f) {
                    f.SetInts({{"TLVTab", style}, {"popupTE", method}, {"slider1adv", 30}, {"slider2adv", 60}});
                });
            }
}

TEST(BWConversionStyleTest, MethodsShapeTheCurveAndMethodsOffTheListAddNoShape) {
    // Style 1 at its defaults: mid-grey leaves the protect curve as 949 (1024 - 150 + 75)
    // and the filter colour makes it 869 (11/12 of 949). Without a shape the gain line of
    // brightness 0 and the two smoothings keep it at 869; S-curve and arch raise it.
    const Rgb grey{1024, 1024, 1024};
    const struct {
        int method, out;
    } cases[] = {{0, 577}, {1, 775}, {2, 1062}, {3, 869}, {7, 869}, {-3, 869}};
    for (const auto& c : cases)
        EXPECT_EQ(RenderOne({{"TLVTab", 1}, {"popupTE", c.method}}, grey), (Rgb{c.out, c.out, c.out})) << c.method;
}

TEST(BWConversionStyleTest, ProtectSlidersActTwiceInDynamicContrast) {
    // Style 2 applies them through the protect curve and again by smoothing its tone curve:
    // protecting shadows never darkens, protecting highlights never brightens.
    for (int v = 0; v <= 2040; v += 120) {
        const Rgb in{v, v, v};
        const int plain = RenderOne({{"TLVTab", 2}}, in).r;
        EXPECT_GE(RenderOne({{"TLVTab", 2}, {"slider1adv", 100}}, in).r, plain) << v;
        EXPECT_LE(RenderOne({{"TLVTab", 2}, {"slider2adv", 100}}, in).r, plain) << v;
    }
}

TEST(BWConversionModuleTest, DefaultsPublishTheThreeMethodPictures) {
    ExpectPopupPictures(kId, NumberedNames("popupaTE", 3), kBWConversionMethodBitmap);
}

TEST(BWConversionPrepareTest, EveryReadIsChecked) {
    ExpectEveryReadChecked(kId, {"TLVTab", "slider1val", "slider2val", "slider3val", "slider4val", "slider1valTE",
                                 "slider2valTE", "slider3valTE", "popupTE", "slider1valDC", "slider2valDC",
                                 "slider3valDC", "slider4valDC", "slider1adv", "slider2adv"});
    ExpectNeverRead(kId, {"slider1adv_2"});
}

}  // namespace
