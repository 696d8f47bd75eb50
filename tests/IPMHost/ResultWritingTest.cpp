#include "IPMHost/ResultWriting.h"
#include "platform/ChildProcess.h"
#include "platform/ColorTransform.h"
#include "platform/ImageFixtures.h"
#include "platform/Immutable.h"
#include "platform/KilledSave.h"

#include "platform/SafeFile.h"
#include "core/ThreadStart.h"
#include "support/HangGuard.h"
#include "support/RefuseAllocations.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using imaging::Container;
using imaging::PixelFormat;
using namespace fixtures;

namespace {

bool FileExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A photo on disk with its working copy, and a rendered result for it.
struct Scene {
    TempDir dir;
    std::string source, backup;
    Pixels rendered;
    ResultImage result;

    Scene(Container c, int channels, int bytes, const char* ext, std::vector<std::vector<uint8_t>> icc = {},
          bool metadata = true, int w = 48, int h = 32) {
        source = dir.File(std::string("photo") + ext);
        backup = dir.File(std::string("work") + ext);
        const Pixels original = c == Container::Jpeg ? Smooth(w, h, channels) : Gradient(w, h, channels, bytes);
        imaging::EncoderOptions opt;
        opt.tiffCompressionMethod = 0;  // the source is uncompressed; the result must come back LZW
        Encode(source, c, original, std::move(icc), {240, 180}, opt);
        if (metadata && c != Container::Bmp) AddCameraMetadata(source);
        WriteBytes(backup, ReadBytes(source));
        rendered = c == Container::Jpeg ? Smooth(w, h, channels) : Gradient(w, h, channels, bytes, 5);
        if (c == Container::Jpeg)
            for (auto& v : rendered.data) v = uint8_t(255 - v);
        result.container = c;
        result.width = w;
        result.height = h;
        result.horizontalResolution = 240;
        result.verticalResolution = 180;
        result.channels = channels;
        result.bytesPerSample = bytes;
        result.stride = rendered.Stride();
        result.pixels = rendered.data.data();
    }
    SaveOutcome Save(const SaveFaults* faults = nullptr, std::string* why = nullptr, const RowsReady& rows = nullptr) {
        std::string m;
        const imaging::ImagingFactory factory;
        return SaveResult(&factory, result, source, backup, why ? why : &m, faults, rows);
    }
    size_t FilesInFolder() const {
        size_t n = 0;
        if (DIR* d = ::opendir(dir.Path().c_str())) {
            while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
            ::closedir(d);
        }
        return n;
    }
};

struct Case {
    const char* name;
    Container c;
    int channels, bytes;
    const char* ext;
    int tolerance;
    PixelFormat target;
};

const Case kCases[] = {
    {"tiff rgb 16", Container::Tiff, 3, 2, ".tif", 0, PixelFormat::Rgb48},
    {"tiff rgb 8", Container::Tiff, 3, 1, ".tif", 0, PixelFormat::Rgb24},
    {"tiff grey 16", Container::Tiff, 1, 2, ".tiff", 0, PixelFormat::Gray16},
    {"png rgb 16", Container::Png, 3, 2, ".png", 0, PixelFormat::Rgb48},
    {"png grey 8", Container::Png, 1, 1, ".png", 0, PixelFormat::Gray8},
    {"bmp rgb 8", Container::Bmp, 3, 1, ".bmp", 0, PixelFormat::Rgb24},
    {"bmp grey 8", Container::Bmp, 1, 1, ".bmp", 0, PixelFormat::Gray8},
    {"jpeg rgb", Container::Jpeg, 3, 1, ".jpg", 3, PixelFormat::Rgb24},
    {"jpeg grey", Container::Jpeg, 1, 1, ".jpg", 2, PixelFormat::Gray8},
};

TEST(SaveResult, EachContainerAndDepthRoundTripsWithItsMetadata) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        const bool grey = k.channels == 1;
        // The RGB JPEG's profile is too large for one marker.
        const auto icc = grey ? GreyProfile() : k.c == Container::Jpeg ? LargeRgbProfile() : imaging::SrgbProfile();
        Scene s(k.c, k.channels, k.bytes, k.ext, {icc});
        ASSERT_EQ(s.Save(), SaveOutcome::Saved);
        EXPECT_EQ(s.FilesInFolder(), 2u) << "no temporary file is left behind";
        const Decoded d = DecodeAll(s.source, k.target);
        ASSERT_EQ(d.status, imaging::Status::Ok);
        EXPECT_EQ(d.decoder->GetContainer(), k.c);
        int worst = 0;
        for (size_t i = 0; i < d.pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(d.pixels[i]) - int(s.rendered.data[i])));
        EXPECT_LE(worst, k.tolerance);
        EXPECT_NEAR(d.decoder->GetResolution().x, 240, 0.01);
        EXPECT_NEAR(d.decoder->GetResolution().y, 180, 0.01);
        if (k.c == Container::Bmp) continue;
        ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
        EXPECT_EQ(d.decoder->ColorContexts()[0], icc);
        const auto meta = ReadMetadata(s.source);
        EXPECT_EQ(meta.count("Exif.Photo.ISOSpeedRatings") ? meta.at("Exif.Photo.ISOSpeedRatings") : "", "400");
        EXPECT_EQ(meta.count("Exif.GPSInfo.GPSLatitude") ? meta.at("Exif.GPSInfo.GPSLatitude") : "",
                  "48/1 8/1 30/1");
        EXPECT_EQ(meta.count("Iptc.Application2.Caption") ? meta.at("Iptc.Application2.Caption") : "",
                  "Harbour at dawn");
        EXPECT_EQ(meta.count("Xmp.dc.title") ? meta.at("Xmp.dc.title") : "", "lang=\"x-default\" Harbour");
        if (k.c == Container::Tiff) {
            EXPECT_EQ(d.decoder->Compression(), 5) << "TIFF results are LZW";
            EXPECT_EQ(meta.count("Exif.Image.StripOffsets"), 1u);
            // The metadata was built beside the strips, not by rewriting them: the first
            // directory comes after the strip data.
            const auto bytes = ReadBytes(s.source);
            const uint32_t ifd = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                                 uint32_t(bytes[7]) << 24;
            const std::string strips = meta.at("Exif.Image.StripOffsets");
            EXPECT_GT(ifd, std::stoul(strips.substr(strips.rfind(' ') + 1))) << strips;
        }
        if (k.c == Container::Jpeg) {
            EXPECT_EQ(ExifThumbnailSize(s.source), std::make_pair(48, 32));  // a small image: never enlarged
        }
    }
}

TEST(SaveResult, IndependentToolsReadTheResult) {
    if (!HaveTool("exiv2") || !HaveTool("tiffinfo")) GTEST_SKIP() << "exiv2 or tiffinfo missing";
    Scene t(Container::Tiff, 3, 2, ".tif", {imaging::SrgbProfile()});
    ASSERT_EQ(t.Save(), SaveOutcome::Saved);
    const std::string info = RunTool("tiffinfo '" + t.source + "' 2>&1");
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    EXPECT_NE(info.find("ICC Profile"), std::string::npos) << info;
    const std::string tags = RunTool("exiv2 -pa '" + t.source + "' 2>&1");
    EXPECT_NE(tags.find("Exif.Photo.ISOSpeedRatings"), std::string::npos) << tags;
    EXPECT_NE(tags.find("Iptc.Application2.Caption"), std::string::npos) << tags;
    EXPECT_NE(tags.find("Xmp.dc.title"), std::string::npos) << tags;

    Scene j(Container::Jpeg, 3, 1, ".jpg", {imaging::SrgbProfile()}, true, 1000, 750);
    ASSERT_EQ(j.Save(), SaveOutcome::Saved);
    EXPECT_EQ(ExifThumbnailSize(j.source), std::make_pair(160, 120));
    const std::string jtags = RunTool("exiv2 -pa '" + j.source + "' 2>&1");
    EXPECT_NE(jtags.find("Exif.GPSInfo.GPSLatitude"), std::string::npos) << jtags;
    EXPECT_NE(jtags.find("Exif.Thumbnail.JPEGInterchangeFormat"), std::string::npos) << jtags;
    if (HaveTool("identify")) {
        const std::string id = RunTool("identify -verbose '" + j.source + "' 2>&1");
        EXPECT_NE(id.find("Quality: 100"), std::string::npos) << id;
        EXPECT_NE(id.find("icc"), std::string::npos) << id;
    }
}

TEST(SaveResult, ATiffOfManyStripsKeepsEveryStripAndItsMetadata) {
    // 300 x 200 at 16 bits: strips of 36 rows, so the strip tables live outside the directory.
    Scene s(Container::Tiff, 3, 2, ".tif", {imaging::SrgbProfile()}, true, 300, 200);
    ASSERT_EQ(s.Save(), SaveOutcome::Saved);
    const Decoded d = DecodeAll(s.source, PixelFormat::Rgb48);
    ASSERT_EQ(d.status, imaging::Status::Ok);
    EXPECT_EQ(d.pixels, s.rendered.data);
    ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
    const auto meta = ReadMetadata(s.source);
    EXPECT_EQ(meta.count("Exif.GPSInfo.GPSLatitude"), 1u);
    EXPECT_EQ(meta.count("Iptc.Application2.Caption"), 1u);
    EXPECT_EQ(meta.count("Xmp.dc.title"), 1u);
    const std::string strips = meta.count("Exif.Image.StripOffsets") ? meta.at("Exif.Image.StripOffsets") : "";
    EXPECT_EQ(std::count(strips.begin(), strips.end(), ' '), 5) << strips;
    if (HaveTool("tiffinfo")) {
        const std::string info = RunTool("tiffinfo -D '" + s.source + "' 2>&1");
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    }
}

TEST(SaveResult, CmykSourceWrittenAsRgbCarriesAnRgbProfile) {
    TempDir dir;
    const std::string source = dir.File("press.tif"), backup = dir.File("work.tif");
    TiffLayout s;
    s.width = 6, s.height = 4, s.spp = 4, s.photometric = PHOTOMETRIC_SEPARATED, s.compression = COMPRESSION_LZW;
    s.icc = CmykProfile();
    WriteTiff(source, s, std::vector<uint8_t>(6 * 4 * 4, 20));
    WriteBytes(backup, ReadBytes(source));
    const Pixels rgb = Gradient(6, 4, 3, 1);
    ResultImage r{Container::Tiff, 6, 4, 72, 72, 3, 1, rgb.Stride(), rgb.data.data()};
    std::string why;
    const imaging::ImagingFactory factory;
    ASSERT_EQ(SaveResult(&factory, r, source, backup, &why), SaveOutcome::Saved) << why;
    const Decoded d = DecodeAll(source, PixelFormat::Rgb24);
    ASSERT_EQ(d.status, imaging::Status::Ok);
    EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Rgb24);
    ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
    EXPECT_EQ(imaging::GetProfileSpace(d.decoder->ColorContexts()[0]), imaging::ProfileSpace::Rgb);
    EXPECT_EQ(d.pixels, rgb.data);
}

TEST(SaveResult, ATiffKeepsItsResolutionUnitWhitePointAndPrimaries) {
    // A scan at 300 dpi stored in dots per centimetre, with the chromaticities of its RGB.
    TempDir dir;
    const std::string source = dir.File("scan.tif"), backup = dir.File("work.tif");
    const float kWhite[2] = {0.3457f, 0.3585f};
    const float kPrimaries[6] = {0.7347f, 0.2653f, 0.1596f, 0.8404f, 0.0366f, 0.0001f};
    {
        TIFF* t = TIFFOpen(source.c_str(), "w");
        ASSERT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 6u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 118.11f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 47.25f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        TIFFSetField(t, TIFFTAG_WHITEPOINT, kWhite);
        TIFFSetField(t, TIFFTAG_PRIMARYCHROMATICITIES, kPrimaries);
        std::vector<uint8_t> row(18, 40);
        for (uint32_t y = 0; y < 4; ++y) ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
        TIFFClose(t);
    }
    WriteBytes(backup, ReadBytes(source));
    struct Tags {
        float x = 0, y = 0;
        uint16_t unit = 0;
        std::vector<float> white, primaries;
        bool operator==(const Tags&) const = default;
    };
    auto read = [](const std::string& path) {
        Tags g;
        TIFF* t = TIFFOpen(path.c_str(), "r");
        if (!t) return g;
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &g.x);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &g.y);
        TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &g.unit);
        float* v = nullptr;
        if (TIFFGetField(t, TIFFTAG_WHITEPOINT, &v) && v) g.white.assign(v, v + 2);
        if (TIFFGetField(t, TIFFTAG_PRIMARYCHROMATICITIES, &v) && v) g.primaries.assign(v, v + 6);
        TIFFClose(t);
        return g;
    };
    const Tags before = read(source);
    ASSERT_EQ(before.unit, RESUNIT_CENTIMETER);
    ASSERT_EQ(before.white.size(), 2u);
    ASSERT_EQ(before.primaries.size(), 6u);
    // The run hands the resolution on in dots per inch, as the decoder gives it.
    std::unique_ptr<imaging::Decoder> d;
    const imaging::ImagingFactory factory;
    ASSERT_EQ(factory.CreateDecoderFromFilename(source, &d), imaging::Status::Ok);
    const Pixels rgb = Gradient(6, 4, 3, 1);
    ResultImage r{Container::Tiff, 6, 4, d->GetResolution().x, d->GetResolution().y, 3, 1, rgb.Stride(),
                  rgb.data.data()};
    std::string why;
    ASSERT_EQ(SaveResult(&factory, r, source, backup, &why), SaveOutcome::Saved) << why;
    EXPECT_TRUE(read(source) == before) << "unit " << read(source).unit << ", x " << read(source).x;
    EXPECT_EQ(DecodeAll(source, PixelFormat::Rgb24).pixels, rgb.data);
}

TEST(SaveResult, FailuresLeaveTheOriginalByteForByte) {
    struct Fault {
        const char* name;
        SaveFaults faults;
        SaveOutcome outcome;
    } faults[] = {
        {"the encoder fails at the first row", {0, false, false}, SaveOutcome::WriteFailed},
        {"the encoder fails half way", {16, false, false}, SaveOutcome::WriteFailed},
        {"the last step before replacing fails", {-1, false, true}, SaveOutcome::WriteFailed},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        Scene s(Container::Tiff, 3, 2, ".tif");
        const auto before = ReadBytes(s.source);
        EXPECT_EQ(s.Save(&f.faults), f.outcome);
        EXPECT_EQ(ReadBytes(s.source), before);
        EXPECT_EQ(s.FilesInFolder(), 2u);
    }
}

// A result still being rendered: the writer asks for rows before it reads them. Here each
// request renders the rows asked for (a band at a time), so a row read without asking
// would still be blank. The file equals the one written from the finished result; rows
// that never come fail the save and leave the original as it was.
TEST(SaveResult, RowsStillBeingRenderedAreWaitedForAndNeverWrittenWhenTheyFail) {
    for (const Case& c : {kCases[0], kCases[4], kCases[7]}) {  // TIFF, PNG, JPEG (with the thumbnail)
        SCOPED_TRACE(c.name);
        Scene whole(c.c, c.channels, c.bytes, c.ext, {}, true, 48, 70);
        ASSERT_EQ(whole.Save(), SaveOutcome::Saved);
        const Decoded expected = DecodeAll(whole.source, c.target);

        for (const bool fails : {false, true}) {
            SCOPED_TRACE(fails ? "the render fails half way" : "rows come in bands");
            Scene s(c.c, c.channels, c.bytes, c.ext, {}, true, 48, 70);
            const std::vector<uint8_t> before = ReadBytes(s.source);
            std::vector<uint8_t> growing(s.rendered.data.size(), 0);
            std::mutex m;
            int ready = 0, asked = 0;
            s.result.pixels = growing.data();
            const RowsReady rowsReady = [&](int rows) {
                std::lock_guard<std::mutex> lock(m);
                ++asked;
                if (fails && rows > 35) return -1;
                const int upTo = std::min(70, (rows + 7) / 8 * 8);
                for (; ready < upTo; ++ready)
                    std::memcpy(growing.data() + size_t(ready) * s.result.stride,
                                s.rendered.data.data() + size_t(ready) * s.result.stride, s.result.stride);
                return ready;
            };
            if (fails) {
                EXPECT_EQ(s.Save(nullptr, nullptr, rowsReady), SaveOutcome::WriteFailed);
                EXPECT_EQ(ReadBytes(s.source), before);
                EXPECT_EQ(s.FilesInFolder(), 2u) << "no new file is left behind";
            } else {
                ASSERT_EQ(s.Save(nullptr, nullptr, rowsReady), SaveOutcome::Saved);
                EXPECT_GT(asked, 1) << "the rows were asked for in bands";
                const Decoded got = DecodeAll(s.source, c.target);
                EXPECT_TRUE(got.pixels == expected.pixels);
                if (c.c == Container::Jpeg) {
                    EXPECT_EQ(ExifThumbnailSize(s.source), ExifThumbnailSize(whole.source));
                }
            }
        }
    }
}

// Whether the thread `tid` of this process still runs: one that has ended is gone from the
// process's list of threads.
bool ThreadRuns(pid_t tid) {
    return ::access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

// A JPEG goes to its new file while the encoder is still at work, once its thumbnail is
// made; the file is the one written after the encode, byte for byte.
TEST(SaveResult, AJpegWrittenWhileItIsEncodedIsTheFileWrittenAfterTheEncode) {
    constexpr int kSide = 512;  // noise at the highest quality: many of the encoder's output blocks
    const auto noisy = [](Scene& s) {
        uint32_t v = 7;
        for (auto& b : s.rendered.data) b = uint8_t((v = v * 1664525u + 1013904223u) >> 24);
    };
    Scene after(Container::Jpeg, 3, 1, ".jpg", {}, true, kSide, kSide);
    noisy(after);
    ThreadStartFaults noThread;  // the thumbnail is then made once the picture is encoded
    noThread.allowed = 0;
    noThread.failing = 1;
    SaveFaults f;
    f.threads = &noThread;
    ASSERT_EQ(after.Save(&f), SaveOutcome::Saved);

    Scene s(Container::Jpeg, 3, 1, ".jpg", {}, true, kSide, kSide);
    noisy(s);
    const std::thread::id encoder = std::this_thread::get_id();
    // The thumbnail's thread, known by its question for the rows (the file's writer asks none).
    std::atomic<pid_t> thumbnailThread{0};
    bool thumbnailEnded = false;
    off_t writtenBeforeTheLastBand = -1;
    // Until `done` holds; false when the wait hung.
    const auto until = [](const std::function<bool()>& done) {
        const auto guard = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
        while (!done()) {
            if (std::chrono::steady_clock::now() > guard) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    // The size of the new file beside the photo; -1 while there is none.
    const auto newFileSize = [&] {
        off_t size = -1;
        if (DIR* d = ::opendir(s.dir.Path().c_str())) {
            while (const dirent* e = ::readdir(d)) {
                struct stat st;
                if (std::string(e->d_name).rfind(".photo.jpg.tmp-", 0) == 0 &&
                    ::stat(s.dir.File(e->d_name).c_str(), &st) == 0)
                    size = st.st_size;
            }
            ::closedir(d);
        }
        return size;
    };
    // The thumbnail's thread finds every row final; the encoder gets them in bands, beyond
    // the middle only once the thumbnail's thread has ended, and the last band only once the
    // new file holds bytes (its writer works beside the encoder).
    const RowsReady rowsReady = [&](int rows) {
        if (std::this_thread::get_id() != encoder) {
            thumbnailThread = ::gettid();
            return kSide;
        }
        if (rows > kSide / 2 && !thumbnailEnded) {
            thumbnailEnded = until([&] {
                const pid_t t = thumbnailThread.load();
                return t != 0 && !ThreadRuns(t);
            });
            if (!thumbnailEnded) return -1;  // hung: the save ends
        }
        if (rows > kSide - 64) until([&] { return (writtenBeforeTheLastBand = newFileSize()) > 0; });
        return std::min(kSide, (rows + 63) / 64 * 64);
    };
    const SaveOutcome saved = s.Save(nullptr, nullptr, rowsReady);
    EXPECT_NE(thumbnailThread.load(), 0) << "the thumbnail is made on a thread of its own";
    EXPECT_TRUE(thumbnailEnded) << "the thumbnail's thread ended before the encode was half done";
    ASSERT_EQ(saved, SaveOutcome::Saved);
    EXPECT_GT(writtenBeforeTheLastBand, 0) << "the new file is written beside the encode";
    EXPECT_EQ(ReadBytes(s.source), ReadBytes(after.source));
    EXPECT_EQ(s.FilesInFolder(), 2u);
}

TEST(SaveResult, MetadataThatCannotBeCarriedIsLeftOutNotThePicture) {
    Scene s(Container::Jpeg, 3, 1, ".jpg");
    SaveFaults f;
    f.failMetadata = true;
    ASSERT_EQ(s.Save(&f), SaveOutcome::Saved);
    const Decoded d = DecodeAll(s.source, PixelFormat::Rgb24);
    ASSERT_EQ(d.status, imaging::Status::Ok);
    EXPECT_EQ(ReadMetadata(s.source).count("Exif.Photo.ISOSpeedRatings"), 0u);
    EXPECT_EQ(s.FilesInFolder(), 2u);
}

TEST(SaveResult, AWrittenFileThatDoesNotReadBackNeverReplacesTheOriginal) {
    for (const auto& [name, c] : {std::pair{".tif", Container::Tiff}, std::pair{".png", Container::Png}}) {
        SCOPED_TRACE(name);
        Scene s(c, 3, 2, name);
        SaveFaults f;
        f.damageFirstWrite = true;  // as a faulty metadata writer might leave it
        ASSERT_EQ(s.Save(&f), SaveOutcome::Saved);
        const Decoded d = DecodeAll(s.source, PixelFormat::Rgb48);
        ASSERT_EQ(d.status, imaging::Status::Ok);
        EXPECT_EQ(d.pixels, s.rendered.data);  // the second, clean write went in
        EXPECT_EQ(s.FilesInFolder(), 2u);
    }
}

// A written JPEG is checked by its bytes against the encoder's: a damaged scan is caught
// there and the clean second write goes in.
TEST(SaveResult, ADamagedJpegScanNeverReplacesTheOriginal) {
    Scene s(Container::Jpeg, 3, 1, ".jpg", {}, true, 640, 480);
    SaveFaults f;
    f.damageFirstWrite = true;
    ASSERT_EQ(s.Save(&f), SaveOutcome::Saved);
    const std::vector<uint8_t> written = ReadBytes(s.source);
    const uint8_t junk[8] = {0xFF, 0x00, 0xAA, 0x55, 0xFF, 0x00, 0xAA, 0x55};
    EXPECT_EQ(std::search(written.begin(), written.end(), std::begin(junk), std::end(junk)), written.end());
    EXPECT_EQ(DecodeAll(s.source, PixelFormat::Rgb24).status, imaging::Status::Ok);
    EXPECT_EQ(ReadMetadata(s.source).count("Exif.Photo.ISOSpeedRatings"), 1u);  // the second write kept it
    EXPECT_EQ(s.FilesInFolder(), 2u);
}

// The chunk types of a PNG file, in order.
std::vector<std::string> ChunkTypes(const std::string& path) {
    const auto b = ReadBytes(path);
    std::vector<std::string> types;
    for (size_t pos = 8; pos + 8 <= b.size();) {
        const size_t len = size_t(b[pos]) << 24 | size_t(b[pos + 1]) << 16 | size_t(b[pos + 2]) << 8 | b[pos + 3];
        types.emplace_back(reinterpret_cast<const char*>(&b[pos + 4]), 4);
        pos += 12 + len;
    }
    return types;
}

TEST(SaveResult, PngTextAndColourChunksAreCarriedChunkByChunk) {
    TempDir dir;
    const std::string source = dir.File("scan.png");
    {
        FILE* f = std::fopen(source.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop i = png_create_info_struct(p);
        png_init_io(p, f);
        png_set_IHDR(p, i, 4, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_gAMA(p, i, 0.45455);
        png_color_8 sig{8, 8, 8, 0, 0};
        png_set_sBIT(p, i, &sig);  // tied to the old samples: not carried
        png_text text[2] = {};
        text[0].compression = PNG_TEXT_COMPRESSION_NONE, text[0].key = const_cast<char*>("Author"),
        text[0].text = const_cast<char*>("M. Example");
        text[1].compression = PNG_TEXT_COMPRESSION_zTXt, text[1].key = const_cast<char*>("Description"),
        text[1].text = const_cast<char*>("Pier at low tide");
        png_set_text(p, i, text, 2);
        png_write_info(p, i);
        std::vector<uint8_t> row(12, 99);
        for (int y = 0; y < 2; ++y) png_write_row(p, row.data());
        png_write_end(p, nullptr);
        png_destroy_write_struct(&p, &i);
        std::fclose(f);
    }
    const Pixels rgb = Gradient(4, 2, 3, 1);
    ResultImage r{Container::Png, 4, 2, 72, 72, 3, 1, rgb.Stride(), rgb.data.data()};
    std::string why;
    const imaging::ImagingFactory factory;
    ASSERT_EQ(SaveResult(&factory, r, source, "", &why), SaveOutcome::Saved) << why;
    const auto types = ChunkTypes(source);
    auto count = [&](const char* t) { return std::count(types.begin(), types.end(), std::string(t)); };
    EXPECT_EQ(count("gAMA"), 1);
    EXPECT_EQ(count("tEXt"), 1);
    EXPECT_EQ(count("zTXt"), 1);
    EXPECT_EQ(count("sBIT"), 0);
    EXPECT_EQ(count("pHYs"), 1);
    EXPECT_LT(std::find(types.begin(), types.end(), "gAMA"), std::find(types.begin(), types.end(), "IDAT"));
    EXPECT_EQ(types.back(), "IEND");
    EXPECT_EQ(DecodeAll(source, PixelFormat::Rgb24).pixels, rgb.data);
}

TEST(SaveResult, AFileSavedElsewhereWhileItsResultIsWrittenIsKept) {
    Scene s(Container::Tiff, 3, 1, ".tif");
    struct stat st;
    ASSERT_EQ(::stat(s.source.c_str(), &st), 0);
    const platform::FileIdentity opened = platform::FileIdentity::Of(st);
    // Another program saves the photo while the result's rows are being encoded.
    const std::vector<uint8_t> edited = {'e', 'd', 'i', 't', 'e', 'd'};
    bool saved = false;
    const RowsReady rows = [&](int) {
        if (!saved) WriteBytes(s.source, edited);
        saved = true;
        return s.result.height;
    };
    std::string why;
    const imaging::ImagingFactory factory;
    EXPECT_EQ(SaveResult(&factory, s.result, s.source, s.backup, &why, nullptr, rows, &opened),
              SaveOutcome::ChangedOnDisk)
        << why;
    EXPECT_EQ(ReadBytes(s.source), edited);
    EXPECT_EQ(s.FilesInFolder(), 2u) << "no new file is left";
    EXPECT_STREQ(SaveOutcomeMessageKey(SaveOutcome::ChangedOnDisk), "@IPMHost.WarningsErrors.FileChangedOnDisk");
}

// The refusals of a user without root's rights, in a folder of that user's.
std::string ProtectedSaves() {
    ChildChecks c;
    Scene s(Container::Png, 3, 1, ".png");
    const auto before = ReadBytes(s.source);
    ::chmod(s.source.c_str(), 0444);
    c.Expect(s.Save() == SaveOutcome::WriteProtected, "a read-only file");
    c.Expect(ReadBytes(s.source) == before, "the read-only file changed");
    ::chmod(s.source.c_str(), 0644);
    ::chmod(s.dir.Path().c_str(), 0555);  // the file may be written, its folder not
    c.Expect(s.Save() == SaveOutcome::FolderRefusesNewFile, "a read-only folder");
    c.Expect(ReadBytes(s.source) == before, "the file in the read-only folder changed");
    ::chmod(s.dir.Path().c_str(), 0755);
    c.Expect(s.Save() == SaveOutcome::Saved, "Retry after the user fixed it");
    c.Expect(ReadBytes(s.source) != before, "Retry wrote the file");
    return c.failures;
}

TEST(SaveResult, ProtectedFilesAreRefusedAndRetryWorks) {
    EXPECT_EQ(AsUnprivileged(ProtectedSaves), "");
}

// The folder is made immutable while the result is encoded, after the new file was made in
// it: the rename over the photo is refused as the folder's doing, the photo is kept, and the
// new file it could not remove then is told to the caller; the save that Retry starts once
// the folder is unlocked sweeps it.
TEST(SaveResult, AFolderLockedDuringTheSaveRefusesItAndTellsTheNewFileItKept) {
    Scene s(Container::Png, 3, 1, ".png");
    const auto before = ReadBytes(s.source);
    std::optional<Immutable> locked;
    SaveFaults faults;
    faults.newFileMade = [&](const std::string&) { locked.emplace(s.dir.Path()); };
    std::string why;
    SaveReport report;
    const imaging::ImagingFactory factory;
    const SaveOutcome o = SaveResult(&factory, s.result, s.source, s.backup, &why, &faults, nullptr, nullptr, &report);
    const std::vector<platform::LeftBehindFile>& kept = report.leftBehind;
    ASSERT_TRUE(locked);
    if (!locked->Made()) GTEST_SKIP() << locked->Why();
    EXPECT_EQ(o, SaveOutcome::FolderRefusesNewFile) << why;
    EXPECT_EQ(ReadBytes(s.source), before);
    ASSERT_EQ(kept.size(), 1u) << "the new file the folder kept";
    EXPECT_EQ(kept[0].path.substr(kept[0].path.rfind('/') + 1).rfind(".photo.png.tmp-", 0), 0u) << kept[0].path;
    EXPECT_TRUE(FileExists(kept[0].path));
    ASSERT_TRUE(locked->Clear()) << locked->Why();
    ASSERT_EQ(s.Save(nullptr, &why), SaveOutcome::Saved) << why;
    EXPECT_NE(ReadBytes(s.source), before);
    std::vector<std::string> hidden;
    for (const std::string& name : fixtures::NamesIn(s.dir.Path()))
        if (name[0] == '.') hidden.push_back(name);
    EXPECT_EQ(hidden, std::vector<std::string>{}) << "the refused new file is swept";
    EXPECT_TRUE(platform::RemoveLeftBehind(kept[0])) << "gone";
}

// A file size limit stands in for a disk that refuses the file: every container's writer
// (the encoder writing the new file itself, the JPEG streamed as it is encoded, the metadata
// writer) fails the save with the system's error as data, the original as it was and no new
// file beside it. The limit is set in a child process so the test runner keeps its own.
TEST(SaveResult, AFileTheDiskRefusesLeavesTheOriginalAndTellsTheSystemsError) {
    for (const auto& [ext, c] : {std::pair{".tif", Container::Tiff}, std::pair{".jpg", Container::Jpeg},
                                 std::pair{".png", Container::Png}, std::pair{".bmp", Container::Bmp}}) {
        SCOPED_TRACE(ext);
        Scene s(c, 3, c == Container::Tiff ? 2 : 1, ext, {}, true, 300, 200);
        uint32_t noise = 1;  // no container shrinks noise below the limit
        for (auto& v : s.rendered.data) v = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
        const auto before = ReadBytes(s.source);
        const std::string failures = InChild([&] {
            ChildChecks k;
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit lim{20000, 20000};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            std::string why;
            SaveReport report;
            const imaging::ImagingFactory factory;
            const SaveOutcome o = SaveResult(&factory, s.result, s.source, s.backup, &why, nullptr, nullptr, nullptr,
                                             &report);
            k.Expect(o == SaveOutcome::WriteFailed, "writing must fail: " + why);
            k.Expect(report.error == EFBIG, std::string("the error: ") + std::strerror(report.error) + " (" + why + ")");
            return k.failures;
        });
        EXPECT_EQ(failures, "");
        EXPECT_EQ(ReadBytes(s.source), before);
        EXPECT_EQ(NamesIn(s.dir.Path()), (std::set<std::string>{"photo" + std::string(ext), "work" + std::string(ext)}))
            << "no new file left";
    }
}

// Runs SaveResult in a child process whose written files may grow to `limit` bytes at
// most; answers whether it failed and told the system's error of that limit.
bool FailsForTheLimit(Scene& s, rlim_t limit) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::string why;
        SaveReport report;
        const imaging::ImagingFactory factory;
        const SaveOutcome o = SaveResult(&factory, s.result, s.source, s.backup, &why, nullptr, nullptr, nullptr, &report);
        ::_exit(o == SaveOutcome::WriteFailed && report.error == EFBIG ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where the disk or the quota has no room, the save tells how much it takes there: its new
// file as it is written once there is room, with the metadata and the thumbnail; for a TIFF
// also its encoded copy, which the save holds on that disk while it writes the new file.
// Another cause tells no room.
TEST(SaveResult, ADiskWithoutRoomIsToldTheRoomTheSaveTakesThere) {
    for (const auto& [ext, c] : {std::pair{".jpg", Container::Jpeg}, std::pair{".png", Container::Png},
                                 std::pair{".bmp", Container::Bmp}, std::pair{".tif", Container::Tiff}}) {
        for (const int error : {ENOSPC, EDQUOT, EIO}) {
            SCOPED_TRACE(std::string(ext) + " " + std::strerror(error));
            Scene s(c, 3, 1, ext);
            SaveFaults full;
            full.writeError = error;
            SaveReport report;
            std::string why;
            const imaging::ImagingFactory factory;
            ASSERT_EQ(SaveResult(&factory, s.result, s.source, s.backup, &why, &full, nullptr, nullptr, &report),
                      SaveOutcome::WriteFailed);
            EXPECT_EQ(report.error, error);
            ASSERT_EQ(s.Save(), SaveOutcome::Saved);
            const uint64_t written = ReadBytes(s.source).size();
            if (error == EIO) {
                EXPECT_EQ(report.room, 0u);
            } else if (c == Container::Tiff) {
                EXPECT_GT(report.room, written) << "the encoded copy counts";
                EXPECT_LT(report.room, 2 * written);
            } else {
                EXPECT_EQ(report.room, written);
            }
        }
    }
}

TEST(SaveResult, ADiskTooFullForTheMetadataFailsTheWriteInsteadOfDroppingIt) {
    // The picture alone fits, the picture with its metadata does not: the user's EXIF,
    // GPS, IPTC and XMP are never given up for room.
    for (const auto& [ext, c] : {std::pair{".tif", Container::Tiff}, std::pair{".jpg", Container::Jpeg},
                                 std::pair{".png", Container::Png}}) {
        SCOPED_TRACE(ext);
        size_t pictureAlone = 0;
        {
            Scene bare(c, 3, 1, ext);
            SaveFaults noMetadata;
            noMetadata.failMetadata = true;
            ASSERT_EQ(bare.Save(&noMetadata), SaveOutcome::Saved);
            pictureAlone = ReadBytes(bare.source).size();
        }
        Scene s(c, 3, 1, ext);
        const auto before = ReadBytes(s.source);
        EXPECT_TRUE(FailsForTheLimit(s, rlim_t(pictureAlone + 16)));
        EXPECT_EQ(ReadBytes(s.source), before);
        EXPECT_EQ(s.FilesInFolder(), 2u);
        // With room, the same save goes through with everything.
        ASSERT_EQ(s.Save(), SaveOutcome::Saved);
        EXPECT_EQ(ReadMetadata(s.source).count("Exif.GPSInfo.GPSLatitude"), 1u);
    }
}

// A disk that fills while the encoded picture is copied into the new file: a small disk (a
// tmpfs in a mount namespace of the child's own) holds the photo, with room left for half of
// the file a roomy disk took, so the metadata before the picture goes in and the picture's
// bytes meet the full disk. Every way the picture is copied (beside the JPEG's encode, after
// it, the JPEG without its metadata, the PNG's runs, the TIFF's strips after its encode beside
// the new file found no room and was made in memory) fails the save with the full disk's
// error, the photo byte for byte as it was and nothing beside it. The new file, held open
// by the test, shows where the copy stopped: the roomy file's beginning, past its metadata.
TEST(SaveResult, ADiskThatFillsWhileThePictureIsCopiedInFailsTheSaveWithItsError) {
    if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    struct Copy {
        const char* name;
        Container c;
        const char* ext;
        bool threads, metadata;  // whether the thumbnail may have a thread; the metadata be written
    };
    for (const Copy& k : {Copy{"a JPEG beside its encode", Container::Jpeg, ".jpg", true, true},
                          Copy{"a JPEG after its encode", Container::Jpeg, ".jpg", false, true},
                          Copy{"a JPEG without its metadata", Container::Jpeg, ".jpg", true, false},
                          Copy{"a PNG", Container::Png, ".png", true, true},
                          Copy{"a TIFF", Container::Tiff, ".tif", true, true}}) {
        SCOPED_TRACE(k.name);
        ThreadStartFaults noThread;
        noThread.allowed = 0;
        noThread.failing = -1;
        SaveFaults faults;
        faults.threads = k.threads ? nullptr : &noThread;
        faults.failMetadata = !k.metadata;
        const auto noisy = [&] {  // no container shrinks noise: the picture is most of the file
            auto s = std::make_unique<Scene>(k.c, 3, 1, k.ext, std::vector<std::vector<uint8_t>>{}, true, 300, 200);
            uint32_t v = 1;
            for (auto& b : s->rendered.data) b = uint8_t((v = v * 1664525u + 1013904223u) >> 24);
            return s;
        };
        const auto roomy = noisy();
        ASSERT_EQ(roomy->Save(&faults), SaveOutcome::Saved);
        const std::vector<uint8_t> whole = ReadBytes(roomy->source);

        const auto s = noisy();
        const std::string disk = s->dir.File("disk"), photo = disk + "/photo" + k.ext;
        ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
        const std::vector<uint8_t> before = ReadBytes(s->source);
        const auto pages = [](size_t n) { return (n + 4095) / 4096 * 4096; };
        const std::string failures = InChild([&] {
            ChildChecks c;
            std::string why;
            if (!MountTinyDiskPrivately(disk, pages(before.size()) + pages(whole.size() / 2), &why)) return why;
            WriteBytes(photo, before);
            int held = -1;
            faults.newFileMade = [&held](const std::string& newFile) {
                held = ::open(newFile.c_str(), O_RDONLY | O_CLOEXEC);
            };
            SaveReport report;
            const imaging::ImagingFactory factory;
            const SaveOutcome o =
                SaveResult(&factory, s->result, photo, s->backup, &why, &faults, nullptr, nullptr, &report);
            c.Expect(o == SaveOutcome::WriteFailed, "the save fails: " + why);
            c.Expect(report.error == ENOSPC, std::string("the error told: ") + std::strerror(report.error));
            c.Expect(why.find(std::strerror(ENOSPC)) != std::string::npos, "the message: " + why);
            c.Expect(ReadBytes(photo) == before, "the photo changed");
            c.Expect(NamesIn(disk) == std::set<std::string>{"photo" + std::string(k.ext)}, "a new file was left");
            std::vector<uint8_t> written(whole.size());
            const ssize_t n = held < 0 ? -1 : ::pread(held, written.data(), written.size(), 0);
            c.Expect(n > ssize_t(whole.size() / 4) && n < ssize_t(whole.size()),
                     "the copy stopped past the metadata, short of the end: " + std::to_string(n) + " of " +
                         std::to_string(whole.size()) + " bytes");
            c.Expect(n > 0 && std::equal(written.begin(), written.begin() + n, whole.begin()),
                     "the new file is the roomy file's beginning");
            return c.failures;
        });
        EXPECT_EQ(failures, "");
    }
}

// Memory the save cannot have (the thumbnail made on a thread of its own, the metadata built
// in memory, a row of the encode) fails it as NoMemory, the file byte for byte as it was and
// nothing left beside it: no exception ends a thread, and the metadata is never given up for
// it. With the memory there again, the same save goes through with everything.
TEST(SaveResult, MemoryTheSaveCannotHaveFailsItWithTheFileUntouched) {
    struct Case {
        const char* what;
        Container c;
        int bytes;
        const char* ext;
        int width, height;
        size_t xmpBytes;      // a description this long in the photo's XMP (0: none)
        size_t refuseAbove;
    };
    const Case cases[] = {
        {"a JPEG's thumbnail: 375 x 250 pixels averaged", Container::Jpeg, 1, ".jpg", 3000, 2000, 0, 200000},
        {"a TIFF's metadata: an XMP of 400,000 bytes", Container::Tiff, 1, ".tif", 48, 32, 400000, 300000},
        {"a row of a 16-bit TIFF: 18,000 bytes", Container::Tiff, 2, ".tif", 3000, 2000, 0, 10000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene s(k.c, 3, k.bytes, k.ext, {}, true, k.width, k.height);
        if (k.xmpBytes > 0) {
            auto img = Exiv2::ImageFactory::open(s.source);
            img->readMetadata();
            img->xmpData()["Xmp.dc.description"] = "lang=x-default " + std::string(k.xmpBytes, 'd');
            img->writeMetadata();
            WriteBytes(s.backup, ReadBytes(s.source));
        }
        const auto before = ReadBytes(s.source);
        std::string why;
        SaveOutcome outcome = SaveOutcome::Saved;
        {
            const tlv::test::RefuseAllocationsAbove refuse(k.refuseAbove);
            outcome = s.Save(nullptr, &why);
        }
        EXPECT_EQ(outcome, SaveOutcome::NoMemory) << why;
        EXPECT_NE(why.find("memory"), std::string::npos) << why;
        EXPECT_EQ(ReadBytes(s.source), before);
        EXPECT_EQ(s.FilesInFolder(), 2u);
        ASSERT_EQ(s.Save(), SaveOutcome::Saved);
        const auto kept = ReadMetadata(s.source);
        EXPECT_EQ(kept.count("Exif.GPSInfo.GPSLatitude"), 1u);
        if (k.xmpBytes > 0) {
            EXPECT_EQ(kept.count("Xmp.dc.description"), 1u);
        }
    }
}

// Under an address-space limit a large TIFF's encoded file (on disk) cannot be mapped for its
// metadata: the save fails as memory it lacks, not as a failed write, the file untouched.
TEST(SaveResult, AnEncodedFileThatCannotBeMappedIsMemoryTheSaveLacks) {
#ifdef TLV_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    Scene s(Container::Tiff, 3, 2, ".tif", {}, true, 3000, 2000);
    uint32_t state = 7;
    for (uint8_t& v : s.rendered.data) v = uint8_t((state = state * 214013u + 2531011u) >> 16);  // 36 MB LZW cannot shrink
    const auto before = ReadBytes(s.source);
    const std::string failures = InChild([&] {
        ChildChecks c;
        uint64_t held = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) held = std::stoull(line.substr(7)) * 1024u;
        const rlim_t limit = rlim_t(held + (uint64_t(24) << 20));
        const rlimit r{limit, limit};
        c.Expect(held > 0 && ::setrlimit(RLIMIT_AS, &r) == 0, "the limit is set");
        std::string why;
        const SaveOutcome o = s.Save(nullptr, &why);
        c.Expect(o == SaveOutcome::NoMemory, "outcome " + std::to_string(int(o)) + ": " + why);
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    EXPECT_EQ(ReadBytes(s.source), before);
    EXPECT_EQ(s.FilesInFolder(), 2u);
#endif
}

TEST(SaveResult, AFailedCloseOfTheNewFileFailsTheSave) {
    Scene s(Container::Png, 3, 1, ".png");
    const auto before = ReadBytes(s.source);
    SaveFaults f;
    f.failClose = true;
    std::string why;
    SaveReport report;
    const imaging::ImagingFactory factory;
    EXPECT_EQ(SaveResult(&factory, s.result, s.source, s.backup, &why, &f, nullptr, nullptr, &report),
              SaveOutcome::WriteFailed);
    EXPECT_NE(why.find("cannot close"), std::string::npos) << why;
    EXPECT_EQ(report.error, EIO) << "the close's error";
    EXPECT_EQ(ReadBytes(s.source), before);
    EXPECT_EQ(s.FilesInFolder(), 2u);
}

TEST(SaveResult, PngChunksWithABadCrcAreLeftOut) {
    Scene s(Container::Png, 3, 1, ".png");
    // Give the working copy a text chunk whose CRC does not hold, and a good one.
    auto b = ReadBytes(s.backup);
    auto chunk = [](const std::string& type, const std::string& data, bool damaged) {
        std::vector<uint8_t> c(4);
        c[3] = uint8_t(data.size());
        c.insert(c.end(), type.begin(), type.end());
        c.insert(c.end(), data.begin(), data.end());
        uint32_t crc = uint32_t(::crc32(0, c.data() + 4, uInt(c.size() - 4)));
        if (damaged) crc ^= 1;
        for (int k = 3; k >= 0; --k) c.push_back(uint8_t(crc >> (8 * k)));
        return c;
    };
    const auto bad = chunk("tEXt", std::string("Comment\0damaged", 15), true);
    const auto good = chunk("tEXt", std::string("Title\0Pier", 10), false);
    b.insert(b.begin() + 33, good.begin(), good.end());  // right after IHDR
    b.insert(b.begin() + 33, bad.begin(), bad.end());
    WriteBytes(s.backup, b);
    ASSERT_EQ(s.Save(), SaveOutcome::Saved);
    // Every chunk of the result holds its CRC, and the good text came along.
    const auto out = ReadBytes(s.source);
    int texts = 0;
    for (size_t pos = 8; pos + 12 <= out.size();) {
        const size_t len = size_t(out[pos]) << 24 | size_t(out[pos + 1]) << 16 | size_t(out[pos + 2]) << 8 | out[pos + 3];
        ASSERT_LE(pos + 12 + len, out.size());
        const uint32_t crc = uint32_t(out[pos + 8 + len]) << 24 | uint32_t(out[pos + 9 + len]) << 16 |
                             uint32_t(out[pos + 10 + len]) << 8 | out[pos + 11 + len];
        EXPECT_EQ(uint32_t(::crc32(0, &out[pos + 4], uInt(len + 4))), crc) << "chunk at " << pos;
        texts += std::memcmp(&out[pos + 4], "tEXt", 4) == 0;
        pos += 12 + len;
    }
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(ReadMetadata(s.source).count("Exif.Photo.ISOSpeedRatings"), 1u);
}

TEST(SaveResult, AWriteRemovesTheStaleNewFilesOfItsTargetOnly) {
    Scene s(Container::Png, 3, 1, ".png");
    // Left by a crashed write of this file; a new file of another image; one in use.
    const std::string crashed = KilledSaveLeftover(s.source);
    ASSERT_FALSE(crashed.empty());
    WriteBytes(s.dir.File(".other.png.tmp-AbC123"), {1, 2, 3});
    platform::FileReplacer busy;
    std::string why;
    ASSERT_EQ(busy.Begin(s.source, &why), platform::ReplaceError::None) << why;
    ASSERT_EQ(s.Save(), SaveOutcome::Saved);
    EXPECT_FALSE(FileExists(crashed));
    EXPECT_TRUE(FileExists(s.dir.File(".other.png.tmp-AbC123")));
    EXPECT_TRUE(FileExists(busy.TempPath())) << "a write under way keeps its file";
}

TEST(SaveResult, WithoutAWorkingCopyTheFileItselfGivesProfileAndMetadata) {
    Scene s(Container::Png, 3, 1, ".png", {imaging::SrgbProfile()});
    std::string why;
    const imaging::ImagingFactory factory;
    ASSERT_EQ(SaveResult(&factory, s.result, s.source, "", &why), SaveOutcome::Saved) << why;
    const Decoded d = DecodeAll(s.source, PixelFormat::Rgb24);
    ASSERT_EQ(d.status, imaging::Status::Ok);
    EXPECT_EQ(d.pixels, s.rendered.data);
    EXPECT_EQ(d.decoder->ColorContexts().size(), 1u);
    EXPECT_EQ(ReadMetadata(s.source).count("Exif.Photo.ISOSpeedRatings"), 1u);
}

TEST(SaveResult, NoResultOrNoFactoryWritesNothing) {
    Scene s(Container::Png, 3, 1, ".png");
    const auto before = ReadBytes(s.source);
    std::string why;
    EXPECT_EQ(SaveResult(nullptr, s.result, s.source, s.backup, &why), SaveOutcome::WriteFailed);
    ResultImage empty = s.result;
    empty.pixels = nullptr;
    const imaging::ImagingFactory factory;
    EXPECT_EQ(SaveResult(&factory, empty, s.source, s.backup, &why), SaveOutcome::WriteFailed);
    EXPECT_EQ(ReadBytes(s.source), before);
}

}  // namespace
