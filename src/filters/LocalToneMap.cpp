#include "filters/LocalToneMap.h"

#include <cstdlib>

#include "core/HistogramGrid.h"

namespace {

constexpr int kFullSizeCell = 64;
constexpr float kEmpty = 0.0001f;  // a count at or below this holds no pixels of that tone

// Whole cells of size g around [x, x + w), one more on each side: the grid origin and width.
void CellSpan(int x, int w, int g, int* gx, int* gw) {
    const int first = x / g * g;
    *gx = first - g;
    *gw = (x + w - first + g - 1) / g * g + 2 * g;
}

int ClampIndex(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }

}  // namespace

ToneMapGeometry ToneMapGeometry::For(const TileRect& request, double scale, int imageWidth, int imageHeight) {
    ToneMapGeometry g;
    // Below 1/64 the cells would vanish; a cell of one pixel keeps the arithmetic defined.
    g.cell = static_cast<int>(kFullSizeCell * scale);
    if (g.cell < 1) g.cell = 1;
    g.middle = g.cell / 2;
    g.grown = request;
    InflateRect(g.grown, 2, 2);
    ClipRectToSize(g.grown, imageWidth, imageHeight);
    CellSpan(g.grown.x, g.grown.w, g.cell, &g.grid.x, &g.grid.w);
    CellSpan(g.grown.y, g.grown.h, g.cell, &g.grid.y, &g.grid.h);
    ClipRectToSize(g.grid, imageWidth, imageHeight);
    g.columns = (g.grid.w + g.cell - 1) / g.cell;
    g.rows = (g.grid.h + g.cell - 1) / g.cell;
    return g;
}

ToneMapHistograms::ToneMapHistograms(const ToneMapGeometry& g)
    : g_(g), grid_(static_cast<std::size_t>(g.columns * g.rows) * kBins, 0.0f) {}

bool ToneMapHistograms::Finish(const HostProxy& host) {
    std::vector<float> weighted(kBins), count(kBins), scratch(kBins);
    const std::size_t cells = grid_.size() / kBins;
    for (std::size_t c = 0; c < cells; ++c) {
        if (host.CheckAbort()) return false;
        float* bins = &grid_[c * kBins];
        for (int k = 0; k < kBins; ++k) weighted[k] = bins[k] * static_cast<float>(k);
        // Wide, then narrow: weighted / count becomes the mean bin of a tonal window.
        SmoothHistogramRow(weighted.data(), scratch.data(), kBins, 300 / 2);
        SmoothHistogramRow(scratch.data(), weighted.data(), kBins, 75 / 2);
        SmoothHistogramRow(bins, scratch.data(), kBins, 300 / 2);
        SmoothHistogramRow(scratch.data(), count.data(), kBins, 75 / 2);
        for (int k = 0; k < kBins; ++k) bins[k] = count[k] > kEmpty ? weighted[k] / count[k] : kNoTone;
    }
    return true;
}

std::vector<ToneMapHistograms::Axis> ToneMapHistograms::Axes(int from, int count, int origin, int cell, int middle,
                                                             int cells) {
    std::vector<Axis> out(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const int p = from + i - origin, c = p / cell, f = p % cell;
        Axis& a = out[static_cast<std::size_t>(i)];
        a.cell = c;
        a.before = ClampIndex(c - 1, cells - 1);
        a.after = ClampIndex(c + 1, cells - 1);
        a.low = f <= middle;
        a.weight = static_cast<float>(std::abs(f - middle)) / static_cast<float>(cell);
    }
    return out;
}

float ToneMapHistograms::MeanBin(int x, int y, int bin) const {
    const Axis column = Axes(x, 1, g_.grid.x, g_.cell, g_.middle, g_.columns)[0];
    const Axis row = Axes(y, 1, g_.grid.y, g_.cell, g_.middle, g_.rows)[0];
    return MeanBinAt(column, row, bin);
}

float ToneMapHistograms::MeanBinAt(const Axis& column, const Axis& row, int bin) const {
    const int columns = g_.columns;
    auto cellAt = [&](int c, int r) { return r * columns + c; };  // both already clamped
    const float own = At(cellAt(ClampIndex(column.cell, columns - 1), ClampIndex(row.cell, g_.rows - 1)), bin);
    // Only an incomplete count leaves the own cell without the pixel's tone; its own bin
    // is then the best guess.
    const float v = own != kNoTone ? own : static_cast<float>(bin);
    auto neighbour = [&](int c, int r) {
        const float b = At(cellAt(c, r), bin);
        return b != kNoTone ? b : v;  // no similar tones there: no pull
    };
    const double ax = column.weight, ay = row.weight;
    // Bilinear between the four nearest cell centres: a, b' share one column, c', d the other.
    // The weights and the sums are worked in double; only P, Q and V are kept as floats.
    const int col = column.cell, rw = row.cell, left = column.before, right = column.after;
    const int up = row.before, down = row.after;
    float a, b, c, d;
    double wy, wx;
    if (column.low && row.low) {
        a = neighbour(left, up), b = neighbour(left, rw), c = neighbour(col, up), d = v, wy = ay, wx = ax;
    } else if (column.low) {
        a = neighbour(left, rw), b = neighbour(left, down), c = v, d = neighbour(col, down), wy = 1.0 - ay, wx = ax;
    } else if (row.low) {
        a = neighbour(col, up), b = v, c = neighbour(right, up), d = neighbour(right, rw), wy = ay, wx = 1.0 - ax;
    } else {
        a = v, b = neighbour(col, down), c = neighbour(right, rw), d = neighbour(right, down), wy = 1.0 - ay,
        wx = 1.0 - ax;
    }
    const float p = static_cast<float>(a * wy + b * (1 - wy));
    const float q = static_cast<float>(c * wy + d * (1 - wy));
    return static_cast<float>((1 - wx) * q + wx * p);
}

void FillToneMapNoise(std::span<int, 16384> table) {
    KernelRandom random;
    for (int& n : table) n = random.Next() % 220;
}

int ToneMapValue(float meanBin, int noise) {
    // The bin back on the working scale, worked in double and kept as a float; the tenths
    // are taken from that float in double, as a float product could round up to a half.
    const float f = static_cast<float>((static_cast<double>(meanBin) - 1) * 2047 / 766);
    const int k = static_cast<int>(static_cast<double>(f) * 10 + 0.5);
    return (k + noise) / 10;
}

std::uint32_t ToneMapNoiseStart(int row, int left) {
    // Wraps modulo 2^32; the remainders take the sign of the wrapped square.
    const std::uint32_t square = static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(row);
    const auto s = static_cast<std::int32_t>(square);
    return 214013u * square + static_cast<std::uint32_t>(s % 20) + static_cast<std::uint32_t>(s % 91) +
           static_cast<std::uint32_t>(left);
}
