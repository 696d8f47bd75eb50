#include "core/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include <immintrin.h>

#include "core/BlurArithmetic.h"
#include "core/BlurSupport.h"
#include "core/ImplementationLevel.h"
#include "core/MaskedCopy.h"

namespace {

float* Floats(AlignedBuffer& b) { return reinterpret_cast<float*>(b.aligned); }

// Taps at offset m of a row pass are taps[m], of a column pass window[m][offset].
inline const float* Tap(const float* taps, int, int m) { return taps + m; }
inline const float* Tap(const float* const* window, int offset, int m) { return window[m] + offset; }

// The lanes of the wide bodies: eight floats, convolved by ConvolveWide only, or sixteen,
// convolved by ConvolveWide16 only.
struct FloatX8 {
    static constexpr int kLanes = 8;
};
struct FloatX16 {
    static constexpr int kLanes = 16;
};

// Convolve for eight lanes, compiled for AVX2 and called where the processor has it. The
// build enables no fused multiply-add: every product and every sum is rounded as in the
// plain body, in the same order.
template <int Groups, class Taps>
__attribute__((target("avx2"))) void ConvolveWide(Taps taps, int offset, const float* weights, int R, float* out) {
    __m256 acc[Groups];
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g) acc[g] = _mm256_setzero_ps();
    for (int m = 0; m <= 2 * R; ++m) {
        const __m256 weight = _mm256_set1_ps(weights[m < R ? R - m : m - R]);
        const float* in = Tap(taps, offset, m);
#pragma GCC unroll 8
        for (int g = 0; g < Groups; ++g) acc[g] = _mm256_add_ps(acc[g], _mm256_mul_ps(_mm256_loadu_ps(in + g * 8), weight));
    }
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g) _mm256_storeu_ps(out + g * 8, acc[g]);
}

// The same for sixteen lanes, compiled for AVX-512 and called where the processor has it.
template <int Groups, class Taps>
__attribute__((target("avx512f"))) void ConvolveWide16(Taps taps, int offset, const float* weights, int R, float* out) {
    __m512 acc[Groups];
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g) acc[g] = _mm512_setzero_ps();
    for (int m = 0; m <= 2 * R; ++m) {
        const __m512 weight = _mm512_set1_ps(weights[m < R ? R - m : m - R]);
        const float* in = Tap(taps, offset, m);
#pragma GCC unroll 8
        for (int g = 0; g < Groups; ++g)
            acc[g] = _mm512_add_ps(acc[g], _mm512_mul_ps(_mm512_loadu_ps(in + g * 16), weight));
    }
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g) _mm512_storeu_ps(out + g * 16, acc[g]);
}

// Column sums of Rows output rows at once: each row of the window is loaded once and added,
// with each output's own weight, into every output that takes it. Output o takes window row
// o + m as its tap m, and its products are added in the order m = 0 .. 2R, as alone: the
// same bits with a fraction of the loads. taps: the count = 2R + 1 weights in order (count >=
// Rows). Vec is a vector of floats
// (the compiler's vector extension), so the body takes the instructions of the function it
// is inlined into.
template <int Rows, int Groups, class Vec>
[[gnu::always_inline]] inline void ConvolveColumnRows(const float* const* window, int offset, const float* taps,
                                                      int count, float* const* out) {
    constexpr int kWidth = sizeof(Vec) / sizeof(float);
    Vec acc[Rows][Groups] = {};
    // Window row j goes to outputs first..last (o with 0 <= j - o < count), with weight
    // taps[j - o]: all outputs but at the two ends.
    const auto add = [&](int j, int first, int last) __attribute__((always_inline)) {
        Vec v[Groups];
#pragma GCC unroll 16
        for (int g = 0; g < Groups; ++g) std::memcpy(&v[g], window[j] + offset + g * kWidth, sizeof(Vec));
#pragma GCC unroll 16
        for (int o = 0; o < Rows; ++o) {
            if (o < first || o > last) continue;
            const float w = taps[j - o];
#pragma GCC unroll 16
            for (int g = 0; g < Groups; ++g) acc[o][g] = acc[o][g] + v[g] * w;  // two roundings
        }
    };
    for (int j = 0; j < Rows - 1; ++j) add(j, 0, j);
    for (int j = Rows - 1; j < count; ++j) add(j, 0, Rows - 1);
    for (int j = count; j < count + Rows - 1; ++j) add(j, j - count + 1, Rows - 1);
#pragma GCC unroll 16
    for (int o = 0; o < Rows; ++o)
#pragma GCC unroll 16
        for (int g = 0; g < Groups; ++g) std::memcpy(out[o] + offset + g * kWidth, &acc[o][g], sizeof(Vec));
}

using Floats8 = float __attribute__((vector_size(32)));
using Floats16 = float __attribute__((vector_size(64)));

template <int Rows, int Groups>
__attribute__((target("avx2"))) void ConvolveColumnRowsWide(const float* const* window, int offset, const float* taps,
                                                            int count, float* const* out) {
    ConvolveColumnRows<Rows, Groups, Floats8>(window, offset, taps, count, out);
}

template <int Rows, int Groups>
__attribute__((target("avx512f"))) void ConvolveColumnRowsWide16(const float* const* window, int offset,
                                                                 const float* taps, int count, float* const* out) {
    ConvolveColumnRows<Rows, Groups, Floats16>(window, offset, taps, count, out);
}

// Convolves Groups neighbouring groups of lanes with the 2R + 1 taps, writing them to out.
// The groups' sums are independent, which keeps the float unit busy; each one adds its
// products in the order m = -R .. R, as a single group does.
template <class Float, int Groups, class Taps>
void Convolve(Taps taps, int offset, const float* weights, int R, float* out) {
    if constexpr (std::is_same_v<Float, FloatX8>) {
        ConvolveWide<Groups>(taps, offset, weights, R, out);
    } else if constexpr (std::is_same_v<Float, FloatX16>) {
        ConvolveWide16<Groups>(taps, offset, weights, R, out);
    } else {
        constexpr int kLanes = LanesOf<Float>();
        Float acc[Groups];  // unrolled so that the sums live in registers
#pragma GCC unroll 8
        for (int g = 0; g < Groups; ++g) acc[g] = Float(0.0f);
        for (int m = 0; m <= 2 * R; ++m) {
            const Float weight(weights[m < R ? R - m : m - R]);
            const float* in = Tap(taps, offset, m);
#pragma GCC unroll 8
            for (int g = 0; g < Groups; ++g) acc[g] += Float::Load(in + g * kLanes) * weight;
        }
#pragma GCC unroll 8
        for (int g = 0; g < Groups; ++g) acc[g].Store(out + g * kLanes);
    }
}

// The SSE2 level's readers and writers with eight or sixteen lanes to a vector.
struct Sse2WideBlurLevel : Sse2BlurLevel {
    using Float = FloatX8;
};
struct Sse2Wide16BlurLevel : Sse2BlurLevel {
    using Float = FloatX16;
};

constexpr int kRowGroups = 8;
constexpr int kColumnGroups = 8;
// The wide levels sum their columns several output rows at a time.
template <class Float>
constexpr bool kWideColumns = std::is_same_v<Float, FloatX8> || std::is_same_v<Float, FloatX16>;
constexpr int kBandRows = 16;
constexpr int kStripFloats = 512;  // a multiple of every group width

// A direct convolution, rows first into intermediate rows of floats, then columns. Every lane
// of the vector bodies does the plain body's multiplies and adds in the plain body's order,
// each rounded to single precision.
//
// The intermediate rows live in a ring of 2R + 16 rows: a band of up to 16 output rows is
// summed as soon as the rows it needs have had their row pass. Each source row is read once,
// before any output row at or above it is written, so the destination may be the source.
template <class Level, int Planes, int SrcBytes, int DstBytes>
IPMResult GaussianBlurBody(const GaussianBlurArgs& args) {
    GaussianKernel kernel;
    MakeGaussianKernel(args.sigma, kernel);
    const int R = kernel.radius;
    if (R == 0) return CopyRect(args.source, args.destination, args.rect, Planes == 3 ? 7 : 1);
    using Float = typename Level::Float;
    constexpr int kLanes = LanesOf<Float>();
    using Reader = typename Level::template Reader<SrcBytes, Planes>;
    using Writer = typename Level::template Writer<DstBytes, Planes>;

    const TileRect rect = *args.rect;
    // A vector body computes whole groups of four (or eight) columns; a plane of the line has
    // room for the taps of the last group.
    const int span = RoundUp(rect.w, kLanes);
    const int linePlane = RoundUp(span + 2 * R, kLanes);
    AlignedBuffer line(static_cast<std::size_t>(Planes) * linePlane * sizeof(float), 64);
    std::memset(line.aligned, 0, static_cast<std::size_t>(Planes) * linePlane * sizeof(float));
    // The rows of the row pass: the rectangle grown by R, clipped to the image. The column
    // pass repeats the first and last of them for rows beyond the image.
    const int top = std::max(0, rect.y - R);
    const int bottom = std::min(args.source->height, rect.y + rect.h + R) - 1;
    const int blockRow = Planes * span;
    const int bandRows = std::min(kBandRows, rect.h);
    const int ringRows = std::min(bottom - top + 1, bandRows + 2 * R);
    AlignedBuffer ring(static_cast<std::size_t>(ringRows) * blockRow * sizeof(float), 64);
    auto ringRow = [&](int y) { return Floats(ring) + static_cast<std::ptrdiff_t>((y - top) % ringRows) * blockRow; };

    Reader in;
    TileRect grown = rect;
    InflateRect(grown, R, R);
    in.Open(args.source, grown);
    auto rowPass = [&](int y) {
        in.MoveTo(rect.x - R, y);
        // Samples side by side in a tile are converted a run at a time; repeated edge samples
        // one by one. Both at 16-bit scale, as ReadWorking reads them.
        for (int i = 0; i < rect.w + 2 * R;) {
            const std::uint8_t* at = nullptr;
            const std::ptrdiff_t planeStride = in.PlaneStride();  // the run's tile's, before it moves on
            if (const int n = in.TakeRun(rect.w + 2 * R - i, &at); n > 0) {
                for (int p = 0; p < Planes; ++p) {
                    const std::uint8_t* s = at + p * planeStride;
                    float* d = Floats(line) + p * linePlane + i;
                    for (int k = 0; k < n; ++k) {
                        if constexpr (SrcBytes == 1) d[k] = static_cast<float>(static_cast<std::int32_t>(s[k]) << 8);
                        else d[k] = static_cast<float>(static_cast<std::int32_t>(pixel_detail::Load16(s + 2 * k)));
                    }
                }
                i += n;
                continue;
            }
            for (int p = 0; p < Planes; ++p)
                Floats(line)[p * linePlane + i] = static_cast<float>(ReadWorking<SrcBytes, true>(in, p));
            in.Next();
            ++i;
        }
        for (int p = 0; p < Planes; ++p) {
            const float* taps = Floats(line) + p * linePlane;
            float* out = ringRow(y) + p * span;
            int j = 0;
            for (; j + kRowGroups * kLanes <= span; j += kRowGroups * kLanes)
                Convolve<Float, kRowGroups>(taps + j, 0, kernel.weights, R, out + j);
            for (; j < span; j += kLanes) Convolve<Float, 1>(taps + j, 0, kernel.weights, R, out + j);
        }
    };

    // Columns in strips, so that the rows a strip needs stay in cache while the band's
    // outputs are summed.
    AlignedBuffer band(static_cast<std::size_t>(bandRows) * blockRow * sizeof(float), 64);
    std::vector<const float*> window(static_cast<std::size_t>(bandRows + 2 * R));
    // The weights in tap order, -R .. R, for the column sums of several rows.
    std::vector<float> taps(static_cast<std::size_t>(2 * R + 1));
    for (int m = 0; m <= 2 * R; ++m) taps[static_cast<std::size_t>(m)] = kernel.weights[m < R ? R - m : m - R];
    Writer out;
    out.Open(args.destination, rect);
    int next = top;  // the next row of the row pass
    for (int y0 = rect.y; y0 < rect.y + rect.h; y0 += bandRows) {
        const int rows = std::min(bandRows, rect.y + rect.h - y0);
        for (const int last = std::min(bottom, y0 + rows - 1 + R); next <= last; ++next) rowPass(next);
        for (int i = 0; i < rows + 2 * R; ++i) window[i] = ringRow(std::clamp(y0 - R + i, top, bottom));
        for (int c0 = 0; c0 < blockRow; c0 += kStripFloats) {
            const int c1 = std::min(blockRow, c0 + kStripFloats);
            int first = 0;
            if constexpr (kWideColumns<Float>) {
                // Four output rows at a time, a strip of whole vectors: the rows are read once
                // for the four. The rest of the strip, and the band's last rows, as below.
                constexpr int kRows = 4, kGroups = std::is_same_v<Float, FloatX16> ? 4 : 2;
                constexpr int kWidth = kGroups * kLanes;
                if (taps.size() >= std::size_t{kRows} && c1 - c0 >= kWidth) {
                    for (; first + kRows <= rows; first += kRows) {
                        float* outs[kRows];
                        for (int o = 0; o < kRows; ++o)
                            outs[o] = Floats(band) + static_cast<std::ptrdiff_t>(first + o) * blockRow;
                        for (int c = c0; c + kWidth <= c1; c += kWidth) {
                            if constexpr (std::is_same_v<Float, FloatX16>)
                                ConvolveColumnRowsWide16<kRows, kGroups>(window.data() + first, c, taps.data(),
                                                                         int(taps.size()), outs);
                            else
                                ConvolveColumnRowsWide<kRows, kGroups>(window.data() + first, c, taps.data(),
                                                                       int(taps.size()), outs);
                        }
                        for (int o = 0; o < kRows; ++o) {
                            float* acc = outs[o];
                            for (int c = c0 + (c1 - c0) / kWidth * kWidth; c < c1; c += kLanes)
                                Convolve<Float, 1>(window.data() + first + o, c, kernel.weights, R, acc + c);
                        }
                    }
                }
            }
            for (int i = first; i < rows; ++i) {
                float* acc = Floats(band) + static_cast<std::ptrdiff_t>(i) * blockRow;
                int c = c0;
                for (; c + kColumnGroups * kLanes <= c1; c += kColumnGroups * kLanes)
                    Convolve<Float, kColumnGroups>(window.data() + i, c, kernel.weights, R, acc + c);
                for (; c < c1; c += kLanes) Convolve<Float, 1>(window.data() + i, c, kernel.weights, R, acc + c);
            }
        }
        for (int i = 0; i < rows; ++i) {
            const float* acc = Floats(band) + static_cast<std::ptrdiff_t>(i) * blockRow;
            out.MoveTo(rect.x, y0 + i);
            for (int j = 0; j < rect.w;) {
                const float* planes[Planes];
                for (int p = 0; p < Planes; ++p) planes[p] = acc + p * span + j;
                const int n = out.SetFloats(planes, rect.w - j);
                out.Skip(n);
                j += n;
            }
        }
    }
    return IPM_OK;
}

template <class Level, int Planes>
IPMResult GaussianBlurByPlanes(const GaussianBlurArgs& args, const BlurDepth& src, const BlurDepth& dst) {
    if (src.bytes == 1)
        return dst.bytes == 1 ? GaussianBlurBody<Level, Planes, 1, 1>(args) : GaussianBlurBody<Level, Planes, 1, 2>(args);
    return dst.bytes == 1 ? GaussianBlurBody<Level, Planes, 2, 1>(args) : GaussianBlurBody<Level, Planes, 2, 2>(args);
}

// A grey source is blurred as the one plane it has.
template <class Level>
IPMResult GaussianBlurByDepth(const GaussianBlurArgs& args) {
    BlurDepth src, dst;
    const int planes = GetBlurDepth(args.source->bitsPerPixel, src) ? src.planes : 3;
    const IPMResult status = CheckBlurArgs(args.source, args.destination, args.rect, planes, src, dst);
    if (status != IPM_OK || args.rect->w <= 0 || args.rect->h <= 0) return status;
    // A NaN or infinite sigma names no kernel (it would weigh every tap as 0 and write black).
    if (!std::isfinite(args.sigma)) return IPM_NOT_SUPPORTED;
    return planes == 1 ? GaussianBlurByPlanes<Level, 1>(args, src, dst) : GaussianBlurByPlanes<Level, 3>(args, src, dst);
}

}  // namespace

IPMResult GaussianBlurPlain(const GaussianBlurArgs& args) { return GaussianBlurByDepth<PlainBlurLevel>(args); }
IPMResult GaussianBlurSse(const GaussianBlurArgs& args) { return GaussianBlurByDepth<SseBlurLevel>(args); }
IPMResult GaussianBlurSse2(const GaussianBlurArgs& args) { return GaussianBlurByDepth<Sse2BlurLevel>(args); }
IPMResult GaussianBlurSse2Avx2(const GaussianBlurArgs& args) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? GaussianBlurByDepth<Sse2WideBlurLevel>(args) : GaussianBlurSse2(args);
}
IPMResult GaussianBlurSse2Avx512(const GaussianBlurArgs& args) {
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512 ? GaussianBlurByDepth<Sse2Wide16BlurLevel>(args) : GaussianBlurSse2Avx2(args);
}
IPMResult GaussianBlurSse2Wide(const GaussianBlurArgs& args) { return GaussianBlurSse2Avx512(args); }

IPMResult GaussianBlurByLevel(const GaussianBlurArgs& args) {
    switch (SelectImplementation()) {
        case kImplSse: return GaussianBlurSse(args);
        case kImplSse2: return GaussianBlurSse2Wide(args);
        default: return GaussianBlurPlain(args);
    }
}

IPMResult GaussianBlur(ImageBuffer* source, ImageBuffer* destination, double sigma, const TileRect* rect) {
    return GaussianBlurByLevel({source, destination, sigma, rect});
}
