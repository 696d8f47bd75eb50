// Large blocks of work memory kept for reuse by one thread. Fresh memory costs a page
// fault per page on first touch, and page faults of several threads queue on one lock of
// the kernel, so a render worker that gets fresh work buffers for every tile spends much
// of its time there. A worker binds a pool to its thread while it renders; the work
// buffers, blur rings and masks it gives back then stay in the pool, already touched, and
// serve its next requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Tile memory: every block owned by an image buffer comes from AllocateTileMemory (declared
// with the image buffer too) and goes back through FreeTileMemory (FreeImageBuffer does it).
// The pool bound to the calling thread, if any, serves the request and keeps the block given
// back. Blocks start on a 16-byte boundary; std::bad_alloc as from new when there is no memory.
std::uint8_t* AllocateTileMemory(std::size_t bytes);
void FreeTileMemory(std::uint8_t* block);

class WorkMemoryPool {
public:
    // Keeps at most `keepBytes` of blocks given back; blocks under `smallest` bytes are not
    // worth keeping (the allocator serves them from memory it already touched).
    explicit WorkMemoryPool(std::size_t keepBytes = std::size_t{512} << 20,
                            std::size_t smallest = std::size_t{16} << 10);
    ~WorkMemoryPool();
    WorkMemoryPool(const WorkMemoryPool&) = delete;
    WorkMemoryPool& operator=(const WorkMemoryPool&) = delete;

    // The pool bound to the calling thread, or null.
    static WorkMemoryPool* Bound();

    std::size_t KeptBytes() const { return keptBytes_; }
    std::size_t KeptBlocks() const { return kept_.size(); }
    // Gives every kept block back to the system.
    void Clear();

    // Binds a pool to the calling thread while it lives (null binds none); the binding
    // before is restored at the end.
    class Scope {
    public:
        explicit Scope(WorkMemoryPool* pool);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        WorkMemoryPool* previous_;
    };

private:
    friend std::uint8_t* AllocateTileMemory(std::size_t bytes);
    friend void FreeTileMemory(std::uint8_t* block);

    // The smallest kept block of at least `bytes` (its capacity in *capacity); null for none.
    std::uint8_t* Take(std::size_t bytes, std::size_t* capacity);
    // False when the block is not kept (too small, or the pool full).
    bool Keep(std::uint8_t* header, std::size_t capacity);

    struct Block {
        std::uint8_t* header;
        std::size_t capacity;
    };
    std::vector<Block> kept_;
    std::size_t keptBytes_ = 0;
    std::size_t keepBytes_;
    std::size_t smallest_;
};
