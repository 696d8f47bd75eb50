#include <array>
#include <tuple>

#include "filters/FilterHarness.h"

namespace {

constexpr const char* kId = "tlv3::PhotoStylizer";

struct Setting {
    const char* name;
    int value;
};

// Prepares with the settings, renders one solid 8-bit colour at a level and depth, and
// answers the result as 8-bit samples. A 16-bit image meets the same working values
// (8-bit v is 16-bit v << 8); its result, in steps of 32, is scaled down by 8 bits.
struct Rendered {
    int status;
    std::array<int, 3> pixel;
};
Rendered RenderSolid(std::initializer_list<Setting> settings, std::array<int, 3> in, ImplementationLevel level,
                     int bps) {
    FilterUnderTest f(kId);
    for (const Setting& s : settings) f.SetInt(s.name, s.value);
    RowSplitFixture fx(bps);
    fx.source.FillWorking({in[0] << 3, in[1] << 3, in[2] << 3});
    const int st = f.Render(fx.source, fx.result, fx.kRect, level);
    const Rgb first = fx.result.GetWorking(fx.kRect.x, 0);
    for (int y = 0; y < fx.kHeight; ++y)
        for (int x = fx.kRect.x; x < fx.kWidth; ++x) {
            EXPECT_EQ(fx.result.GetWorking(x, y), first) << "a solid image renders solid, at " << x << ", " << y;
            if (bps == 2) {
                for (int k = 0; k < 3; ++k) EXPECT_EQ(fx.result.Get(x, y, k) % 32, 0);
            }
        }
    return {st, {first.r >> 3, first.g >> 3, first.b >> 3}};
}

struct Case {
    const char* name;
    std::initializer_list<Setting> settings;  // on top of the defaults
    std::array<int, 3> in, out;               // 8-bit samples
};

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
};

class PhotoStylizerTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {};

TEST_P(PhotoStylizerTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rendered r = RenderSolid(c.settings, c.in, level, bps);
        ASSERT_EQ(r.status, IPM_OK);
        EXPECT_EQ(r.pixel, c.out);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, PhotoStylizerTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

}  // namespace
