// What the box and Gaussian blur bodies share: lane types, the iterator members of each
// implementation level, and the checks of their arguments. A body is written once over a
// level and instantiated per level: one lane in the plain bodies, two or four 32-bit lanes
// in the SSE and SSE2 bodies. Every lane does exactly the scalar operations, so all levels
// give the same bits.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "core/IPMResult.h"
#include "core/ImageBuffer.h"
#include "core/PixelIterators.h"

// One 32-bit int with the operations of the integer vectors. Adds and subtracts wrap, as
// the vector lanes do.
struct ScalarInt {
    static constexpr int kLanes = 1;
    std::int32_t v = 0;

    ScalarInt() = default;
    explicit ScalarInt(std::int32_t i) : v(i) {}
    static ScalarInt Load(const std::int32_t* p) { return ScalarInt(*p); }
    void Store(std::int32_t* p) const { *p = v; }
    friend ScalarInt operator+(ScalarInt a, ScalarInt b) {
        return ScalarInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v) + static_cast<std::uint32_t>(b.v)));
    }
    friend ScalarInt operator-(ScalarInt a, ScalarInt b) {
        return ScalarInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v) - static_cast<std::uint32_t>(b.v)));
    }
    ScalarInt& operator+=(ScalarInt o) { return *this = *this + o; }
    // Arithmetic shift; a count past 31 fills with the sign, as the vector shift does.
    ScalarInt ShiftRight(int n) const { return ScalarInt(n > 31 ? (v < 0 ? -1 : 0) : v >> n); }
    // int -> float, times norm in single precision, truncated toward zero.
    void ScaleToInt(float norm, std::int32_t* out) const { *out = (ScalarFloat::FromInt(v) * ScalarFloat(norm)).ToInt(); }
};

// Two or four 32-bit lanes in an SSE2 register; the two-lane form moves 8 bytes at a time.
template <int Lanes>
struct IntLanes {
    static_assert(Lanes == 2 || Lanes == 4);
    static constexpr int kLanes = Lanes;
    __m128i v = _mm_setzero_si128();

    IntLanes() = default;
    explicit IntLanes(__m128i x) : v(x) {}
    explicit IntLanes(std::int32_t i) : v(_mm_set1_epi32(i)) {}
    static IntLanes Load(const std::int32_t* p) {
        if constexpr (Lanes == 2) return IntLanes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        else return IntLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    void Store(std::int32_t* p) const {
        if constexpr (Lanes == 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        else _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    friend IntLanes operator+(IntLanes a, IntLanes b) { return IntLanes(_mm_add_epi32(a.v, b.v)); }
    friend IntLanes operator-(IntLanes a, IntLanes b) { return IntLanes(_mm_sub_epi32(a.v, b.v)); }
    IntLanes& operator+=(IntLanes o) { return *this = *this + o; }
    IntLanes ShiftRight(int n) const { return IntLanes(_mm_sra_epi32(v, _mm_cvtsi32_si128(n))); }
    void ScaleToInt(float norm, std::int32_t* out) const {
        IntLanes(_mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(norm)))).Store(out);
    }
};

// Four floats with the operations of ScalarFloat used by the Gaussian kernels.
struct FloatX4 {
    static constexpr int kLanes = 4;
    __m128 v = _mm_setzero_ps();

    FloatX4() = default;
    explicit FloatX4(__m128 x) : v(x) {}
    FloatX4(float f) : v(_mm_set1_ps(f)) {}  // NOLINT: implicit broadcast, as ScalarFloat
    static FloatX4 Load(const float* p) { return FloatX4(_mm_loadu_ps(p)); }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
    friend FloatX4 operator*(FloatX4 a, FloatX4 b) { return FloatX4(_mm_mul_ps(a.v, b.v)); }
    friend FloatX4 operator+(FloatX4 a, FloatX4 b) { return FloatX4(_mm_add_ps(a.v, b.v)); }
    FloatX4& operator+=(FloatX4 o) { return *this = *this + o; }
};

template <class Lane>
constexpr int LanesOf() {
    if constexpr (requires { Lane::kLanes; }) return Lane::kLanes;
    else return 1;
}

// n rounded up to a multiple of m.
constexpr int RoundUp(int n, int m) { return (n + m - 1) / m * m; }

// The iterator members and lane types of each level.
struct PlainBlurLevel {
    template <int Bytes, int Planes> using Reader = RowReaderT<Bytes, 64, true, Planes>;
    template <int Bytes, int Planes> using Writer = RowWriterT<Bytes, Planes, WriterStore::kPlain>;
    using Int = ScalarInt;
    using Float = ScalarFloat;
};
struct SseBlurLevel {
    template <int Bytes, int Planes> using Reader = RowReaderT<Bytes, 64, false, Planes>;
    template <int Bytes, int Planes> using Writer = RowWriterT<Bytes, Planes, WriterStore::kSse>;
    using Int = IntLanes<2>;
    using Float = FloatX4;
};
struct Sse2BlurLevel {
    template <int Bytes, int Planes> using Reader = RowReaderT<Bytes, 128, false, Planes>;
    template <int Bytes, int Planes> using Writer = RowWriterT<Bytes, Planes, WriterStore::kSse2>;
    using Int = IntLanes<4>;
    using Float = FloatX4;
};

template <int Bytes>
using BlurAccessor = std::conditional_t<Bytes == 1, PixelAccessor8, PixelAccessor16>;

// Sample size and plane count of a depth the blurs handle: 8 and 16 bits per pixel are one
// plane, 24 and 48 three planes.
struct BlurDepth {
    int bytes = 0;
    int planes = 0;
};
inline bool GetBlurDepth(int bitsPerPixel, BlurDepth& d) {
    switch (bitsPerPixel) {
        case 8: d = {1, 1}; return true;
        case 16: d = {2, 1}; return true;
        case 24: d = {1, 3}; return true;
        case 48: d = {2, 3}; return true;
        default: return false;
    }
}

// Whether a blur may write: both depths handled with the same planes (83 otherwise), the
// rectangle inside the source and held by one destination tile (80 otherwise). An empty
// rectangle passes; the caller then returns without writing.
inline IPMResult CheckBlurArgs(const ImageBuffer* source, const ImageBuffer* destination, const TileRect* rect,
                               int planes, BlurDepth& src, BlurDepth& dst) {
    if (!GetBlurDepth(source->bitsPerPixel, src) || !GetBlurDepth(destination->bitsPerPixel, dst) ||
        src.planes != planes || dst.planes != planes)
        return IPM_UNSUPPORTED_DEPTH;
    if (rect->w <= 0 || rect->h <= 0) return IPM_OK;  // nothing to write; the caller stops here
    if (rect->x < 0 || rect->y < 0 || rect->w > source->width - rect->x || rect->h > source->height - rect->y ||
        FindTileForRect(destination, *rect) < 0)
        return IPM_OUT_OF_BOUNDS;
    return IPM_OK;
}

// Reads plane p of the reader's pixel on the working scale: samples as they are when source
// and destination are 8-bit, else at 16-bit scale.
template <int SrcBytes, bool Wide, class Reader>
std::int32_t ReadWorking(const Reader& reader, int p) {
    if constexpr (SrcBytes == 2) return static_cast<std::int32_t>(reader.Get16Plane(p));
    else if constexpr (Wide) return static_cast<std::int32_t>(reader.GetScaled8Plane(p));
    else return static_cast<std::int32_t>(reader.Get8Plane(p));
}

// Stages a working-scale value as plane p of a three-plane writer, at the writer's depth.
template <int DstBytes, bool Wide, class Writer>
void StageWorking(Writer& w, int p, std::int32_t value) {
    const auto v = static_cast<unsigned>(value);
    if constexpr (DstBytes == 2) p == 0 ? w.Set16(v) : p == 1 ? w.Set16Plane1(v) : w.Set16Plane2(v);
    else if constexpr (Wide) p == 0 ? w.SetScaled8(v) : p == 1 ? w.SetScaled8Plane1(v) : w.SetScaled8Plane2(v);
    else p == 0 ? w.Set8(v) : p == 1 ? w.Set8Plane1(v) : w.Set8Plane2(v);
}
