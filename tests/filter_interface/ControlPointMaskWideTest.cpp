// The mask engine's wide path (eight pixels at a time where the processor allows) against
// the plain reference, on rows and point counts the narrow tests do not reach.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "core/ControlPointMask.h"
#include "core/ImplementationLevel.h"
#include "filter_interface/FrameTestImage.h"

namespace {

// Pseudo-random but repeatable colours: neighbours differ, so every lane weighs differently.
void FillNoise(FrameTestImage& img, int bytes) {
    std::uint32_t s = 12345;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            for (int p = 0; p < 3; ++p) {
                s = s * 1664525u + 1013904223u;
                img.Set(x, y, p, static_cast<int>(s >> (bytes == 1 ? 24 : 16)));
            }
}

std::vector<MaskControlPoint> ManyPoints(int count, int w, int h) {
    std::vector<MaskControlPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({(i * 37) % w, (i * 11) % h, 0.05f + 0.95f * static_cast<float>(i % 9) / 8,
                          static_cast<float>(i % 4) / 3, 0.1 * (i % 10), 0.5, 0.07 * (i % 14)});
    // A NaN size: every measure of the point is NaN and takes the last, weakest entry.
    points.push_back({17, 5, std::numeric_limits<float>::quiet_NaN(), 0.7f, 0.5, 0.5, 0.5});
    return points;
}

std::vector<int> MaskAt(ImplementationLevel level, const std::vector<MaskControlPoint>& points, FrameTestImage& src,
                        const RegionSize& region, const TileRect& rect, double scale, int bytes) {
    FrameTestImage mask(src.Width(), src.Height(), bytes, std::vector<TileRect>{{0, 0, src.Width(), src.Height()}}, 0,
                        kColourGrey);
    EXPECT_EQ(ControlPointMaskAtLevel(level, static_cast<int>(points.size()), points.data(), 0.3f, scale, &region,
                                      &rect, src.Buffer(), src.Buffer(), mask.Buffer()),
              IPM_OK);
    return mask.Samples();
}

}  // namespace

// 1, 8 and 70 points (more than one block of the wide path), rows of 203 pixels (groups of
// eight and a tail), a NaN measure, both depths and a reduced scale.
TEST(MaskEngineWide, SameBytesAsThePlainReference) {
    constexpr int kW = 203, kH = 23;
    for (const int bytes : {1, 2})
        for (const int count : {1, 8, 70})
            for (const double scale : {1.0, 0.5}) {
                SCOPED_TRACE(testing::Message() << bytes << " bytes, " << count << " points, scale " << scale);
                FrameTestImage src(kW, kH, bytes, 96);
                FillNoise(src, bytes);
                const RegionSize region{static_cast<int>(kW / scale), static_cast<int>(kH / scale)};
                const TileRect rect{3, 2, kW - 5, kH - 3};
                const std::vector<MaskControlPoint> points = ManyPoints(count, region.width, region.height);
                const std::vector<int> plain = MaskAt(kImplAnsiC, points, src, region, rect, scale, bytes);
                EXPECT_EQ(MaskAt(kImplSse2, points, src, region, rect, scale, bytes), plain);
                EXPECT_EQ(MaskAt(kImplSse, points, src, region, rect, scale, bytes), plain);
            }
}
