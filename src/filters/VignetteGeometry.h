// The region around a centre point that the two vignette filters shade: a radial value per
// pixel (0 at the centre, 3000 on the circle through the image's half-perimeter, or on the
// ellipse or frame fitted to the image) and the grown rectangle their masks cover.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/ImageBuffer.h"
#include "filter_interface/FilterInterface.h"

enum VignetteShape { kVignetteCircle, kVignetteEllipse, kVignetteRectangle, kVignetteAdaptiveRectangle };

class VignetteGeometry {
public:
    // centre: full-size pixels, (-1, -1) for the image middle. Positions are the source's,
    // so every tile of a render, at preview scale or full size, sees the same geometry.
    VignetteGeometry(const ProcessRequest& rq, const int centre[2], int shape) : shape_(shape) {
        const int w1 = rq.source->width - 1, h1 = rq.source->height - 1;
        halfW_ = w1 / 2;
        halfH_ = h1 / 2;
        w1_ = w1;
        h1_ = h1;
        if (centre[0] == -1 && centre[1] == -1) {
            cx_ = halfW_;
            cy_ = halfH_;
        } else {  // far-away points are held where every pixel is far past the border anyway
            auto scaled = [&](int v) { return static_cast<std::int64_t>(std::clamp(v * rq.scale, -1e9, 1e9)); };
            cx_ = scaled(centre[0]);
            cy_ = scaled(centre[1]);
        }
        // Images one pixel wide or high make these 0: one pixel then counts as the full length.
        d_ = std::max<std::int64_t>((w1 + h1) / 2, 1);
        divX_ = shape == kVignetteEllipse ? std::max(w1, 1) : d_;
        divY_ = shape == kVignetteEllipse ? std::max(h1, 1) : d_;
    }

    // The radial value of (x, y), held to kMaxRadial in magnitude; callers clamp further.
    int Radial(int x, int y) const {
        if (shape_ == kVignetteCircle || shape_ == kVignetteEllipse) {
            const std::int64_t dx = Held(std::abs(x - cx_) * 3000 / divX_);
            const std::int64_t dy = Held(std::abs(y - cy_) * 3000 / divY_);
            return static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
        }
        // The image's frame, centred on the centre point: the nearer edge decides.
        const std::int64_t u = x - cx_ + halfW_, v = y - cy_ + halfH_;
        const std::int64_t hx = std::min(u, w1_ - u), hy = std::min(v, h1_ - v);
        return static_cast<int>(Held(std::max(2048 - 8000 * hx / d_, 2048 - 8000 * hy / d_)));
    }

private:
    static constexpr std::int64_t kMaxRadial = 1 << 20;
    static std::int64_t Held(std::int64_t v) { return std::clamp(v, -kMaxRadial, kMaxRadial); }

    int shape_;
    std::int64_t cx_ = 0, cy_ = 0, halfW_ = 0, halfH_ = 0, w1_ = 0, h1_ = 0;
    std::int64_t d_ = 1, divX_ = 1, divY_ = 1;
};

// The request grown by margin on every side, clipped to the image: the pixels a mask needs
// so that its blur over the request reads no edge it would not have in a whole-image render.
inline TileRect VignetteMaskRect(const ProcessRequest& rq, int margin) {
    TileRect e = rq.rect;
    InflateRect(e, margin, margin);
    ClipRectToSize(e, rq.source->width, rq.source->height);
    return e;
}
