// The row loop for kernels whose arithmetic depends on where a pixel lies (centred
// effects, gradients, vignettes): px receives the pixel's image coordinates before its
// samples. The coordinates are those of the source buffer, so the tiles of one image fit
// together whatever rectangles the host asks for.
#pragma once

#include "filter_interface/KernelFrame.h"

// Feeds px the coordinates of the pixel that KernelRows is at: the row loop tells it where
// each row starts, and it counts the pixels along the row.
template <class Px>
class AtPixelPosition {
public:
    explicit AtPixelPosition(Px px) : px_(px) {}

    void BeginRow(int row, int x0) {
        x_ = x0;
        y_ = row;
    }
    // Always inlined into the chunk loops: left to the compiler, a filter with much code of
    // its own can get a call a pixel in the loops for the short ends of rows.
    template <class... In>
    [[gnu::always_inline]] Rgb operator()(In... in) {
        return px_(x_++, y_, in...);
    }

private:
    Px px_;
    int x_ = 0, y_ = 0;
};

// KernelRows with px(x, y, source pixel, pixels of the extra readers...).
template <class V, class Px, class... Extra>
int KernelRowsAt(const ProcessRequest& rq, const HostProxy& host, Px px, Extra&... extra) {
    return KernelRows<V>(rq, host, AtPixelPosition<Px>(px), extra...);
}
