/*
 * Checks the filter against worked colours on uniform images, then on a varied one. The table runs
 * once for each kernel in kAllKernels and sets both sliders from the row, so no row leans on a
 * default. The depth test leaves the sliders untouched instead, and the last test covers the reads
 * of both settings.
 */
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::BrillianceWarmth";

// Gains: x -> trunc((50 + slope x) / 100), clamped; slopes 100 + d / 6, 100 + d / 24 and
// 100 - d / 6 for d = warmth - 50. L = (r + 2g + b) >> 2 of the gained pixel; each channel
// becomes gain(L + (c - L) brilliance / 50).
struct Case {
    const char* name;
    int warmth, brilliance;
    // An 8-bit sample moves in steps of 8 on this scale, so the inputs are multiples of 8 and both
    // depths start from the same value.
    Rgb in, out;  // working scale
};
const Case kCases[] = {
    {"defaults change nothing", 50, 50, {800, 400, 96}, {800, 400, 96}},
    {"brilliance 0 gives the weighted grey", 50, 0, {800, 400, 96}, {424, 424, 424}},
    {"brilliance 100 doubles the distance from grey; blue ends at 0", 50, 100, {800, 400, 96}, {1176, 376, 0}},
    {"warmth 100: slopes 108, 102, 92, applied twice", 100, 50, {1000, 1000, 1000}, {1166, 1040, 846}},
    {"warmth 0: slopes 92, 98, 108", 0, 50, {1000, 1000, 1000}, {846, 960, 1166}},
    {"warmth 100 clips bright red at 2047", 100, 50, {2000, 800, 400}, {2047, 832, 339}},
    {"saved values beyond the range render as its end", 500, 50, {1000, 1000, 1000}, {1166, 1040, 846}},
    {"a negative brilliance renders as 0", 50, -20, {800, 400, 96}, {424, 424, 424}},
};

class BrillianceWarmthTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(BrillianceWarmthTest, Cases) {
    ExpectUniformCases(kId, GetParam(), kCases, [](FilterUnderTest& f, const Case& c) {
        f.SetInts({{"slider1val", c.warmth}, {"slider2val", c.brilliance}});
    });
}

INSTANTIATE_TEST_SUITE_P(AllKernels, BrillianceWarmthTest, kAllKernels);

TEST(BrillianceWarmthDepthTest, DefaultsKeep8BitSamplesAndClearTheLowBitsOf16) {
    for (int bps : {1, 2}) {
        FilterUnderTest f(kId);
        RowSplitFixture fx(bps);
        for (int y = 0; y < fx.kHeight; ++y)
            for (int x = 0; x < fx.kWidth; ++x)
                for (int k = 0; k < 3; ++k) {
                    // The mask wraps the ramp into the sample range: x 1, y 0, k 1 gives 1195,
                    // stored as 171 at 8 bits and whole at 16, where 1184 is expected.
                    const int raw = (x * 218 + y * 4099 + k * 977) & (bps == 1 ? 0xff : 0xffff);
                    fx.source.Set(x, y, k, raw);
                    // Columns left of the rectangle keep the fixture's initial samples, so the
                    // comparison also catches a write there.
                    if (x >= fx.kRect.x) fx.expected.Set(x, y, k, bps == 1 ? raw : raw & ~31);
                }
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples()) << bps;
    }
}

TEST(BrillianceWarmthPrepareTest, EveryReadIsChecked) { ExpectEveryReadChecked(kId, {"slider1val", "slider2val"}); }

}  // namespace
