// Stands in for the host's box blur in filter tests. The real blur rounds a flat image a
// step down here and there; this one fills the work copy with a colour the test plans for
// each radius, so the blurred bands of a pixel are set by hand. A radius without a plan
// copies the source, as an ideal blur of a flat image would. The radii asked are kept.
#pragma once

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "filters/FilterHarness.h"

class PlannedBoxBlur {
public:
    explicit PlannedBoxBlur(FilterUnderTest& f) : host_(f.Host()), saved_(host_->images), table_(*saved_) {
        table_.boxblur = &PlannedBoxBlur::Blur;
        host_->images = &table_;
        previous_ = active_;
        active_ = this;
    }
    ~PlannedBoxBlur() {
        host_->images = saved_;
        active_ = previous_;
    }
    PlannedBoxBlur(const PlannedBoxBlur&) = delete;
    PlannedBoxBlur& operator=(const PlannedBoxBlur&) = delete;

    void Plan(double radius, Rgb working) { plan_.emplace_back(radius, working); }
    const std::vector<double>& Radii() const { return radii_; }

private:
    static int Blur(ImageBuffer* src, ImageBuffer* dst, double radius, const TileRect* r) {
        PlannedBoxBlur& self = *active_;
        self.radii_.push_back(radius);
        for (const auto& [planned, v] : self.plan_)
            if (std::fabs(planned - radius) < 1e-9) return Fill(dst, *r, v);
        const int at[2] = {r->x, r->y};
        return self.saved_->copyrect(src, dst, r, at, 7);
    }
    static int Fill(ImageBuffer* dst, const TileRect& r, Rgb v) {
        const int i = FindTileForRect(dst, r);
        if (i < 0) return IPM_OUT_OF_BOUNDS;
        const TileRect& t = dst->tileRects[i];
        const int bps = BytesPerSample(dst), c[3] = {v.r, v.g, v.b};
        for (int k = 0; k < 3; ++k)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    std::uint8_t* p = dst->tileData[i] + k * dst->planeStrides[i] + (y - t.y) * dst->rowStrides[i] +
                                      (x - t.x) * bps;
                    if (bps == 1) *p = static_cast<std::uint8_t>(c[k] >> 3);
                    else {
                        const auto s = static_cast<std::uint16_t>(c[k] << 5);
                        std::memcpy(p, &s, 2);
                    }
                }
        return IPM_OK;
    }

    static inline thread_local PlannedBoxBlur* active_ = nullptr;
    PlannedBoxBlur* previous_ = nullptr;
    HostInterface* host_;
    const ImageServicesTable* saved_;
    ImageServicesTable table_;
    std::vector<std::pair<double, Rgb>> plan_;
    std::vector<double> radii_;
};

// The radii a filter asks of the host's box blur when it renders a small 8-bit image at a
// scale (the planned blur copies, so only the radii matter).
inline std::vector<double> BlurRadiiAt(FilterUnderTest& f, double scale, int width = 8, int height = 2) {
    PlannedBoxBlur blur(f);
    FrameTestImage src(width, height, 1), dst(width, height, 1);
    EXPECT_EQ(f.Prepare(src.Buffer(), scale), IPM_OK);
    EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), {0, 0, width, height}, scale), IPM_OK);
    return blur.Radii();
}

// A filter on 1 x 1 and 2 x 1 black images with the host's own blur, which keeps black
// exact: every pixel gets `out`. Then empty requests: 0, and nothing written.
inline void ExpectTinyImagesAndEmptyRequests(const char* classId, Rgb out) {
    for (int width : {1, 2}) {
        SCOPED_TRACE(width);
        FilterUnderTest f(classId);
        FrameTestImage src(width, 1, 1), dst(width, 1, 1), expected(width, 1, 1);
        src.FillWorking({0, 0, 0});
        dst.FillRaw(7);
        expected.FillWorking(out);
        ASSERT_EQ(f.Render(src, dst, {0, 0, width, 1}, kImplAnsiC), IPM_OK);
        EXPECT_EQ(dst.Samples(), expected.Samples());
        dst.FillRaw(7);
        for (TileRect r : {TileRect{0, 0, 0, 1}, TileRect{0, 0, width, 0}})
            EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), r), IPM_OK);
        EXPECT_EQ(dst.Samples(), std::vector<int>(3 * width, 7));
    }
}
