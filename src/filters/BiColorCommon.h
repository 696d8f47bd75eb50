// The bi-colour gradient of the two bi-colour filters: three colour offsets (upper,
// middle, lower) laid across the image along a rotated gradient, added to each pixel in
// proportion to its tone (most at mid-grey, hardly any at black and white) and the opacity.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

// Offsets of the upper, middle and lower colour, each red, green, blue.
using BiColorSet = std::array<std::array<int, 3>, 3>;

// Protection that moves each colour as a whole: a dark colour (offsets summing below 0)
// is lifted by protect shadows / 8, any other lowered by protect highlights / 8.
inline void ShiftBiColorSet(BiColorSet& set, int protectShadows, int protectHighlights) {
    for (auto& colour : set) {
        const int shift = colour[0] + colour[1] + colour[2] < 0 ? protectShadows / 8 : -(protectHighlights / 8);
        for (int& c : colour) c += shift;
    }
}

class BiColorGradient {
public:
    struct Shape {
        int pivot;     // gradient input that maps to itself: where the transition sits
        int blend;     // 0..100: softness of the transition
        int rotation;  // 0..360 degrees
        int opacity;   // 0..100 %
        int full, half;  // strength of the offsets; half holds the lower colour back near the middle
    };

    void Build(const BiColorSet& set, const Shape& shape) {
        output_.SetIdentity();  // softens the two ends of the range
        output_.Clamp();
        output_.Smooth(100);

        gradient_.SetIdentity();
        gradient_.SetLine(shape.pivot, 20000 / (shape.blend + 5));  // 4000 % at blend 0: a near-hard edge
        gradient_.Clamp();
        gradient_.Smooth(30);

        // The tone weight: an arch of 133 at mid-grey falling to about 1 at both ends.
        weight_.SetIdentity();
        weight_.SetLine(100, 100);
        weight_.AddArch(133);
        for (int x = 0; x <= 2047; ++x) weight_[x] -= x;
        weight_.Clamp();

        // Lower colour at the bottom of the gradient, at half strength towards the middle,
        // then the middle and the upper colour; smoothing blends the steps.
        ToneCurve* offsets[3] = {&red_, &green_, &blue_};
        const auto& [upper, middle, lower] = set;
        for (int k = 0; k < 3; ++k) {
            ToneCurve& c = *offsets[k];
            c.SetIdentity();
            for (int i = -1000; i <= 3047; ++i)
                c[i] = i < 510 ? shape.full * lower[k]
                     : i < 1020 ? shape.half * lower[k]
                     : i < 1530 ? shape.full * middle[k]
                                : shape.full * upper[k];
        }
        for (int width : {30, 85, 200})
            for (ToneCurve* c : offsets) c->Smooth(width);

        // The angle's odd constants spread the slider's 0..360 over about 2.5 turns of the
        // 500-step direction vector; rotation 180 points it up the image.
        const double a = ((shape.rotation - 50) * 47.2 / 180 + 36.7) / 15;
        dy_ = static_cast<int>(500 * std::sin(a));  // truncation toward zero
        dx_ = static_cast<int>(500 * std::cos(a));
        opacity_ = shape.opacity;
    }

    int Render(const ProcessRequest& rq, const HostProxy& host) const {
        return DispatchKernel(rq, [&](auto variant) {
            return KernelRows<decltype(variant)>(rq, host, Pixel(*this, rq));
        });
    }

private:
    // Steps along the request rectangle; the gradient position of each pixel is dithered by
    // 0..5 so the gradient shows no bands. The dither restarts at every request, seeded by
    // the rectangle, so a pixel can differ by the dither alone between two requests.
    struct Pixel {
        Pixel(const BiColorGradient& g, const ProcessRequest& rq)
            : g(g), cx((rq.source->width - 1) / 2), cy((rq.source->height - 1) / 2),
              // An image of at most 2 x 2 pixels has cx + cy = 0: divide by 1, as a
              // three-pixel image does.
              d(std::max(cx + cy, 1)) {
            dither.Seed(static_cast<std::uint32_t>(rq.rect.x) + static_cast<std::uint32_t>(rq.rect.y));
        }
        void BeginRow(int row, int x0) { x = x0, y = row; }

        Rgb operator()(Rgb in) {
            const int n = dither.Next() % 6;
            const int v = (x - cx) * g.dx_ + (y - cy) * g.dy_;
            ++x;
            const int t = g.gradient_[std::clamp(n + v / d + 1021, 0, 2047)];
            const int k = g.weight_[(in.r + in.g + in.b) / 3] * g.opacity_;
            auto tint = [&](int c, const ToneCurve& offset) {
                return g.output_[std::clamp(c + offset[t] * k / 16000, -1000, 3000)];
            };
            return {tint(in.r, g.red_), tint(in.g, g.green_), tint(in.b, g.blue_)};
        }

        const BiColorGradient& g;
        int cx, cy, d;
        KernelRandom dither;
        int x = 0, y = 0;
    };

    ToneCurve output_, gradient_, weight_, red_, green_, blue_;
    int dx_ = 0, dy_ = 0, opacity_ = 0;
};
