// Pixel access of the filter kernels: a sequential reader that repeats edge pixels, the
// staged writers that put whole cache lines into the destination, a random-access
// reader, the working sample scale and the kernels' random numbers.
#pragma once

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/IPMResult.h"
#include "core/ImageBuffer.h"

// ---- working scale: kernels compute on 0..2047 ----

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

template <class Sample>
inline int ToWorking(Sample s) {
    if constexpr (sizeof(Sample) == 1) return s << 3;  // 0..2040
    else return s >> 5;                                 // 0..2047
}

template <class Sample>
inline Sample FromWorking(int v) {
    if constexpr (sizeof(Sample) == 1) return static_cast<Sample>(v >> 3);
    else return static_cast<Sample>(v << 5);  // so 16-bit output comes in steps of 32, at most 65504
}

inline int ClampWorking(int v) { return v < 0 ? 0 : v > 2047 ? 2047 : v; }

// ---- random numbers: every filter's noise uses this generator, never the C library's ----

struct KernelRandom {
    std::uint32_t state = 0;
    void Seed(std::uint32_t s) { state = s; }
    int Next() {  // 0..32767; wraps modulo 2^32
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }
};

inline void PrefetchNta(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_NTA); }

// ---- sequential reader ----

// Reads a rectangle row by row. Columns left of the image read column 0, columns right of
// it the last column; rows above or below read the first or last row. A row that spans
// several tiles crosses them without a new lock when the region lists them, and acquires
// the next tile when the host describes one tile per request.
class KernelRowReader {
public:
    KernelRowReader() = default;
    ~KernelRowReader() { Close(); }
    KernelRowReader(const KernelRowReader&) = delete;
    KernelRowReader& operator=(const KernelRowReader&) = delete;

    // IPM_OUT_OF_BOUNDS when the buffer has no tile at the rectangle's clamped origin.
    [[nodiscard]] int Open(ImageBuffer* source, const TileRect& r);
    // Positions on (x, row); also serves reads at arbitrary positions of a grown rectangle.
    // IPM_OUT_OF_BOUNDS when no tile holds the row.
    [[nodiscard]] int BeginRow(int row, int x);
    void Close();

    template <int kPrefetchLine = 0>
    void Next() {
        if (--repeat_ >= 0) {
            addr_ += step_;
            if constexpr (kPrefetchLine != 0)
                if (step_ != 0 && (reinterpret_cast<std::uintptr_t>(addr_) & (kPrefetchLine - 1)) == 0)
                    Prefetch(addr_ + kPrefetchLine);
            return;
        }
        NextTile();
        if constexpr (kPrefetchLine != 0) Prefetch(addr_);
    }

    template <class Sample>
    Rgb Working() const {
        const auto at = [&](int k) { return *reinterpret_cast<const Sample*>(addr_ + k * planeStride_); };
        return {ToWorking(at(0)), ToWorking(at(1)), ToWorking(at(2))};
    }

    // The next n pixels on the working scale, one plane to an array: what n rounds of
    // Working and Next give, run by run (a run is the pixels up to the next tile or edge).
    template <class Sample>
    void ReadWorking(int* r, int* g, int* b, int n) {
        ReadInto<Sample>(r, g, b, n, [](Sample s) { return ToWorking(s); });
    }
    // The same as the samples themselves.
    template <class Sample>
    void ReadSamples(Sample* r, Sample* g, Sample* b, int n) {
        ReadInto<Sample>(r, g, b, n, [](Sample s) { return s; });
    }

    // When the next n pixels lie side by side in one tile's row, samples of Sample's size:
    // their address in the first plane (the others follow at PlaneStride()), the reader
    // standing past them as after n rounds of Next. Else null, and the reader has not moved.
    template <class Sample>
    const std::uint8_t* TakeRun(int n) {
        if (step_ != static_cast<int>(sizeof(Sample)) || repeat_ < n - 1) return nullptr;
        const std::uint8_t* run = addr_;
        addr_ += static_cast<std::ptrdiff_t>(n - 1) * step_;
        repeat_ -= n - 1;
        Next();  // the run's last step, onto the next tile when the tile ends here
        return run;
    }
    int PlaneStride() const { return planeStride_; }

    // The run length the kernel frame reads in one go.
    static constexpr int kWholeRun = 256;

    void Prefetch(const std::uint8_t* p) const {
        PrefetchNta(p);
        PrefetchNta(p + planeStride_);
        PrefetchNta(p + 2 * planeStride_);
    }
    const std::uint8_t* Address() const { return addr_; }
    bool Failed() const { return failed_; }  // a tile the row needed was missing

private:
    template <int N, class Sample, class Out, class Convert>
    static void ConvertRun(const Sample* in, Out* out, int n, Convert convert) {
        const int count = N > 0 ? N : n;
        for (int i = 0; i < count; ++i) out[i] = convert(in[i]);
    }
    template <class Sample, class Out, class Convert>
    void ReadInto(Out* r, Out* g, Out* b, int n, Convert convert) {
        while (n > 0) {
            // This pixel and repeat_ more lie at step_ from one another.
            const int k = repeat_ >= n - 1 ? n : repeat_ > 0 ? repeat_ + 1 : 1;
            const auto* p0 = reinterpret_cast<const Sample*>(addr_);
            const auto* p1 = reinterpret_cast<const Sample*>(addr_ + planeStride_);
            const auto* p2 = reinterpret_cast<const Sample*>(addr_ + 2 * planeStride_);
            if (step_ == static_cast<int>(sizeof(Sample)) && k == kWholeRun) {
                ConvertRun<kWholeRun>(p0, r, k, convert);  // a count known here: vectorised
                ConvertRun<kWholeRun>(p1, g, k, convert);
                ConvertRun<kWholeRun>(p2, b, k, convert);
            } else if (step_ == static_cast<int>(sizeof(Sample))) {
                ConvertRun<0>(p0, r, k, convert);
                ConvertRun<0>(p1, g, k, convert);
                ConvertRun<0>(p2, b, k, convert);
            } else if (step_ == 0) {
                const Out v0 = convert(*p0), v1 = convert(*p1), v2 = convert(*p2);
                for (int i = 0; i < k; ++i) r[i] = v0;
                for (int i = 0; i < k; ++i) g[i] = v1;
                for (int i = 0; i < k; ++i) b[i] = v2;
            } else {  // samples of another size than the buffer's: as Working reads them
                for (int i = 0; i < k; ++i) {
                    const std::uint8_t* a = addr_ + static_cast<std::ptrdiff_t>(i) * step_;
                    r[i] = convert(*reinterpret_cast<const Sample*>(a));
                    g[i] = convert(*reinterpret_cast<const Sample*>(a + planeStride_));
                    b[i] = convert(*reinterpret_cast<const Sample*>(a + 2 * planeStride_));
                }
            }
            r += k;
            g += k;
            b += k;
            n -= k;
            addr_ += static_cast<std::ptrdiff_t>(k - 1) * step_;
            repeat_ -= k - 1;
            Next();  // the run's last step, onto the next tile when the run ends
        }
    }
    void NextTile();
    void UseTile(int index, int column);
    bool AcquireAt(int x, int y, int w);

    ImageBuffer* image_ = nullptr;
    TileRect clamped_{};
    bool covered_ = false, held_ = false, failed_ = false;
    RegionDescriptor region_{};
    TileInfo tile_{};
    int tileIndex_ = 0, tilesAfter_ = 0;
    int planeStride_ = 0, sampleSize_ = 1;
    int row_ = 0, rowIndex_ = 0;
    int step_ = 0, repeat_ = 0;
    const std::uint8_t* addr_ = nullptr;
};

// ---- staged writers ----

// How a flush puts a staged line into a plane. Full lines land on line boundaries.
// LineFrom puts one whole line straight from 16-bit results of Sample's range (a chunk's).
struct PlainStore {
    static constexpr int kLineBytes = 64;
    static void Line(std::uint8_t* dst, const std::uint8_t* src, int bytes) { std::memcpy(dst, src, bytes); }
    static void Part(std::uint8_t* dst, const std::uint8_t* src, int bytes) { std::memcpy(dst, src, bytes); }
    template <class Sample>
    static void LineFrom(Sample* dst, const std::uint16_t* src) {
        alignas(16) Sample line[kLineBytes / sizeof(Sample)];  // no store to dst aliases src
        for (std::size_t i = 0; i < std::size(line); ++i) line[i] = static_cast<Sample>(src[i]);
        std::memcpy(dst, line, kLineBytes);
    }
    static void Done() {}
};

// Staged lines go out through non-temporal stores, which keep them out of the cache.
struct SseStore {
    static constexpr int kLineBytes = 64;
    static void Line(std::uint8_t* dst, const std::uint8_t* src, int bytes) {
        for (int i = 0; i < bytes; i += 8) {
            long long v;
            std::memcpy(&v, src + i, 8);
            _mm_stream_si64(reinterpret_cast<long long*>(dst + i), v);
        }
    }
    // 8-byte moves, then the tail byte by byte: a 16-byte masked store could touch bytes
    // past the end of the tile's memory.
    static void Part(std::uint8_t* dst, const std::uint8_t* src, int bytes) {
        int i = 0;
        for (; i + 8 <= bytes; i += 8) std::memcpy(dst + i, src + i, 8);
        for (; i < bytes; ++i) dst[i] = src[i];
    }
    template <class Sample>
    static void LineFrom(Sample* dst, const std::uint16_t* src) {
        PlainStore::LineFrom(dst, src);  // cached, as Sse2Store::LineFrom says why
    }
    static void Done() { _mm_sfence(); }
};

struct Sse2Store {
    static constexpr int kLineBytes = 64;  // a cache line: rows of 64-byte strides start on one
    static void Line(std::uint8_t* dst, const std::uint8_t* src, int bytes) {
        for (int i = 0; i < bytes; i += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(src + i)));
    }
    static void Part(std::uint8_t* dst, const std::uint8_t* src, int bytes) {
        int i = 0;
        for (; i + 16 <= bytes; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(src + i)));
        for (; i < bytes; ++i) dst[i] = src[i];
    }
    // Cached stores, not streaming ones: results are read again soon (the next pass, the
    // mask's blend, the image writer), and streaming them made the two-buffer pass nearly
    // twice as slow on a 24 MP image, the point loops a little slower (measured).
    template <class Sample>
    static void LineFrom(Sample* dst, const std::uint16_t* src) {
        auto* d = reinterpret_cast<__m128i*>(dst);
        const auto* s = reinterpret_cast<const __m128i*>(src);
        for (int i = 0; i < kLineBytes / 16; ++i) {
            if constexpr (sizeof(Sample) == 1)  // results of 0..255: the saturating pack is exact
                _mm_store_si128(d + i, _mm_packus_epi16(_mm_loadu_si128(s + 2 * i), _mm_loadu_si128(s + 2 * i + 1)));
            else
                _mm_store_si128(d + i, _mm_loadu_si128(s + i));
        }
    }
    static void Done() { _mm_sfence(); }
};

// Stages one line per plane and writes it when the staged samples reach the next line
// boundary of the destination, so the destination receives whole, aligned lines.
template <class Sample, class Store>
class KernelRowWriterT {
public:
    using SampleType = Sample;
    static constexpr int kLineBytes = Store::kLineBytes;
    static constexpr int kLineSamples = kLineBytes / static_cast<int>(sizeof(Sample));

    KernelRowWriterT() = default;
    ~KernelRowWriterT() { Close(); }
    KernelRowWriterT(const KernelRowWriterT&) = delete;
    KernelRowWriterT& operator=(const KernelRowWriterT&) = delete;

    // IPM_OUT_OF_BOUNDS, with nothing written, when no tile of the destination holds r.
    [[nodiscard]] int Open(ImageBuffer* destination, const TileRect& r) {
        image_ = destination;
        image_->access->acquire(image_, &r, kAccessWrite, &region_);
        held_ = true;
        if (region_.tiles == nullptr || region_.tilesAcross < 1) return IPM_OUT_OF_BOUNDS;
        tile_ = region_.tiles[0];
        const TileRect t{tile_.x, tile_.y, tile_.w, tile_.h};
        if (r.w > 0 && r.h > 0 && !RectContains(t, r)) return IPM_OUT_OF_BOUNDS;
        open_ = true;
        return IPM_OK;
    }

    void MoveTo(int x, int y) {
        if (staged_ > 0) Flush();
        addr_ = tile_.data + static_cast<std::ptrdiff_t>(y - tile_.y) * tile_.rowStride +
                static_cast<std::ptrdiff_t>(x - tile_.x) * static_cast<int>(sizeof(Sample));
        room_ = (kLineBytes - static_cast<int>(reinterpret_cast<std::uintptr_t>(addr_) % kLineBytes)) /
                static_cast<int>(sizeof(Sample));
        if (room_ == 0) room_ = 1;  // an odd address in a 16-bit plane: never met in our buffers
    }

    void Put(Sample s0, Sample s1, Sample s2) {
        stage_[0][staged_] = s0;
        stage_[1][staged_] = s1;
        stage_[2][staged_] = s2;
        if (++staged_ == room_) Flush();
    }

    // n Puts at once, one plane to an array.
    void PutRun(const Sample* s0, const Sample* s1, const Sample* s2, int n) {
        while (n > 0) {
            const int k = room_ - staged_ < n ? room_ - staged_ : n;
            const auto bytes = static_cast<std::size_t>(k) * sizeof(Sample);
            std::memcpy(stage_[0] + staged_, s0, bytes);
            std::memcpy(stage_[1] + staged_, s1, bytes);
            std::memcpy(stage_[2] + staged_, s2, bytes);
            s0 += k;
            s1 += k;
            s2 += k;
            n -= k;
            if ((staged_ += k) == room_) Flush();
        }
    }

    // n results a plane (16-bit values of Sample's range, as a chunk holds them) straight
    // into the destination from the pen on, no staging: the line-aligned whole lines
    // through the store, the ends plain.
    void WriteRun(const std::uint16_t* s0, const std::uint16_t* s1, const std::uint16_t* s2, int n) {
        if (staged_ > 0) Flush();
        // Planes whose lines do not start alike (or an odd address) take plain stores only.
        const bool lines = tile_.planeStride % kLineBytes == 0 &&
                           reinterpret_cast<std::uintptr_t>(addr_) % sizeof(Sample) == 0;
        const int head = !lines ? n : room_ == kLineSamples ? 0 : room_ < n ? room_ : n;
        const std::uint16_t* const src[3] = {s0, s1, s2};
        for (int k = 0; k < 3; ++k) {
            auto* d = reinterpret_cast<Sample*>(addr_ + static_cast<std::ptrdiff_t>(k) * tile_.planeStride);
            const std::uint16_t* s = src[k];
            int i = 0;
            for (; i < head; ++i) d[i] = static_cast<Sample>(s[i]);
            for (; i + kLineSamples <= n; i += kLineSamples) Store::LineFrom(d + i, s + i);
            for (; i < n; ++i) d[i] = static_cast<Sample>(s[i]);
        }
        addr_ += static_cast<std::ptrdiff_t>(n) * static_cast<int>(sizeof(Sample));
        room_ = (kLineBytes - static_cast<int>(reinterpret_cast<std::uintptr_t>(addr_) % kLineBytes)) /
                static_cast<int>(sizeof(Sample));
        if (room_ == 0) room_ = 1;
    }

    void Flush() {
        const int bytes = staged_ * static_cast<int>(sizeof(Sample));
        const bool line = staged_ == kLineSamples &&
                          reinterpret_cast<std::uintptr_t>(addr_) % kLineBytes == 0;
        for (int k = 0; k < 3; ++k) {
            std::uint8_t* dst = addr_ + static_cast<std::ptrdiff_t>(k) * tile_.planeStride;
            const auto* src = reinterpret_cast<const std::uint8_t*>(stage_[k]);
            if (line) Store::Line(dst, src, bytes);
            else Store::Part(dst, src, bytes);
        }
        addr_ += bytes;
        staged_ = 0;
        room_ = kLineSamples;
    }

    void Close() {
        if (open_ && staged_ > 0) Flush();
        if (open_) Store::Done();
        if (held_) image_->access->release(image_, &region_);
        open_ = held_ = false;
    }

private:
    alignas(16) Sample stage_[3][kLineSamples];
    ImageBuffer* image_ = nullptr;
    RegionDescriptor region_{};
    TileInfo tile_{};
    bool held_ = false, open_ = false;
    std::uint8_t* addr_ = nullptr;
    int room_ = 0, staged_ = 0;
};

using KernelRowWriter8 = KernelRowWriterT<std::uint8_t, PlainStore>;
using KernelRowWriter16 = KernelRowWriterT<std::uint16_t, PlainStore>;
using KernelRowWriter8Sse = KernelRowWriterT<std::uint8_t, SseStore>;
using KernelRowWriter16Sse = KernelRowWriterT<std::uint16_t, SseStore>;
using KernelRowWriter8Sse2 = KernelRowWriterT<std::uint8_t, Sse2Store>;
using KernelRowWriter16Sse2 = KernelRowWriterT<std::uint16_t, Sse2Store>;

// ---- random access ----

// Reads single pixels anywhere; positions outside the image read the nearest edge pixel.
class KernelPixelAccessor {
public:
    KernelPixelAccessor() = default;
    ~KernelPixelAccessor() { Close(); }
    KernelPixelAccessor(const KernelPixelAccessor&) = delete;
    KernelPixelAccessor& operator=(const KernelPixelAccessor&) = delete;

    // IPM_OUT_OF_BOUNDS when the buffer has no tile at the rectangle's clamped origin.
    [[nodiscard]] int Open(ImageBuffer* buffer, const TileRect& r);
    void Close();

    // Makes (x, y) the current pixel; answers the pixels from x to the tile's right edge.
    // When the window needs a tile the buffer lacks, the last pixel stays and Failed() is set.
    template <class Sample>
    int MoveTo(int x, int y, const TileRect& window) {
        Locate(x, y, window);
        const int dx = x - tile_.x, dy = y - tile_.y;
        addr_ = tile_.data + static_cast<std::ptrdiff_t>(Clamp(dy, 0, tile_.h - 1)) * tile_.rowStride +
                static_cast<std::ptrdiff_t>(Clamp(dx, 0, tile_.w - 1)) * static_cast<int>(sizeof(Sample));
        return tile_.w - dx;
    }
    template <class Sample>
    Rgb Working() const {
        const auto at = [&](int k) { return *reinterpret_cast<const Sample*>(addr_ + k * tile_.planeStride); };
        return {ToWorking(at(0)), ToWorking(at(1)), ToWorking(at(2))};
    }
    bool Failed() const { return failed_; }

    // The first tile of the region that holds (x, y), made current; null when none does.
    const TileInfo* FindTile(int x, int y);

private:
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
    void Locate(int x, int y, const TileRect& window);

    ImageBuffer* image_ = nullptr;
    bool covered_ = false, held_ = false, failed_ = false;
    RegionDescriptor region_{};
    TileInfo tile_{};
    const std::uint8_t* addr_ = nullptr;
};
