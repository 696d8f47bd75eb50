/*
 * Checks that KernelRowsAt hands its pixel function each pixel's image coordinates together with
 * that same pixel's colour. The source stores its own coordinates as colours, the function reports
 * whether the two match, and the result is compared inside and outside the requested rectangle.
 * Six runs cover three kernel levels at one and two bytes per sample.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "filter_interface/FrameTestImage.h"
#include "filter_interface/PositionedKernel.h"

namespace {

std::uint8_t GoOn(HostInterface*) { return 0; }

// Writes the coordinates it is given; blue tells whether they are the source pixel's own.
struct EchoPosition {
    Rgb operator()(int x, int y, Rgb in) const {
        // Pixel (5, 0) arrives as {48, 8, 0}; a neighbour's colour would differ in red or green
        // and turn blue to 0.
        const bool same = in.r == 8 * (x + 1) && in.g == 8 * (y + 1);
        return {8 * (x + 1), 8 * (y + 1), same ? 2000 : 0};
    }
};

class PositionedKernelTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {};

TEST_P(PositionedKernelTest, EveryPixelGetsItsImageCoordinatesAcrossTiles) {
    const auto [level, bps] = GetParam();
    ScopedKernelLevel use(level);
    HostInterface h{1, nullptr, kHostId, nullptr, GoOn, nullptr, nullptr, nullptr, nullptr, nullptr};
    const TileRect kRects[] = {{5, 0, 190, 3}, {70, 1, 61, 2}, {130, 2, 1, 1}};
    for (const TileRect& r : kRects) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
        FrameTestImage src(200, 3, bps, 64), dst(200, 3, bps);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 200; ++x) src.SetWorking(x, y, {8 * (x + 1), 8 * (y + 1), 0});
        // The 7 marks untouched samples, so a write outside the rectangle shows up below.
        dst.FillRaw(7);
        const ProcessRequest rq{src.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
        // Only the type of the tag passed in matters: it selects the KernelRowsAt instance.
        const int st = DispatchKernel(rq, [&](auto variant) {
            return KernelRowsAt<decltype(variant)>(rq, HostProxy(&h), EchoPosition{});
        });
        ASSERT_EQ(st, IPM_OK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (inside) ASSERT_EQ(dst.GetWorking(x, y), (Rgb{8 * (x + 1), 8 * (y + 1), 2000})) << x << "," << y;
                else ASSERT_EQ(dst.Get(x, y, 0), 7) << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, PositionedKernelTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

}  // namespace
