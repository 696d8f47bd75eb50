#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "filter_host/ImageServices.h"
#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelPass.h"

namespace {

std::uint8_t AnswerGoOn(HostInterface*) { return 0; }
std::uint8_t AnswerStop(HostInterface*) { return 1; }
HostInterface MakeHost(std::uint8_t (*abort)(HostInterface*) = AnswerGoOn) {
    return {1, nullptr, kHostId, nullptr, abort, nullptr, nullptr, nullptr, HostImageServices(), nullptr};
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Source pixel (x, y) carries its own coordinates: red 8 (x + 1), green 8 (y + 1).
void FillCoordinates(FrameTestImage& img) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) img.SetWorking(x, y, {8 * (x + 1), 8 * (y + 1), 1000});
}

class KernelPassTest : public testing::TestWithParam<std::tuple<ImplementationLevel, int>> {
protected:
    // Runs fn(variant) at the test's level and depth through the one dispatcher.
    template <class Fn>
    int Dispatch(ImageBuffer* src, ImageBuffer* dst, Fn fn) {
        ScopedKernelLevel use(std::get<0>(GetParam()));
        const ProcessRequest rq{src, dst, {0, 0, 1, 1}, 1.0, 4, 0};
        return DispatchKernel(rq, fn);
    }
    int bps_ = std::get<1>(GetParam());
};

TEST_P(KernelPassTest, FillsSeveralBuffersOverItsOwnAreaWithPositions) {
    // The reader is opened on an inner rectangle over source tiles of 8 columns; the pass
    // walks a grown area and sees the reader's edge rules: the rectangle's tiles reach to
    // the image, so it reads real pixels, and past the image the image's edge.
    FrameTestImage src(40, 6, bps_, 8);
    FillCoordinates(src);
    const TileRect inner{10, 2, 12, 2}, area{6, 0, 34, 6};
    FrameTestImage a(40, 6, bps_, std::vector<TileRect>{area}), b(40, 6, bps_, std::vector<TileRect>{area});
    HostInterface h = MakeHost();
    const HostProxy host(&h);
    ASSERT_EQ(Dispatch(src.Buffer(), a.Buffer(), [&](auto variant) {
                  KernelRowReader in;
                  if (const int st = in.Open(src.Buffer(), inner); st != IPM_OK) return st;
                  auto px = [](int x, int y, Rgb s) {
                      return std::array<Rgb, 2>{Rgb{s.r, s.g, 8 * x}, Rgb{8 * y, 3000, -5}};
                  };
                  return KernelPass<decltype(variant)>(host, area, std::array{a.Buffer(), b.Buffer()}, px, in);
              }),
              IPM_OK);
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            ASSERT_EQ(a.GetWorking(x, y), (Rgb{8 * (Clamp(x, 0, 39) + 1), 8 * (y + 1), 8 * x})) << x << "," << y;
            const int top = bps_ == 1 ? 2040 : 2047;  // 2047 clamped, then at the sample's size
            ASSERT_EQ(b.GetWorking(x, y), (Rgb{8 * y, top, 0})) << "clamped to the working scale";
        }
}

TEST_P(KernelPassTest, OffsetReaderRepeatsTheFirstRowAndColumnOfItsRectangle) {
    // A work buffer made over the rectangle holds nothing outside it: reads at (x - 2, y - 1)
    // repeat its first row and first column.
    const TileRect r{3, 1, 9, 3};
    FrameTestImage src(16, 5, bps_);
    FillCoordinates(src);
    FrameTestImage dst(16, 5, bps_);
    HostInterface h = MakeHost();
    const HostProxy host(&h);
    ASSERT_EQ(Dispatch(src.Buffer(), dst.Buffer(), [&](auto variant) {
                  ScopedWorkBuffer work(host);
                  if (const int st = work.Make(src.Buffer(), r); st != IPM_OK) return st;
                  if (const int st = host.CopyRect(src.Buffer(), work.Buffer(), &r, 7); st != IPM_OK) return st;
                  KernelOffsetReader before(-2, -1);
                  if (const int st = before.Open(work.Buffer(), r); st != IPM_OK) return st;
                  const ProcessRequest rq{src.Buffer(), dst.Buffer(), r, 1.0, 4, 0};
                  auto px = [](Rgb, Rgb q) { return q; };
                  return KernelRows<decltype(variant)>(rq, host, px, before);
              }),
              IPM_OK);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const int qx = std::max(x - 2, r.x), qy = std::max(y - 1, r.y);
            ASSERT_EQ(dst.GetWorking(x, y), (Rgb{8 * (qx + 1), 8 * (qy + 1), 1000})) << x << "," << y;
        }
}

TEST_P(KernelPassTest, AbortKeepsTheBuffersAndMissingOnesAreAStatus) {
    FrameTestImage src(20, 3, bps_), dst(20, 3, bps_);
    dst.FillRaw(7);
    const std::vector<int> before = dst.Samples();
    HostInterface stop = MakeHost(AnswerStop);
    const HostProxy stopping(&stop);
    auto px = [](int, int, Rgb) { return std::array<Rgb, 1>{Rgb{0, 0, 0}}; };
    EXPECT_EQ(Dispatch(src.Buffer(), dst.Buffer(), [&](auto variant) {
                  KernelRowReader in;
                  EXPECT_EQ(in.Open(src.Buffer(), {0, 0, 20, 3}), IPM_OK);
                  return KernelPass<decltype(variant)>(stopping, {0, 0, 20, 3}, std::array{dst.Buffer()}, px, in);
              }),
              IPM_OK);
    EXPECT_EQ(dst.Samples(), before);

    HostInterface none{1, nullptr, kHostId, nullptr, AnswerGoOn, nullptr, nullptr, nullptr, nullptr, nullptr};
    ScopedWorkBuffer work{HostProxy(&none)};  // a temporary proxy: the buffer keeps its own copy
    EXPECT_EQ(work.Make(src.Buffer(), {0, 0, 4, 4}), IPM_NO_MEMORY);
    EXPECT_EQ(work.Buffer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelPassTest,
                         testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2)));

}  // namespace
