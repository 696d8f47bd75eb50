/*
 * Checks that KernelVisitRows calls its visitor row by row, left to right, and repeats the edge
 * pixels for positions outside the image. The source stores its coordinates as colours, so a
 * recorded colour tells which pixel was read. A second test lets the host's abort callback stop
 * the visit part way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filter_interface/FrameTestImage.h"
#include "filter_interface/RowVisitor.h"

namespace {

std::uint8_t GoOn(HostInterface*) { return 0; }
int gRowsAllowed = 0;
// With gRowsAllowed at 2 the answers are 0, 0, then 1 from there on; set the counter before a
// visit.
std::uint8_t StopAfterRows(HostInterface*) { return gRowsAllowed-- > 0 ? 0 : 1; }

class RowVisitorTest : public testing::TestWithParam<int> {};

TEST_P(RowVisitorTest, VisitsEachPixelOnceInOrderWithEdgesRepeatedAcrossTiles) {
    const int bps = GetParam();
    FrameTestImage src(150, 3, bps, 64);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 150; ++x) src.SetWorking(x, y, {8 * x, 8 * y, 0});
    HostInterface h{1, nullptr, kHostId, nullptr, GoOn, nullptr, nullptr, nullptr, nullptr, nullptr};
    const TileRect r{-2, 1, 156, 3};  // two columns left of the image, two right, a row below
    std::vector<int> xs, ys;
    std::vector<Rgb> seen;
    auto visit = [&](int x, int y, Rgb in) {
        xs.push_back(x), ys.push_back(y), seen.push_back(in);
    };
    const int st = bps == 1 ? KernelVisitRows<std::uint8_t>(src.Buffer(), r, HostProxy(&h), visit)
                            : KernelVisitRows<std::uint16_t>(src.Buffer(), r, HostProxy(&h), visit);
    ASSERT_EQ(st, IPM_OK);
    ASSERT_EQ(seen.size(), 156u * 3);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const int x = r.x + static_cast<int>(i % 156), y = r.y + static_cast<int>(i / 156);
        ASSERT_EQ(xs[i], x);
        ASSERT_EQ(ys[i], y);
        // Columns run from -2 to 153 and rows from 1 to 3, so (153, 3) must read pixel (149, 2),
        // {1192, 16, 0}. No row lies above the image, hence no lower bound for y.
        const int cx = x < 0 ? 0 : x > 149 ? 149 : x, cy = y > 2 ? 2 : y;
        ASSERT_EQ(seen[i], (Rgb{8 * cx, 8 * cy, 0})) << x << "," << y;
    }
}

TEST(RowVisitorAbortTest, AnAbortEndsTheVisitBeforeTheRowWithSuccess) {
    FrameTestImage src(10, 4, 1);
    HostInterface h{1, nullptr, kHostId, nullptr, StopAfterRows, nullptr, nullptr, nullptr, nullptr, nullptr};
    gRowsAllowed = 2;
    int count = 0;
    auto visit = [&](int, int, Rgb) { ++count; };
    EXPECT_EQ(KernelVisitRows<std::uint8_t>(src.Buffer(), {0, 0, 10, 4}, HostProxy(&h), visit), IPM_OK);
    // Two rows of 10 pixels pass before the third answer stops the visit.
    EXPECT_EQ(count, 20);
}

INSTANTIATE_TEST_SUITE_P(BothDepths, RowVisitorTest, testing::Values(1, 2));

}  // namespace
