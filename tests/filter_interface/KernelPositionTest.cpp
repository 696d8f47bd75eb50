// The frame's positional loops: a pixel functor that asks for its position, and layers
// generated from position alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelFrame.h"

namespace {

// The abort callback's answer is a flag: 0 lets the loop go on and a nonzero value, as in
// AnswerStop, ends it.
std::uint8_t AnswerGoOn(HostInterface*) { return 0; }
std::uint8_t AnswerStop(HostInterface*) { return 1; }
HostInterface MakeHost(std::uint8_t (*abort)(HostInterface*)) {
    return {1, nullptr, kHostId, nullptr, abort, nullptr, nullptr, nullptr, nullptr, nullptr};
}

class KernelPositionTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {
protected:
    // Built with the fixture, so the level is already in force when a test body calls
    // DispatchKernel, which picks the kernel variant.
    ScopedKernelLevel level_{std::get<0>(GetParam())};
    int bps_ = std::get<1>(GetParam());
};

TEST_P(KernelPositionTest, PixelFunctorsThatAskGetTheirPositionBesideTheSource) {
    FrameTestImage src(300, 4, bps_, 64), dst(300, 4, bps_);
    src.FillWorking({800, 16, 8});
    HostInterface h = MakeHost(AnswerGoOn);
    // Columns 5 to 254 of rows 1 to 3. With source tiles of 64 columns the rows cross tile borders
    // at 64, 128 and 192, so an x counted from the tile's start would show up as a wrong value.
    const ProcessRequest rq{src.Buffer(), dst.Buffer(), {5, 1, 250, 3}, 1.0, 4, 0};
    const int st = DispatchKernel(rq, [&](auto variant) {
        return KernelRows<decltype(variant)>(rq, HostProxy(&h),
                                             [](int x, int y, Rgb in) { return Rgb{in.r, 8 * x, 8 * y + in.b}; });
    });
    ASSERT_EQ(st, IPM_OK);
    // Every expected value is a multiple of 8 and at most 8 * 254 = 2032, so it survives an 8-bit
    // sample, which tops out at 2040, without rounding or clamping.
    for (int x = 5; x < 255; ++x)
        for (int y = 1; y < 4; ++y) ASSERT_EQ(dst.GetWorking(x, y), (Rgb{800, 8 * x, 8 * y + 8})) << x << "," << y;
}

TEST_P(KernelPositionTest, GeneratedLayersDependOnPositionAndClampToTheScale) {
    FrameTestImage dst(200, 3, bps_);
    dst.FillRaw(7);
    HostInterface h = MakeHost(AnswerGoOn);
    const TileRect r{3, 1, 190, 2};
    // The generator reads no source, so the destination stands in both places; the request only
    // serves DispatchKernel.
    const ProcessRequest rq{dst.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
    const int st = DispatchKernel(rq, [&](auto variant) {
        // Red runs through both ends of the scale: x = 3 gives -752 and becomes 0, x = 100 gives
        // 800, x = 192 gives 2272 and becomes the top value.
        return KernelGenerateRows<decltype(variant)>(dst.Buffer(), r, HostProxy(&h),
                                                     [](int x, int y) { return Rgb{16 * x - 800, 8 * y, 4000}; });
    });
    ASSERT_EQ(st, IPM_OK);
    for (int x = 0; x < 200; ++x) {
        EXPECT_EQ(dst.Get(x, 0, 0), 7) << "row above the rectangle";
        if (x < 3 || x >= 193) {
            EXPECT_EQ(dst.Get(x, 1, 1), 7) << x;
            continue;
        }
        const int top = bps_ == 1 ? 2040 : 2047;  // 2047 leaves an 8-bit image as 255
        EXPECT_EQ(dst.GetWorking(x, 2), (Rgb{std::clamp(16 * x - 800, 0, top), 16, top})) << x;
    }
}

TEST_P(KernelPositionTest, GeneratedLayersStopAtAnAbortWithTheRowsDone) {
    FrameTestImage dst(20, 2, bps_);
    dst.FillRaw(7);
    HostInterface h = MakeHost(AnswerStop);
    const TileRect r{0, 0, 20, 2};
    const ProcessRequest rq{dst.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
    // A stop is reported as IPM_OK, not as an error. The host is asked before the first row is
    // written: the functor yields 0, yet the pixel keeps its 7.
    EXPECT_EQ(DispatchKernel(rq, [&](auto variant) {
                  return KernelGenerateRows<decltype(variant)>(dst.Buffer(), r, HostProxy(&h),
                                                               [](int, int) { return Rgb{0, 0, 0}; });
              }),
              IPM_OK);
    EXPECT_EQ(dst.Get(0, 0, 0), 7);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelPositionTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

}  // namespace
