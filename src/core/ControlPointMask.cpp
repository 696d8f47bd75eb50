#include "core/ControlPointMask.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "core/BlurSupport.h"
#include "core/ImplementationLevel.h"
#include "core/WorkMemoryPool.h"

namespace {

// The base strength counts as a pseudo-point of this weight.
constexpr float kBaseWeight = 25.0f;
// Grow margin and smoothing radii at full size; all scale with the buffer.
constexpr double kMaskMargin = 24.0;
constexpr double kFirstSmoothRadius = 6.0;
constexpr double kSecondSmoothRadius = 18.0;
// Numerator of the radius factor: with the region's half perimeter it sets a point's reach.
constexpr double kReachScale = 1536000000.0;
// Above this size a point's reach grows to the whole region at size 1.
constexpr float kWideSize = 0.92f;
// Smoothing changes a merge passes unchanged: 3 of 255, the same share (1 %) of 65535.
constexpr int kMergeThreshold8 = 3;
constexpr int kMergeThreshold16 = 655;

template <int Bytes>
constexpr int kFullScale = Bytes == 1 ? 255 : 65535;

// The engine's levels differ in their readers and lanes, not in how they store: the mask
// and its temporary are read again at once, so non-temporal stores (which wait on memory)
// would only slow them. Every store writes the same bytes.
template <class Level>
struct CachedStores : Level {
    template <int Bytes, int Planes>
    using Writer = RowWriterT<Bytes, Planes, WriterStore::kPlain>;
};

// v clamped to 0 .. max; the clamp happens before the conversion, so no value can overflow it.
int ClampToMax(double v, int max) {
    if (!(v > 0.0)) return 0;
    if (v >= max) return max;
    return static_cast<int>(v);
}

struct ColorCoordinates {
    int L, Ca, Cb;
};
ColorCoordinates ToColorCoordinates(int R, int G, int B) { return {(R + G + B) / 2, 2 * (G - R), G - B}; }

// Sample width of a three-plane image depth, 0 for any other.
int ColorSampleBytes(int bitsPerPixel) { return bitsPerPixel == 24 ? 1 : bitsPerPixel == 48 ? 2 : 0; }

bool InsideImage(const ImageBuffer* b, const TileRect& r) {
    return r.x >= 0 && r.y >= 0 && r.w <= b->width - r.x && r.h <= b->height - r.y;
}

float RawWeightedStrength(const PreparedMaskPoint* points, int count, float base, float x, float y,
                          const ColorCoordinates& c, const float* falloff) {
    float sumW = kBaseWeight;
    float sumWO = kBaseWeight * base;
    for (int i = 0; i < count; ++i) {
        const PreparedMaskPoint& p = points[i];
        const float dx = x - p.px, dy = y - p.py;
        const float dist = std::sqrt(dx * dx + dy * dy);
        const double v = static_cast<double>(dist) * p.radiusFactor +
                         static_cast<double>(kMaskColorWeights[0]) * std::abs(c.L - p.L) +
                         static_cast<double>(kMaskColorWeights[1]) * std::abs(c.Ca - p.Ca) +
                         static_cast<double>(kMaskColorWeights[2]) * std::abs(c.Cb - p.Cb);
        const float w = falloff[FalloffIndex(v)];
        sumW += w;
        sumWO += w * p.opacity;
    }
    return sumWO / sumW;
}

// ---- The stages, one body per sample width (1: 8-bit mask, 2: 16-bit mask) ----

template <class Level, int Bytes>
void FillMask(ImageBuffer* mask, const TileRect& rect, float baseStrength) {
    const auto v = static_cast<unsigned>(ClampToMax(static_cast<double>(baseStrength) * kFullScale<Bytes>,
                                                    kFullScale<Bytes>));
    typename Level::template Writer<Bytes, 1> out;
    out.Open(mask, rect);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        out.MoveTo(rect.x, y);
        for (int i = 0; i < rect.w; ++i, out.Next()) {
            if constexpr (Bytes == 1) out.Set8(v);
            else out.Set16(v);
        }
    }
}

// Four neighbouring pixels of one row at once: every lane does exactly the operations of
// RawWeightedStrength (single-precision distance, double-precision measure, single-precision
// sums in point order), so the samples are the same bits.
void RawWeightedStrength4(const PreparedMaskPoint* points, int count, float base, int x, float y, const int* L,
                          const int* Ca, const int* Cb, const float* falloff, float out[4]) {
    const __m128 xs = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(L));
    const __m128i ca = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Ca));
    const __m128i cb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Cb));
    const __m128d end = _mm_set1_pd(static_cast<double>(MaskFalloffTable::kSize - 1) * 32768.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128i last = _mm_set1_epi32(MaskFalloffTable::kSize - 1), one = _mm_set1_epi32(1);
    // |d| in 32-bit lanes, then as doubles: the low two lanes and the high two.
    auto absLanes = [](__m128i d) {
        const __m128i sign = _mm_srai_epi32(d, 31);
        return _mm_sub_epi32(_mm_xor_si128(d, sign), sign);
    };
    auto high = [](__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)); };
    // Lanes 0 and 1 of a 64-bit compare mask as two 32-bit lanes.
    auto narrow = [](__m128d m) { return _mm_shuffle_epi32(_mm_castpd_si128(m), _MM_SHUFFLE(3, 3, 2, 0)); };
    __m128 sumW = _mm_set1_ps(kBaseWeight);
    __m128 sumWO = _mm_set1_ps(kBaseWeight * base);
    for (int i = 0; i < count; ++i) {
        const PreparedMaskPoint& p = points[i];
        const __m128 dx = _mm_sub_ps(xs, _mm_set1_ps(p.px));
        const float dyf = y - p.py;
        const __m128 dy = _mm_set1_ps(dyf);
        const __m128 dist = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
        const __m128d k = _mm_set1_pd(static_cast<double>(p.radiusFactor));
        const __m128i dL = absLanes(_mm_sub_epi32(l, _mm_set1_epi32(p.L)));
        const __m128i dCa = absLanes(_mm_sub_epi32(ca, _mm_set1_epi32(p.Ca)));
        const __m128i dCb = absLanes(_mm_sub_epi32(cb, _mm_set1_epi32(p.Cb)));
        __m128i index[2];
        for (int half = 0; half < 2; ++half) {
            const __m128 d = half == 0 ? dist : _mm_movehl_ps(dist, dist);
            const __m128i a = half == 0 ? dL : high(dL), b = half == 0 ? dCa : high(dCa), c = half == 0 ? dCb : high(dCb);
            __m128d v = _mm_mul_pd(_mm_cvtps_pd(d), k);
            v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(static_cast<double>(kMaskColorWeights[0])), _mm_cvtepi32_pd(a)));
            v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(static_cast<double>(kMaskColorWeights[1])), _mm_cvtepi32_pd(b)));
            v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(static_cast<double>(kMaskColorWeights[2])), _mm_cvtepi32_pd(c)));
            const __m128i past = narrow(_mm_cmpnlt_pd(v, end));  // also NaN
            const __m128i below = narrow(_mm_cmplt_pd(v, zero));
            // Lanes past the end or below 0 convert to the integer indefinite; the masks replace them.
            __m128i idx = _mm_add_epi32(_mm_srai_epi32(_mm_cvttpd_epi32(v), 15), one);
            idx = _mm_or_si128(_mm_andnot_si128(past, idx), _mm_and_si128(past, last));
            idx = _mm_or_si128(_mm_andnot_si128(below, idx), _mm_and_si128(below, one));
            index[half] = idx;
        }
        alignas(16) int idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_unpacklo_epi64(index[0], index[1]));
        const __m128 w = _mm_setr_ps(falloff[idx[0]], falloff[idx[1]], falloff[idx[2]], falloff[idx[3]]);
        sumW = _mm_add_ps(sumW, w);
        sumWO = _mm_add_ps(sumWO, _mm_mul_ps(w, _mm_set1_ps(p.opacity)));
    }
    _mm_storeu_ps(out, _mm_div_ps(sumWO, sumW));
}

// The falloff index (before the + 1) of four pixels: the distance measure as
// RawWeightedStrength forms it, clamped so that a NaN or far measure takes the last entry
// and a negative one the first, as FalloffIndex does.
__attribute__((target("avx2"), always_inline)) inline __m128i FalloffIndex4(double radiusFactor, __m128 dist,
                                                                            __m128i dL, __m128i dCa, __m128i dCb) {
    const __m256d hi = _mm256_set1_pd(static_cast<double>(MaskFalloffTable::kSize - 2) * 32768.0);
    __m256d v = _mm256_mul_pd(_mm256_cvtps_pd(dist), _mm256_set1_pd(radiusFactor));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_set1_pd(static_cast<double>(kMaskColorWeights[0])), _mm256_cvtepi32_pd(dL)));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_set1_pd(static_cast<double>(kMaskColorWeights[1])), _mm256_cvtepi32_pd(dCa)));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_set1_pd(static_cast<double>(kMaskColorWeights[2])), _mm256_cvtepi32_pd(dCb)));
    // min answers its second operand when either is NaN.
    return _mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(v, hi), _mm256_setzero_pd()));
}

// Eight neighbouring pixels at once over a whole row, for processors with AVX2. Every lane
// does exactly the operations of RawWeightedStrength, in its order: separate multiplies and
// adds (no fused multiply-add is enabled here, so none can be formed), double-precision
// measure, single-precision sums in point order.
// Returns how many leading pixels it wrote (a multiple of 8).
__attribute__((target("avx2"))) int RawWeightedStrengthRow8(const PreparedMaskPoint* points, int count, float base,
                                                             int x0, float y, const int* L, const int* Ca,
                                                             const int* Cb, int n, const float* falloff, float* out) {
    struct RowPoint {
        float px, dy2, opacity;
        double k;
        int L, Ca, Cb;
    };
    constexpr int kChunk = 64;  // points per block of the per-row table; most masks use a few
    RowPoint row[kChunk];
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int whole = n / 8 * 8;
    // More points than one block: the sums carry over between blocks, so point order holds.
    std::vector<float> sumWRow, sumWORow;
    if (count > kChunk) {
        sumWRow.assign(static_cast<std::size_t>(whole), kBaseWeight);
        sumWORow.assign(static_cast<std::size_t>(whole), kBaseWeight * base);
    }
    for (int first = 0; first < count; first += kChunk) {
        const int m = std::min(kChunk, count - first);
        for (int i = 0; i < m; ++i) {
            const PreparedMaskPoint& p = points[first + i];
            const float dy = y - p.py;
            row[i] = {p.px, dy * dy, p.opacity, static_cast<double>(p.radiusFactor), p.L, p.Ca, p.Cb};
        }
        for (int x = 0; x < whole; x += 8) {
            const __m256 xs = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x0 + x), steps));
            const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(L + x));
            const __m256i ca = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Ca + x));
            const __m256i cb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Cb + x));
            __m256 sumW, sumWO;
            if (count > kChunk) {
                sumW = _mm256_loadu_ps(&sumWRow[x]);
                sumWO = _mm256_loadu_ps(&sumWORow[x]);
            } else {
                sumW = _mm256_set1_ps(kBaseWeight);
                sumWO = _mm256_set1_ps(kBaseWeight * base);
            }
            for (int i = 0; i < m; ++i) {
                const RowPoint& p = row[i];
                const __m256 dx = _mm256_sub_ps(xs, _mm256_set1_ps(p.px));
                const __m256 dist = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_set1_ps(p.dy2)));
                const __m256i dL = _mm256_abs_epi32(_mm256_sub_epi32(l, _mm256_set1_epi32(p.L)));
                const __m256i dCa = _mm256_abs_epi32(_mm256_sub_epi32(ca, _mm256_set1_epi32(p.Ca)));
                const __m256i dCb = _mm256_abs_epi32(_mm256_sub_epi32(cb, _mm256_set1_epi32(p.Cb)));
                const __m128i lo = FalloffIndex4(p.k, _mm256_castps256_ps128(dist), _mm256_castsi256_si128(dL),
                                         _mm256_castsi256_si128(dCa), _mm256_castsi256_si128(dCb));
                const __m128i up = FalloffIndex4(p.k, _mm256_extractf128_ps(dist, 1), _mm256_extracti128_si256(dL, 1),
                                         _mm256_extracti128_si256(dCa, 1), _mm256_extracti128_si256(dCb, 1));
                const __m256i idx = _mm256_add_epi32(_mm256_srai_epi32(_mm256_set_m128i(up, lo), 15), one);
                const __m256 w = _mm256_i32gather_ps(falloff, idx, 4);
                sumW = _mm256_add_ps(sumW, w);
                sumWO = _mm256_add_ps(sumWO, _mm256_mul_ps(w, _mm256_set1_ps(p.opacity)));
            }
            if (count > kChunk) {
                _mm256_storeu_ps(&sumWRow[x], sumW);
                _mm256_storeu_ps(&sumWORow[x], sumWO);
            }
            if (first + m >= count) _mm256_storeu_ps(out + x, _mm256_div_ps(sumWO, sumW));
        }
    }
    return whole;
}

// Box mean by running sums: per source row the horizontal window sums, then a per-column
// vertical sum over a ring of the last c + 1 rows. Each row is read `radius` rows before it
// is rewritten, so the blur runs in place.
template <class Level, int Bytes>
void BoxBlurMaskBody(ImageBuffer* buffer, const TileRect& r, int radius) {
    if (radius <= 0 || r.w <= 0 || r.h <= 0) return;
    const int a = radius, c = 2 * a + 1;
    const double rho = 1.0 / (static_cast<double>(c) * c);
    const auto w = static_cast<std::size_t>(r.w);
    std::vector<std::int32_t> ring((c + 1) * w, 0), columns(w, 0), line(w + 2 * a);
    TileRect reach = r;
    InflateRect(reach, a, a);
    typename Level::template Reader<Bytes, 1> in;
    in.Open(buffer, reach);
    typename Level::template Writer<Bytes, 1> out;
    out.Open(buffer, r);
    for (int s = 0; s < r.h + 2 * a; ++s) {
        in.MoveTo(r.x - a, r.y - a + s);
        for (auto& v : line) {
            v = static_cast<std::int32_t>(Bytes == 1 ? in.Get8() : in.Get16());
            in.Next();
        }
        std::int32_t* newest = &ring[(s % (c + 1)) * w];
        std::int32_t sum = 0;
        for (int i = 0; i < c; ++i) sum += line[i];
        newest[0] = sum;
        for (std::size_t x = 1; x < w; ++x) {
            sum += line[x + 2 * a] - line[x - 1];
            newest[x] = sum;
        }
        const std::int32_t* leaving = s >= c ? &ring[((s - c) % (c + 1)) * w] : nullptr;
        for (std::size_t x = 0; x < w; ++x) columns[x] += newest[x] - (leaving != nullptr ? leaving[x] : 0);
        if (s < c - 1) continue;
        out.MoveTo(r.x, r.y + s - 2 * a);
        for (std::size_t x = 0; x < w; ++x, out.Next()) {
            const auto v = static_cast<unsigned>(columns[x] * rho);  // the truncated window mean
            if constexpr (Bytes == 1) out.Set8(v);
            else out.Set16(v);
        }
    }
}

// The raw weighted strength of n neighbouring pixels of one row, a point at a time over the
// whole row: each pixel's sums still take the points in order, and every operation is
// RawWeightedStrength's, so every sample has its bits. A point's per-row terms are formed
// once per row, and the pixel loop has no branch, so the compiler can widen it.
void RawWeightedStrengthRow(const PreparedMaskPoint* points, int count, float base, int x0, float y,
                            const int* L, const int* Ca, const int* Cb, int n, const float* falloff, float* sumW,
                            float* sumWO, int* index, float* out) {
    // Measures from the last entry's start on all take it (a NaN too); negative ones the first.
    constexpr double kHi = static_cast<double>(MaskFalloffTable::kSize - 2) * 32768.0;
    constexpr double kWeightL = kMaskColorWeights[0], kWeightCa = kMaskColorWeights[1],
                     kWeightCb = kMaskColorWeights[2];
    for (int i = 0; i < n; ++i) {
        sumW[i] = kBaseWeight;
        sumWO[i] = kBaseWeight * base;
    }
    for (int k = 0; k < count; ++k) {
        const PreparedMaskPoint& p = points[k];
        const float dy = y - p.py;
        const float dy2 = dy * dy, px = p.px, opacity = p.opacity;
        const double reach = p.radiusFactor;
        const int pL = p.L, pCa = p.Ca, pCb = p.Cb;
        for (int i = 0; i < n; ++i) {
            const float dx = static_cast<float>(x0 + i) - px;
            const float dist = std::sqrt(dx * dx + dy2);
            double v = static_cast<double>(dist) * reach;
            v = v + kWeightL * std::abs(L[i] - pL);
            v = v + kWeightCa * std::abs(Ca[i] - pCa);
            v = v + kWeightCb * std::abs(Cb[i] - pCb);
            v = v < kHi ? v : kHi;
            v = v > 0.0 ? v : 0.0;
            index[i] = (static_cast<int>(v) >> 15) + 1;
        }
        // The table look-ups apart, so that the loop above has none.
        for (int i = 0; i < n; ++i) {
            const float w = falloff[index[i]];
            sumW[i] += w;
            sumWO[i] += w * opacity;
        }
    }
    for (int i = 0; i < n; ++i) out[i] = sumWO[i] / sumW[i];
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

template <int Bytes>
using Sample = std::conditional_t<Bytes == 1, std::uint8_t, std::uint16_t>;

// Work memory of the engine's own, given back to the thread's pool.
struct TileMemoryRelease {
    void operator()(std::uint8_t* p) const { FreeTileMemory(p); }
};
using TileMemory = std::unique_ptr<std::uint8_t, TileMemoryRelease>;

// Row `y` of plane `plane` from column x of a tile that holds it.
template <int Bytes>
Sample<Bytes>* TileSamples(const TileInfo& t, int x, int y, int plane = 0) {
    return reinterpret_cast<Sample<Bytes>*>(t.data + static_cast<std::ptrdiff_t>(plane) * t.planeStride +
                                            static_cast<std::ptrdiff_t>(y - t.y) * t.rowStride +
                                            static_cast<std::ptrdiff_t>(x - t.x) * Bytes);
}

// A region of a buffer locked for the engine's call; `tile` is null unless one tile holds
// the whole rectangle with its samples of `bytes` bytes on their natural boundaries.
class TileLock {
public:
    TileLock(ImageBuffer* buffer, const TileRect& rect, int mode, int bytes) : buffer_(buffer) {
        buffer_->access->acquire(buffer_, &rect, mode, &region_);
        if (region_.tiles == nullptr) return;
        const TileInfo& t = region_.tiles[0];
        const auto misaligned = (reinterpret_cast<std::uintptr_t>(t.data) | static_cast<std::uintptr_t>(t.rowStride) |
                                 static_cast<std::uintptr_t>(t.planeStride)) % static_cast<std::uintptr_t>(bytes);
        if (misaligned == 0 && RectContains({t.x, t.y, t.w, t.h}, rect)) tile = &t;
    }
    ~TileLock() { buffer_->access->release(buffer_, &region_); }
    TileLock(const TileLock&) = delete;
    TileLock& operator=(const TileLock&) = delete;

    const TileInfo* tile = nullptr;

private:
    ImageBuffer* buffer_;
    RegionDescriptor region_;
};

// The packed temporary over G: the raw mask, smoothed in place.
template <int Bytes>
struct MaskTemp {
    TileRect g;
    Sample<Bytes>* samples;
    Sample<Bytes>* Row(int y) const {
        return samples + static_cast<std::ptrdiff_t>(y - g.y) * g.w;
    }
};

// The source's colour coordinates of one row over G: straight from the tile where one tile
// holds G, else through the level's reader (which repeats edges and reads zeros where no
// tile is).
template <class Level, int Bytes>
class ColourRows {
public:
    ColourRows(ImageBuffer* source, const TileRect& g) : lock_(source, g, kAccessRead, Bytes), g_(g) {
        if (lock_.tile == nullptr) in_.Open(source, g);
    }
    void Read(int y, int* L, int* Ca, int* Cb) {
        const int w = g_.w;
        if (lock_.tile != nullptr) {
            const Sample<Bytes>* __restrict r = TileSamples<Bytes>(*lock_.tile, g_.x, y, 0);
            const Sample<Bytes>* __restrict gr = TileSamples<Bytes>(*lock_.tile, g_.x, y, 1);
            const Sample<Bytes>* __restrict b = TileSamples<Bytes>(*lock_.tile, g_.x, y, 2);
            int* __restrict l = L;
            int* __restrict ca = Ca;
            int* __restrict cb = Cb;
            constexpr int kShift = Bytes == 1 ? 8 : 0;  // 8-bit samples on the 16-bit scale
            for (int i = 0; i < w; ++i) {
                const int R = r[i] << kShift, G = gr[i] << kShift, B = b[i] << kShift;
                l[i] = static_cast<int>(static_cast<unsigned>(R + G + B) >> 1);  // never negative: (R + G + B) / 2
                ca[i] = 2 * (G - R);
                cb[i] = G - B;
            }
            return;
        }
        in_.MoveTo(g_.x, y);
        for (int i = 0; i < w; ++i, in_.Next()) {
            int rgb[3];
            for (int p = 0; p < 3; ++p) rgb[p] = static_cast<int>(Bytes == 1 ? in_.GetScaled8Plane(p) : in_.Get16Plane(p));
            const ColorCoordinates c = ToColorCoordinates(rgb[0], rgb[1], rgb[2]);
            L[i] = c.L;
            Ca[i] = c.Ca;
            Cb[i] = c.Cb;
        }
    }

private:
    TileLock lock_;
    TileRect g_;
    typename Level::template Reader<Bytes, 3> in_;
};

// The raw mask over G into the temporary, and over rect (inside G) into the mask too.
template <class Level, int Bytes>
void ComputeRawMask(ImageBuffer* source, const MaskTemp<Bytes>& temp, const TileInfo& maskTile,
                    const TileRect& rect, const std::vector<PreparedMaskPoint>& points, float baseStrength,
                    const float* falloff) {
    constexpr bool kWide = std::is_base_of_v<Sse2BlurLevel, Level>;
    constexpr double kV = kFullScale<Bytes>;
    const TileRect& g = temp.g;
    ColourRows<Level, Bytes> colours(source, g);
    const int count = static_cast<int>(points.size());
    const auto w = static_cast<std::size_t>(g.w);
    std::vector<int> L(w), Ca(w), Cb(w), index(w);
    std::vector<float> m(w), sumW(w), sumWO(w);
    const bool avx2 = kWide && HasAvx2();
    for (int y = g.y; y < g.y + g.h; ++y) {
        colours.Read(y, L.data(), Ca.data(), Cb.data());
        const auto fy = static_cast<float>(y);
        std::size_t i = 0;
        if constexpr (kWide) {
            if (avx2)
                i = static_cast<std::size_t>(RawWeightedStrengthRow8(points.data(), count, baseStrength, g.x, fy,
                                                                     L.data(), Ca.data(), Cb.data(), g.w, falloff,
                                                                     m.data()));
            for (; i + 4 <= w; i += 4)
                RawWeightedStrength4(points.data(), count, baseStrength, g.x + static_cast<int>(i), fy, &L[i],
                                     &Ca[i], &Cb[i], falloff, &m[i]);
        }
        if (i < w)
            RawWeightedStrengthRow(points.data(), count, baseStrength, g.x + static_cast<int>(i), fy, &L[i], &Ca[i],
                                   &Cb[i], static_cast<int>(w - i), falloff, &sumW[i], &sumWO[i], &index[i], &m[i]);
        Sample<Bytes>* out = temp.Row(y);
        for (std::size_t j = 0; j < w; ++j) {
            // ClampToMax without branches: NaN and negatives give 0.
            double v = static_cast<double>(m[j]) * kV;
            v = v < kV ? v : kV;
            v = v > 0.0 ? v : 0.0;
            out[j] = static_cast<Sample<Bytes>>(static_cast<int>(v));
        }
        if (y >= rect.y && y < rect.y + rect.h)
            std::memcpy(TileSamples<Bytes>(maskTile, rect.x, y), out + (rect.x - g.x),
                        static_cast<std::size_t>(rect.w) * Bytes);
    }
}

// In-place box mean of radius a over r of the temporary, reading outside G its nearest edge
// sample (as BoxBlurMaskBody's reader does inside one tile). Integer window sums are exact
// in any order, so the sums are taken column-wise first over a ring of the last c source
// rows, then along the row; the mean is BoxBlurMaskBody's truncated product. Each source row
// is read before the row `a` above it is written, so the blur runs in place. emit(y, means)
// takes each finished row.
template <int Bytes, class Emit>
void BoxMeanRows(const MaskTemp<Bytes>& temp, const TileRect& r, int a, Emit&& emit) {
    const TileRect& g = temp.g;
    const int c = 2 * a + 1;
    const double rho = 1.0 / (static_cast<double>(c) * c);
    const int w = r.w, span = r.w + 2 * a;
    const auto spanz = static_cast<std::size_t>(span);
    std::vector<std::uint16_t> ring(static_cast<std::size_t>(c) * spanz, 0);
    std::vector<std::int32_t> columns(spanz, 0), sums(static_cast<std::size_t>(w));
    std::vector<Sample<Bytes>> means(static_cast<std::size_t>(w));
    // The source columns of the line: inside G from `first` for `inner` samples, the edges repeated.
    const int left = r.x - a;
    const int first = std::max(left, g.x), last = std::min(left + span, g.x + g.w);
    const int before = first - left, inner = last - first;
    for (int s = 0; s < r.h + 2 * a; ++s) {
        const int sy = std::clamp(r.y - a + s, g.y, g.y + g.h - 1);
        const Sample<Bytes>* row = temp.Row(sy);
        std::uint16_t* slot = &ring[static_cast<std::size_t>(s % c) * spanz];
        auto add = [&](int i, unsigned v) {
            columns[i] += static_cast<std::int32_t>(v) - slot[i];
            slot[i] = static_cast<std::uint16_t>(v);
        };
        for (int i = 0; i < before; ++i) add(i, row[0]);
        const Sample<Bytes>* in = row + (first - g.x);
        std::int32_t* col = columns.data() + before;
        std::uint16_t* old = slot + before;
        for (int i = 0; i < inner; ++i) {
            const unsigned v = in[i];
            col[i] += static_cast<std::int32_t>(v) - old[i];
            old[i] = static_cast<std::uint16_t>(v);
        }
        for (int i = before + inner; i < span; ++i) add(i, row[g.w - 1]);
        if (s < c - 1) continue;
        std::int32_t sum = 0;
        for (int i = 0; i < c; ++i) sum += columns[i];
        sums[0] = sum;
        for (int x = 1; x < w; ++x) {
            sum += columns[x + 2 * a] - columns[x - 1];
            sums[x] = sum;
        }
        // The truncated window means, apart from the running sum so that this loop widens.
        for (int x = 0; x < w; ++x) means[x] = static_cast<Sample<Bytes>>(static_cast<int>(sums[x] * rho));
        emit(r.y + s - 2 * a, means.data());
    }
}

// Merges the smoothed row into the mask's raw row over rect.
template <int Bytes>
class MergeRows {
public:
    MergeRows() : curve_(MakeMergeCurve(Bytes == 1 ? kMergeThreshold8 : kMergeThreshold16)),
                  moves_(static_cast<std::size_t>(kFullScale<Bytes>) + 1, -1) {}
    void Merge(Sample<Bytes>* raw, const Sample<Bytes>* smoothed, int n) {
        for (int i = 0; i < n; ++i) {
            const int r = raw[i];
            const int d = static_cast<int>(smoothed[i]) - r;
            const auto e = static_cast<std::size_t>(d >= 0 ? d : -d);
            // MergeSample's move for each size of difference, filled as differences turn up
            // (a power per sample would cost more than the rest of the merge).
            if (moves_[e] < 0) moves_[e] = MergeSample(curve_, 0, static_cast<int>(e));
            raw[i] = static_cast<Sample<Bytes>>(d >= 0 ? r + moves_[e] : r - moves_[e]);
        }
    }

private:
    MergeCurve curve_;
    std::vector<int> moves_;
};

template <class Level, int Bytes>
IPMResult ControlPointMaskBody(int count, const MaskControlPoint* points, float baseStrength,
                               double scale, const RegionSize& region, const TileRect& rect, int n,
                               ImageBuffer* source, ImageBuffer* mask) {
    const RegionSize grid{(region.width + n - 1) / n, (region.height + n - 1) / n};
    TileRect g;
    InflateAndClipRect(&rect, &grid, scale, &g);
    const TileLock maskLock(mask, rect, kAccessWrite, Bytes);
    if (maskLock.tile == nullptr) return IPM_OUT_OF_BOUNDS;  // checked by the caller; a host may still refuse

    // The temporary: packed rows over G, from the thread's pool where it has one.
    const TileMemory memory(AllocateTileMemory(static_cast<std::size_t>(g.w) * g.h * Bytes));
    const MaskTemp<Bytes> temp{g, reinterpret_cast<Sample<Bytes>*>(memory.get())};

    std::vector<PreparedMaskPoint> prepared;
    prepared.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) prepared.push_back(PrepareMaskPoint(points[i], scale, region));
    ComputeRawMask<Level, Bytes>(source, temp, *maskLock.tile, rect, prepared, baseStrength, BuildMaskTables());

    // Two box means; the second reads only inside P, which the first has smoothed, and both
    // read only inside the temporary, since trunc(6s) + trunc(18s) <= trunc(24s).
    const int r1 = static_cast<int>(kFirstSmoothRadius * scale);
    const int r2 = static_cast<int>(kSecondSmoothRadius * scale);
    TileRect p = rect;
    InflateRect(p, r2, r2);
    ClipRectToSize(p, grid.width, grid.height);
    if (r1 > 0)
        BoxMeanRows<Bytes>(temp, p, r1, [&](int y, const Sample<Bytes>* means) {
            std::memcpy(temp.Row(y) + (p.x - g.x), means, static_cast<std::size_t>(p.w) * Bytes);
        });
    // The smoothed rows are not read again: each merges into the mask as it is finished.
    MergeRows<Bytes> merge;
    auto mergeRow = [&](int y, const Sample<Bytes>* smoothed) {
        merge.Merge(TileSamples<Bytes>(*maskLock.tile, rect.x, y), smoothed, rect.w);
    };
    if (r2 > 0) {
        BoxMeanRows<Bytes>(temp, rect, r2, mergeRow);
    } else {
        for (int y = rect.y; y < rect.y + rect.h; ++y) mergeRow(y, temp.Row(y) + (rect.x - g.x));
    }
    return IPM_OK;
}

// One row of the blend, samples of one plane. In place (filtered == out) every sample is
// read before it is written; rows apart from each other let the compiler widen the loop.
template <int Bytes>
void BlendRow(const Sample<Bytes>* __restrict s, const Sample<Bytes>* f, const Sample<Bytes>* __restrict m,
              Sample<Bytes>* out, int n) {
    constexpr std::uint32_t V = kFullScale<Bytes>;
    auto blend = [](std::uint32_t k, std::uint32_t a, std::uint32_t b) {
        return static_cast<Sample<Bytes>>(((V - k) * a + k * b) / V);  // 65535 x 65535 at most: fits 32 bits
    };
    if (f == out) {
        for (int i = 0; i < n; ++i) out[i] = blend(m[i], s[i], out[i]);
    } else {
        for (int i = 0; i < n; ++i) out[i] = blend(m[i], s[i], f[i]);
    }
}

// The blend on the tiles' own rows, where one tile of each image holds rect; false (nothing
// written) otherwise.
template <int Bytes>
bool BlendInTiles(const TileRect& rect, ImageBuffer* source, ImageBuffer* filtered, ImageBuffer* mask,
                  ImageBuffer* out) {
    const TileLock src(source, rect, kAccessRead, Bytes), flt(filtered, rect, kAccessRead, Bytes),
        msk(mask, rect, kAccessRead, Bytes), dst(out, rect, kAccessWrite, Bytes);
    if (src.tile == nullptr || flt.tile == nullptr || msk.tile == nullptr || dst.tile == nullptr) return false;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const Sample<Bytes>* m = TileSamples<Bytes>(*msk.tile, rect.x, y);
        for (int p = 0; p < 3; ++p)
            BlendRow<Bytes>(TileSamples<Bytes>(*src.tile, rect.x, y, p), TileSamples<Bytes>(*flt.tile, rect.x, y, p), m,
                            TileSamples<Bytes>(*dst.tile, rect.x, y, p), rect.w);
    }
    return true;
}

template <class Level, int Bytes>
void BlendByMaskBody(const TileRect& rect, ImageBuffer* source, ImageBuffer* filtered, ImageBuffer* mask,
                     ImageBuffer* out) {
    if (BlendInTiles<Bytes>(rect, source, filtered, mask, out)) return;
    constexpr std::uint32_t V = kFullScale<Bytes>;
    typename Level::template Reader<Bytes, 3> src, flt;
    typename Level::template Reader<Bytes, 1> msk;
    src.Open(source, rect);
    flt.Open(filtered, rect);
    msk.Open(mask, rect);
    typename Level::template Writer<Bytes, 3> dst;
    dst.Open(out, rect);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        src.MoveTo(rect.x, y);
        flt.MoveTo(rect.x, y);
        msk.MoveTo(rect.x, y);
        dst.MoveTo(rect.x, y);
        // A pixel is read before the writer can flush over it, so out may be `filtered`.
        for (int i = 0; i < rect.w; ++i, src.Next(), flt.Next(), msk.Next(), dst.Next()) {
            const std::uint32_t m = Bytes == 1 ? msk.Get8() : msk.Get16();
            std::uint32_t v[3];
            for (int p = 0; p < 3; ++p) {
                const std::uint32_t s = Bytes == 1 ? src.Get8Plane(p) : src.Get16Plane(p);
                const std::uint32_t f = Bytes == 1 ? flt.Get8Plane(p) : flt.Get16Plane(p);
                v[p] = ((V - m) * s + m * f) / V;  // 65535 x 65535 at most: fits 32 bits
            }
            if constexpr (Bytes == 1) {
                dst.Set8(v[0]);
                dst.Set8Plane1(v[1]);
                dst.Set8Plane2(v[2]);
            } else {
                dst.Set16(v[0]);
                dst.Set16Plane1(v[1]);
                dst.Set16Plane2(v[2]);
            }
        }
    }
}

// Calls fn(Level{}, std::integral_constant<int, Bytes>{}) for the level and sample width.
template <class Fn>
decltype(auto) ForLevelAndWidth(int level, int bytes, Fn&& fn) {
    auto byWidth = [&](auto lv) {
        return bytes == 1 ? fn(lv, std::integral_constant<int, 1>{}) : fn(lv, std::integral_constant<int, 2>{});
    };
    switch (level) {
        case kImplSse: return byWidth(CachedStores<SseBlurLevel>{});
        case kImplSse2: return byWidth(CachedStores<Sse2BlurLevel>{});
        default: return byWidth(CachedStores<PlainBlurLevel>{});  // ANSIC, ALTIVEC
    }
}

}  // namespace

// ---- Tables and arithmetic ----

const float* MaskFalloffTable::Entries() {
    std::call_once(once_, [this] {
        for (int i = 0; i < kSize; ++i) {
            const double step = i / 5 + 1;
            entries_[i] = static_cast<float>(1000000.0 / std::pow(step, 3.0));
        }
        builds_.fetch_add(1, std::memory_order_release);
    });
    return entries_;
}

const float* BuildMaskTables() {
    static MaskFalloffTable table;
    return table.Entries();
}

int FalloffIndex(double v) {
    constexpr double kEnd = static_cast<double>(MaskFalloffTable::kSize - 1) * 32768.0;
    if (!(v < kEnd)) return MaskFalloffTable::kSize - 1;
    if (v < 0.0) return 1;  // only a negative size makes v negative: count it as the nearest
    return (static_cast<int>(v) >> 15) + 1;
}

PreparedMaskPoint PrepareMaskPoint(const MaskControlPoint& point, double scale, const RegionSize& region) {
    PreparedMaskPoint p;
    p.px = static_cast<float>(scale * point.x);
    p.py = static_cast<float>(scale * point.y);
    const double halfPerimeter = (region.width + region.height) * scale / 2.0;
    p.radiusFactor = static_cast<float>(kReachScale / ((600.0 * point.size + 5.0) * halfPerimeter));
    if (point.size > kWideSize) p.radiusFactor *= std::fabs(1.0f - point.size) * 12.5f;
    const ColorCoordinates c = ToColorCoordinates(static_cast<int>(point.r * 65536.0),
                                                  static_cast<int>(point.g * 65536.0),
                                                  static_cast<int>(point.b * 65536.0));
    p.L = c.L;
    p.Ca = c.Ca;
    p.Cb = c.Cb;
    p.opacity = point.opacity;
    return p;
}

int RawMaskSample(const PreparedMaskPoint* points, int count, float baseStrength, int x, int y, int R, int G,
                  int B, int fullScale) {
    const float m = RawWeightedStrength(points, count, baseStrength, static_cast<float>(x), static_cast<float>(y),
                                        ToColorCoordinates(R, G, B), BuildMaskTables());
    return ClampToMax(static_cast<double>(m) * fullScale, fullScale);
}

MergeCurve MakeMergeCurve(int threshold) {
    // The curve e^0.7 x A + B meets the identity at the threshold.
    const float t = static_cast<float>(threshold);
    const float a = 0.7f * std::pow(t, 1.0f - 0.7f);
    const float b = t - std::pow(t, 0.7f) * a;
    return {threshold, a, b};
}

int MergeSample(const MergeCurve& curve, int raw, int smoothed) {
    const int d = smoothed - raw;
    const int sign = d >= 0 ? 1 : -1;
    int e = std::abs(d);
    if (e > curve.threshold) e = static_cast<int>(std::pow(static_cast<float>(e), 0.7f) * curve.a + curve.b);
    return raw + sign * e;
}

void BoxBlurMask(int level, ImageBuffer* buffer, const TileRect& rect, int radius) {
    ForLevelAndWidth(level, BytesPerSample(buffer), [&](auto lv, auto bytes) {
        BoxBlurMaskBody<decltype(lv), decltype(bytes)::value>(buffer, rect, radius);
    });
}

// ---- Rectangles ----

void UnionRect(const TileRect* a, const TileRect* b, TileRect* out) {
    const int x = std::min(a->x, b->x), y = std::min(a->y, b->y);
    const int right = std::max(a->x + a->w, b->x + b->w), bottom = std::max(a->y + a->h, b->y + b->h);
    *out = {x, y, right - x, bottom - y};
}

int InflateAndClipRect(const TileRect* in, const RegionSize* bounds, double scale, TileRect* out) {
    const int k = static_cast<int>(kMaskMargin * scale);
    TileRect r = *in;
    InflateRect(r, k, k);
    ClipRectToSize(r, bounds->width, bounds->height);
    *out = r;
    return 0;
}

// ---- Entries ----

IPMResult ControlPointMaskAtLevel(int level, int count, const MaskControlPoint* points, float baseStrength,
                                  double scale, const RegionSize* regionSize, const TileRect* rect,
                                  ImageBuffer* source, ImageBuffer* filtered, ImageBuffer* mask) {
    if (regionSize == nullptr || rect == nullptr || source == nullptr || filtered == nullptr || mask == nullptr)
        return IPM_OUT_OF_BOUNDS;
    if (source->bitsPerPixel != filtered->bitsPerPixel) return IPM_UNSUPPORTED_DEPTH;
    const int bytes = ColorSampleBytes(source->bitsPerPixel);
    // A mask of another width would be written past its rows.
    if (bytes == 0 || mask->bitsPerPixel != 8 * bytes) return IPM_UNSUPPORTED_DEPTH;
    if (rect->w <= 0 || rect->h <= 0) return IPM_OK;
    // A writer drops rows outside its tile: refuse rather than report an unwritten mask.
    if (FindTileForRect(mask, *rect) < 0) return IPM_OUT_OF_BOUNDS;
    try {
        if (count <= 0 || points == nullptr) {
            ForLevelAndWidth(level, bytes, [&](auto lv, auto b) {
                FillMask<decltype(lv), decltype(b)::value>(mask, *rect, baseStrength);
            });
            return IPM_OK;
        }
        // Scale is 1/n for a whole zoom n; anything that gives no n >= 1 has no grid.
        const double zoom = 1.0 / scale + 0.5;
        if (!(scale > 0.0) || !(zoom >= 1.0) || zoom > 1e6) return IPM_OUT_OF_BOUNDS;
        const int n = static_cast<int>(zoom);
        const int gw = (regionSize->width + n - 1) / n, gh = (regionSize->height + n - 1) / n;
        if (rect->x < 0 || rect->y < 0 || rect->w > gw - rect->x || rect->h > gh - rect->y) return IPM_OUT_OF_BOUNDS;
        return ForLevelAndWidth(level, bytes, [&](auto lv, auto b) {
            return ControlPointMaskBody<decltype(lv), decltype(b)::value>(count, points, baseStrength, scale,
                                                                         *regionSize, *rect, n, source, mask);
        });
    } catch (const std::bad_alloc&) {
        return IPM_NO_MEMORY;
    }
}

IPMResult ControlPointMask(int count, const MaskControlPoint* points, float baseStrength, double scale,
                           const RegionSize* regionSize, const TileRect* rect, ImageBuffer* source,
                           ImageBuffer* filtered, ImageBuffer* mask) {
    return ControlPointMaskAtLevel(SelectImplementation(), count, points, baseStrength, scale, regionSize, rect,
                                   source, filtered, mask);
}

IPMResult BlendByMaskAtLevel(int level, const TileRect* rect, ImageBuffer* source, ImageBuffer* filtered,
                             ImageBuffer* mask, ImageBuffer* out) {
    if (rect == nullptr || source == nullptr || filtered == nullptr || mask == nullptr || out == nullptr)
        return IPM_OUT_OF_BOUNDS;
    const int bytes = ColorSampleBytes(source->bitsPerPixel);
    if (bytes == 0 || filtered->bitsPerPixel != source->bitsPerPixel || out->bitsPerPixel != source->bitsPerPixel ||
        mask->bitsPerPixel != 8 * bytes)
        return IPM_UNSUPPORTED_DEPTH;
    if (rect->w <= 0 || rect->h <= 0) return IPM_OK;
    if (!InsideImage(source, *rect) || !InsideImage(filtered, *rect) || !InsideImage(mask, *rect) ||
        FindTileForRect(out, *rect) < 0)
        return IPM_OUT_OF_BOUNDS;
    ForLevelAndWidth(level, bytes, [&](auto lv, auto b) {
        BlendByMaskBody<decltype(lv), decltype(b)::value>(*rect, source, filtered, mask, out);
    });
    return IPM_OK;
}

IPMResult BlendByMask(const TileRect* rect, ImageBuffer* source, ImageBuffer* filtered, ImageBuffer* mask,
                      ImageBuffer* out) {
    return BlendByMaskAtLevel(SelectImplementation(), rect, source, filtered, mask, out);
}
