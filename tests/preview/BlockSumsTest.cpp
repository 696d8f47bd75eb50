#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ImplementationLevel.h"
#include "preview/BlockSums.h"

namespace {

// Every level gives the plain body's sums, which are the blocks' true sums: rows 1 to 8
// (a short last block row), block counts around the four-block step, rows of odd length in
// bytes, and samples at the top of their range so that no partial sum may wrap.
template <class T>
void CheckLevels(unsigned top) {
    for (int rows = 1; rows <= 8; ++rows)
        for (int blocks : {0, 1, 3, 4, 5, 8, 13}) {
            SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit, " << rows << " rows, " << blocks << " blocks");
            const std::ptrdiff_t rowBytes = std::ptrdiff_t(8 * blocks + 3) * std::ptrdiff_t(sizeof(T)) + 2;
            std::vector<std::uint8_t> memory(std::size_t(rowBytes * rows) + 16);
            std::uint32_t seed = 99;
            std::vector<std::uint32_t> expected(std::size_t(blocks), 0);
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < 8 * blocks + 3; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const T v = T(seed % 7 == 0 ? top : (seed >> 8) % (top + 1));
                    std::memcpy(memory.data() + r * rowBytes + x * std::ptrdiff_t(sizeof(T)), &v, sizeof(T));
                    if (x < 8 * blocks) expected[std::size_t(x / 8)] += v;
                }
            const auto* first = reinterpret_cast<const T*>(memory.data());
            for (int level : {kImplAnsiC, kImplSse, kImplSse2}) {
                std::vector<std::uint32_t> sums(std::size_t(blocks) + 1, 0xDEADBEEF);
                SumBlocksOf8(first, rowBytes, rows, blocks, sums.data(), level);
                for (int i = 0; i < blocks; ++i) ASSERT_EQ(sums[std::size_t(i)], expected[std::size_t(i)]) << "level " << level << " block " << i;
                EXPECT_EQ(sums[std::size_t(blocks)], 0xDEADBEEFu) << "written past the blocks";
            }
        }
}

TEST(BlockSums, EveryLevelSumsTheBlocksAtBothDepths) {
    CheckLevels<std::uint8_t>(255);
    CheckLevels<std::uint16_t>(65535);
}

}  // namespace
