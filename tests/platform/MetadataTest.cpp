/*
 * Writes small JPEG and TIFF files into a temporary folder, adds metadata to them and checks what
 * a decoder answers to path queries. An answer is an optional variant: empty when the path leads
 * to nothing, otherwise holding a type that depends on how the item is stored. The tests therefore
 * check presence before type and value.
 */
#include "platform/Imaging.h"
#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

using imaging::Container;
using imaging::MetaValue;
using imaging::Status;
using namespace fixtures;

namespace {

// EXPECT rather than ASSERT, since ASSERT's bare return will not compile in a function that
// returns a value; a failed open is recorded and the caller still gets the pointer.
std::unique_ptr<imaging::Decoder> Open(const std::string& path) {
    std::unique_ptr<imaging::Decoder> d;
    EXPECT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(path, &d), Status::Ok);
    return d;
}

TEST(MetadataQuery, CameraFactsByContainerPath) {
    TempDir dir;
    struct Case {
        const char* file;
        Container c;
        const char *iso, *model;
    } cases[] = {
        {"cam.jpg", Container::Jpeg, "/app1/ifd/exif/{ushort=34855}", "/app1/ifd/{ushort=272}"},
        {"cam.tif", Container::Tiff, "/ifd/exif/{ushort=34855}", "/ifd/{ushort=272}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Encode(dir.File(c.file), c.c, Smooth(8, 8, 3));
        AddCameraMetadata(dir.File(c.file));
        const auto d = Open(dir.File(c.file));
        ASSERT_NE(d, nullptr);
        const auto iso = d->QueryMetadata(c.iso);
        ASSERT_TRUE(iso.has_value());
        EXPECT_EQ(std::get<uint16_t>(*iso), 400);
        const auto model = d->QueryMetadata(c.model);
        ASSERT_TRUE(model.has_value());
        // The padding and newline are expected back untrimmed, and std::get throws if the variant
        // holds another type.
        EXPECT_EQ(std::get<std::string>(*model), "  Talon Z9 \n");
        // The other container's paths and unknown items answer nothing.
        EXPECT_FALSE(d->QueryMetadata(c.c == Container::Jpeg ? cases[1].iso : cases[0].iso).has_value());
        // 99999 is above 65535, so it cannot be a ushort tag.
        EXPECT_FALSE(d->QueryMetadata("/app1/ifd/{ushort=99999}").has_value());
        EXPECT_FALSE(d->QueryMetadata("no slash").has_value());
        const auto rational = d->QueryMetadata(c.c == Container::Jpeg ? "/app1/ifd/exif/{ushort=33434}"
                                                                      : "/ifd/exif/{ushort=33434}");
        ASSERT_TRUE(rational.has_value());
        EXPECT_TRUE(std::holds_alternative<imaging::MetaOther>(*rational));
    }
}

TEST(MetadataQuery, TiffCompressionFromTheDirectoryAndFromXmp) {
    TempDir dir;
    imaging::EncoderOptions lzw;
    lzw.tiffCompressionMethod = 4;
    Encode(dir.File("c.tif"), Container::Tiff, Smooth(8, 8, 3), {}, {72, 72}, lzw);
    auto d = Open(dir.File("c.tif"));
    // The encoder option and the tag number methods differently: 4 went in, 5 is read back.
    EXPECT_EQ(std::get<uint16_t>(*d->QueryMetadata("/ifd/{ushort=259}")), 5);
    EXPECT_FALSE(d->QueryMetadata("/ifd/xmp/tiff:Compression").has_value());
    {
        auto img = Exiv2::ImageFactory::open(dir.File("c.tif"));
        img->readMetadata();
        // 8 differs from the directory's 5, so the answer below can only come from XMP.
        img->xmpData()["Xmp.tiff.Compression"] = "8";
        img->writeMetadata();
    }
    d = Open(dir.File("c.tif"));
    const auto x = d->QueryMetadata("/ifd/xmp/tiff:Compression");
    ASSERT_TRUE(x.has_value());
    // From XMP the value is UTF-16 text, not the uint16_t the directory gives.
    EXPECT_EQ(std::get<std::u16string>(*x), u"8");
}

}  // namespace
