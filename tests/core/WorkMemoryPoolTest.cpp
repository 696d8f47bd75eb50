#include "core/WorkMemoryPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "core/ImageBuffer.h"
#include "core/PixelIterators.h"

namespace {

constexpr std::size_t kKiB = 1024;

bool Aligned16(const std::uint8_t* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

}  // namespace

// A bound pool keeps what is given back and serves the smallest kept block that fits;
// blocks too small to keep, and blocks past its limit, go back to the system.
TEST(WorkMemoryPool, ServesTheSmallestKeptBlockThatFits) {
    WorkMemoryPool pool(300 * kKiB, 16 * kKiB);
    const WorkMemoryPool::Scope bound(&pool);
    std::uint8_t* big = AllocateTileMemory(200 * kKiB);
    std::uint8_t* mid = AllocateTileMemory(64 * kKiB);
    std::uint8_t* tiny = AllocateTileMemory(100);
    for (std::uint8_t* p : {big, mid, tiny}) EXPECT_TRUE(Aligned16(p));
    std::memset(big, 1, 200 * kKiB);  // the whole size asked for is usable
    FreeTileMemory(big);
    FreeTileMemory(mid);
    FreeTileMemory(tiny);
    EXPECT_EQ(pool.KeptBlocks(), 2u);
    EXPECT_EQ(pool.KeptBytes(), 264 * kKiB);

    EXPECT_EQ(AllocateTileMemory(50 * kKiB), mid);   // smallest that fits
    EXPECT_EQ(AllocateTileMemory(150 * kKiB), big);  // a kept block may be larger than asked
    std::uint8_t* fresh = AllocateTileMemory(120 * kKiB);
    EXPECT_NE(fresh, big);
    EXPECT_NE(fresh, mid);
    EXPECT_EQ(pool.KeptBlocks(), 0u);

    // Its capacity goes back with it: 200 KiB kept, not 150.
    FreeTileMemory(big);
    EXPECT_EQ(pool.KeptBytes(), 200 * kKiB);
    FreeTileMemory(mid);
    FreeTileMemory(fresh);  // 200 + 64 + 120 would pass the limit of 300
    EXPECT_EQ(pool.KeptBytes(), 264 * kKiB);
    pool.Clear();
    EXPECT_EQ(pool.KeptBlocks(), 0u);
    EXPECT_EQ(pool.KeptBytes(), 0u);
}

// Without a pool every block goes back at once, whichever thread made it; a scope restores
// the binding before it, and a block taken from a pool may be given back on any thread.
TEST(WorkMemoryPool, BindingIsPerThreadAndScoped) {
    WorkMemoryPool outer, inner;
    std::uint8_t* block = nullptr;
    {
        const WorkMemoryPool::Scope a(&outer);
        block = AllocateTileMemory(256 * kKiB);
        {
            const WorkMemoryPool::Scope b(&inner);
            std::uint8_t* other = AllocateTileMemory(256 * kKiB);
            FreeTileMemory(other);
            EXPECT_EQ(inner.KeptBlocks(), 1u);
            const WorkMemoryPool::Scope none(nullptr);
            FreeTileMemory(AllocateTileMemory(256 * kKiB));
            EXPECT_EQ(inner.KeptBlocks(), 1u);
        }
        std::thread([&] { FreeTileMemory(AllocateTileMemory(256 * kKiB)); }).join();
        EXPECT_EQ(outer.KeptBlocks(), 0u);  // the other thread had no pool
    }
    std::thread([&] {
        const WorkMemoryPool::Scope there(&inner);
        FreeTileMemory(block);
    }).join();
    EXPECT_EQ(inner.KeptBlocks(), 2u);
    FreeTileMemory(AllocateTileMemory(256 * kKiB));  // no pool bound here any more
    EXPECT_EQ(outer.KeptBlocks(), 0u);
}

// Work buffers and aligned scratch blocks draw on the bound pool, and give back to it.
TEST(WorkMemoryPool, WorkBuffersAndAlignedBuffersUseThePool) {
    WorkMemoryPool pool;
    const WorkMemoryPool::Scope bound(&pool);
    std::uint8_t like[16] = {};
    OwnedImageBuffer model(NewImageBufferTile(300, 200, 0, 0, 1, 1, kColourRgb, 2, 16, 16, like, true));
    ImageBuffer* work = NewWorkBuffer(model.get(), {0, 0, 300, 200});
    ASSERT_NE(work, nullptr);
    std::uint8_t* memory = work->tileRawData[0];
    FreeImageBuffer(work);
    EXPECT_EQ(pool.KeptBlocks(), 1u);
    OwnedImageBuffer again(NewWorkBuffer(model.get(), {10, 10, 200, 150}));
    EXPECT_EQ(again->tileRawData[0], memory);
    {
        AlignedBuffer scratch(100 * kKiB, 64);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(scratch.aligned) % 64, 0u);
    }
    EXPECT_EQ(pool.KeptBlocks(), 1u);
    AlignedBuffer reused(90 * kKiB, 64);
    EXPECT_EQ(pool.KeptBlocks(), 0u);
}

// A block of half a large page or more is whole 2 MB pages on their boundary, its last
// page's rest counted in its capacity and served to a larger request later; smaller blocks
// keep the size asked for. Either kind goes back through the pool or straight to the system.
TEST(WorkMemoryPool, LargeBlocksAreWholeLargePages) {
    constexpr std::size_t kMiB = 1024 * kKiB, kPage = 2 * kMiB;
    WorkMemoryPool pool(64 * kMiB, 16 * kKiB);
    const WorkMemoryPool::Scope bound(&pool);
    const struct {
        std::size_t asked, capacity;
        bool onPage;  // starts 16 bytes past a 2 MB boundary
    } cases[] = {
        {kPage - 16, kPage - 16, true},      // header and block fill one page exactly
        {3 * kMiB, 2 * kPage - 16, true},    // a page and a half: two pages
        {kMiB - 16, kPage - 16, true},       // half a page: a whole one
        {kMiB - 17, kMiB - 17, false},       // one byte short of half a page: kept as asked
        {100 * kKiB, 100 * kKiB, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        std::uint8_t* block = AllocateTileMemory(c.asked);
        EXPECT_TRUE(Aligned16(block));
        if (c.onPage) {
            EXPECT_EQ((reinterpret_cast<std::uintptr_t>(block) - 16) % kPage, 0u);
        }
        std::memset(block, 3, c.capacity);  // all of the capacity is usable
        FreeTileMemory(block);
        EXPECT_EQ(pool.KeptBytes(), c.capacity);
        EXPECT_EQ(AllocateTileMemory(c.capacity), block);  // the whole capacity serves again
        FreeTileMemory(block);
        pool.Clear();
    }
    // Not kept (no pool bound): straight back to the system, with the way it was allocated.
    const WorkMemoryPool::Scope none(nullptr);
    for (std::size_t bytes : {3 * kMiB, kMiB, 200 * kKiB}) FreeTileMemory(AllocateTileMemory(bytes));
}
