#include "filters/LocalToneMap.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/HistogramGrid.h"
#include "filter_interface/KernelFrame.h"

namespace {

constexpr int kFullSizeCell = 64;
constexpr float kEmpty = 0.0001f;  // a count at or below this holds no pixels of that tone
constexpr int kWide = 300 / 2, kNarrow = 75 / 2;  // half-widths of the two smoothing passes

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
    : g_(g),
      rowSize_(static_cast<std::size_t>((g.columns + kLanes - 1) / kLanes) * kGroupSize),
      // The largest weighted sum of a cell, cell x cell pixels in bin 767, must add up exactly.
      exact_(static_cast<double>(g.cell) * g.cell * (kBins - 1) < 16777216.0),
      counts_(rowSize_),
      means_(3 * rowSize_) {}

bool ToneMapHistograms::FinishRow(int row, const HostProxy& host) {
    const bool plain = !exact_ || KernelLevel() == kImplAnsiC;
    float* means = means_.data() + static_cast<std::size_t>(row % 3) * rowSize_;
    for (std::size_t at = 0; at < rowSize_; at += kGroupSize) {
        if (host.CheckAbort()) return false;
        if (plain) FinishGroupPlain(&counts_[at], means + at);
        else FinishGroupSse(&counts_[at], means + at);
    }
    std::memset(counts_.data(), 0, counts_.size() * sizeof(std::int32_t));
    return true;
}

void ToneMapHistograms::FinishGroupPlain(const std::int32_t* counts, float* means) {
    std::vector<float> bins(kBins), weighted(kBins), count(kBins), scratch(kBins);
    for (int lane = 0; lane < kLanes; ++lane) {
        for (int k = 0; k < kBins; ++k) bins[k] = static_cast<float>(counts[k * kLanes + lane]);
        for (int k = 0; k < kBins; ++k) weighted[k] = bins[k] * static_cast<float>(k);
        // Wide, then narrow: weighted / count becomes the mean bin of a tonal window.
        SmoothHistogramRow(weighted.data(), scratch.data(), kBins, kWide);
        SmoothHistogramRow(scratch.data(), weighted.data(), kBins, kNarrow);
        SmoothHistogramRow(bins.data(), scratch.data(), kBins, kWide);
        SmoothHistogramRow(scratch.data(), count.data(), kBins, kNarrow);
        for (int k = 0; k < kBins; ++k)
            means[k * kLanes + lane] = count[k] > kEmpty ? weighted[k] / count[k] : kNoTone;
    }
}

// The plain finish, four cells a vector, each operation the one the plain row makes. The wide
// pass sums whole numbers below 2^24, exact in any order, so it slides integer counts; the
// narrow pass adds the rounded means in the plain order, operation for operation.
void ToneMapHistograms::FinishGroupSse(const std::int32_t* counts, float* means) {
    alignas(16) float wideWeighted[kGroupSize], wideCount[kGroupSize];
    const auto* c = reinterpret_cast<const __m128i*>(counts);
    auto countAt = [&](int k) { return _mm_loadu_si128(c + k); };
    auto weightAt = [&](int k) { return _mm_mul_ps(_mm_cvtepi32_ps(countAt(k)), _mm_set1_ps(static_cast<float>(k))); };
    {
        __m128i n = _mm_setzero_si128();
        __m128 w = _mm_setzero_ps();
        int size = 0;
        for (int i = 0; i < kWide; ++i, ++size) {
            n = _mm_add_epi32(n, countAt(i));
            w = _mm_add_ps(w, weightAt(i));
        }
        for (int l = 0; l < kBins; ++l) {
            if (kBins - l >= kWide) {
                if (l - kWide >= 0) {
                    n = _mm_sub_epi32(n, countAt(l - kWide));
                    w = _mm_sub_ps(w, weightAt(l - kWide));
                    --size;
                }
                if (l + kWide < kBins) {
                    n = _mm_add_epi32(n, countAt(l + kWide));
                    w = _mm_add_ps(w, weightAt(l + kWide));
                    ++size;
                }
            }
            const __m128 d = _mm_set1_ps(static_cast<float>(size));
            _mm_store_ps(wideWeighted + l * kLanes, _mm_div_ps(w, d));
            _mm_store_ps(wideCount + l * kLanes, _mm_div_ps(_mm_cvtepi32_ps(n), d));
        }
    }
    __m128 w = _mm_setzero_ps(), n = _mm_setzero_ps();
    float size = 0.0f;
    auto at = [](const float* p, int k) { return _mm_load_ps(p + k * kLanes); };
    for (int i = 0; i < kNarrow; ++i) {
        w = _mm_add_ps(w, at(wideWeighted, i));
        n = _mm_add_ps(n, at(wideCount, i));
        size += 1.0f;
    }
    const __m128 zero = _mm_setzero_ps(), empty = _mm_set1_ps(kEmpty), none = _mm_set1_ps(kNoTone);
    for (int l = 0; l < kBins; ++l) {
        if (kBins - l >= kNarrow) {
            if (l - kNarrow >= 0) {
                w = _mm_sub_ps(w, at(wideWeighted, l - kNarrow));
                n = _mm_sub_ps(n, at(wideCount, l - kNarrow));
                size -= 1.0f;
            }
            if (l + kNarrow < kBins) {
                w = _mm_add_ps(w, at(wideWeighted, l + kNarrow));
                n = _mm_add_ps(n, at(wideCount, l + kNarrow));
                size += 1.0f;
            }
            // A tiny negative sum left by cancellation becomes +0, as in the plain row.
            w = _mm_andnot_ps(_mm_cmplt_ps(w, zero), w);
            n = _mm_andnot_ps(_mm_cmplt_ps(n, zero), n);
        }
        const __m128 d = _mm_set1_ps(size);
        const __m128 weighted = _mm_div_ps(w, d), count = _mm_div_ps(n, d);
        const __m128 held = _mm_cmpgt_ps(count, empty);
        const __m128 mean = _mm_div_ps(weighted, count);
        _mm_storeu_ps(means + l * kLanes, _mm_or_ps(_mm_and_ps(held, mean), _mm_andnot_ps(held, none)));
    }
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

float ToneMapHistograms::MeanBinAt(const Axis& column, const Axis& row, int bin) const {
    auto at = [&](int c, int r) { return RowMeans(r)[Slot(c, bin)]; };  // both already clamped
    const float own = at(ClampIndex(column.cell, g_.columns - 1), ClampIndex(row.cell, g_.rows - 1));
    // Only an incomplete count leaves the own cell without the pixel's tone; its own bin
    // is then the best guess.
    const float v = own != kNoTone ? own : static_cast<float>(bin);
    auto neighbour = [&](int c, int r) {
        const float b = at(c, r);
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
