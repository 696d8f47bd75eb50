// Work buffers that a kernel fills itself (noise layers and the like) rather than by a blur.
#include <gtest/gtest.h>

#include <cstdint>

#include "filter_host/ImageServices.h"
#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelFrame.h"

namespace {

TEST(BlurredWorkCopyTest, AllocateGivesOneTileOverTheRectangleAtTheSourceDepth) {
    // Image services are the only service this host offers, which is all a work buffer needs.
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, HostImageServices(), nullptr};
    const HostProxy host(&h);
    for (int bps : {1, 2}) {
        FrameTestImage like(120, 40, bps, 64);
        BlurredWorkCopy work(host);
        ASSERT_EQ(work.Allocate(like.Buffer(), {10, 5, 70, 20}), IPM_OK);
        ASSERT_NE(work.Buffer(), nullptr);
        EXPECT_EQ(work.Buffer()->bitsPerPixel, like.Buffer()->bitsPerPixel);
        // Index 0 means that the first tile alone covers the whole rectangle. The next check
        // starts one column further left, at 9, and must find no tile, which shows that the buffer
        // begins exactly at the rectangle's left edge.
        EXPECT_EQ(FindTileForRect(work.Buffer(), {10, 5, 70, 20}), 0);
        EXPECT_LT(FindTileForRect(work.Buffer(), {9, 5, 70, 20}), 0);
        // A second allocation replaces the first, which is given back (ASan checks the leak).
        ASSERT_EQ(work.Allocate(like.Buffer(), {0, 0, 8, 8}), IPM_OK);
        EXPECT_EQ(FindTileForRect(work.Buffer(), {0, 0, 8, 8}), 0);
    }
}

// The same host with null in place of the image services. The failure shows both in the status and
// in a null Buffer.
TEST(BlurredWorkCopyTest, AHostWithoutBuffersIsNoMemoryNotACrash) {
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    FrameTestImage like(16, 4, 1);
    const HostProxy host(&h);
    BlurredWorkCopy work(host);
    EXPECT_EQ(work.Allocate(like.Buffer(), {0, 0, 16, 4}), IPM_NO_MEMORY);
    EXPECT_EQ(work.Buffer(), nullptr);
}

// Passes on the blurred pixel: the output shows what the extra reader served.
struct TakeBlurred {
    Rgb operator()(Rgb, Rgb blurred) const { return blurred; }
};

// Renders the same request twice, once through BlurredSourceReader and once through a copy and a
// row reader opened by hand. The kernel and the pixel function are the same, so differing samples
// would mean differing blurred copies.
TEST(BlurredSourceReaderTest, ServesTheSameCopyAsAHandMadeOneAndNoMemoryWithoutBuffers) {
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, HostImageServices(), nullptr};
    const HostProxy host(&h);
    for (int bps : {1, 2}) {
        FrameTestImage src(90, 6, bps, 32), viaHelper(90, 6, bps), byHand(90, 6, bps);
        // Red repeats every 7 columns from 0 to 1200, green rises by 300 a row, and blue jumps
        // from 0 to 2000 at column 45. Every row thus holds edges that a blur must change.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 90; ++x) src.SetWorking(x, y, {x % 7 * 200, y * 300, x < 45 ? 0 : 2000});
        // Picks the kernel that fits the sample size. Both renderings go through it, so they
        // cannot differ in the choice of kernel.
        auto rows = [&](const ProcessRequest& r, KernelRowReader& reader) {
            return bps == 1 ? KernelRows<Kernel8ANSIC>(r, host, TakeBlurred{}, reader)
                            : KernelRows<Kernel16ANSIC>(r, host, TakeBlurred{}, reader);
        };
        const ProcessRequest rq{src.Buffer(), viaHelper.Buffer(), {5, 1, 80, 4}, 1.0, 4, 0};
        BlurredSourceReader blurred(host);
        ASSERT_EQ(blurred.Open(rq, BlurredWorkCopy::Blur::kBox, 3.0), IPM_OK);
        ASSERT_EQ(rows(rq, blurred.Reader()), IPM_OK);

        BlurredWorkCopy copy(host);
        ASSERT_EQ(copy.Make(src.Buffer(), rq.rect, BlurredWorkCopy::Blur::kBox, 3.0), IPM_OK);
        KernelRowReader reader;
        ASSERT_EQ(reader.Open(copy.Buffer(), rq.rect), IPM_OK);
        // Only the destination differs from the first request; rectangle and source stay the same.
        ProcessRequest hand = rq;
        hand.destination = byHand.Buffer();
        ASSERT_EQ(rows(hand, reader), IPM_OK);
        EXPECT_EQ(viaHelper.Samples(), byHand.Samples()) << bps;
        // Without this check, two copies that were both left unblurred would pass as equal. Column
        // 44 lies right beside the blue step: its source pixel is {400, 600, 0}, and the blur
        // mixes in blue from the columns to its right.
        EXPECT_NE(viaHelper.GetWorking(44, 2), src.GetWorking(44, 2)) << "the copy is blurred";
    }
    // Opening needs a work buffer, so a host without image services makes Open itself fail, before
    // any row is read.
    HostInterface bare{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    FrameTestImage src(16, 4, 1), dst(16, 4, 1);
    BlurredSourceReader none{HostProxy(&bare)};
    EXPECT_EQ(none.Open({src.Buffer(), dst.Buffer(), {0, 0, 16, 4}, 1.0, 4, 0}, BlurredWorkCopy::Blur::kGaussian, 1.0),
              IPM_NO_MEMORY);
}

// Settings and pixel template as a filter writes them: the blurred pixel, lifted.
struct Lift {
    int amount;
};
// RunBlurredKernels is given the template itself rather than a finished type, so the sample type
// has to be a parameter even though the arithmetic ignores it. The settings are held by reference
// and must outlive the run. With an amount of 48, a blurred {200, 400, 0} becomes {248, 448, 48}.
template <class Sample>
struct LiftedBlur {
    const Lift& s;
    Rgb operator()(Rgb, Rgb b) const { return {b.r + s.amount, b.g + s.amount, b.b + s.amount}; }
};

TEST(RunBlurredKernelsTest, RendersWhatTheHandMadeCopyGivesAtEveryLevel) {
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, HostImageServices(), nullptr};
    const HostProxy host(&h);
    const Lift lift{48};
    for (int bps : {1, 2}) {
        FrameTestImage src(300, 4, bps, 64), byHand(300, 4, bps);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 300; ++x) src.SetWorking(x, y, {x % 9 * 200, y * 400, x < 150 ? 0 : 1800});
        const ProcessRequest hand{src.Buffer(), byHand.Buffer(), {5, 0, 290, 4}, 1.0, 4, 0};
        // The reference is rendered once per sample size with the plain C kernel and a reader
        // opened by hand; every level below is compared with it.
        BlurredSourceReader blurred(host);
        ASSERT_EQ(blurred.Open(hand, BlurredWorkCopy::Blur::kGaussian, 2.5), IPM_OK);
        ASSERT_EQ(bps == 1 ? KernelRows<Kernel8ANSIC>(hand, host, LiftedBlur<std::uint8_t>{lift}, blurred.Reader())
                           : KernelRows<Kernel16ANSIC>(hand, host, LiftedBlur<std::uint16_t>{lift}, blurred.Reader()),
                  IPM_OK);
        // Each level must match the reference sample for sample, not just closely. Every pass gets
        // a new output image, so a level that wrote nothing could not pass on the samples of the
        // one before.
        for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
            const ScopedKernelLevel at(level);
            FrameTestImage out(300, 4, bps);
            ProcessRequest rq = hand;
            rq.destination = out.Buffer();
            ASSERT_EQ(RunBlurredKernels<LiftedBlur>(rq, host, lift, BlurredWorkCopy::Blur::kGaussian, 2.5), IPM_OK);
            EXPECT_EQ(out.Samples(), byHand.Samples()) << "bytes " << bps << " level " << level;
        }
    }
}

// The host cannot supply a work buffer, so an OK result proves that an empty rectangle is
// recognised before a blur is tried.
TEST(RunBlurredKernelsTest, AnEmptyRequestBlursNothingAndNoWorkBufferIsNoMemory) {
    HostInterface bare{1, nullptr, kHostId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    const HostProxy host(&bare);  // no image services: any blur would fail
    FrameTestImage src(16, 4, 1), dst(16, 4, 1), untouched(16, 4, 1);
    // Gives the source some content, so that a kernel that ran in spite of the missing buffer
    // would leave lifted values in the destination.
    for (int x = 0; x < 16; ++x) src.SetWorking(x, 1, {800, 800, 800});
    const Lift lift{8};
    auto run = [&](const TileRect& rect) {
        return RunBlurredKernels<LiftedBlur>({src.Buffer(), dst.Buffer(), rect, 1.0, 4, 0}, host, lift,
                                             BlurredWorkCopy::Blur::kBox, 3.0);
    };
    // The first rectangle has no width and the second no height; either alone makes the request
    // empty. The third covers the whole image and needs the blur, so it fails.
    EXPECT_EQ(run({2, 0, 0, 4}), IPM_OK);
    EXPECT_EQ(run({2, 1, 10, 0}), IPM_OK);
    EXPECT_EQ(run({0, 0, 16, 4}), IPM_NO_MEMORY);
    // All three runs share dst, so this one comparison covers the failed run as well as the empty
    // ones.
    EXPECT_EQ(dst.Samples(), untouched.Samples());
}

}  // namespace
