/*
 * Replaces the global operator new and delete, so that C++ allocations pass one size check before
 * they reach malloc or posix_memalign. The throwing forms go through Allocate or AllocateAligned,
 * and the nothrow forms wrap these in NoThrow. A RefuseAllocationsAbove only sets the shared limit
 * and reads the shared count, both atomic because several threads may allocate at once.
 */
#include "support/RefuseAllocations.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// The replaced operators are the process's, so the size they refuse above is too.
std::atomic<std::size_t> refuseAbove{SIZE_MAX};
std::atomic<std::size_t> refused{0};

// The limit itself is still granted: with 1000 set, 1000 bytes pass and 1001 throw. At SIZE_MAX
// nothing is refused.
void Refuse(std::size_t bytes) {
    if (bytes <= refuseAbove.load(std::memory_order_relaxed)) return;
    refused.fetch_add(1);
    throw std::bad_alloc();
}

void* Allocate(std::size_t bytes) {
    Refuse(bytes);
    for (;;) {
        // malloc(0) may return null, which would pass for a failure, so zero bytes ask for one. A
        // new-handler may free memory, hence the retry after each call.
        if (void* p = std::malloc(bytes != 0 ? bytes : 1)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
    Refuse(bytes);
    // posix_memalign rejects alignments smaller than a pointer: 4 becomes 8 where pointers take 8
    // bytes.
    const std::size_t a = std::max(std::size_t(alignment), sizeof(void*));
    void* p = nullptr;
    if (::posix_memalign(&p, a, bytes != 0 ? bytes : 1) != 0) throw std::bad_alloc();
    return p;
}

template <class F>
void* NoThrow(F&& allocate) noexcept {
    try {
        return allocate();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace tlv::test {

// The count is read before the limit is set, so refusals this limit causes are all counted.
RefuseAllocationsAbove::RefuseAllocationsAbove(std::size_t bytes) : refusedBefore_(refused.load()) {
    refuseAbove.store(bytes);
}

RefuseAllocationsAbove::~RefuseAllocationsAbove() { refuseAbove.store(SIZE_MAX); }

std::size_t RefuseAllocationsAbove::Refused() const { return refused.load() - refusedBefore_; }

}  // namespace tlv::test

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return NoThrow([n] { return Allocate(n); }); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return NoThrow([n] { return Allocate(n); }); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return NoThrow([n, a] { return AllocateAligned(n, a); });
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return NoThrow([n, a] { return AllocateAligned(n, a); });
}

// free takes memory from malloc and posix_memalign alike, and ignores null, so every form of
// delete can use it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
