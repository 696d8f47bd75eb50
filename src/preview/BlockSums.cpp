/*
 * Adds up eight-sample blocks over several rows, for 8-bit and 16-bit samples. The two public
 * overloads choose between a plain loop and an SSE2 body by `level`. The SSE2 bodies take four
 * blocks at a time and hand the last zero to three to the plain loop, which starts at the block
 * they stopped at.
 */
#include "preview/BlockSums.h"

#include <emmintrin.h>

#include "core/ImplementationLevel.h"

namespace {

// The stride is in bytes whatever T is, so the step is made on a byte pointer; multiplying samples
// by it would go too far for 16-bit rows.
template <class T>
const T* Row(const T* first, std::ptrdiff_t rowBytes, int r) {
    return reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(first) + r * rowBytes);
}

// `from` lets the SSE2 bodies pass on their remainder: with 10 blocks they do 0 to 7 and this does
// 8 and 9.
template <class T>
void SumPlain(const T* first, std::ptrdiff_t rowBytes, int rows, int from, int blocks, std::uint32_t* sums) {
    for (int i = from; i < blocks; ++i) {
        std::uint32_t acc = 0;
        for (int r = 0; r < rows; ++r) {
            const T* s = Row(first, rowBytes, r) + 8 * i;
            for (int k = 0; k < 8; ++k) acc += s[k];
        }
        sums[i] = acc;
    }
}

__m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Four blocks at a time, their sums kept in registers down the rows: one difference-sum
// instruction adds two blocks of bytes.
void SumSse2(const std::uint8_t* first, std::ptrdiff_t rowBytes, int rows, int blocks, std::uint32_t* sums) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= blocks; i += 4) {
        __m128i a = zero, b = zero;  // 64-bit sums of blocks i, i + 1 and i + 2, i + 3
        const std::uint8_t* p = first + 8 * i;
        for (int r = 0; r < rows; ++r, p += rowBytes) {
            // Against zero, the difference sum of eight bytes is their plain sum, at most 2040,
            // left in the low bits of each 64-bit half.
            a = _mm_add_epi64(a, _mm_sad_epu8(Load(p), zero));
            b = _mm_add_epi64(b, _mm_sad_epu8(Load(p + 16), zero));
        }
        // Keeps the low 32 bits of the four 64-bit sums, in block order; the float casts only
        // relabel the bits and convert nothing.
        const __m128 low = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), _mm_castps_si128(low));
    }
    SumPlain(first, rowBytes, rows, i, blocks, sums);
}

// Four blocks at a time: each block's samples widened to four 32-bit partial sums down the
// rows, then the four blocks' partial sums added across in one transpose.
void SumSse2(const std::uint16_t* first, std::ptrdiff_t rowBytes, int rows, int blocks, std::uint32_t* sums) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= blocks; i += 4) {
        __m128i acc[4] = {zero, zero, zero, zero};
        const auto* p = reinterpret_cast<const std::uint8_t*>(first + 8 * i);
        for (int r = 0; r < rows; ++r, p += rowBytes)
            for (int k = 0; k < 4; ++k) {
                const __m128i v = Load(p + 16 * k);
                // Unpacking with zero widens without sign, so 65535 stays 65535. Each 32-bit lane
                // takes two samples per row.
                acc[k] = _mm_add_epi32(acc[k], _mm_add_epi32(_mm_unpacklo_epi16(v, zero), _mm_unpackhi_epi16(v, zero)));
            }
        // t0 holds lanes 0+2 of blocks 0 and 1, then lanes 1+3 of both; t1 does the same for
        // blocks 2 and 3. Joining their low and high halves and adding gives one total per block.
        const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(acc[0], acc[1]), _mm_unpackhi_epi32(acc[0], acc[1]));
        const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(acc[2], acc[3]), _mm_unpackhi_epi32(acc[2], acc[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i),
                         _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1)));
    }
    SumPlain(first, rowBytes, rows, i, blocks, sums);
}

}  // namespace

void SumBlocksOf8(const std::uint8_t* first, std::ptrdiff_t rowBytes, int rows, int blocks, std::uint32_t* sums,
                  int level) {
    if (level == kImplSse2) SumSse2(first, rowBytes, rows, blocks, sums);
    else SumPlain(first, rowBytes, rows, 0, blocks, sums);
}

void SumBlocksOf8(const std::uint16_t* first, std::ptrdiff_t rowBytes, int rows, int blocks, std::uint32_t* sums,
                  int level) {
    if (level == kImplSse2) SumSse2(first, rowBytes, rows, blocks, sums);
    else SumPlain(first, rowBytes, rows, 0, blocks, sums);
}
