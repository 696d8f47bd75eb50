// The binary form of one parameter inside a parameter block: little-endian, unaligned.
//
//   0   int32  record size (every byte of the record)
//   4   int32  n: bytes of the name with its NUL
//   8   byte   type id; 9..11 unused
//   12  n      the name, UTF-8, NUL-terminated
//   12+n byte  linked flag
//   13+n       the value, by type (see the ParamObject subclasses)
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct ParamRecord;  // only ever handled as a pointer to its bytes

static_assert(std::endian::native == std::endian::little, "records are stored in host order");

namespace param_record {

inline constexpr int kHeaderSize = 12;
inline constexpr int kFixedSize = 13;  // header and linked flag

template <class T>
T Load(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
template <class T>
void Store(std::uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

inline const std::uint8_t* Bytes(const ParamRecord* record) {
    return reinterpret_cast<const std::uint8_t*>(record);
}
inline std::uint8_t* Bytes(ParamRecord* record) { return reinterpret_cast<std::uint8_t*>(record); }

inline std::int32_t Size(const ParamRecord* record) { return Load<std::int32_t>(Bytes(record)); }
inline std::int32_t NameBytes(const ParamRecord* record) { return Load<std::int32_t>(Bytes(record) + 4); }
inline int Type(const ParamRecord* record) { return Bytes(record)[8]; }
inline const char* Name(const ParamRecord* record) {
    return reinterpret_cast<const char*>(Bytes(record) + kHeaderSize);
}
inline bool Linked(const ParamRecord* record) { return Bytes(record)[kHeaderSize + NameBytes(record)] != 0; }
inline const std::uint8_t* Value(const ParamRecord* record) {
    return Bytes(record) + kFixedSize + NameBytes(record);
}
inline std::int32_t ValueSize(const ParamRecord* record) { return Size(record) - kFixedSize - NameBytes(record); }

// True when the record at `bytes` lies within `available` bytes: its size, its
// NUL-terminated name and the value its type needs. Records of types that carry
// pointers or have no record form (12, 13, 14) never pass.
bool IsWellFormed(const std::uint8_t* bytes, std::size_t available);

}  // namespace param_record
