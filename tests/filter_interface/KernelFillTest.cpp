/*
 * Tests the fill that computes each pixel from its coordinates and reads no source. Each test sets
 * the kernel level, floods the destination with raw 7 and lets DispatchKernel pick the variant
 * type for FillKernelRows. It then compares the samples of the whole image, so a stray write
 * outside the rectangle fails as surely as a wrong value inside.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelFill.h"

namespace {

class KernelFillTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {};

TEST_P(KernelFillTest, WritesEveryPixelOfTheRectangleFromItsPositionAndClamps) {
    const auto [level, bps] = GetParam();
    ScopedKernelLevel use(level);
    FrameTestImage dst(300, 5, bps);
    dst.FillRaw(7);
    const TileRect r{5, 1, 290, 3};
    const ProcessRequest rq{dst.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
    const int st = DispatchKernel(rq, [&](auto variant) {
        return FillKernelRows<decltype(variant)>(dst.Buffer(), r, [](int x, int y) {
            return Rgb{6 * x, 8 * y, x == 5 ? -40 : 4000};  // the blue plane leaves the scale
        });
    });
    ASSERT_EQ(st, IPM_OK);
    // SetWorking does not clamp, so the limits are written out: 2047 is stored as 255 or 65504.
    // Red also checks truncation: at x = 5, 30 becomes 3 in 8 bits.
    FrameTestImage expected(300, 5, bps);
    expected.FillRaw(7);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) expected.SetWorking(x, y, {6 * x, 8 * y, x == 5 ? 0 : 2047});
    EXPECT_EQ(dst.Samples(), expected.Samples());
}

// The tiles together cover the rectangle, but the fill wants a single tile around it and must
// refuse before its first write.
TEST_P(KernelFillTest, ARectangleNoTileHoldsWritesNothing) {
    const auto [level, bps] = GetParam();
    ScopedKernelLevel use(level);
    FrameTestImage dst(20, 2, bps, 8);  // three tiles: no one holds the whole width
    dst.FillRaw(7);
    const std::vector<int> before = dst.Samples();
    const TileRect r{0, 0, 20, 2};
    const ProcessRequest rq{dst.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
    const int st = DispatchKernel(rq, [&](auto variant) {
        return FillKernelRows<decltype(variant)>(dst.Buffer(), r, [](int, int) { return Rgb{8, 8, 8}; });
    });
    EXPECT_EQ(st, IPM_OUT_OF_BOUNDS);
    EXPECT_EQ(dst.Samples(), before);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelFillTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

}  // namespace
