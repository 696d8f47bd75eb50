// The straight gradient that the graduated filters lay across a photograph: its direction
// from the rotation slider, each pixel's place along it, the smoothed ramp that turns that
// place into an effect strength, and the colour-offset tint two of the filters share.
#pragma once

#include <cstdint>

#include "core/ImageBuffer.h"
#include "filter_interface/KernelAccess.h"
#include "filter_interface/ToneCurve.h"

// Unit vector of the gradient times 1000, each component truncated toward zero. The slider
// turns 47.2 / 2700 radian per step (1.0016 degrees), not one degree: at 180 the effect
// lies at the top, at 0 at the bottom, at 90 on the left and at 270 on the right.
struct GradientDirection {
    int dx, dy;
};
GradientDirection GradientDirectionOf(int rotation);

// One kernel run's walk along the gradient. The geometry comes from the whole source image,
// not the request, so the tiles of one picture fit together; the dither restarts from the
// request's origin, so a pixel's dither depends on the rectangle it is rendered in (meant:
// the same rectangle always gives the same bytes).
class GradientWalk {
public:
    GradientWalk(const ImageBuffer& source, const TileRect& rect, int rotation);

    // The pixel's signed distance from the image centre along the gradient, about -1000 at
    // the weak side to 1000 at the strong side. Images of 2 x 2 pixels or less have no
    // length to divide by: the whole image sits at the centre.
    int Position(int x, int y) const {
        if (span_ == 0) return 0;
        const std::int64_t n = static_cast<std::int64_t>(x - cx_) * dir_.dx + static_cast<std::int64_t>(y - cy_) * dir_.dy;
        return static_cast<int>(n / span_);
    }
    int Draw() { return random_.Next(); }
    const GradientDirection& Direction() const { return dir_; }
    int Span() const { return span_; }

private:
    GradientDirection dir_;
    int cx_, cy_, span_;
    KernelRandom random_;
};

// The ramp: 0 on the weak side, rising through (pivot, pivot) to 2047. The pivot
// 2048 - 20 x shift places the transition; blend widens it (slopeScale / (blend + 5) %).
// Smoothing rounds its knees so the transition shows no edge.
constexpr int kRampSlopeScale = 20000;
void BuildGradientRamp(ToneCurve& ramp, int shift, int blend, int slopeScale = kRampSlopeScale);

// The ramp at a dithered position; the index runs to 2048, one past the working scale.
inline int RampAt(const ToneCurve& ramp, int index) { return ramp[index < 0 ? 0 : index > 2048 ? 2048 : index]; }

// ---- colour-offset tint: a signed offset per channel, strongest in the mid-tones ----

// 67 at black, 199 at mid-grey, 66 at white: how much of the offset a tone takes.
void BuildLuminanceWeight(ToneCurve& weight);
// Indexed by the ramp value: 0 on the weak side, 30 x midStep in the middle of the
// transition, 30 x highStep where it is complete, smoothed into two soft steps. Not
// clamped: a negative step lowers its channel.
void BuildOffsetTable(ToneCurve& table, int midStep, int highStep);
// Full strength at opacity 80; the inner quotient truncates before the opacity scales it.
inline int OffsetTint(int sample, int lumWeight, int offset, int opacity) {
    return sample + lumWeight * offset / 200 * opacity / 80;
}
