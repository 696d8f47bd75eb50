#pragma once

// Why a name cannot be a slot's: empty (nothing but blanks), the default row's name, the
// placeholder that marks an empty slot, or the name slot `slot` has already.
struct SlotNameRefusal {
    enum Reason { kNone, kEmpty, kDefaultName, kPlaceholder, kUsedBySlot };
    Reason reason = kNone;
    int slot = 0;  // for kUsedBySlot
};
