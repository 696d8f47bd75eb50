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

namespace {

// The engine's stages one by one from its exposed arithmetic, pixel by pixel: the raw
// sample of every pixel of G, the two box means by BoxBlurMask's reader-based body on a
// temporary over G, then the merge.
std::vector<int> ComposedMask(const std::vector<MaskControlPoint>& points, float base, FrameTestImage& src,
                              const RegionSize& region, const TileRect& rect, int n, int bytes) {
    const double scale = 1.0 / n;
    const int full = bytes == 1 ? 255 : 65535;
    const RegionSize grid{(region.width + n - 1) / n, (region.height + n - 1) / n};
    TileRect g;
    InflateAndClipRect(&rect, &grid, scale, &g);
    std::vector<PreparedMaskPoint> prepared;
    for (const MaskControlPoint& p : points) prepared.push_back(PrepareMaskPoint(p, scale, region));
    FrameTestImage temp(grid.width, grid.height, bytes, std::vector<TileRect>{g}, 0, kColourGrey);
    std::vector<int> raw(static_cast<std::size_t>(grid.width) * grid.height);
    for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x) {
            int rgb[3];
            for (int p = 0; p < 3; ++p) rgb[p] = src.Get(x, y, p) << (bytes == 1 ? 8 : 0);
            const int v = RawMaskSample(prepared.data(), static_cast<int>(prepared.size()), base, x, y, rgb[0], rgb[1],
                                        rgb[2], full);
            raw[static_cast<std::size_t>(y) * grid.width + x] = v;
            temp.Set(x, y, 0, v);
        }
    const int r2 = static_cast<int>(18.0 * scale);
    TileRect p = rect;
    InflateRect(p, r2, r2);
    ClipRectToSize(p, grid.width, grid.height);
    BoxBlurMask(kImplAnsiC, temp.Buffer(), p, static_cast<int>(6.0 * scale));
    BoxBlurMask(kImplAnsiC, temp.Buffer(), rect, r2);
    const MergeCurve curve = MakeMergeCurve(bytes == 1 ? 3 : 655);
    std::vector<int> out;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x)
            out.push_back(MergeSample(curve, raw[static_cast<std::size_t>(y) * grid.width + x], temp.Get(x, y, 0)));
    return out;
}

}  // namespace

// The whole engine at every level equals its stages composed from the reference arithmetic:
// sources in one tile (read in place) and in narrow column tiles (read through the readers),
// rectangles at and away from the edges, reductions 1, 2 and 3, point counts up to more than
// one wide block, a NaN and a negative size, both depths.
TEST(MaskEngineWide, EveryLevelEqualsTheStagesComposed) {
    constexpr int kW = 97, kH = 61;
    for (const int bytes : {1, 2})
        for (const int n : {1, 2, 3})
            for (const int tileW : {0, 24})
                for (const int count : {3, 70}) {
                    const RegionSize region{kW * n, kH * n};
                    FrameTestImage src(kW, kH, bytes, tileW);
                    FillNoise(src, bytes);
                    std::vector<MaskControlPoint> points = ManyPoints(count, region.width, region.height);
                    points[1].size = -0.4f;
                    for (const TileRect& rect : {TileRect{0, 0, kW, kH}, TileRect{30, 9, 41, 37}}) {
                        SCOPED_TRACE(testing::Message() << bytes << " bytes, 1/" << n << ", tiles " << tileW << ", "
                                                        << count << " points, rect x " << rect.x);
                        const std::vector<int> want = ComposedMask(points, 0.3f, src, region, rect, n, bytes);
                        for (const ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
                            FrameTestImage mask(kW, kH, bytes, std::vector<TileRect>{{0, 0, kW, kH}}, 0, kColourGrey);
                            ASSERT_EQ(ControlPointMaskAtLevel(level, static_cast<int>(points.size()), points.data(), 0.3f,
                                                              1.0 / n, &region, &rect, src.Buffer(), src.Buffer(),
                                                              mask.Buffer()),
                                      IPM_OK);
                            std::vector<int> got;
                            for (int y = rect.y; y < rect.y + rect.h; ++y)
                                for (int x = rect.x; x < rect.x + rect.w; ++x) got.push_back(mask.Get(x, y, 0));
                            EXPECT_EQ(got, want) << "level " << level;
                        }
                    }
                }
}
