// Fills a work buffer with values that depend only on the position, such as grain or
// noise tables laid over an image, through the kernel variant's staged writer.
#pragma once

#include "filter_interface/KernelFrame.h"

// Writes fn(x, y) (working scale, clamped to 0..2047) to every pixel of r in dst. Rows
// go top to bottom, each left to right. IPM_OUT_OF_BOUNDS, with nothing written, when
// no single tile of dst holds r. Asks no abort query: a fill is a step of one kernel call.
template <class V, class Fn>
int FillKernelRows(ImageBuffer* dst, const TileRect& r, Fn&& fn) {
    using Sample = typename V::Sample;
    typename V::Writer out;
    if (const int st = out.Open(dst, r); st != IPM_OK) return st;
    for (int y = r.y; y < r.y + r.h; ++y) {
        out.MoveTo(r.x, y);
        for (int x = r.x; x < r.x + r.w; ++x) {
            const Rgb v = fn(x, y);
            out.Put(FromWorking<Sample>(ClampWorking(v.r)), FromWorking<Sample>(ClampWorking(v.g)),
                    FromWorking<Sample>(ClampWorking(v.b)));
        }
    }
    return IPM_OK;
}
