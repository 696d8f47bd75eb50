#include <initializer_list>
#include <tuple>
#include <utility>

#include "filters/FilterHarness.h"

static void PrintTo(const Rgb& v, std::ostream* os) { *os << "{" << v.r << ", " << v.g << ", " << v.b << "}"; }

namespace {

constexpr const char* kId = "tlv3::BWConversion";

struct Case {
    const char* name;
    std::initializer_list<std::pair<const char*, int>> set;  // on top of the defaults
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

class BWConversionTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {};

TEST_P(BWConversionTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(kId);
        for (const auto& [name, value] : c.set) f.SetInt(name, value);
        RowSplitFixture fx(bps);
        fx.source.FillWorking(c.in);
        // 8-bit output drops the low 3 bits of the working value.
        const int out = bps == 1 ? c.out & ~7 : c.out;
        fx.ExpectSolid({out, out, out});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BWConversionTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

// One pixel on a 16-bit image, rendered at the given settings.
Rgb RenderOne(std::initializer_list<std::pair<const char*, int>> set, Rgb in) {
    FilterUnderTest f(kId);
    for (const auto& [name, value] : set) f.SetInt(name, value);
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
                std::vector<std::vector<int>> images;
                for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
                    FilterUnderTest f(kId);
                    f.SetInt("TLVTab", style);
                    f.SetInt("popupTE", method);
                    f.SetInt("slider1adv", 30);
                    f.SetInt("slider2adv", 60);
                    RowSplitFixture fx(bps);
                    for (int y = 0; y < fx.kHeight; ++y)
                        for (int x = 0; x < fx.kWidth; ++x)
                            fx.source.SetWorking(x, y, {(x * 7) % 2048, (x * 13 + y * 300) % 2048, (2040 - x * 5) & 2047});
                    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
                    images.push_back(fx.result.Samples());
                }
                EXPECT_EQ(images[1], images[0]);
                EXPECT_EQ(images[2], images[0]);
            }
}

TEST(BWConversionStyleTest, MethodsShapeTheCurveAndOutOfRangeMethodsTakeTheEnds) {
    const Rgb grey{1024, 1024, 1024};
    const Rgb m0 = RenderOne({{"TLVTab", 1}, {"popupTE", 0}}, grey);
    const Rgb m1 = RenderOne({{"TLVTab", 1}, {"popupTE", 1}}, grey);
    const Rgb m2 = RenderOne({{"TLVTab", 1}, {"popupTE", 2}}, grey);
    EXPECT_EQ(m0, (Rgb{577, 577, 577}));
    EXPECT_NE(m1, m0);
    EXPECT_NE(m2, m1);
    EXPECT_EQ(RenderOne({{"TLVTab", 1}, {"popupTE", 7}}, grey), m2);
    EXPECT_EQ(RenderOne({{"TLVTab", 1}, {"popupTE", -3}}, grey), m0);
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
    DynamicParameters params;
    IPMHost host(nullptr, kId, &params);
    FilterInterface* record = GetModuleTable()->createfilter(host.GetInterface(), kId);
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "popupaTE" + std::to_string(i + 1);
        HBITMAP b = nullptr;
        ASSERT_EQ(host.GetBitmap(name.c_str(), &b), IPM_OK) << name;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->id, 1500 + i);
    }
    record->destroy(record, nullptr);
}

TEST(BWConversionPrepareTest, EveryReadIsChecked) {
    for (const char* missing : {"TLVTab", "slider1val", "slider2val", "slider3val", "slider4val", "slider1valTE",
                                "slider2valTE", "slider3valTE", "popupTE", "slider1valDC", "slider2valDC",
                                "slider3valDC", "slider4valDC", "slider1adv", "slider2adv"}) {
        FilterUnderTest f(kId);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
    }
    FilterUnderTest f(kId);
    f.Params().Remove(f.Qualified("slider1adv_2"));  // a twin: never read
    EXPECT_EQ(f.Prepare(), IPM_OK);
}

}  // namespace
