// The one row loop and the one dispatcher of every filter kernel. A filter supplies its
// per-pixel arithmetic once, as a functor templated on the sample type; the frame
// instantiates the six kernels (plain, SSE, SSE2 x 8, 16 bits), which differ only in
// their writer and prefetching.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "core/ImplementationLevel.h"
#include "filter_interface/FilterInterface.h"
#include "filter_interface/HostProxy.h"
#include "filter_interface/KernelAccess.h"
#include "filter_interface/WorkBuffer.h"

template <class SampleT, class WriterT, int kPrefetchLineT>
struct KernelVariant {
    using Sample = SampleT;
    using Writer = WriterT;
    static constexpr int kPrefetchLine = kPrefetchLineT;  // 0: no prefetching
};

using Kernel8ANSIC = KernelVariant<std::uint8_t, KernelRowWriter8, 0>;
using Kernel16ANSIC = KernelVariant<std::uint16_t, KernelRowWriter16, 0>;
using Kernel8SSE = KernelVariant<std::uint8_t, KernelRowWriter8Sse, 64>;
using Kernel16SSE = KernelVariant<std::uint16_t, KernelRowWriter16Sse, 64>;
using Kernel8SSE2 = KernelVariant<std::uint8_t, KernelRowWriter8Sse2, 128>;
using Kernel16SSE2 = KernelVariant<std::uint16_t, KernelRowWriter16Sse2, 128>;

// The level the kernels run at: SelectImplementation's, unless a test overrides it.
ImplementationLevel KernelLevel();

// Tests only: runs the kernels of this thread at another level while it lives.
class ScopedKernelLevel {
public:
    explicit ScopedKernelLevel(ImplementationLevel level);
    ~ScopedKernelLevel();
    ScopedKernelLevel(const ScopedKernelLevel&) = delete;
    ScopedKernelLevel& operator=(const ScopedKernelLevel&) = delete;

private:
    int previous_;
};

// Whether the SSE2 kernels may run their chunk loops eight lanes wide (AVX2), and sixteen
// (AVX-512).
bool KernelWideLanes();
bool KernelWiderLanes();

// Tests only: the SSE2 kernels of this thread use at most `lanes` (4, 8 or 16) lanes while
// it lives, so a processor with AVX-512 checks the narrower loops too.
class ScopedKernelLanes {
public:
    explicit ScopedKernelLanes(int lanes);
    ~ScopedKernelLanes();
    ScopedKernelLanes(const ScopedKernelLanes&) = delete;
    ScopedKernelLanes& operator=(const ScopedKernelLanes&) = delete;

private:
    int previous_;
};

// Whether kernel variant V runs its chunk loops eight lanes wide: the SSE2 variants, where
// the processor has AVX2.
template <class V>
bool RunsWide() {
    return (std::is_same_v<V, Kernel8SSE2> || std::is_same_v<V, Kernel16SSE2>) && KernelWideLanes();
}
// Whether it runs them sixteen lanes wide: the SSE2 variants, where the processor has AVX-512.
template <class V>
bool RunsWider() {
    return (std::is_same_v<V, Kernel8SSE2> || std::is_same_v<V, Kernel16SSE2>) && KernelWiderLanes();
}

// 0 when source and destination are three-plane images of one sample size (24 or 48 bits
// per pixel); IPM_UNSUPPORTED_DEPTH for any other pair, one-plane buffers and mixed sizes
// included, since a kernel writes samples of the source's size.
int CheckKernelDepths(const ProcessRequest& rq);

// Calls fn(KernelVariant{}) with the variant of the current level and the request's depth.
template <class Fn>
int DispatchKernel(const ProcessRequest& rq, Fn&& fn) {
    if (rq.source == nullptr || rq.destination == nullptr) return IPM_OUT_OF_BOUNDS;
    if (const int st = CheckKernelDepths(rq); st != IPM_OK) return st;
    const bool wide = rq.source->bitsPerPixel == 48;
    switch (KernelLevel()) {
        case kImplSse: return wide ? fn(Kernel16SSE{}) : fn(Kernel8SSE{});
        case kImplSse2: return wide ? fn(Kernel16SSE2{}) : fn(Kernel8SSE2{});
        default: return wide ? fn(Kernel16ANSIC{}) : fn(Kernel8ANSIC{});  // ANSIC, ALTIVEC
    }
}

// The row loop: every destination pixel of the request rectangle gets px(source pixel,
// pixels of the extra readers...) on the working scale, clamped and scaled back. The extra
// readers (blurred work copies and the like) are opened by the caller and step in step
// with the source. Asks the host's abort query once per row; an abort keeps the rows done.
// A functor whose pixels depend on their place (gradients, vignettes) has BeginRow(row, x),
// as the readers do: it is told the first pixel of every row and steps along the row itself.
namespace kernel_detail {

// Pixels per step of the row loop: the readers fill planar arrays of this many, the functor
// maps them in one tight loop, and the writer takes the results as runs.
inline constexpr int kChunk = KernelRowReader::kWholeRun;

// Three planes of a chunk on the working scale.
struct WorkingChunk {
    alignas(64) int p[3][kChunk];
    Rgb At(int i) const { return {p[0][i], p[1][i], p[2][i]}; }
};

template <class Sample>
struct SampleChunk {
    alignas(64) Sample p[3][kChunk];
};

// The reader's next n pixels into the chunk, as n rounds of Working and Next.
template <class Sample, class Reader>
void ReadChunk(Reader& reader, WorkingChunk& c, int n) {
    if constexpr (requires { reader.template ReadWorking<Sample>(c.p[0], c.p[1], c.p[2], n); }) {
        reader.template ReadWorking<Sample>(c.p[0], c.p[1], c.p[2], n);
    } else {
        for (int i = 0; i < n; ++i) {
            const Rgb v = reader.template Working<Sample>();
            c.p[0][i] = v.r;
            c.p[1][i] = v.g;
            c.p[2][i] = v.b;
            reader.Next();
        }
    }
}

// The results are held as 16-bit values first: byte stores may alias anything, so the
// functor's settings would be reloaded every pixel and the loop stay scalar.
template <class Sample>
struct ResultChunk {
    alignas(64) std::uint16_t p[3][kChunk];
    void Put(int i, const Rgb& r) {
        p[0][i] = FromWorking<Sample>(ClampWorking(r.r));
        p[1][i] = FromWorking<Sample>(ClampWorking(r.g));
        p[2][i] = FromWorking<Sample>(ClampWorking(r.b));
    }
};

// A run of source samples, three planes side by side in memory, read on the working scale.
template <class Sample>
struct SampleRun {
    const Sample* p[3];
    Rgb At(int i) const { return {ToWorking(p[0][i]), ToWorking(p[1][i]), ToWorking(p[2][i])}; }
};

// px over the first n pixels of the source run and the extra chunks, clamped and scaled
// back into out. N is the count when it is known at compile time (a whole chunk), so the
// loop can be vectorised.
template <class Sample, int N, class Px, class... Chunks>
void MapChunk(Px& px, int n, ResultChunk<Sample>& out, const SampleRun<Sample>& in, const Chunks&... extra) {
    const int count = N > 0 ? N : n;
    for (int i = 0; i < count; ++i) out.Put(i, px(in.At(i), extra.At(i)...));
}

// The same loop compiled for AVX2 (the functor is inlined into it). The build enables no
// fused multiply-add, so floating-point functors round as in the plain loop.
template <class Sample, int N, class Px, class... Chunks>
__attribute__((target("avx2"))) void MapChunkAvx2(Px& px, int n, ResultChunk<Sample>& out,
                                                  const SampleRun<Sample>& in, const Chunks&... extra) {
    const int count = N > 0 ? N : n;
    for (int i = 0; i < count; ++i) out.Put(i, px(in.At(i), extra.At(i)...));
}

// The same loop compiled for AVX-512, sixteen 32-bit lanes a vector.
template <class Sample, int N, class Px, class... Chunks>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512"))) void MapChunkAvx512(
    Px& px, int n, ResultChunk<Sample>& out, const SampleRun<Sample>& in, const Chunks&... extra) {
    const int count = N > 0 ? N : n;
    for (int i = 0; i < count; ++i) out.Put(i, px(in.At(i), extra.At(i)...));
}

// A chunk of a reader that serves runs in place (a KernelRowReader or KernelOffsetReader):
// inside a tile the functor reads the pixels where they lie, at edges and tile seams they
// are gathered first. Converting every chunk into working values first cost the row loops
// about a third of their time.
template <class Sample>
struct InPlaceChunk {
    SampleChunk<Sample> gathered;
    SampleRun<Sample> run{};
    Rgb At(int i) const { return run.At(i); }
    template <class Reader>
    void Read(Reader& reader, int n) {
        if (const std::uint8_t* p = reader.template TakeRun<Sample>(n)) {
            for (int k = 0; k < 3; ++k)
                run.p[k] = reinterpret_cast<const Sample*>(p + static_cast<std::ptrdiff_t>(k) * reader.PlaneStride());
        } else {
            reader.template ReadSamples<Sample>(gathered.p[0], gathered.p[1], gathered.p[2], n);
            run = {{gathered.p[0], gathered.p[1], gathered.p[2]}};
        }
    }
};

// Chunk storage for each extra reader.
template <class Reader>
using ChunkFor = WorkingChunk;

}  // namespace kernel_detail

// The row loop: every destination pixel of the request rectangle gets px(source pixel,
// pixels of the extra readers...) on the working scale, clamped and scaled back. The extra
// readers (blurred work copies and the like) are opened by the caller and step in step
// with the source. Asks the host's abort query once per row; an abort keeps the rows done.
// A functor whose pixels depend on their place (gradients, vignettes) has BeginRow(row, x),
// as the readers do: it is told the first pixel of every row and steps along the row itself.
// px is called once per pixel, left to right; the readers read a chunk of a row ahead of it.
template <class V, class Px, class... Extra>
int KernelRows(const ProcessRequest& rq, const HostProxy& host, Px px, Extra&... extra) {
    using Sample = typename V::Sample;
    using namespace kernel_detail;
    KernelRowReader in;
    if (const int st = in.Open(rq.source, rq.rect); st != IPM_OK) return st;
    typename V::Writer out;  // declared after the reader: its region is released first
    if (const int st = out.Open(rq.destination, rq.rect); st != IPM_OK) return st;
    const int x0 = rq.rect.x, w = rq.rect.w, yEnd = rq.rect.y + rq.rect.h;
    InPlaceChunk<Sample> source;
    std::tuple<ChunkFor<Extra>...> extraChunks;
    ResultChunk<Sample> result;
    const bool wide = RunsWide<V>(), wider = RunsWider<V>();
    for (int y = rq.rect.y; y < yEnd; ++y) {
        if (host.CheckAbort()) break;
        if (const int st = in.BeginRow(y, x0); st != IPM_OK) return st;
        if (((extra.BeginRow(y, x0) != IPM_OK) || ...)) return IPM_OUT_OF_BOUNDS;
        if constexpr (requires { px.BeginRow(y, x0); }) px.BeginRow(y, x0);
        out.MoveTo(x0, y);
        for (int done = 0; done < w; done += kChunk) {
            const int n = w - done < kChunk ? w - done : kChunk;
            source.Read(in, n);
            std::apply([&](auto&... chunks) { (ReadChunk<Sample>(extra, chunks, n), ...); }, extraChunks);
            std::apply(
                [&](const auto&... chunks) {
                    if (n == kChunk && wider) MapChunkAvx512<Sample, kChunk>(px, n, result, source.run, chunks...);
                    else if (n == kChunk && wide) MapChunkAvx2<Sample, kChunk>(px, n, result, source.run, chunks...);
                    else if (wide) MapChunkAvx2<Sample, 0>(px, n, result, source.run, chunks...);
                    else if (n == kChunk) MapChunk<Sample, kChunk>(px, n, result, source.run, chunks...);
                    else MapChunk<Sample, 0>(px, n, result, source.run, chunks...);
                },
                extraChunks);
            out.WriteRun(result.p[0], result.p[1], result.p[2], n);
        }
        if (in.Failed() || (extra.Failed() || ...)) return IPM_OUT_OF_BOUNDS;
    }
    return IPM_OK;
}

// A blurred copy of the source over the request rectangle, made with the host's services
// for kernels that read one beside the source; released when it goes out of scope. Open a
// KernelRowReader on Buffer() over the same rectangle and pass it to KernelRows.
class BlurredWorkCopy {
public:
    enum class Blur { kBox, kGaussian };
    explicit BlurredWorkCopy(const HostProxy& host) : host_(host), work_(host) {}

    // A work buffer like `like` over rect, its pixels not yet written; IPM_NO_MEMORY when
    // the host gives none.
    int Allocate(ImageBuffer* like, const TileRect& rect) { return work_.Make(like, rect); }
    // IPM_NO_MEMORY when the host gives no work buffer, else the blur's status.
    int Make(ImageBuffer* source, const TileRect& rect, Blur blur, double amount) {
        if (const int st = work_.Make(source, rect); st != IPM_OK) return st;
        return blur == Blur::kBox ? host_.BoxBlur(source, work_.Buffer(), amount, &rect)
                                  : host_.GaussianBlur(source, work_.Buffer(), amount, &rect);
    }
    ImageBuffer* Buffer() const { return work_.Buffer(); }

private:
    HostProxy host_;
    ScopedWorkBuffer work_;
};

// The usual use of a BlurredWorkCopy: a blurred copy of the request's source over its
// rectangle, and a reader on it to pass to KernelRows beside the source.
class BlurredSourceReader {
public:
    explicit BlurredSourceReader(const HostProxy& host) : copy_(host) {}

    // IPM_NO_MEMORY without a work buffer, else the blur's or the reader's status.
    int Open(const ProcessRequest& rq, BlurredWorkCopy::Blur blur, double amount) {
        if (const int st = copy_.Make(rq.source, rq.rect, blur, amount); st != IPM_OK) return st;
        return reader_.Open(copy_.Buffer(), rq.rect);
    }
    KernelRowReader& Reader() { return reader_; }

private:
    BlurredWorkCopy copy_;
    KernelRowReader reader_;
};

// Process of a point filter: Px<Sample>{settings} maps one pixel, Rgb -> Rgb.
template <template <class> class Px, class Settings>
int RunPointKernels(const ProcessRequest& rq, const HostProxy& host, const Settings& settings) {
    return DispatchKernel(rq, [&](auto variant) {
        using V = decltype(variant);
        return KernelRows<V>(rq, host, Px<typename V::Sample>{settings});
    });
}

// The opening of a Process over a blurred copy of the source: an empty request blurs and
// writes nothing; else the copy is made and run(variant, reader of the copy) renders the rows.
template <class Run>
int RunOverBlurredSource(const ProcessRequest& rq, const HostProxy& host, BlurredWorkCopy::Blur blur, double amount,
                         Run run) {
    return DispatchKernel(rq, [&](auto variant) {
        if (rq.rect.w <= 0 || rq.rect.h <= 0) return IPM_OK;
        BlurredSourceReader blurred(host);
        if (const int st = blurred.Open(rq, blur, amount); st != IPM_OK) return st;
        return run(variant, blurred.Reader());
    });
}

// Process of a filter whose pixels also read a blurred copy of the source: Px<Sample>{settings}
// maps (source pixel, blurred pixel) to the output pixel. An empty request blurs and writes
// nothing. Settings must come from the filter's unnamed namespace, as Px does: g++ would
// otherwise give two filters' kernels one weak name (see KeyTone.h).
template <template <class> class Px, class Settings>
int RunBlurredKernels(const ProcessRequest& rq, const HostProxy& host, const Settings& settings,
                      BlurredWorkCopy::Blur blur, double amount) {
    return RunOverBlurredSource(rq, host, blur, amount, [&](auto variant, KernelRowReader& blurred) {
        using V = decltype(variant);
        return KernelRows<V>(rq, host, Px<typename V::Sample>{settings}, blurred);
    });
}
