// Colour profiles that cannot go back with a photo: the decoder says so, and why, where it
// used to leave them out unsaid; the PNG encoder says when the profile is why it cannot write.
#include "platform/ColorTransform.h"
#include "platform/Imaging.h"
#include "platform/Metadata.h"
#include "platform/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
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

// Writes `p` to `to` as the OK run writes a result: encoded with the profiles that the
// decoder of `from` hands over, with the metadata of `from` added. Answers whether the
// metadata went in (without it the encoded file is written alone).
bool WriteBack(const std::string& from, const std::string& to, Container c, const Pixels& p) {
    std::unique_ptr<imaging::Decoder> d;
    const imaging::ImagingFactory factory;
    EXPECT_EQ(factory.CreateDecoderFromFilename(from, &d), Status::Ok);
    if (!d) return false;
    imaging::FrameToEncode f;
    f.width = p.width;
    f.height = p.height;
    f.format = p.Format();
    f.colorContexts = d->ColorContexts();
    f.row = [&](int y) { return p.Row(y); };
    const int encoded = memfd_create("encoded", MFD_CLOEXEC);
    EXPECT_GE(encoded, 0);
    EXPECT_EQ(factory.Encode(c, encoded, f, {}), Status::Ok);
    const off_t n = ::lseek(encoded, 0, SEEK_END);
    std::vector<uint8_t> bytes(size_t(std::max<off_t>(n, 0)));
    EXPECT_EQ(::pread(encoded, bytes.data(), bytes.size(), 0), n);
    ::close(encoded);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    const imaging::CarryResult r = imaging::WriteWithMetadata(from, bytes.data(), bytes.size(), c, nullptr, fd);
    EXPECT_NE(r.outcome, imaging::CarryOutcome::WriteFailed) << r.error;
    const bool carried = r.outcome == imaging::CarryOutcome::Written;
    if (!carried) {
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), n);
    }
    ::close(fd);
    return carried;
}

// The EXIF ISO speed of a file, or why exiv2 cannot read its metadata.
std::string IsoSpeed(const std::string& path) {
    try {
        const auto meta = ReadMetadata(path);
        return meta.count("Exif.Photo.ISOSpeedRatings") ? meta.at("Exif.Photo.ISOSpeedRatings") : "";
    } catch (const std::exception& e) {
        return std::string("unreadable: ") + e.what();
    }
}

// One check of a profile for every container: a profile whose header gives another size than
// it has, or one with a tag outside it, is named damaged when the photo is read and is not
// written back, though the photo's metadata is; a whole profile goes back byte for byte.
TEST(ProfileLoss, EveryContainerNamesADamagedProfileAndWritesBackOnlyAWholeOne) {
    const auto rgb = RgbProfile();
    const size_t n = rgb.size();
    struct Row {
        const char* what;
        std::vector<uint8_t> icc;
        bool whole;
    };
    const Row rows[] = {
        {"an RGB profile", rgb, true},
        {"a profile too large for one JPEG marker", LargeRgbProfile(), true},
        {"cut short", CutTo(rgb, n * 3 / 4), false},
        {"a header giving more bytes than there are", DeclaredSize(rgb, uint32_t(n) + 5000), false},
        {"a header giving fewer bytes than there are", DeclaredSize(rgb, uint32_t(n * 3 / 4)), false},
        {"bytes after the end the header gives", TrailingBytes(rgb, 64), false},
        {"a tag starting past the end", TagPastTheEnd(rgb), false},
        {"a tag running past the end", TagRunningPastTheEnd(rgb), false},
        {"a tag whose end wraps around", TagSizeWrappingAround(rgb), false},
        {"a version 4 profile not in whole words", DeclaredSize(TrailingBytes(rgb, 1), uint32_t(n) + 1), false},
        {"a rendering intent past 16 bits", WithRenderingIntent(rgb, 0x10000), false},
        {"an RGB connection space", WithRgbConnectionSpace(rgb), false},
    };
    const std::pair<Container, const char*> containers[] = {
        {Container::Jpeg, ".jpg"}, {Container::Png, ".png"}, {Container::Tiff, ".tif"}};
    TempDir dir;
    const Pixels src = Smooth(16, 8, 3);
    for (const auto& [c, ext] : containers) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(ext) + ": " + r.what);
            const std::string photo = dir.File(std::string("photo") + ext), back = dir.File(std::string("back") + ext);
            WritePhotoWithProfile(photo, c, src, r.icc);
            const Decoded d = DecodeAll(photo, src.Format());
            ASSERT_EQ(d.status, Status::Ok) << "the picture itself reads";
            EXPECT_STREQ(LossName(d.decoder->LostProfile()), LossName(r.whole ? ProfileLoss::None : ProfileLoss::Damaged));
            if (r.whole) {
                ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
                EXPECT_EQ(d.decoder->ColorContexts()[0], r.icc);
            } else {
                EXPECT_TRUE(d.decoder->ColorContexts().empty());
            }
            EXPECT_TRUE(WriteBack(photo, back, c, src)) << "the metadata goes with the picture";
            EXPECT_EQ(IsoSpeed(back), "400");
            const Decoded w = DecodeAll(back, src.Format());
            ASSERT_EQ(w.status, Status::Ok);
            EXPECT_STREQ(LossName(w.decoder->LostProfile()), "none");
            if (r.whole) {
                ASSERT_EQ(w.decoder->ColorContexts().size(), 1u);
                EXPECT_EQ(w.decoder->ColorContexts()[0], r.icc) << "byte for byte";
            } else {
                EXPECT_TRUE(w.decoder->ColorContexts().empty())
                    << "the file has a profile of " << w.decoder->ColorContexts()[0].size() << " bytes";
            }
        }
    }
}

// Profiles whose header gives their size rightly, but too small for the tag table it tells
// of, are damaged, and judged without a read past their end (the address sanitizer's tree
// sees one).
TEST(ProfileLoss, AProfileTooSmallForItsTagTableIsDamaged) {
    const auto rgb = RgbProfile();
    auto oneTagOfMany = DeclaredSize(CutTo(rgb, 144), 144);  // room for the first of its tags
    profile::Put32(oneTagOfMany, 132 + 4, 132);
    profile::Put32(oneTagOfMany, 132 + 8, 12);
    const std::pair<const char*, std::vector<uint8_t>> rows[] = {
        {"a header without its tag count", DeclaredSize(CutTo(rgb, 128), 128)},
        {"room for one of its tags", oneTagOfMany},
    };
    for (const auto& [what, icc] : rows) {
        SCOPED_TRACE(what);
        EXPECT_EQ(imaging::GetProfileSpace(icc), imaging::ProfileSpace::Invalid);
    }
    EXPECT_EQ(imaging::GetProfileSpace(rgb), imaging::ProfileSpace::Rgb);
}

// A JPEG splits a large profile over several markers, which may come in any order: whole, it
// is put together byte for byte; with a marker missing or one twice, it is damaged. Either
// way the photo's metadata goes back with it.
TEST(ProfileLoss, AProfileSplitOverJpegMarkersIsWholeOnlyWithEachMarkerOnce) {
    const auto icc = LargeRgbProfile();
    const auto markers = IccMarkers(icc);
    ASSERT_GE(markers.size(), 2u);
    auto reordered = [&](std::function<void(std::vector<std::vector<uint8_t>>&)> change) {
        auto m = markers;
        change(m);
        return m;
    };
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> markers;
        bool whole;
    } rows[] = {
        {"in order", markers, true},
        {"in reverse order", reordered([](auto& m) { std::reverse(m.begin(), m.end()); }), true},
        {"the last missing", reordered([](auto& m) { m.pop_back(); }), false},
        {"the first missing", reordered([](auto& m) { m.erase(m.begin()); }), false},
        {"the first twice", reordered([](auto& m) { m.insert(m.begin() + 1, m[0]); }), false},
    };
    TempDir dir;
    const Pixels src = Smooth(16, 8, 3);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string photo = dir.File("photo.jpg"), back = dir.File("back.jpg");
        Encode(photo, Container::Jpeg, src);
        AddCameraMetadata(photo);
        SpliceMarkers(photo, r.markers);
        const Decoded d = DecodeAll(photo, src.Format());
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_STREQ(LossName(d.decoder->LostProfile()), r.whole ? "none" : "damaged");
        EXPECT_TRUE(WriteBack(photo, back, Container::Jpeg, src)) << "the metadata goes with the picture";
        EXPECT_EQ(IsoSpeed(back), "400");
        const Decoded w = DecodeAll(back, src.Format());
        ASSERT_EQ(w.status, Status::Ok);
        EXPECT_STREQ(LossName(w.decoder->LostProfile()), "none");
        if (r.whole) {
            ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
            EXPECT_EQ(d.decoder->ColorContexts()[0], icc);
            ASSERT_EQ(w.decoder->ColorContexts().size(), 1u);
            EXPECT_EQ(w.decoder->ColorContexts()[0], icc) << "byte for byte";
        } else {
            EXPECT_TRUE(d.decoder->ColorContexts().empty());
            EXPECT_TRUE(w.decoder->ColorContexts().empty());
        }
    }
}

}  // namespace
