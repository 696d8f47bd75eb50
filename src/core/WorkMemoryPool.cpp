#include "core/WorkMemoryPool.h"

#include <sys/mman.h>

#include <new>

namespace {

// Every block starts with its capacity, so a block finds its way back into a pool
// whichever thread gives it back; 16 bytes keep the caller's part on the allocator's
// 16-byte boundary.
constexpr std::size_t kHeader = 16;

thread_local WorkMemoryPool* tBound = nullptr;

std::size_t& CapacityOf(std::uint8_t* header) { return *reinterpret_cast<std::size_t*>(header); }

// Work buffers of a full-size tile span megabytes: in 2 MB pages their first touch takes
// a fault per 2 MB instead of one per 4 KB (where the system has such pages; else nothing
// changes).
void AdviseLargePages(std::uint8_t* block, std::size_t bytes) {
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

std::uint8_t* AllocateTileMemory(std::size_t bytes) {
    std::size_t capacity = bytes;
    std::uint8_t* header = tBound != nullptr ? tBound->Take(bytes, &capacity) : nullptr;
    if (header == nullptr) {
        header = static_cast<std::uint8_t*>(::operator new(kHeader + bytes));
        new (header) std::size_t(bytes);
        AdviseLargePages(header, kHeader + bytes);
    }
    return header + kHeader;
}

void FreeTileMemory(std::uint8_t* block) {
    if (block == nullptr) return;
    std::uint8_t* header = block - kHeader;
    if (tBound != nullptr && tBound->Keep(header, CapacityOf(header))) return;
    ::operator delete(header);
}

WorkMemoryPool::WorkMemoryPool(std::size_t keepBytes, std::size_t smallest)
    : keepBytes_(keepBytes), smallest_(smallest) {}

WorkMemoryPool::~WorkMemoryPool() { Clear(); }

void WorkMemoryPool::Clear() {
    for (const Block& b : kept_) ::operator delete(b.header);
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
