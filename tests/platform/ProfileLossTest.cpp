// Colour profiles that cannot go back with a photo: the decoder says so, and why, where it
// used to leave them out unsaid; the PNG encoder says when the profile is why it cannot write.
#include "platform/Imaging.h"
#include "platform/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using imaging::Container;
using imaging::PixelFormat;
using imaging::ProfileLoss;
using imaging::Status;
using namespace fixtures;

namespace {

const char* LossName(ProfileLoss l) {
    switch (l) {
    case ProfileLoss::None: return "none";
    case ProfileLoss::Damaged: return "damaged";
    case ProfileLoss::Mismatched: return "mismatched";
    }
    return "?";
}

// Encodes `p` as a PNG with `icc` into `path`; answers the encoder's status.
Status EncodePngWithProfile(const std::string& path, const Pixels& p, const std::vector<uint8_t>& icc) {
    imaging::FrameToEncode f;
    f.width = p.width;
    f.height = p.height;
    f.format = p.Format();
    f.colorContexts = {icc};
    f.row = [&](int y) { return p.Row(y); };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return Status::AccessDenied;
    const Status s = imaging::ImagingFactory().Encode(Container::Png, fd, f, {});
    ::close(fd);
    return s;
}

TEST(ProfileLoss, APngProfileLibpngDropsIsNamedWithItsReasonAndOneItWillNotWriteIsTheWritesReason) {
    const auto rgb = RgbProfile(), grey = GreyProfile();
    struct Row {
        const char* what;
        int channels;
        std::vector<uint8_t> icc;
        ProfileLoss loss;
        bool writeRefused;  // read and kept, but libpng will not write it
    };
    const Row rows[] = {
        {"an RGB profile", 3, rgb, ProfileLoss::None, false},
        {"a grey profile in a grey picture", 1, grey, ProfileLoss::None, false},
        {"cut short", 3, CutShort(rgb), ProfileLoss::Damaged, false},
        {"a wrong size field", 3, WrongSizeField(rgb), ProfileLoss::Damaged, false},
        {"a tag's data past the end", 3, TagPastTheEnd(rgb), ProfileLoss::Damaged, false},
        {"a broken signature", 3, BrokenSignature(rgb), ProfileLoss::Damaged, false},
        {"random bytes", 3, RandomBytes(600), ProfileLoss::Damaged, false},
        {"an RGB profile in a grey picture", 1, rgb, ProfileLoss::Mismatched, false},
        {"a grey profile in an RGB picture", 3, grey, ProfileLoss::Mismatched, false},
        {"a CMYK profile in an RGB picture", 3, CmykProfile(), ProfileLoss::Mismatched, false},
        {"a Lab profile in an RGB picture", 3, LabProfile(), ProfileLoss::Mismatched, false},
        {"rendering intent 7", 3, WithRenderingIntent(rgb, 7), ProfileLoss::None, true},
        {"a D65 PCS illuminant", 3, WithD65Illuminant(rgb), ProfileLoss::None, true},
    };
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Pixels src = Gradient(9, 7, r.channels, 1);
        const std::string path = dir.File("photo.png");
        WritePngWithProfileChunk(path, src, r.icc);
        const Decoded d = DecodeAll(path, src.Format());
        ASSERT_EQ(d.status, Status::Ok) << "the picture itself reads";
        EXPECT_EQ(d.pixels, src.data);
        EXPECT_STREQ(LossName(d.decoder->LostProfile()), LossName(r.loss));
        if (r.loss != ProfileLoss::None) {
            EXPECT_TRUE(d.decoder->ColorContexts().empty());
            continue;
        }
        ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
        EXPECT_EQ(d.decoder->ColorContexts()[0], r.icc);
        // Written back as the OK run writes it: the profile as it came, or the profile is why not.
        const Status written = EncodePngWithProfile(dir.File("back.png"), src, d.decoder->ColorContexts()[0]);
        if (r.writeRefused) {
            EXPECT_EQ(written, Status::ProfileRefused);
            continue;
        }
        ASSERT_EQ(written, Status::Ok);
        const Decoded back = DecodeAll(dir.File("back.png"), src.Format());
        ASSERT_EQ(back.status, Status::Ok);
        EXPECT_EQ(back.decoder->LostProfile(), ProfileLoss::None);
        ASSERT_EQ(back.decoder->ColorContexts().size(), 1u);
        EXPECT_EQ(back.decoder->ColorContexts()[0], r.icc) << "byte for byte";
    }
}

// JPEG and TIFF hand their profiles over as bytes; what their libraries drop, and what does
// not fit the pixels or cannot be read at all, is named the same way.
TEST(ProfileLoss, JpegAndTiffProfilesThatCannotGoBackAreNamedToo) {
    const auto rgb = RgbProfile();
    struct Row {
        const char* what;
        int channels;
        std::function<void(const std::string&, const Pixels&)> make;
        ProfileLoss loss;
    };
    const Row rows[] = {
        {"a JPEG with an RGB profile", 3,
         [&](const std::string& p, const Pixels& px) { Encode(p, Container::Jpeg, px, {rgb}); }, ProfileLoss::None},
        {"a JPEG whose ICC marker is numbered wrong", 3,
         [&](const std::string& p, const Pixels& px) { WriteJpegWithMisnumberedProfile(p, px, rgb); },
         ProfileLoss::Damaged},
        {"a grey JPEG with an RGB profile", 1,
         [&](const std::string& p, const Pixels& px) { Encode(p, Container::Jpeg, px, {rgb}); },
         ProfileLoss::Mismatched},
        {"a TIFF with an RGB profile", 3,
         [&](const std::string& p, const Pixels& px) { Encode(p, Container::Tiff, px, {rgb}); }, ProfileLoss::None},
        {"a TIFF whose ICC tag points past the end", 3,
         [&](const std::string& p, const Pixels& px) { WriteTiffWithProfilePastTheEnd(p, px, rgb); },
         ProfileLoss::Damaged},
        {"a TIFF with random bytes for a profile", 3,
         [&](const std::string& p, const Pixels& px) { Encode(p, Container::Tiff, px, {RandomBytes(600)}); },
         ProfileLoss::Damaged},
        {"a TIFF with a Lab profile", 3,
         [&](const std::string& p, const Pixels& px) { Encode(p, Container::Tiff, px, {LabProfile()}); },
         ProfileLoss::Mismatched},
        {"a grey TIFF with an RGB profile", 1,
         [&](const std::string& p, const Pixels& px) { Encode(p, Container::Tiff, px, {rgb}); },
         ProfileLoss::Mismatched},
    };
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Pixels src = Smooth(16, 8, r.channels);
        const std::string path = dir.File("photo");
        r.make(path, src);
        const Decoded d = DecodeAll(path, src.Format());
        ASSERT_EQ(d.status, Status::Ok) << "the picture itself reads";
        EXPECT_STREQ(LossName(d.decoder->LostProfile()), LossName(r.loss));
        if (r.loss == ProfileLoss::None) {
            ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
            EXPECT_EQ(d.decoder->ColorContexts()[0], rgb);
        } else {
            EXPECT_TRUE(d.decoder->ColorContexts().empty());
        }
    }
}

}  // namespace
