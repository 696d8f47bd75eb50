// The flat form of a parameter set: one byte array, little-endian and unaligned.
//
//   0   int32  allocated size: 16 + the record sizes
//   4   int32  used size: 12 + the record sizes, the offset of the end field
//   8   int32  record count
//   12         the records back to back, each starting with its own size
//   used int32 end field, 0
//
// A block is a snapshot: it never changes once written and applying it does not consume it.
#pragma once

#include <cstdint>

#include <wx/string.h>

struct ParameterBlock;  // only ever handled as a pointer to its bytes

inline constexpr int kParameterBlockHeaderSize = 12;

// Frees a block made by DynamicParameters::WriteBlock or CopyBlockWithoutInking.
void ReleaseParameterBlock(ParameterBlock* block);

std::int32_t ParameterBlockAllocatedSize(const ParameterBlock* block);
std::int32_t ParameterBlockUsedSize(const ParameterBlock* block);
std::int32_t ParameterBlockRecordCount(const ParameterBlock* block);

// Replaces *target with the records of source whose names start with prefix and do not
// contain "Inking". Nothing happens for a null source or target; false when the source is
// malformed (the copy then ends before the first record that runs past the block).
bool CopyBlockWithoutInking(const wxString& prefix, const ParameterBlock* source, ParameterBlock** target);
