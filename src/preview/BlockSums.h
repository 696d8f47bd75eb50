// Sums of blocks of eight samples down a few rows: the work of a fetch at 1/8, which reads
// the whole image. The plain body is the reference; the SSE2 body gives the same sums.
#pragma once

#include <cstddef>
#include <cstdint>

// sums[i] = the samples [8i, 8i + 8) of `rows` rows, the first at `first` and each
// `rowBytes` after the one before, for i < blocks; `level` (an ImplementationLevel) picks
// the body. 16-bit rows start on an even address.
void SumBlocksOf8(const std::uint8_t* first, std::ptrdiff_t rowBytes, int rows, int blocks, std::uint32_t* sums,
                  int level);
void SumBlocksOf8(const std::uint16_t* first, std::ptrdiff_t rowBytes, int rows, int blocks, std::uint32_t* sums,
                  int level);
