// Local contrast, set apart for shadows, midtones and highlights, then saturation. Each
// pixel's luminance is compared with a smooth reference and the difference is amplified by
// a factor that follows the reference's tone. The reference is an edge-preserving
// histogram blur (per grid cell, the mean luminance of the pixels whose luminance lies near
// the pixel's own, interpolated between cells, dithered and lightly blurred), or, for
// conventional high-pass contrast, a box blur. Panel: TonalContrast.xml.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/HistogramGrid.h"
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/RowVisitor.h"
#include "filter_interface/WorkBuffer.h"

extern const char kTonalContrastXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order
    {"slider1val", -50, 100, 30},  // highlight contrast
    {"slider2val", -50, 100, 30},  // midtone contrast
    {"slider3val", -50, 100, 30},  // shadow contrast
    {"slider4val", -50, 100, 20},  // saturation
    // No control: a saved value is taken as it is (cell sizes beyond the list use 64).
    {"popup", INT_MIN, INT_MAX, 2},       // cell size: 16, 32, 64, 128, 256
    {"popup2", INT_MIN, INT_MAX, 0},      // read, never used
    {"slider1adv", 0, 100, 15},           // protect shadows
    {"slider2adv", 0, 100, 15},           // protect highlights
    {"slider1adv_2", 0, 100, 15},         // twins of the protect sliders; never read
    {"slider2adv_2", 0, 100, 15},
    {"checkbox1", 0, 1, 0},               // conventional high-pass contrast when exactly 1;
                                          // read as stored: a saved 2 stays off
    {"checkbox2", INT_MIN, INT_MAX, 0}};  // read, never used
// Prepare reads the table in its order, less the twins of the protect sliders.
enum Read { kHigh, kMid, kShadow, kSaturation, kCells, kPopup2, kProtectShadows, kProtectHighlights,
            kConventional, kCheckbox2, kReadCount };

constexpr int kNoiseSize = 16384;
constexpr int kBins = 128;
constexpr int kCellSizes[] = {16, 32, 64, 128, 256};

struct Settings {
    int kHigh = 105, kMid = 105, kShadow = 105;  // detail gains, 1/64 at full weight
    int saturation = 20, protectShadows = 15, protectHighlights = 15;
    int cellSize = 64;
    bool conventional = false;
};

inline int Gain(int slider) { return slider + 5 * std::max(slider, 0) / 2; }

// Final pass: the detail Ys - P amplified by the tone weights of the reference P.
struct Contrast {
    const Settings& s;
    Rgb operator()(Rgb in, Rgb ref) const {
        const int ys = (in.r + 2 * in.g + in.b) >> 2;
        const int yb = (ref.r + 2 * ref.g + ref.b) / 4;
        // The protect sliders push the reference away from mid-grey.
        const int p = yb < 1024 ? 1024 + (s.protectShadows + 512) * (yb - 1024) / 512
                                : 1024 + (s.protectHighlights + 256) * (yb - 1024) / 256;
        const int wH = std::max(0, 100 - std::abs(1700 - p) / 6);
        const int wS = std::max(0, 100 - std::abs(400 - p) / 6);
        const int wM = std::max(0, 100 - wS - wH);
        const int k = (wS * s.kShadow + wM * s.kMid + wH * s.kHigh) >> 7;
        const int d = ((ys - p) * k) >> 6;
        const int r1 = in.r + d, g1 = in.g + d, b1 = in.b + d;
        const int lum = (r1 + g1 + b1) / 3;
        auto sat = [&](int c) { return c + (c - lum) * s.saturation / 100; };
        return {sat(r1), sat(g1), sat(b1)};
    }
};

inline int LumBin(Rgb in) { return ((in.r + in.g + in.b) / 3) * 126 / 2047 + 1; }  // 1..127

// The grid of u x u cells over the rectangle G, counted from G's corner, row by row.
struct Grid {
    TileRect g;
    int u = 1, half = 0, across = 1, down = 1;
    int Count() const { return across * down; }
};

// The cells' histograms and what the reference pass reads of them.
// counted: how many pixels of each cell fall in each bin, a cell's bins side by side as the
// pixels are counted. counts and sums (i x count) hold the same bin by bin, bin i of every
// cell side by side, so that smoothing them runs across the cells (with `counted` as its
// scratch once the cells are weighed). Bins hold whole numbers until smoothing (exact in
// float up to 2^24), so the counting order does not matter. Smoothing gives every cell
// SmoothHistogramRow's steps on its bins from the lowest up in one running sum, and every
// later float expression is evaluated in the order written, so a cell's values are the same
// in every request that holds the cell.
// bins: per cell and bin the smoothed count and the quotient sum / count, divided once here
// rather than four times a pixel; a cell's bins side by side again, as the pixels read them.
struct CellTable {
    struct Bin {
        float count, mean;
    };
    int cells = 0;
    std::vector<float> counted, counts, sums, running;
    std::vector<Bin> bins;
    std::vector<int> columnCell;  // the cell of each column of the grid, counted along its row

    void Reset(int n) {
        cells = n;
        const std::size_t size = static_cast<std::size_t>(n) * kBins;
        counted.assign(size, 0.0f);
        counts.resize(size);
        sums.resize(size);
        bins.resize(size);
        running.resize(static_cast<std::size_t>(n));
    }
    float& Count(int cell, int bin) { return counted[static_cast<std::size_t>(cell) * kBins + bin]; }
    // Weighs, smooths and divides the counted cells: one copy of the work for every kernel
    // variant. The host is asked once a cell, as the cells are weighed; a stop leaves the rest
    // with sums of 0.
    [[gnu::noinline]] void Finish(const HostProxy& host) {
        bool stopped = false;
        for (int c = 0; c < cells; ++c) {
            stopped = stopped || host.CheckAbort();
            const float* n = &counted[static_cast<std::size_t>(c) * kBins];
            for (int i = 0; i < kBins; ++i) {
                const std::size_t at = static_cast<std::size_t>(i) * cells + c;
                counts[at] = n[i];
                sums[at] = stopped ? 0.0f : n[i] * static_cast<float>(i);
            }
        }
        Smooth(sums);
        Smooth(counts);
        for (int i = 0; i < kBins; ++i) {
            const float* n = &counts[static_cast<std::size_t>(i) * cells];
            const float* s = &sums[static_cast<std::size_t>(i) * cells];
            for (int c = 0; c < cells; ++c)
                bins[static_cast<std::size_t>(c) * kBins + i] = {n[c], n[c] == 0.0f ? 0.0f : s[c] / n[c]};
        }
    }
    // Twice smoothed: half-widths 12 and then 3.
    void Smooth(std::vector<float>& v) {
        for (const int h : {12, 3}) {
            SmoothHistogramColumns(v.data(), counted.data(), running.data(), cells, kBins, h);
            v.swap(counted);
        }
    }
    std::size_t Bytes() const {
        return (counted.capacity() + counts.capacity() + sums.capacity() + running.capacity()) * sizeof(float) +
               bins.capacity() * sizeof(Bin) + columnCell.capacity() * sizeof(int);
    }
};

// The table as the reference pass reads it: its bins through a pointer held by value, which
// the pass's stores of bytes cannot be taken to change, as they could the table's own.
struct CellBins {
    const CellTable::Bin* bins;
    const CellTable::Bin& At(int cell, int bin) const { return bins[static_cast<std::size_t>(cell) * kBins + bin]; }
    float Mean(int cell, int bin, float fallback) const {
        const CellTable::Bin& b = At(cell, bin);
        return b.count <= 0.0001f ? fallback : b.mean;
    }
};

// The tables of the requests that ended, for the next ones: at the preview's small scales a
// request holds thousands of cells, and memory fresh from the system costs more to touch than
// the counting does. Requests run side by side on the preview's threads; each takes its own.
// A table for very many cells (the smallest cells at a small scale) is not kept.
class CellTables {
public:
    std::unique_ptr<CellTable> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.empty()) return std::make_unique<CellTable>();
        std::unique_ptr<CellTable> t = std::move(spare_.back());
        spare_.pop_back();
        return t;
    }
    void Give(std::unique_ptr<CellTable> t) {
        if (t->Bytes() > kKeptBytes) return;
        std::lock_guard<std::mutex> lock(mutex_);
        spare_.push_back(std::move(t));
    }

private:
    static constexpr std::size_t kKeptBytes = 32 << 20;  // the default cells of a photo up to ~50 MP at 1/8
    std::mutex mutex_;
    std::vector<std::unique_ptr<CellTable>> spare_;
};

// Where a coordinate lies in the grid along one axis: its cell, its offset in the cell, and
// the interpolation weight |offset - half| / u, worked out once per column or row instead
// of dividing by the run-time cell size at every pixel.
struct AxisCell {
    int cell, offset;
    float weight;
};

inline std::vector<AxisCell> AxisCells(int from, int count, int origin, int u, int half) {
    std::vector<AxisCell> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int g = from + i - origin;
        const int p = g % u;
        out[static_cast<std::size_t>(i)] = {g / u, p, std::fabs(static_cast<float>(p - half) / static_cast<float>(u))};
    }
    return out;
}

// Reference pass: per pixel, the mean luminance of its bin interpolated between the centres
// of the four nearest cells, back on the working scale, with a fixed dither.
struct Reference {
    const Grid& grid;
    const CellBins h;
    const int* noise;
    TileRect o;
    const AxisCell* columns;  // one per column of o
    const AxisCell* rows;     // one per row of o
    std::uint32_t n = 0;

    // Inlined into every chunk loop, the short tails too: a call a pixel costs more than the
    // bin look-ups.
    [[gnu::always_inline]] Rgb operator()(int x, int y, Rgb in) {
        const int k = y - o.y;
        if (x == o.x) {  // the dither index restarts on every row
            // k squared wraps as a 32-bit int; past row 46340 it is negative, and so are its remainders.
            const auto k2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(k));
            n = 214013u * static_cast<std::uint32_t>(k2) + static_cast<std::uint32_t>(k2 % 20) +
                static_cast<std::uint32_t>(k2 % 91) + static_cast<std::uint32_t>(o.x);
        }
        if (n >= static_cast<std::uint32_t>(kNoiseSize)) n &= kNoiseSize - 1;
        const int bin = LumBin(in);
        const int lum = (in.r + in.g + in.b) / 3;
        const AxisCell& cx = columns[x - o.x];
        const AxisCell& cy = rows[k];
        const int half = grid.half, across = grid.across;
        const int c0 = cx.cell + cy.cell * across, px = cx.offset, py = cy.offset;
        const CellTable::Bin& b0 = h.At(c0, bin);
        const float own = b0.count == 0.0f ? static_cast<float>(lum) + 0.5f : b0.mean;

        // Neighbours past the grid's edge are the edge cell.
        const int left = cx.cell == 0 ? 0 : -1, right = cx.cell + 1 == across ? 0 : 1;
        const int up = cy.cell == 0 ? 0 : -across, down = cy.cell + 1 == grid.down ? 0 : across;
        int q[4];
        const float fy = cy.weight, fx = cx.weight;
        float wy = fy, wx = fx;
        if (px <= half && py <= half) {
            q[0] = c0 + up + left, q[1] = c0 + up, q[2] = c0 + left, q[3] = c0;
        } else if (px <= half) {
            q[0] = c0 + left, q[1] = c0, q[2] = c0 + down + left, q[3] = c0 + down;
            wy = 1.0f - fy;
        } else if (py <= half) {
            q[0] = c0 + up, q[1] = c0 + up + right, q[2] = c0, q[3] = c0 + right;
            wx = 1.0f - fx;
        } else {
            q[0] = c0, q[1] = c0 + right, q[2] = c0 + down, q[3] = c0 + down + right;
            wy = 1.0f - fy;
            wx = 1.0f - fx;
        }
        float m[4];
        for (int i = 0; i < 4; ++i) m[i] = h.Mean(q[i], bin, own);
        const float a = m[2] * (1.0f - wy) + m[0] * wy;
        const float b = m[1] * wy + m[3] * (1.0f - wy);
        const float v = (1.0f - wx) * b + wx * a;
        // W is formed in double and held as a float; 10 W + 0.5 is then exact in double.
        const auto w = static_cast<float>((static_cast<double>(v) - 1.0) * 2047.0 / 126.0);
        const int value = (noise[n] + static_cast<int>(10.0 * static_cast<double>(w) + 0.5)) / 10;
        ++n;
        return {value, value, value};
    }
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kTonalContrastXml};

}  // namespace

class TonalContrast final : public FilterBase {
public:
    explicit TonalContrast(HostInterface* host) : FilterBase(host, kShape), noise_(kNoiseSize) {
        KernelRandom random;  // the same table in every instance
        random.Seed(0);
        for (int& v : noise_) v = random.Next() % 220;
    }

    // At least 514 pixels: the histogram blur's cells and their neighbours reach far beside
    // the rectangle.
    int GetMargin(int out[2], double scale) override {
        const int m = static_cast<int>(120 * scale);
        out[0] = out[1] = std::max(m, 514);
        return IPM_OK;
    }
    // "popup2" never changes the rendering. Saturation always does, in both modes.
    int AffectsRendering(RenderQuery* q) override {
        FilterBase::AffectsRendering(q);
        if (!settings_.conventional && q->name != nullptr && std::strcmp(q->name, "popup2") == 0) q->result = 0;
        return IPM_OK;
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int v[kReadCount];
        const auto table = std::span(kParams);  // the twins stand between kProtectHighlights and kConventional
        if (const int st = ReadParams(host_, table.first(kConventional), v); st != IPM_OK) return st;
        if (const int st = ReadParams(host_, table.subspan(kConventional + 2), v + kConventional, {0}); st != IPM_OK)
            return st;
        Settings s;
        s.kHigh = Gain(v[kHigh]);
        s.kMid = Gain(v[kMid]);
        s.kShadow = Gain(v[kShadow]);
        s.saturation = v[kSaturation];
        s.protectShadows = v[kProtectShadows];
        s.protectHighlights = v[kProtectHighlights];
        s.cellSize = v[kCells] >= 0 && v[kCells] < 5 ? kCellSizes[v[kCells]] : 64;
        s.conventional = v[kConventional] == 1;
        settings_ = s;
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) { return Render<decltype(variant)>(*rq); });
    }

private:
    template <class V>
    int Render(const ProcessRequest& rq) const {
        if (rq.rect.w <= 0 || rq.rect.h <= 0) return IPM_OK;  // nothing to write
        ScopedWorkBuffer work(host_);
        if (const int st = work.Make(rq.source, rq.rect); st != IPM_OK) return st;
        const int st = settings_.conventional
                           ? host_.BoxBlur(rq.source, work.Buffer(), 40 * rq.scale, &rq.rect)
                           : HistogramBlur<V>(rq, work.Buffer());
        if (st != IPM_OK) return st;
        KernelRowReader ref;
        if (const int r = ref.Open(work.Buffer(), rq.rect); r != IPM_OK) return r;
        return KernelRows<V>(rq, host_, Contrast{settings_}, ref);
    }

    // The edge-preserving reference luminance over the rectangle, written into work.
    template <class V>
    int HistogramBlur(const ProcessRequest& rq, ImageBuffer* work) const {
        using Sample = typename V::Sample;
        ImageBuffer* src = rq.source;
        Grid grid;
        // A cell of less than one pixel (tiny preview scales) would divide by zero.
        grid.u = std::max(1, static_cast<int>(settings_.cellSize * rq.scale));
        grid.half = grid.u / 2;
        const int u = grid.u;
        TileRect o{rq.rect.x - 2, rq.rect.y - 2, rq.rect.w + 4, rq.rect.h + 4};
        ClipRectToSize(o, src->width, src->height);
        if (o.w <= 0 || o.h <= 0) return IPM_OUT_OF_BOUNDS;  // the rectangle lies outside the image
        // Whole cells aligned on the image, one more on every side than the grown rectangle needs.
        grid.g = {o.x / u * u - u, o.y / u * u - u, u * ((o.w + o.x % u + u - 1) / u + 2),
                  u * ((o.h + o.y % u + u - 1) / u + 2)};
        ClipRectToSize(grid.g, src->width, src->height);
        grid.across = (grid.g.w + u - 1) / u;
        grid.down = (grid.g.h + u - 1) / u;

        struct Lent {
            CellTables& pool;
            std::unique_ptr<CellTable> table;
            ~Lent() { pool.Give(std::move(table)); }
        } lent{tables_, tables_.Take()};
        CellTable& h = *lent.table;
        h.Reset(grid.Count());
        // The cell of each column once; the row's first cell once per row.
        h.columnCell.resize(static_cast<std::size_t>(grid.g.w));
        for (int i = 0; i < grid.g.w; ++i) h.columnCell[static_cast<std::size_t>(i)] = i / u;
        int rowY = INT_MIN, rowCell = 0;
        auto count = [&](int x, int y, Rgb in) {
            if (y != rowY) rowY = y, rowCell = (y - grid.g.y) / u * grid.across;
            h.Count(rowCell + h.columnCell[static_cast<std::size_t>(x - grid.g.x)], LumBin(in)) += 1.0f;
        };
        if (const int st = KernelVisitRows<Sample>(src, grid.g, host_, count); st != IPM_OK) return st;
        h.Finish(host_);

        ScopedWorkBuffer lum(host_);
        if (const int st = lum.Make(src, o); st != IPM_OK) return st;
        const ProcessRequest pass{src, lum.Buffer(), o, rq.scale, rq.mode, 0};
        const std::vector<AxisCell> columns = AxisCells(o.x, o.w, grid.g.x, u, grid.half);
        const std::vector<AxisCell> rows = AxisCells(o.y, o.h, grid.g.y, u, grid.half);
        const Reference reference{grid, CellBins{h.bins.data()}, noise_.data(), o, columns.data(), rows.data()};
        if (const int st = KernelRowsAt<V>(pass, host_, reference); st != IPM_OK)
            return st;
        return host_.GaussianBlur(lum.Buffer(), work, 0.7 * rq.scale, &rq.rect);
    }

    std::vector<int> noise_;
    Settings settings_{};
    mutable CellTables tables_;
};

static const FilterRegistrar kRegistration{{"tlv3::TonalContrast", "@qelTV.filtername.TonalContrast"},
                                           Create<TonalContrast>, kParams};
