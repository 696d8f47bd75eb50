#include "filters/LocalToneMap.h"

#include <cstdlib>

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

ToneMapHistograms::ToneMapHistograms(const ToneMapGeometry& g) : g_(g) {
    for (HistogramGrid* grid : {&weighted_, &count_}) {
        grid->rowCount = g.columns * g.rows;
        grid->binCount = kBins;
        grid->Reset();
    }
}

bool ToneMapHistograms::Finish(const HostProxy& host) {
    for (HistogramGridRow& row : weighted_.rows) {
        if (host.CheckAbort()) return false;
        for (int k = 0; k < kBins; ++k) row.bins[k] *= static_cast<float>(k);
    }
    // Wide, then narrow: weighted / count becomes the mean bin of a tonal window.
    weighted_.Smooth(300);
    weighted_.Smooth(75);
    count_.Smooth(300);
    count_.Smooth(75);
    return true;
}

float ToneMapHistograms::MeanBin(int x, int y, int bin) const {
    const int i = x - g_.grid.x, j = y - g_.grid.y, G = g_.cell, M = g_.middle;
    const int col = i / G, row = j / G, fx = i % G, fy = j % G;
    auto cellAt = [&](int dc, int dr) {  // neighbours past the grid's edge are the edge cell
        return ClampIndex(row + dr, g_.rows - 1) * g_.columns + ClampIndex(col + dc, g_.columns - 1);
    };
    auto count = [&](int cell) { return count_.rows[cell].bins[bin]; };
    auto mean = [&](int cell) { return weighted_.rows[cell].bins[bin] / count_.rows[cell].bins[bin]; };
    const int own = cellAt(0, 0);
    // Only an incomplete count leaves the own cell without the pixel's tone; its own bin
    // is then the best guess.
    const float v = count(own) > kEmpty ? mean(own) : static_cast<float>(bin);
    auto neighbour = [&](int dc, int dr) {
        const int cell = cellAt(dc, dr);
        return count(cell) > kEmpty ? mean(cell) : v;  // no similar tones there: no pull
    };
    const float ax = static_cast<float>(std::abs(fx - M)) / static_cast<float>(G);
    const float ay = static_cast<float>(std::abs(fy - M)) / static_cast<float>(G);
    // Bilinear between the four nearest cell centres: a, b' share one column, c', d the other.
    // The weights and the sums are worked in double; only P, Q and V are kept as floats.
    const int dx = fx <= M ? -1 : 1, dy = fy <= M ? -1 : 1;
    float a, b, c, d;
    double wy, wx;
    if (dx < 0 && dy < 0) {
        a = neighbour(-1, -1), b = neighbour(-1, 0), c = neighbour(0, -1), d = v, wy = ay, wx = ax;
    } else if (dx < 0) {
        a = neighbour(-1, 0), b = neighbour(-1, 1), c = v, d = neighbour(0, 1), wy = 1.0 - ay, wx = ax;
    } else if (dy < 0) {
        a = neighbour(0, -1), b = v, c = neighbour(1, -1), d = neighbour(1, 0), wy = ay, wx = 1.0 - ax;
    } else {
        a = v, b = neighbour(0, 1), c = neighbour(1, 0), d = neighbour(1, 1), wy = 1.0 - ay, wx = 1.0 - ax;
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
