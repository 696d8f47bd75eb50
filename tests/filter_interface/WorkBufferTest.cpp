/*
 * Checks that ScopedWorkBuffer creates its buffer through the host's image services and releases
 * it once. Counting wrappers replace the create and release entries, so at the end gLive shows a
 * leak as 1 and a double release as -1. The last part makes creation fail and expects an error
 * with no buffer held.
 */
#include <gtest/gtest.h>

#include "filter_host/ImageServices.h"
#include "filter_interface/FrameTestImage.h"
#include "filter_interface/WorkBuffer.h"

namespace {

int gLive = 0;  // buffers handed out and not yet released
ImageBuffer* CountedCreate(ImageBuffer* like, const TileRect* r) {
    ImageBuffer* b = HostImageServices()->createbuffer(like, r);
    if (b != nullptr) ++gLive;
    return b;
}
int CountedRelease(ImageBuffer* b) {
    --gLive;
    return HostImageServices()->releasebuffer(b);
}
ImageBuffer* NoBuffer(ImageBuffer*, const TileRect*) { return nullptr; }

TEST(WorkBufferTest, CoversTheRectangleAndIsReleasedOnceAtScopeEnd) {
    // A copy, so that the replaced entries do not reach the host's shared table.
    ImageServicesTable services = *HostImageServices();
    services.createbuffer = CountedCreate;
    services.releasebuffer = CountedRelease;
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, &services, nullptr};
    const HostProxy host(&h);
    FrameTestImage like(20, 10, 2);
    {
        ScopedWorkBuffer work(host);
        ASSERT_EQ(work.Make(like.Buffer(), {3, 2, 9, 5}), IPM_OK);
        ASSERT_NE(work.Buffer(), nullptr);
        EXPECT_GE(FindTileForRect(work.Buffer(), {3, 2, 9, 5}), 0);
        // Three channels of 16 bits, matching the two-byte samples of like.
        EXPECT_EQ(work.Buffer()->bitsPerPixel, 48);
        EXPECT_EQ(gLive, 1);
        ASSERT_EQ(work.Make(like.Buffer(), {0, 0, 4, 4}), IPM_OK);  // the first one is given back
        EXPECT_EQ(gLive, 1);
    }
    EXPECT_EQ(gLive, 0);

    // h points at services, so the existing host sees this change.
    services.createbuffer = NoBuffer;
    ScopedWorkBuffer none(host);
    EXPECT_EQ(none.Make(like.Buffer(), {0, 0, 4, 4}), IPM_NO_MEMORY);
    EXPECT_EQ(none.Buffer(), nullptr);
}

}  // namespace
