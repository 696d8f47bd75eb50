// The table of values that LUT parameters hold and filters exchange with the host. Kept
// free of wx so the filter module can use it.
#pragma once

#include <cstddef>
#include <cstdint>

// Field order is that of the interface record. Its data is owned by whoever holds the
// table and allocated by CopyLookupTable.
struct LookupTable {
    std::int32_t entryCount = 0;
    std::int32_t bytesPerEntry = 8;  // 1, 2, 4 or 8
    std::uint8_t* data = nullptr;
};

static_assert(offsetof(LookupTable, bytesPerEntry) == 4 && offsetof(LookupTable, data) == 8);

// dst takes src's shape and bytes (its array reused when the shape matches); a null src
// leaves dst with 0 entries of 8 bytes. Nothing happens for a null dst.
void CopyLookupTable(LookupTable* dst, const LookupTable* src);
// Frees the data of a table that CopyLookupTable filled; the table becomes empty.
void ReleaseLookupTable(LookupTable* table);
