// Row readers, staging row writers and random-access pixel accessors that work directly
// in the tile memory of an ImageBuffer. The host's image services reach pixels only
// through these.
//
// Values are either raw samples of the buffer's depth or 16-bit-scale values: an 8-bit
// sample read scaled is shifted left by 8 (255 reads as 65280), a scaled value written
// into an 8-bit buffer is shifted right by 8 without rounding.
//
// Missing tiles never crash:
// - A reader whose pixel no tile holds reads zeros there. When the locked row stripe is
//   not held by one tile, the reader follows the row from tile to tile instead.
// - A writer whose rectangle no tile holds writes nothing; a row whose start lies outside
//   the locked tile is dropped, and a flush never writes past the end of the tile's row.
// - An accessor with no tile for its position reads and writes a scratch sample of its
//   own; the image is not touched.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ImageBuffer.h"

inline int Clamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }
inline int ScaleByteTo16(int v) { return v * 256; }
inline int ScaleToByte(int v) { return v >> 8; }  // arithmetic shift

namespace pixel_detail {
inline unsigned Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(std::uint8_t* p, unsigned v) {
    const auto s = static_cast<std::uint16_t>(v);
    std::memcpy(p, &s, 2);
}
// Converts a sample between depths: up by 256, down by dropping the low byte.
template <int From, int To>
constexpr unsigned ConvertSample(unsigned v) {
    if constexpr (From == To) return v;
    else if constexpr (From == 1) return v << 8;
    else return v >> 8;
}
}  // namespace pixel_detail

// Reads left to right along a row with clamp-to-edge addressing. The members below differ
// only in sample width and in the prefetch they issue.
class RowReader {
public:
    RowReader() = default;
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;
    ~RowReader() { Close(); }

    void Open(ImageBuffer* buffer, const TileRect& rect);
    void Close();

    unsigned Get8() const { return pos_[0]; }
    unsigned Get8Plane1() const { return pos_[planeStride_]; }
    unsigned Get8Plane2() const { return pos_[2 * planeStride_]; }
    unsigned Get8Plane(int plane) const { return pos_[plane * planeStride_]; }
    unsigned GetScaled8() const { return Get8() << 8; }
    unsigned GetScaled8Plane1() const { return Get8Plane1() << 8; }
    unsigned GetScaled8Plane2() const { return Get8Plane2() << 8; }
    unsigned GetScaled8Plane(int plane) const { return Get8Plane(plane) << 8; }
    unsigned Get16() const { return pixel_detail::Load16(pos_); }
    unsigned Get16Plane1() const { return pixel_detail::Load16(pos_ + planeStride_); }
    unsigned Get16Plane2() const { return pixel_detail::Load16(pos_ + 2 * planeStride_); }
    unsigned Get16Plane(int plane) const { return pixel_detail::Load16(pos_ + plane * planeStride_); }
    // Bytes from a plane's sample to the next plane's, in the tile the reader stands in.
    int PlaneStride() const { return planeStride_; }

protected:
    // Positions on (x, y) for samples of `bytes` bytes; returns samples to the tile's right edge.
    int Position(int x, int y, int bytes);
    // Next() once the current run is used up: left edge done, next tile, or repeat the last sample.
    void EndOfRun(int bytes);
    // Locks the row stripe from (xc, yc), else the tile holding that pixel; false for none.
    bool LockAt(int xc, int yc);
    void SelectTile(int xc);
    void PointAtTile(const TileInfo* tile, int x, int bytes);
    void ReadZeros();

    ImageBuffer* buffer_ = nullptr;
    TileRect rect_;
    bool whole_ = false;
    RegionDescriptor lock_;
    const TileInfo* tile_ = nullptr;
    int tilesLeft_ = 0;
    int planeStride_ = 0;
    int y_ = 0;  // image row, clamped to the image
    int step_ = 0;
    int run_ = INT_MAX;
    bool leftEdge_ = false;  // step_ 0 because the row's first sample repeats
    const std::uint8_t* pos_ = zeros_;
    alignas(2) std::uint8_t zeros_[2] = {0, 0};
};

template <int Bytes, int Line, bool Hint, int Planes>
class RowReaderT : public RowReader {
public:
    static constexpr int kBytes = Bytes;

    int MoveTo(int x, int y) {
        const int n = Position(x, y, Bytes);
        Prefetch(pos_);
        return n;
    }
    void Next() {
        if (run_ > 0) {
            --run_;
            pos_ += step_;
            if constexpr (Hint)
                if (reinterpret_cast<std::uintptr_t>(pos_) % Line == 0) Prefetch(pos_ + Line);
            return;
        }
        EndOfRun(Bytes);
        Prefetch(pos_);
    }
    // Up to n samples from the current one on that lie side by side in one tile (not a
    // repeated edge sample, not zeros): *at points at the first (plane 0), and the reader
    // moves past them as that many rounds of Next would. 0, nothing moved, where the
    // current sample repeats: read it with Next.
    int TakeRun(int n, const std::uint8_t** at) {
        if (step_ != Bytes || n <= 0) return 0;
        const int k = run_ < n - 1 ? run_ + 1 : n;
        *at = pos_;
        pos_ += static_cast<std::ptrdiff_t>(k - 1) * Bytes;
        run_ -= k - 1;
        Next();
        return k;
    }

private:
    void Prefetch([[maybe_unused]] const std::uint8_t* p) const {
        if constexpr (Hint)
            for (int k = 0; k < Planes; ++k) __builtin_prefetch(p + k * planeStride_);
    }
};

using RowReader8H = RowReaderT<1, 64, true, 1>;
using RowReader16H = RowReaderT<2, 64, true, 1>;
using RowReader8 = RowReaderT<1, 64, false, 1>;
using RowReader16 = RowReaderT<2, 64, false, 1>;
using RowReader8L128 = RowReaderT<1, 128, false, 1>;
using RowReader16L128 = RowReaderT<2, 128, false, 1>;
using RowReader8x3H = RowReaderT<1, 64, true, 3>;
using RowReader16x3H = RowReaderT<2, 64, true, 3>;
using RowReader8x3 = RowReaderT<1, 64, false, 3>;
using RowReader16x3 = RowReaderT<2, 64, false, 3>;
using RowReader8x3L128 = RowReaderT<1, 128, false, 3>;
using RowReader16x3L128 = RowReaderT<2, 128, false, 3>;

// How a writer moves a staged line to the tile. All three write the same bytes.
enum class WriterStore { kPlain, kSse, kSse2 };

namespace pixel_detail {
// Full line: `bytes` is the whole staging line. The source is 16-byte aligned.
void StoreLine(WriterStore store, std::uint8_t* dst, const std::uint8_t* src, int bytes, bool full);
void StoreFence(WriterStore store);
}  // namespace pixel_detail

// Stages samples left to right, one line per plane, and flushes them to the tile a whole
// cache line at a time (the first flush of a row ends on a line boundary).
template <int Bytes, int Planes, WriterStore Store>
class RowWriterT {
public:
    static constexpr int kBytes = Bytes;
    static constexpr int kPlanes = Planes;
    static constexpr int kLineBytes = Store == WriterStore::kSse2 ? 128 : 64;
    static constexpr int kLineSamples = kLineBytes / Bytes;

    RowWriterT() = default;
    RowWriterT(const RowWriterT&) = delete;
    RowWriterT& operator=(const RowWriterT&) = delete;
    ~RowWriterT() { Close(); }

    void Open(ImageBuffer* buffer, const TileRect& rect) {
        Close();
        buffer_ = buffer;
        staged_ = 0;
        buffer->access->acquire(buffer, &rect, kAccessWrite, &lock_);
        tile_ = lock_.tiles != nullptr ? lock_.tiles[0] : TileInfo{};
        dest_ = nullptr;
    }

    void MoveTo(int x, int y) {
        if (staged_ > 0) Flush();
        staged_ = 0;
        const int col = x - tile_.x, row = y - tile_.y;
        if (tile_.data == nullptr || col < 0 || col >= tile_.w || row < 0 || row >= tile_.h) {
            dest_ = nullptr;  // outside the locked tile: this row is dropped
            rowEnd_ = nullptr;
            room_ = kLineSamples;
            return;
        }
        std::uint8_t* rowStart = tile_.data + static_cast<std::ptrdiff_t>(row) * tile_.rowStride;
        dest_ = rowStart + col * Bytes;
        rowEnd_ = rowStart + tile_.w * Bytes;
        room_ = (kLineBytes - static_cast<int>(reinterpret_cast<std::uintptr_t>(dest_) % kLineBytes)) / Bytes;
    }

    void Set8(unsigned v) { line_[0][staged_] = static_cast<std::uint8_t>(v); }
    void Set8Plane1(unsigned v) requires(Planes == 3) { line_[1][staged_] = static_cast<std::uint8_t>(v); }
    void Set8Plane2(unsigned v) requires(Planes == 3) { line_[2][staged_] = static_cast<std::uint8_t>(v); }
    void SetScaled8(unsigned v) { Set8(v >> 8); }
    void SetScaled8Plane1(unsigned v) requires(Planes == 3) { Set8Plane1(v >> 8); }
    void SetScaled8Plane2(unsigned v) requires(Planes == 3) { Set8Plane2(v >> 8); }
    void Set16(unsigned v) { pixel_detail::Store16(line_[0] + 2 * staged_, v); }
    void Set16Plane1(unsigned v) requires(Planes == 3) { pixel_detail::Store16(line_[1] + 2 * staged_, v); }
    void Set16Plane2(unsigned v) requires(Planes == 3) { pixel_detail::Store16(line_[2] + 2 * staged_, v); }

    // Truncates toward zero; 8-bit output takes the value at 16-bit scale.
    void SetFloat8(int plane, float v) { line_[plane][staged_] = static_cast<std::uint8_t>(FloatTo8(v)); }
    void SetFloat16(int plane, float v) { pixel_detail::Store16(line_[plane] + 2 * staged_, FloatTo16(v)); }
    // Four consecutive samples of one plane at staged..staged + 3; follow with Skip(4).
    void SetFloat8x4(int plane, const float v[4]) requires(Bytes == 1 && Store != WriterStore::kPlain) {
        for (int i = 0; i < 4; ++i) line_[plane][staged_ + i] = static_cast<std::uint8_t>(FloatTo8(v[i]));
    }
    void SetFloat16x4(int plane, const float v[4]) requires(Bytes == 2 && Store != WriterStore::kPlain) {
        for (int i = 0; i < 4; ++i) pixel_detail::Store16(line_[plane] + 2 * (staged_ + i), FloatTo16(v[i]));
    }

    // Up to n samples of every plane, planes[plane][0..], converted as SetFloat8 or
    // SetFloat16 does, staged as far as the staging line reaches; answers how many. Follow
    // with Skip of that many.
    int SetFloats(const float* const* planes, int n) {
        const int k = room_ - staged_ < n ? room_ - staged_ : n;
        for (int p = 0; p < Planes; ++p) {
            const float* v = planes[p];
            std::uint8_t* line = line_[p] + staged_ * Bytes;
            for (int i = 0; i < k; ++i) {
                if constexpr (Bytes == 1) line[i] = static_cast<std::uint8_t>(ClampedTo16(v[i]) >> 8);
                else pixel_detail::Store16(line + 2 * i, static_cast<unsigned>(ClampedTo16(v[i])));
            }
        }
        return k;
    }

    void Next() {
        if (++staged_ == room_) Flush();
    }
    void Skip(int n) {
        staged_ += n;
        if (staged_ >= room_) Flush();
    }

    // Moves n pixels of every staged plane from `reader`, converting between depths. Call
    // right after MoveTo.
    template <class Reader>
    void CopyFrom(Reader& reader, int n) {
        while (n > 0) {
            const int end = room_ < n ? room_ : n;
            for (int i = staged_; i < end; ++i) {
                for (int k = 0; k < Planes; ++k) {
                    unsigned v;
                    if constexpr (Reader::kBytes == 1) v = reader.Get8Plane(k);
                    else v = reader.Get16Plane(k);
                    v = pixel_detail::ConvertSample<Reader::kBytes, Bytes>(v);
                    if constexpr (Bytes == 1) line_[k][i] = static_cast<std::uint8_t>(v);
                    else pixel_detail::Store16(line_[k] + 2 * i, v);
                }
                reader.Next();
            }
            n -= end - staged_;
            staged_ = end;
            Flush();
        }
    }

    void Close() {
        if (buffer_ == nullptr) return;
        if (staged_ > 0) Flush();
        pixel_detail::StoreFence(Store);
        buffer_->access->release(buffer_, &lock_);
        buffer_ = nullptr;
    }

private:
    static unsigned FloatTo8(float v) {
        // Clamp before converting so that huge values cannot overflow the int conversion.
        if (!(v > 0.0f)) return 0;
        if (v >= 65536.0f) return 255;
        return static_cast<unsigned>(static_cast<int>(v)) >> 8;
    }
    static unsigned FloatTo16(float v) {
        if (!(v > 0.0f)) return 0;
        if (v >= 65535.0f) return 65535;
        return static_cast<unsigned>(static_cast<int>(v));
    }
    // FloatTo16 as selects, for loops that vectorise; FloatTo8 is its value >> 8.
    static int ClampedTo16(float v) {
        const float low = v > 0.0f ? v : 0.0f;  // NaN too
        return static_cast<int>(low < 65535.0f ? low : 65535.0f);
    }

    void Flush() {
        int n = staged_;
        staged_ = 0;
        room_ = kLineSamples;
        if (dest_ == nullptr) return;
        constexpr int kCapacity = (kLineBytes + 16) / Bytes;  // a Skip may overshoot the line
        if (n > kCapacity) n = kCapacity;
        const bool full = n == kLineSamples;
        if ((rowEnd_ - dest_) / Bytes < n) n = static_cast<int>((rowEnd_ - dest_) / Bytes);
        for (int k = 0; k < Planes; ++k)
            pixel_detail::StoreLine(Store, dest_ + static_cast<std::ptrdiff_t>(k) * tile_.planeStride, line_[k],
                                    n * Bytes, full && n == kLineSamples);
        dest_ += n * Bytes;
    }

    ImageBuffer* buffer_ = nullptr;
    RegionDescriptor lock_;
    TileInfo tile_;
    std::uint8_t* dest_ = nullptr;
    std::uint8_t* rowEnd_ = nullptr;
    int room_ = kLineSamples;
    int staged_ = 0;
    // One line per plane, with room for a four-sample group that overshoots the line.
    alignas(16) std::uint8_t line_[Planes][kLineBytes + 16] = {};
};

using RowWriter8 = RowWriterT<1, 3, WriterStore::kPlain>;
using RowWriter16 = RowWriterT<2, 3, WriterStore::kPlain>;
using RowWriter8Sse = RowWriterT<1, 3, WriterStore::kSse>;
using RowWriter16Sse = RowWriterT<2, 3, WriterStore::kSse>;
using RowWriter8Sse2 = RowWriterT<1, 3, WriterStore::kSse2>;
using RowWriter16Sse2 = RowWriterT<2, 3, WriterStore::kSse2>;
using RowWriter8x1 = RowWriterT<1, 1, WriterStore::kPlain>;
using RowWriter16x1 = RowWriterT<2, 1, WriterStore::kPlain>;
using RowWriter8x1Sse = RowWriterT<1, 1, WriterStore::kSse>;
using RowWriter16x1Sse = RowWriterT<2, 1, WriterStore::kSse>;
using RowWriter8x1Sse2 = RowWriterT<1, 1, WriterStore::kSse2>;
using RowWriter16x1Sse2 = RowWriterT<2, 1, WriterStore::kSse2>;

// Positions anywhere and steps right, reading and writing single samples in place.
class PixelAccessor {
public:
    PixelAccessor() = default;
    PixelAccessor(const PixelAccessor&) = delete;
    PixelAccessor& operator=(const PixelAccessor&) = delete;
    ~PixelAccessor() { Close(); }

    void Open(ImageBuffer* buffer, const TileRect& rect);
    void Close();

protected:
    int Position(int x, int y, int bytes);
    void Advance(int bytes);
    // Makes the locked tile holding (x, y) current; false when none does.
    bool FindTile(int x, int y);
    void UseScratch();

    ImageBuffer* buffer_ = nullptr;
    bool whole_ = false;
    bool hasTile_ = false;
    RegionDescriptor lock_;
    TileInfo tile_;
    std::uint8_t* pos_ = scratch_;
    int column_ = 0;
    int row_ = 0;
    alignas(2) std::uint8_t scratch_[2] = {0, 0};
};

class PixelAccessor8 : public PixelAccessor {
public:
    int MoveTo(int x, int y) { return Position(x, y, 1); }
    void Next() { Advance(1); }
    unsigned Get() const { return pos_[0]; }
    void Set(unsigned v) { pos_[0] = static_cast<std::uint8_t>(v); }
    void SetScaled(unsigned v) { Set(v >> 8); }
    void SetPlane(unsigned v, int plane) { pos_[plane * tile_.planeStride] = static_cast<std::uint8_t>(v); }
    void SetScaledPlane(unsigned v, int plane) { SetPlane(v >> 8, plane); }
    unsigned GetPlane(int plane) const { return pos_[plane * tile_.planeStride]; }
};

class PixelAccessor16 : public PixelAccessor {
public:
    int MoveTo(int x, int y) { return Position(x, y, 2); }
    void Next() { Advance(2); }
    unsigned Get() const { return pixel_detail::Load16(pos_); }
    void Set(unsigned v) { pixel_detail::Store16(pos_, v); }
    void SetPlane(unsigned v, int plane) { pixel_detail::Store16(pos_ + plane * tile_.planeStride, v); }
    unsigned GetPlane(int plane) const { return pixel_detail::Load16(pos_ + plane * tile_.planeStride); }
};

// A heap block whose `aligned` pointer lies on an `alignment` boundary strictly above `raw`.
class AlignedBuffer {
public:
    AlignedBuffer() = default;
    AlignedBuffer(std::size_t size, std::size_t alignment) { Allocate(size, alignment); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    ~AlignedBuffer() { Free(); }

    void Allocate(std::size_t size, std::size_t alignment);
    void Free();

    std::uint8_t* raw = nullptr;
    std::uint8_t* aligned = nullptr;
};

// One float with the operations of the four-lane vector type of the SSE kernels, so the
// plain kernels keep the vector kernels' shape.
struct ScalarFloat {
    float v = 0.0f;

    ScalarFloat() = default;
    ScalarFloat(float f) : v(f) {}  // NOLINT: implicit, as a broadcast is
    static ScalarFloat FromInt(int i) { return ScalarFloat(static_cast<float>(i)); }
    static ScalarFloat Load(const float* p) { return ScalarFloat(*p); }
    void Store(float* p) const { *p = v; }
    int ToInt() const { return static_cast<int>(v); }  // truncates toward zero

    friend ScalarFloat operator*(ScalarFloat a, ScalarFloat b) { return ScalarFloat(a.v * b.v); }
    friend ScalarFloat operator+(ScalarFloat a, ScalarFloat b) { return ScalarFloat(a.v + b.v); }
    ScalarFloat& operator+=(ScalarFloat o) {
        v += o.v;
        return *this;
    }
    ScalarFloat& operator*=(float f) {
        v *= f;
        return *this;
    }
};
