// Fills a work buffer with values that depend only on the position, such as grain or
// noise tables laid over an image, through the kernel variant's writer.
#pragma once

#include "filter_interface/KernelFrame.h"

// Writes fn(x, y) (working scale, clamped to 0..2047) to every pixel of r in dst. Rows
// go top to bottom, each left to right. IPM_OUT_OF_BOUNDS, with nothing written, when
// no single tile of dst holds r. Asks no abort query: a fill is a step of one kernel call.
// A functor with Run(x, y, n, chunk) fills a chunk of a row itself (n pixels from (x, y),
// through chunk.Put), so it can read its tables a run at a time instead of a pixel at a time.
template <class V, class Fn>
int FillKernelRows(ImageBuffer* dst, const TileRect& r, Fn&& fn) {
    using Sample = typename V::Sample;
    using namespace kernel_detail;
    typename V::Writer out;
    if (const int st = out.Open(dst, r); st != IPM_OK) return st;
    // A chunk of a row at a time, held as 16-bit values first (as the row loop does): byte
    // stores may alias anything, so fn's tables and row terms would be reloaded every pixel.
    ResultChunk<Sample> local;
    for (int y = r.y; y < r.y + r.h; ++y) {
        out.MoveTo(r.x, y);
        for (int done = 0; done < r.w; done += kChunk) {
            const int n = r.w - done < kChunk ? r.w - done : kChunk;
            const int x0 = r.x + done;
            if constexpr (requires { fn.Run(x0, y, n, local); }) fn.Run(x0, y, n, local);
            else for (int i = 0; i < n; ++i) local.Put(i, fn(x0 + i, y));
            out.WriteRun(local.p[0], local.p[1], local.p[2], n);
        }
    }
    return IPM_OK;
}
