#include "filters/Gradient.h"

#include <cmath>

GradientDirection GradientDirectionOf(int rotation) {
    // Computed in this order: the truncated components depend on the last bits of phi.
    const double phi = ((rotation - 50) * 47.2 / 180 + 36.7) / 15;
    return {static_cast<int>(1000 * std::cos(phi)), static_cast<int>(1000 * std::sin(phi))};
}

GradientWalk::GradientWalk(const ImageBuffer& source, const TileRect& rect, int rotation)
    : dir_(GradientDirectionOf(rotation)), cx_((source.width - 1) / 2), cy_((source.height - 1) / 2),
      span_(cx_ + cy_) {
    random_.Seed(static_cast<std::uint32_t>(rect.x) + static_cast<std::uint32_t>(rect.y));
}

void BuildGradientRamp(ToneCurve& ramp, int shift, int blend, int slopeScale) {
    ramp.SetIdentity();
    ramp.SetLine(2048 - 20 * shift, slopeScale / (blend + 5));
    ramp.Clamp();
    ramp.Smooth(30);
}

void BuildLuminanceWeight(ToneCurve& weight) {
    weight.SetLine(100, 100);  // the line's rounding leaves x + 1 below input 100
    weight.AddArch(133);
    weight.Offset(66);
    for (int x = 0; x <= 2047; ++x) weight[x] -= x;
    weight.Clamp();
}

void BuildOffsetTable(ToneCurve& table, int midStep, int highStep) {
    table.SetIdentity();  // inputs beyond -1000..3047 keep the identity; a ramp never reads them
    for (int x = -1000; x <= 3047; ++x) table[x] = x < 1020 ? 0 : x < 1530 ? 30 * midStep : 30 * highStep;
    // Each smoothing truncates toward zero, so a negative plateau creeps one step up.
    for (int width : {30, 85, 200}) table.Smooth(width);
}
