#include "platform/Imaging.h"
#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using imaging::Container;
using imaging::PixelFormat;
using imaging::Status;
using namespace fixtures;

namespace {

// Opens and reads every row; answers the first failure.
Status OpenAndReadAll(const std::string& path) {
    const Decoded d = DecodeAll(path, PixelFormat::Rgb24);
    return d.status;
}

struct Sources {
    TempDir dir;
    std::string jpeg = dir.File("a.jpg"), png = dir.File("a.png"), tiff = dir.File("a.tif"), bmp = dir.File("a.bmp");
    Sources() {
        const Pixels p = Smooth(64, 48, 3);
        imaging::EncoderOptions lzw;
        lzw.tiffCompressionMethod = 4;
        Encode(jpeg, Container::Jpeg, p);
        Encode(png, Container::Png, p);
        Encode(tiff, Container::Tiff, p, {}, {72, 72}, lzw);
        Encode(bmp, Container::Bmp, p);
    }
};

std::string Cut(const TempDir& dir, const std::string& src, double keep, const char* name) {
    auto b = ReadBytes(src);
    b.resize(size_t(double(b.size()) * keep));
    WriteBytes(dir.File(name), b);
    return dir.File(name);
}

std::string Damage(const TempDir& dir, const std::string& src, const char* name) {
    auto b = ReadBytes(src);
    for (size_t i = b.size() / 2; i < b.size() / 2 + 64 && i < b.size(); ++i) b[i] ^= 0x5A;
    WriteBytes(dir.File(name), b);
    return dir.File(name);
}

TEST(BadInput, DamagedFilesFailCleanlyAndSilently) {
    Sources s;
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"jpeg cut in half", Cut(s.dir, s.jpeg, 0.5, "cut.jpg")},
        {"png cut in half", Cut(s.dir, s.png, 0.5, "cut.png")},
        {"tiff cut in half", Cut(s.dir, s.tiff, 0.5, "cut.tif")},
        {"bmp cut in half", Cut(s.dir, s.bmp, 0.5, "cut.bmp")},
        {"jpeg header only", Cut(s.dir, s.jpeg, 0.02, "head.jpg")},
        {"png damaged", Damage(s.dir, s.png, "bad.png")},
        {"tiff damaged", Damage(s.dir, s.tiff, "bad.tif")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const Status st = OpenAndReadAll(c.path);
        const std::string noise = testing::internal::GetCapturedStderr();
        EXPECT_NE(st, Status::Ok);
        EXPECT_NE(std::string(imaging::StatusText(st)), "");
        EXPECT_EQ(noise, "") << "codec libraries must not print";
    }
}

TEST(BadInput, JpegWithDamagedScanDataIsNotTakenForAnImage) {
    // libjpeg pads a cut-off scan with grey and calls it a warning; that is no image to write back.
    Sources s;
    const std::string cut = Cut(s.dir, s.jpeg, 0.7, "cut70.jpg");
    std::unique_ptr<imaging::Decoder> d;
    ASSERT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(cut, &d), Status::Ok);  // the header is intact
    EXPECT_EQ(OpenAndReadAll(cut), Status::StreamRead);
}

// The offset just past the first SOS segment of a JPEG: where its scan data begins.
size_t ScanDataStart(const std::vector<uint8_t>& b) {
    for (size_t i = 2; i + 4 < b.size();) {
        if (b[i] != 0xFF) return 0;
        const size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
        if (b[i + 1] == 0xDA) return i + 2 + len;
        i += 2 + len;
    }
    return 0;
}

TEST(BadInput, JpegBitErrorsAreRefusedAsCorruptHeaderWarningsPass) {
    // A detailed picture, so the scan data is long and every bit of it matters.
    TempDir dir;
    const std::string clean = dir.File("clean.jpg");
    Encode(clean, Container::Jpeg, Gradient(256, 192, 3, 1));
    const Decoded good = DecodeAll(clean, PixelFormat::Rgb24);
    ASSERT_EQ(good.status, Status::Ok);
    const auto bytes = ReadBytes(clean);
    const size_t scan = ScanDataStart(bytes);
    ASSERT_GT(scan, 0u);
    const size_t scanLength = bytes.size() - 2 - scan;

    // Single flipped bits spread over the scan, as a failing card or transfer leaves them;
    // a flip that would make or break a 0xFF marker byte is moved on.
    auto flipped = [&](int flips, const char* name) {
        auto b = bytes;
        for (int k = 1; k <= flips; ++k) {
            size_t i = scan + scanLength * size_t(k) / size_t(flips + 1);
            while (b[i] == 0xFF || b[i - 1] == 0xFF || (b[i] ^ 0x10) == 0xFF) ++i;
            b[i] ^= 0x10;
        }
        WriteBytes(dir.File(name), b);
        return dir.File(name);
    };
    // (A flip after which the decoder happens to end on the last byte goes unnoticed by
    // libjpeg, and so by us; these counts all make it say so.)
    for (const auto& [flips, name] : {std::pair{3, "three.jpg"}, std::pair{4, "four.jpg"}, std::pair{16, "many.jpg"}}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        const Decoded d = DecodeAll(flipped(flips, name), PixelFormat::Rgb24);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(d.status, Status::CorruptData);
    }

    // Warnings that leave every pixel right: a newer JFIF revision and stray bytes between
    // two header markers.
    auto benign = bytes;
    ASSERT_EQ(benign[2], 0xFF);
    ASSERT_EQ(benign[3], 0xE0);  // the JFIF marker the encoder writes first
    benign[11] = 2;              // JFIF major version 2
    const size_t afterApp0 = 4 + (size_t(benign[4]) << 8 | benign[5]);
    const uint8_t junk[] = {0x00, 0x13, 0x37};
    benign.insert(benign.begin() + std::ptrdiff_t(afterApp0), std::begin(junk), std::end(junk));
    WriteBytes(dir.File("benign.jpg"), benign);
    const Decoded b = DecodeAll(dir.File("benign.jpg"), PixelFormat::Rgb24);
    ASSERT_EQ(b.status, Status::Ok);
    EXPECT_EQ(b.pixels, good.pixels);
}

TEST(BadInput, FilesThatLieAboutTheirSizeAreRefusedBeforeAllocating) {
    Sources s;
    imaging::DecodeLimits small;
    small.maxSide = 1000;
    small.maxPixels = 100000;
    const imaging::ImagingFactory factory(small);
    {
        WriteBytes(s.dir.File("wide.png"), ReadBytes(s.png));
        PatchPngSize(s.dir.File("wide.png"), 60000, 48);
    }
    {
        // JPEG SOF0 height: claim 60000.
        auto b = ReadBytes(s.jpeg);
        for (size_t i = 2; i + 8 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                b[i + 5] = 0xEA, b[i + 6] = 0x60;
                break;
            }
        WriteBytes(s.dir.File("tall.jpg"), b);
    }
    {
        TiffLayout t;
        t.width = 60000, t.height = 1;
        WriteTiff(s.dir.File("wide.tif"), t, std::vector<uint8_t>(60000 * 3, 0));
    }
    {
        auto b = ReadBytes(s.bmp);
        b[18] = 0x60, b[19] = 0xEA, b[20] = 0, b[21] = 0;  // width 60000
        WriteBytes(s.dir.File("wide.bmp"), b);
    }
    for (const char* name : {"wide.png", "tall.jpg", "wide.tif", "wide.bmp"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<imaging::Decoder> d;
        EXPECT_EQ(factory.CreateDecoderFromFilename(s.dir.File(name), &d), Status::ImageSizeOutOfRange);
    }
    // 400 x 300 is within the side limit but over the pixel limit.
    Encode(s.dir.File("many.png"), Container::Png, Smooth(400, 300, 1));
    std::unique_ptr<imaging::Decoder> d;
    EXPECT_EQ(factory.CreateDecoderFromFilename(s.dir.File("many.png"), &d), Status::ImageSizeOutOfRange);
}

TEST(BadInput, WhatIsNoImageFile) {
    TempDir dir;
    WriteBytes(dir.File("anim.gif"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
    WriteBytes(dir.File("text.jpg"), std::vector<uint8_t>(100, 'x'));
    WriteBytes(dir.File("empty.png"), {});
    ::mkdir(dir.File("folder.jpg").c_str(), 0755);
    ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0644), 0);  // opening it must not wait for a writer
    Encode(dir.File("locked.png"), Container::Png, Smooth(4, 4, 3));
    ::chmod(dir.File("locked.png").c_str(), 0);
    struct Case {
        const char* name;
        Status expected;
    } cases[] = {
        {"anim.gif", Status::ComponentNotFound}, {"text.jpg", Status::UnknownImageFormat},
        {"empty.png", Status::UnknownImageFormat}, {"folder.jpg", Status::AccessDenied},
        {"missing.tif", Status::AccessDenied},   {"locked.png", Status::AccessDenied},
        {"pipe.png", Status::AccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "locked.png" && ::geteuid() == 0) continue;  // root reads anything
        std::unique_ptr<imaging::Decoder> d;
        EXPECT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(dir.File(c.name), &d), c.expected);
        EXPECT_EQ(d, nullptr);
    }
}

TEST(BadInput, UnsupportedSampleLayoutsAreNamedAsSuch) {
    TempDir dir;
    TiffLayout s;
    s.width = 2, s.height = 1, s.bps = 32, s.spp = 1, s.photometric = PHOTOMETRIC_MINISBLACK;
    WriteTiff(dir.File("g32.tif"), s, std::vector<uint8_t>(8, 1));
    std::unique_ptr<imaging::Decoder> d;
    EXPECT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(dir.File("g32.tif"), &d),
              Status::UnsupportedPixelFormat);
}

}  // namespace
