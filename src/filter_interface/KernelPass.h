// Pieces for kernels that render in several passes: work buffers they fill themselves, a
// loop that fills several of them at once over a rectangle of its own, and a reader that
// looks at a fixed offset from the pixel being written.
#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>

#include "filter_interface/KernelFrame.h"
#include "filter_interface/WorkBuffer.h"

// A KernelRowReader that serves the pixel (x + dx, y + dy) when the loop is at (x, y), with
// the reader's edge rules: positions outside the rectangle it was opened on repeat its edge
// pixels (in a work buffer made over that rectangle).
class KernelOffsetReader {
public:
    KernelOffsetReader(int dx, int dy) : dx_(dx), dy_(dy) {}

    int Open(ImageBuffer* buffer, const TileRect& r) { return in_.Open(buffer, r); }
    int BeginRow(int row, int x) { return in_.BeginRow(row + dy_, x + dx_); }
    template <int kPrefetchLine = 0>
    void Next() {
        in_.template Next<kPrefetchLine>();
    }
    template <class Sample>
    Rgb Working() const {
        return in_.template Working<Sample>();
    }
    template <class Sample>
    void ReadWorking(int* r, int* g, int* b, int n) {
        in_.template ReadWorking<Sample>(r, g, b, n);
    }
    template <class Sample>
    void ReadSamples(Sample* r, Sample* g, Sample* b, int n) {
        in_.template ReadSamples<Sample>(r, g, b, n);
    }
    template <class Sample>
    const std::uint8_t* TakeRun(int n) {
        return in_.template TakeRun<Sample>(n);
    }
    int PlaneStride() const { return in_.PlaneStride(); }
    void Prefetch(const std::uint8_t* p) const { in_.Prefetch(p); }
    const std::uint8_t* Address() const { return in_.Address(); }
    bool Failed() const { return in_.Failed(); }

private:
    KernelRowReader in_;
    int dx_, dy_;
};

namespace kernel_detail {

// px over the first n pixels of a row from column x0, each result k clamped and scaled back
// into out[k]. Count is n when known at compile time (a whole chunk), so the loop vectorises.
template <class Sample, int Count, std::size_t N, class Px, class... Chunks>
void PassChunk(Px& px, int x0, int y, int n, std::array<ResultChunk<Sample>, N>& out, const Chunks&... in) {
    const int count = Count > 0 ? Count : n;
    for (int i = 0; i < count; ++i) {
        const std::array<Rgb, N> r = px(x0 + i, y, in.At(i)...);
        for (std::size_t k = 0; k < N; ++k) out[k].Put(i, r[k]);
    }
}

// The same over a whole chunk compiled for AVX2 (no fused multiply-add: the same rounding).
template <class Sample, std::size_t N, class Px, class... Chunks>
__attribute__((target("avx2"))) void PassChunkAvx2(Px& px, int x0, int y, std::array<ResultChunk<Sample>, N>& out,
                                                   const Chunks&... in) {
    for (int i = 0; i < kChunk; ++i) {
        const std::array<Rgb, N> r = px(x0 + i, y, in.At(i)...);
        for (std::size_t k = 0; k < N; ++k) out[k].Put(i, r[k]);
    }
}

// The same compiled for AVX-512, sixteen 32-bit lanes a vector.
template <class Sample, std::size_t N, class Px, class... Chunks>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512"))) void PassChunkAvx512(
    Px& px, int x0, int y, std::array<ResultChunk<Sample>, N>& out, const Chunks&... in) {
    for (int i = 0; i < kChunk; ++i) {
        const std::array<Rgb, N> r = px(x0 + i, y, in.At(i)...);
        for (std::size_t k = 0; k < N; ++k) out[k].Put(i, r[k]);
    }
}

template <class Sample, class Reader>
concept ReadsInPlace = requires(Reader& r, Sample* s) {
    r.template TakeRun<Sample>(1);
    r.template ReadSamples<Sample>(s, s, s, 1);
};

template <class Sample, class Reader>
using PassChunkFor = std::conditional_t<ReadsInPlace<Sample, Reader>, InPlaceChunk<Sample>, WorkingChunk>;

template <class Sample, class Reader, class Chunk>
void ReadPassChunk(Reader& reader, Chunk& c, int n) {
    if constexpr (ReadsInPlace<Sample, Reader>) c.Read(reader, n);
    else ReadChunk<Sample>(reader, c, n);
}

}  // namespace kernel_detail

// The row loop of a pass that fills N buffers at once: every pixel (x, y) of `area` gets
// px(x, y, pixels of the readers...) -> std::array<Rgb, N>, on the working scale, clamped
// and scaled back into destinations[k]. The readers are opened by the caller (on any
// rectangle: they are positioned at the area's pixels with their own edge rules) and step
// in step. Asks the abort query once per row; an abort keeps the rows done. px is called
// once per pixel, left to right; the readers read a chunk of a row ahead of it.
template <class V, std::size_t N, class Px, class... Readers>
int KernelPass(const HostProxy& host, const TileRect& area, const std::array<ImageBuffer*, N>& destinations,
               Px px, Readers&... readers) {
    using Sample = typename V::Sample;
    using namespace kernel_detail;
    std::array<typename V::Writer, N> out;  // declared after the readers: released first
    for (std::size_t k = 0; k < N; ++k)
        if (const int st = out[k].Open(destinations[k], area); st != IPM_OK) return st;
    std::tuple<PassChunkFor<Sample, Readers>...> chunks;
    std::array<ResultChunk<Sample>, N> result;
    const bool wide = RunsWide<V>(), wider = RunsWider<V>();
    for (int y = area.y; y < area.y + area.h; ++y) {
        if (host.CheckAbort()) break;
        if (((readers.BeginRow(y, area.x) != IPM_OK) || ...)) return IPM_OUT_OF_BOUNDS;
        for (auto& o : out) o.MoveTo(area.x, y);
        for (int done = 0; done < area.w; done += kChunk) {
            const int n = area.w - done < kChunk ? area.w - done : kChunk;
            const int x0 = area.x + done;
            std::apply([&](auto&... c) { (ReadPassChunk<Sample>(readers, c, n), ...); }, chunks);
            std::apply(
                [&](const auto&... c) {
                    if (n == kChunk && wider) PassChunkAvx512<Sample, N>(px, x0, y, result, c...);
                    else if (n == kChunk && wide) PassChunkAvx2<Sample, N>(px, x0, y, result, c...);
                    else if (n == kChunk) PassChunk<Sample, kChunk, N>(px, x0, y, n, result, c...);
                    else PassChunk<Sample, 0, N>(px, x0, y, n, result, c...);
                },
                chunks);
            for (std::size_t k = 0; k < N; ++k) out[k].WriteRun(result[k].p[0], result[k].p[1], result[k].p[2], n);
        }
        if ((readers.Failed() || ...)) return IPM_OUT_OF_BOUNDS;
    }
    return IPM_OK;
}
