// The row loop for kernels whose arithmetic depends on where a pixel lies (centred
// effects, gradients, vignettes): px receives the pixel's image coordinates before its
// samples. The coordinates are those of the source buffer, so the tiles of one image fit
// together whatever rectangles the host asks for.
#pragma once

#include "filter_interface/KernelFrame.h"

// Feeds px the coordinates of the pixel that KernelRows is at: it visits the rectangle's
// pixels once each, left to right and top to bottom.
template <class Px>
class AtPixelPosition {
public:
    AtPixelPosition(Px px, const TileRect& rect) : px_(px), x0_(rect.x), xEnd_(rect.x + rect.w), x_(rect.x), y_(rect.y) {}

    template <class... In>
    Rgb operator()(In... in) {
        const Rgb out = px_(x_, y_, in...);
        if (++x_ == xEnd_) {
            x_ = x0_;
            ++y_;
        }
        return out;
    }

private:
    Px px_;
    int x0_, xEnd_, x_, y_;
};

// KernelRows with px(x, y, source pixel, pixels of the extra readers...).
template <class V, class Px, class... Extra>
int KernelRowsAt(const ProcessRequest& rq, const HostProxy& host, Px px, Extra&... extra) {
    return KernelRows<V>(rq, host, AtPixelPosition<Px>(px, rq.rect), extra...);
}
