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

// The lanes of the wide body: eight floats, convolved by ConvolveWide only.
struct FloatX8 {
    static constexpr int kLanes = 8;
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

// Convolves Groups neighbouring groups of lanes with the 2R + 1 taps, writing them to out.
// The groups' sums are independent, which keeps the float unit busy; each one adds its
// products in the order m = -R .. R, as a single group does.
template <class Float, int Groups, class Taps>
void Convolve(Taps taps, int offset, const float* weights, int R, float* out) {
    if constexpr (std::is_same_v<Float, FloatX8>) {
        ConvolveWide<Groups>(taps, offset, weights, R, out);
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

// The SSE2 level's readers and writers with eight lanes to a vector.
struct Sse2WideBlurLevel : Sse2BlurLevel {
    using Float = FloatX8;
};

constexpr int kRowGroups = 8;
constexpr int kColumnGroups = 8;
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
        for (int i = 0; i < rect.w + 2 * R; ++i, in.Next())
            for (int p = 0; p < Planes; ++p)
                Floats(line)[p * linePlane + i] = static_cast<float>(ReadWorking<SrcBytes, true>(in, p));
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
    Writer out;
    out.Open(args.destination, rect);
    int next = top;  // the next row of the row pass
    for (int y0 = rect.y; y0 < rect.y + rect.h; y0 += bandRows) {
        const int rows = std::min(bandRows, rect.y + rect.h - y0);
        for (const int last = std::min(bottom, y0 + rows - 1 + R); next <= last; ++next) rowPass(next);
        for (int i = 0; i < rows + 2 * R; ++i) window[i] = ringRow(std::clamp(y0 - R + i, top, bottom));
        for (int c0 = 0; c0 < blockRow; c0 += kStripFloats) {
            const int c1 = std::min(blockRow, c0 + kStripFloats);
            for (int i = 0; i < rows; ++i) {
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
            for (int j = 0; j < rect.w; ++j, out.Next())
                for (int p = 0; p < Planes; ++p) {
                    if constexpr (DstBytes == 1) out.SetFloat8(p, acc[p * span + j]);
                    else out.SetFloat16(p, acc[p * span + j]);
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
IPMResult GaussianBlurSse2Wide(const GaussianBlurArgs& args) {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? GaussianBlurByDepth<Sse2WideBlurLevel>(args) : GaussianBlurSse2(args);
}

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
