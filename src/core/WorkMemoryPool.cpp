#include "core/WorkMemoryPool.h"

#include <sys/mman.h>

#include <new>

namespace {

// Every block starts with its capacity, so a block finds its way back into a pool
// whichever thread gives it back, and with how it was allocated; 16 bytes keep the
// caller's part on the allocator's 16-byte boundary.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kLargePage = std::size_t{2} << 20;

thread_local WorkMemoryPool* tBound = nullptr;

std::size_t& CapacityOf(std::uint8_t* header) { return *reinterpret_cast<std::size_t*>(header); }
// Whether the block is whole 2 MB pages, allocated on a 2 MB boundary.
std::size_t& InLargePages(std::uint8_t* header) { return reinterpret_cast<std::size_t*>(header)[1]; }

// Work buffers and blur rings of a full-size tile span megabytes. A block of half a large
// page or more is made of whole 2 MB pages on their boundary, advised as such: its first
// touch then faults once per 2 MB throughout instead of once per 4 KB (where the system has
// such pages; else nothing changes). The rest of its last page is part of its capacity, for
// larger requests later.
std::uint8_t* NewBlock(std::size_t bytes) {
    const bool large = kHeader + bytes >= kLargePage / 2;
    const std::size_t whole = large ? (kHeader + bytes + kLargePage - 1) / kLargePage * kLargePage : kHeader + bytes;
    auto* header = static_cast<std::uint8_t*>(large ? ::operator new(whole, std::align_val_t{kLargePage})
                                                    : ::operator new(whole));
    // Advised before the header's write, the first touch: a page touched before comes in
    // 4 KB pieces, and so does the rest of its 2 MB.
    if (large) ::madvise(header, whole, MADV_HUGEPAGE);
    new (header) std::size_t(whole - kHeader);
    new (header + sizeof(std::size_t)) std::size_t(large ? 1 : 0);
    return header;
}

void DeleteBlock(std::uint8_t* header) {
    if (InLargePages(header) != 0) ::operator delete(header, std::align_val_t{kLargePage});
    else ::operator delete(header);
}

}  // namespace

std::uint8_t* AllocateTileMemory(std::size_t bytes) {
    std::size_t capacity = bytes;
    std::uint8_t* header = tBound != nullptr ? tBound->Take(bytes, &capacity) : nullptr;
    if (header == nullptr) header = NewBlock(bytes);
    return header + kHeader;
}

void FreeTileMemory(std::uint8_t* block) {
    if (block == nullptr) return;
    std::uint8_t* header = block - kHeader;
    if (tBound != nullptr && tBound->Keep(header, CapacityOf(header))) return;
    DeleteBlock(header);
}

WorkMemoryPool::WorkMemoryPool(std::size_t keepBytes, std::size_t smallest)
    : keepBytes_(keepBytes), smallest_(smallest) {}

WorkMemoryPool::~WorkMemoryPool() { Clear(); }

void WorkMemoryPool::Clear() {
    for (const Block& b : kept_) DeleteBlock(b.header);
    kept_.clear();
    keptBytes_ = 0;
}

std::uint8_t* WorkMemoryPool::Take(std::size_t bytes, std::size_t* capacity) {
    if (bytes < smallest_) return nullptr;
    std::size_t best = kept_.size();
    for (std::size_t i = 0; i < kept_.size(); ++i)
        if (kept_[i].capacity >= bytes && (best == kept_.size() || kept_[i].capacity < kept_[best].capacity))
            best = i;
    if (best == kept_.size()) return nullptr;
    const Block b = kept_[best];
    kept_[best] = kept_.back();
    kept_.pop_back();
    keptBytes_ -= b.capacity;
    *capacity = b.capacity;
    return b.header;
}

bool WorkMemoryPool::Keep(std::uint8_t* header, std::size_t capacity) {
    if (capacity < smallest_ || keptBytes_ + capacity > keepBytes_) return false;
    kept_.push_back({header, capacity});
    keptBytes_ += capacity;
    return true;
}

WorkMemoryPool* WorkMemoryPool::Bound() { return tBound; }

WorkMemoryPool::Scope::Scope(WorkMemoryPool* pool) : previous_(tBound) { tBound = pool; }

WorkMemoryPool::Scope::~Scope() { tBound = previous_; }
