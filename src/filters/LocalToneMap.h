// The bleach bypass's local tone map: an edge-preserving blur of the image's brightness in
// which each pixel takes the mean brightness of those neighbours whose brightness lies near
// its own. One brightness histogram per cell of 64 x 64 full-size pixels, smoothed along its
// bins, gives each cell's mean for every tonal window; pixels interpolate between the four
// nearest cell centres, get a little noise, and a small Gaussian softens the result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/HistogramGrid.h"
#include "core/WorkArray.h"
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
};

// The histograms of a call, one row of cells at a time: the counts of the row being read,
// and the means of the last three rows finished (a pixel reads its own cell row and the
// ones above and below). Rows of the whole grid would take cells x 768 floats (19 MB at
// 1/8 of a 24-megapixel image) of fresh memory, zeroed and faulted in on every call; a row
// stays in the caches. Cells are kept four to a group, the group's bins interleaved
// (bin-major, one lane per cell), so one vector holds the same bin of four cells.
class ToneMapHistograms {
public:
    static constexpr int kBins = 768;
    static constexpr int kLanes = 4;  // cells per group
    static constexpr int kGroupSize = kBins * kLanes;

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
    // Counts one pixel of the row being read into the cell of grid column `column`.
    void Count(int column, int bin) { counts_[Slot(column, bin)] += 1; }
    // Turns the counts read into the means of cell row `row` (the next one) and clears them
    // for the next row; false when the abort query answered true.
    bool FinishRow(int row, const HostProxy& host);
    // The tone of brightness bin b around a pixel whose column and row axes are known: the
    // mean bin of its tonal window, interpolated between the four nearest cell centres. The
    // rows row.before .. row.after must be the last three finished, or fewer.
    float MeanBinAt(const Axis& column, const Axis& row, int bin) const;

    // Per cell of one group: weights each bin by its index, smooths the weighted and the plain
    // counts along the bins, wide then narrow, and keeps weighted / count, or kNoTone where
    // the smoothed count holds no pixels of that tone. Both give the same bits; the plain one
    // is the reference, the SSE one needs each cell's weighted sum below 2^24 (whole numbers
    // then add up exactly in any order).
    static void FinishGroupPlain(const std::int32_t* counts, float* means);
    static void FinishGroupSse(const std::int32_t* counts, float* means);
    // After finishing: no pixels of that tone (means are never negative).
    static constexpr float kNoTone = -1.0f;

private:
    static std::size_t Slot(int column, int bin) {
        return static_cast<std::size_t>(column / kLanes) * kGroupSize + static_cast<std::size_t>(bin) * kLanes +
               static_cast<std::size_t>(column % kLanes);
    }
    const float* RowMeans(int row) const { return means_.data() + static_cast<std::size_t>(row % 3) * rowSize_; }

    const ToneMapGeometry& g_;
    std::size_t rowSize_ = 0;  // groups x kGroupSize
    bool exact_ = true;        // the SSE finish gives the plain one's bits at this cell size
    // In work memory: the pool's pages when the thread has one, not fresh ones.
    WorkArray<std::int32_t> counts_;
    WorkArray<float> means_;  // three rows of cells, row r at r % 3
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
    ScopedWorkBuffer map(host);
    if (const int st = map.Make(source, g.grown); st != IPM_OK) return st;
    const std::vector<ToneMapHistograms::Axis> columns =
        ToneMapHistograms::Axes(g.grown.x, g.grown.w, g.grid.x, g.cell, g.middle, g.columns);
    const std::vector<ToneMapHistograms::Axis> rows =
        ToneMapHistograms::Axes(g.grown.y, g.grown.h, g.grid.y, g.cell, g.middle, g.rows);
    std::vector<int> columnCell(static_cast<std::size_t>(g.grid.w));  // grid column of each pixel column
    for (int i = 0; i < g.grid.w; ++i) columnCell[static_cast<std::size_t>(i)] = i / g.cell;
    constexpr int kRun = KernelRowReader::kWholeRun;
    int red[kRun], green[kRun], blue[kRun];
    // Reads the pixels of cell row `row` into the counts, then finishes the row.
    auto countRow = [&](int row) {
        const int top = g.grid.y + row * g.cell, bottom = std::min(top + g.cell, g.grid.y + g.grid.h);
        for (int y = top; y < bottom; ++y) {
            if ((*aborted = host.CheckAbort())) return IPM_OK;
            if (const int st = in.BeginRow(y, g.grid.x); st != IPM_OK) return st;
            for (int x = 0; x < g.grid.w; x += kRun) {
                const int n = std::min(kRun, g.grid.w - x);
                in.ReadWorking<Sample>(red, green, blue, n);
                for (int i = 0; i < n; ++i)
                    hist.Count(columnCell[static_cast<std::size_t>(x + i)], ToneMapBin({red[i], green[i], blue[i]}));
            }
        }
        if (in.Failed()) return IPM_OUT_OF_BOUNDS;  // a tile the rows crossed was missing
        *aborted = !hist.FinishRow(row, host);
        return IPM_OK;
    };
    {
        KernelRowWriterT<Sample, PlainStore> out;
        if (const int st = out.Open(map.Buffer(), g.grown); st != IPM_OK) return st;
        int finished = -1;  // the last cell row finished
        for (int r = 0; r < g.grown.h; ++r) {
            const ToneMapHistograms::Axis& row = rows[static_cast<std::size_t>(r)];
            while (finished < row.after) {
                if (const int st = countRow(++finished); st != IPM_OK || *aborted) return st;
            }
            if ((*aborted = host.CheckAbort())) return IPM_OK;
            const int y = g.grown.y + r;
            if (const int st = in.BeginRow(y, g.grown.x); st != IPM_OK) return st;
            out.MoveTo(g.grown.x, y);
            std::uint32_t n = ToneMapNoiseStart(r, g.grown.x);
            for (int x = 0; x < g.grown.w; x += kRun) {
                const int count = std::min(kRun, g.grown.w - x);
                in.ReadWorking<Sample>(red, green, blue, count);
                for (int i = 0; i < count; ++i, ++n) {
                    if (n >= 16384) n &= 16383;
                    const float mean = hist.MeanBinAt(columns[static_cast<std::size_t>(x + i)], row,
                                                      ToneMapBin({red[i], green[i], blue[i]}));
                    const int t = ToneMapValue(mean, noise[n]);
                    const Sample s = FromWorking<Sample>(ClampWorking(t));
                    out.Put(s, s, s);
                }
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
