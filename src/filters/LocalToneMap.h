// The bleach bypass's local tone map: an edge-preserving blur of the image's brightness in
// which each pixel takes the mean brightness of those neighbours whose brightness lies near
// its own. One brightness histogram per cell of 64 x 64 full-size pixels, smoothed along its
// bins, gives each cell's mean for every tonal window; pixels interpolate between the four
// nearest cell centres, get a little noise, and a small Gaussian softens the result.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "filter_interface/HostProxy.h"
#include "filter_interface/KernelAccess.h"
#include "filter_interface/WorkBuffer.h"

// Where the cells lie for one request.
struct ToneMapGeometry {
    int cell = 1;       // G: 64 full-size pixels at the request's scale, at least 1
    int middle = 0;     // G / 2
    TileRect grown{};   // the request grown by 2, clipped to the image: the pixels mapped
    TileRect grid{};    // whole cells around it and one more on each side, clipped
    int columns = 0, rows = 0;

    static ToneMapGeometry For(const TileRect& request, double scale, int imageWidth, int imageHeight);
    int CellOf(int x, int y) const { return (y - grid.y) / cell * columns + (x - grid.x) / cell; }
};

// The histograms of a call: per cell, the count of each brightness bin; Finish turns each
// cell's counts into the mean bin of every tonal window. One grid of cells x bins floats
// serves both steps: the weighted counts and the smoothing are worked a cell at a time in
// rows of their own, so no second grid of that size is made (fresh memory costs a page
// fault per page on every call).
class ToneMapHistograms {
public:
    static constexpr int kBins = 768;

    // Where a coordinate lies along one axis of the grid: its cell (clamped neighbours on
    // either side), and its weight toward the far neighbour, |offset - middle| / G, with the
    // side it lies on. Worked out once per column or row, not at every pixel.
    struct Axis {
        int cell = 0, before = 0, after = 0;  // before/after: the neighbours' cell indices
        bool low = true;                      // offset <= middle: interpolate toward before
        float weight = 0.0f;
    };
    // One per coordinate in [from, from + count) along an axis of `cells` cells starting at origin.
    static std::vector<Axis> Axes(int from, int count, int origin, int cell, int middle, int cells);

    explicit ToneMapHistograms(const ToneMapGeometry& g);
    void Count(int cell, int bin) { grid_[static_cast<std::size_t>(cell) * kBins + static_cast<std::size_t>(bin)] += 1.0f; }
    // Per cell: weights each bin by its index, smooths the weighted and the plain counts
    // along the bins, wide then narrow, and keeps weighted / count; false when the abort
    // query answered true.
    bool Finish(const HostProxy& host);
    // The tone of brightness bin b around the pixel (x, y): the mean bin of its tonal window,
    // interpolated between the four nearest cell centres.
    float MeanBin(int x, int y, int bin) const;
    // The same for a pixel whose column and row axes are known (cells as indices, not offsets).
    float MeanBinAt(const Axis& column, const Axis& row, int bin) const;

private:
    // After Finish: the mean bin, or kNoTone where the smoothed count holds no pixels of
    // that tone (means are never negative).
    static constexpr float kNoTone = -1.0f;
    float At(int cell, int bin) const {
        return grid_[static_cast<std::size_t>(cell) * kBins + static_cast<std::size_t>(bin)];
    }

    const ToneMapGeometry& g_;
    std::vector<float> grid_;  // cell by cell, kBins each
};

// The noise the map adds: 16384 draws of the kernels' generator from state 0, each mod 220,
// the same in every instance and run.
void FillToneMapNoise(std::span<int, 16384> table);

// Brightness bin of a pixel: 1..767.
inline int ToneMapBin(Rgb w) { return (w.r + w.g + w.b) / 3 * 766 / 2047 + 1; }

// The tone-map value of one pixel: its mean bin back on the working scale, with noise of
// 0 to 21.9 added before truncation so that flat areas carry no visible steps.
int ToneMapValue(float meanBin, int noise);

// Start of the noise walk of one row of the grown rectangle: it depends only on the row's
// index there and the rectangle's left edge, so two calls for one rectangle agree.
std::uint32_t ToneMapNoiseStart(int row, int left);

// Fills the tone map into a work buffer over the grown rectangle, then blurs it into
// `blurred`, a work buffer over the request. Samples are read and written at the kernel's
// depth. IPM_NO_MEMORY without a work buffer, else the blur's status. An abort answer stops
// the map where it is and sets *aborted: the caller then renders nothing.
template <class Sample>
int MakeLocalToneMap(const HostProxy& host, ImageBuffer* source, const TileRect& request, double scale,
                     std::span<const int, 16384> noise, ImageBuffer* blurred, bool* aborted) {
    *aborted = false;
    const ToneMapGeometry g = ToneMapGeometry::For(request, scale, source->width, source->height);
    if (g.grown.w <= 0 || g.grown.h <= 0) return IPM_OUT_OF_BOUNDS;  // the request misses the image
    ToneMapHistograms hist(g);
    KernelRowReader in;
    if (const int st = in.Open(source, g.grid); st != IPM_OK) return st;
    for (int y = g.grid.y; y < g.grid.y + g.grid.h; ++y) {
        if ((*aborted = host.CheckAbort())) return IPM_OK;
        if (const int st = in.BeginRow(y, g.grid.x); st != IPM_OK) return st;
        for (int x = g.grid.x; x < g.grid.x + g.grid.w; ++x, in.Next())
            hist.Count(g.CellOf(x, y), ToneMapBin(in.Working<Sample>()));
    }
    if (in.Failed()) return IPM_OUT_OF_BOUNDS;  // a tile the rows crossed was missing
    if ((*aborted = !hist.Finish(host))) return IPM_OK;

    ScopedWorkBuffer map(host);
    if (const int st = map.Make(source, g.grown); st != IPM_OK) return st;
    const std::vector<ToneMapHistograms::Axis> columns =
        ToneMapHistograms::Axes(g.grown.x, g.grown.w, g.grid.x, g.cell, g.middle, g.columns);
    const std::vector<ToneMapHistograms::Axis> rows =
        ToneMapHistograms::Axes(g.grown.y, g.grown.h, g.grid.y, g.cell, g.middle, g.rows);
    {
        KernelRowWriterT<Sample, PlainStore> out;
        if (const int st = out.Open(map.Buffer(), g.grown); st != IPM_OK) return st;
        for (int r = 0; r < g.grown.h; ++r) {
            if ((*aborted = host.CheckAbort())) return IPM_OK;
            const int y = g.grown.y + r;
            if (const int st = in.BeginRow(y, g.grown.x); st != IPM_OK) return st;
            out.MoveTo(g.grown.x, y);
            std::uint32_t n = ToneMapNoiseStart(r, g.grown.x);
            const ToneMapHistograms::Axis& row = rows[static_cast<std::size_t>(r)];
            for (int i = 0; i < g.grown.w; ++i, ++n, in.Next()) {
                if (n >= 16384) n &= 16383;
                const float mean =
                    hist.MeanBinAt(columns[static_cast<std::size_t>(i)], row, ToneMapBin(in.Working<Sample>()));
                const int t = ToneMapValue(mean, noise[n]);
                const Sample s = FromWorking<Sample>(ClampWorking(t));
                out.Put(s, s, s);
            }
        }
        if (in.Failed()) return IPM_OUT_OF_BOUNDS;
    }
    // Sigma 0.6 reaches one pixel, which the grown rectangle covers; at small scales only the
    // centre tap is left and the blur copies.
    TileRect inside = request;
    ClipRectToSize(inside, source->width, source->height);
    return host.GaussianBlur(map.Buffer(), blurred, 0.6 * scale, &inside);
}
