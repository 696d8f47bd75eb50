// The row loop for passes that only read: statistics such as histograms over a rectangle.
// It walks the rectangle as KernelRows does (edge repetition, tiles crossed, the abort
// query once per row) and hands each pixel to fn with its image coordinates.
#pragma once

#include "filter_interface/KernelFrame.h"

// fn(x, y, pixel on the working scale) for every pixel of rect, left to right, top to
// bottom. An abort ends the visit with IPM_OK; a missing tile is IPM_OUT_OF_BOUNDS. The
// reader reads a chunk of a row ahead of fn, one plane to an array.
template <class Sample, class Fn>
int KernelVisitRows(ImageBuffer* source, const TileRect& rect, const HostProxy& host, Fn&& fn) {
    using namespace kernel_detail;
    KernelRowReader in;
    if (const int st = in.Open(source, rect); st != IPM_OK) return st;
    WorkingChunk chunk;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        if (host.CheckAbort()) break;
        if (const int st = in.BeginRow(y, rect.x); st != IPM_OK) return st;
        for (int done = 0; done < rect.w; done += kChunk) {
            const int n = rect.w - done < kChunk ? rect.w - done : kChunk;
            const int x0 = rect.x + done;
            ReadChunk<Sample>(in, chunk, n);
            for (int i = 0; i < n; ++i) fn(x0 + i, y, chunk.At(i));
        }
        if (in.Failed()) return IPM_OUT_OF_BOUNDS;
    }
    return IPM_OK;
}
