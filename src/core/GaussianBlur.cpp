#include "core/GaussianBlur.h"

#include <algorithm>
#include <cstring>

#include "core/BlurArithmetic.h"
#include "core/BlurSupport.h"
#include "core/ImplementationLevel.h"
#include "core/MaskedCopy.h"

namespace {

float* Floats(AlignedBuffer& b) { return reinterpret_cast<float*>(b.aligned); }

// A direct convolution, rows first into an intermediate block of floats, then columns over
// whole block rows. Every lane of the vector bodies does the plain body's multiplies and adds
// in the plain body's order, each rounded to single precision.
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
    ImageBuffer* source = args.source;
    // A vector body computes whole groups of four columns; a plane of the line has room for
    // the taps of the last group.
    const int span = RoundUp(rect.w, kLanes);
    const int linePlane = RoundUp(span + 2 * R, kLanes);
    AlignedBuffer line(static_cast<std::size_t>(Planes) * linePlane * sizeof(float), 64);
    std::memset(line.aligned, 0, static_cast<std::size_t>(Planes) * linePlane * sizeof(float));
    const int top = std::max(0, rect.y - R);
    const int bottom = std::min(source->height, rect.y + rect.h + R) - 1;
    const int blockRow = Planes * span;
    AlignedBuffer block(static_cast<std::size_t>(bottom - top + 1) * blockRow * sizeof(float), 64);

    {
        Reader in;
        TileRect grown = rect;
        InflateRect(grown, R, R);
        in.Open(source, grown);
        for (int y = top; y <= bottom; ++y) {
            in.MoveTo(rect.x - R, y);
            for (int i = 0; i < rect.w + 2 * R; ++i, in.Next())
                for (int p = 0; p < Planes; ++p)
                    Floats(line)[p * linePlane + i] = static_cast<float>(ReadWorking<SrcBytes, true>(in, p));
            for (int p = 0; p < Planes; ++p) {
                const float* taps = Floats(line) + p * linePlane;
                float* out = Floats(block) + static_cast<std::ptrdiff_t>(y - top) * blockRow + p * span;
                for (int j = 0; j < span; j += kLanes) {
                    Float acc(0.0f);
                    for (int m = -R; m <= R; ++m) acc += Float::Load(taps + j + R + m) * Float(kernel.weights[m < 0 ? -m : m]);
                    acc.Store(out + j);
                }
            }
        }
    }

    float* acc = Floats(line);  // the line turns accumulator: one output row of all planes
    Writer out;
    out.Open(args.destination, rect);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        std::fill(acc, acc + blockRow, 0.0f);
        for (int m = -R; m <= R; ++m) {
            const float* in = Floats(block) + static_cast<std::ptrdiff_t>(std::clamp(y + m, top, bottom) - top) * blockRow;
            const Float weight(kernel.weights[m < 0 ? -m : m]);
            for (int c = 0; c < blockRow; c += kLanes) {
                Float sum = Float::Load(acc + c);
                sum += Float::Load(in + c) * weight;
                sum.Store(acc + c);
            }
        }
        out.MoveTo(rect.x, y);
        for (int j = 0; j < rect.w; ++j, out.Next())
            for (int p = 0; p < Planes; ++p) {
                if constexpr (DstBytes == 1) out.SetFloat8(p, acc[p * span + j]);
                else out.SetFloat16(p, acc[p * span + j]);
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
    return planes == 1 ? GaussianBlurByPlanes<Level, 1>(args, src, dst) : GaussianBlurByPlanes<Level, 3>(args, src, dst);
}

}  // namespace

IPMResult GaussianBlurPlain(const GaussianBlurArgs& args) { return GaussianBlurByDepth<PlainBlurLevel>(args); }
IPMResult GaussianBlurSse(const GaussianBlurArgs& args) { return GaussianBlurByDepth<SseBlurLevel>(args); }
IPMResult GaussianBlurSse2(const GaussianBlurArgs& args) { return GaussianBlurByDepth<Sse2BlurLevel>(args); }

IPMResult GaussianBlurByLevel(const GaussianBlurArgs& args) {
    switch (SelectImplementation()) {
        case kImplSse: return GaussianBlurSse(args);
        case kImplSse2: return GaussianBlurSse2(args);
        default: return GaussianBlurPlain(args);
    }
}

IPMResult GaussianBlur(ImageBuffer* source, ImageBuffer* destination, double sigma, const TileRect* rect) {
    return GaussianBlurByLevel({source, destination, sigma, rect});
}
