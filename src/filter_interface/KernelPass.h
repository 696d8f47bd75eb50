// Pieces for kernels that render in several passes: work buffers they fill themselves, a
// loop that fills several of them at once over a rectangle of its own, and a reader that
// looks at a fixed offset from the pixel being written.
#pragma once

#include <array>
#include <cstddef>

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
    void Prefetch(const std::uint8_t* p) const { in_.Prefetch(p); }
    const std::uint8_t* Address() const { return in_.Address(); }
    bool Failed() const { return in_.Failed(); }

private:
    KernelRowReader in_;
    int dx_, dy_;
};

// The row loop of a pass that fills N buffers at once: every pixel (x, y) of `area` gets
// px(x, y, pixels of the readers...) -> std::array<Rgb, N>, on the working scale, clamped
// and scaled back into destinations[k]. The readers are opened by the caller (on any
// rectangle: they are positioned at the area's pixels with their own edge rules) and step
// in step. Asks the abort query once per row; an abort keeps the rows done.
template <class V, std::size_t N, class Px, class... Readers>
int KernelPass(const HostProxy& host, const TileRect& area, const std::array<ImageBuffer*, N>& destinations,
               Px px, Readers&... readers) {
    using Sample = typename V::Sample;
    std::array<typename V::Writer, N> out;  // declared after the readers: released first
    for (std::size_t k = 0; k < N; ++k)
        if (const int st = out[k].Open(destinations[k], area); st != IPM_OK) return st;
    for (int y = area.y; y < area.y + area.h; ++y) {
        if (host.CheckAbort()) break;
        if (((readers.BeginRow(y, area.x) != IPM_OK) || ...)) return IPM_OUT_OF_BOUNDS;
        if constexpr (V::kPrefetchLine != 0) (readers.Prefetch(readers.Address()), ...);
        for (auto& o : out) o.MoveTo(area.x, y);
        for (int x = area.x; x < area.x + area.w; ++x) {
            const std::array<Rgb, N> r = px(x, y, readers.template Working<Sample>()...);
            for (std::size_t k = 0; k < N; ++k)
                out[k].Put(FromWorking<Sample>(ClampWorking(r[k].r)), FromWorking<Sample>(ClampWorking(r[k].g)),
                           FromWorking<Sample>(ClampWorking(r[k].b)));
            (readers.template Next<V::kPrefetchLine>(), ...);
        }
        if ((readers.Failed() || ...)) return IPM_OUT_OF_BOUNDS;
    }
    return IPM_OK;
}
