// Work buffers that a kernel fills itself (noise layers and the like) rather than by a blur.
#include <gtest/gtest.h>

#include "filter_interface/FrameTestImage.h"
#include "filter_interface/ImageServices.h"
#include "filter_interface/KernelFrame.h"

namespace {

TEST(BlurredWorkCopyTest, AllocateGivesOneTileOverTheRectangleAtTheSourceDepth) {
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, HostImageServices(), nullptr};
    const HostProxy host(&h);
    for (int bps : {1, 2}) {
        FrameTestImage like(120, 40, bps, 64);
        BlurredWorkCopy work(host);
        ASSERT_EQ(work.Allocate(like.Buffer(), {10, 5, 70, 20}), IPM_OK);
        ASSERT_NE(work.Buffer(), nullptr);
        EXPECT_EQ(work.Buffer()->bitsPerPixel, like.Buffer()->bitsPerPixel);
        EXPECT_EQ(FindTileForRect(work.Buffer(), {10, 5, 70, 20}), 0);
        EXPECT_LT(FindTileForRect(work.Buffer(), {9, 5, 70, 20}), 0);
        // A second allocation replaces the first, which is given back (ASan checks the leak).
        ASSERT_EQ(work.Allocate(like.Buffer(), {0, 0, 8, 8}), IPM_OK);
        EXPECT_EQ(FindTileForRect(work.Buffer(), {0, 0, 8, 8}), 0);
    }
}

TEST(BlurredWorkCopyTest, AHostWithoutBuffersIsNoMemoryNotACrash) {
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    FrameTestImage like(16, 4, 1);
    const HostProxy host(&h);
    BlurredWorkCopy work(host);
    EXPECT_EQ(work.Allocate(like.Buffer(), {0, 0, 16, 4}), IPM_NO_MEMORY);
    EXPECT_EQ(work.Buffer(), nullptr);
}

}  // namespace
