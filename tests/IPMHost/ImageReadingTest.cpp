/*
 * Writes small TIFF, PNG, JPEG and GIF files into a temporary folder, some deliberately damaged,
 * and checks what the image reader reports about them and which planes it decodes. Two helpers
 * carry most of the work: Read asks for the facts and result code of a file, while DecodeFile
 * opens it, allocates planar memory and decodes into it in that order. Further tests cover the
 * arithmetic of plane memory, the naming of working copies and the wording of load failures. The
 * wording test changes process-wide state, the language and a file size limit, so it runs in a
 * child process.
 */
#include "IPMHost/ImageReading.h"
#include "IPMHost/MainWindowTexts.h"
#include "controls/Localization.h"
#include "platform/ChildProcess.h"
#include "platform/ColorTransform.h"
#include "platform/ImageFixtures.h"
#include "platform/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

using imaging::Container;
using imaging::PixelFormat;
using namespace fixtures;

namespace {

// The numbers start at -1, which no successful read reports, so a test can tell a value that was
// filled in from one left untouched by an early refusal.
struct Info {
    LoadResult result;
    int width = -1, height = -1, bytes = -1, channels = -1;
    bool transparency = false;
};

// Passes null for the three outputs it does not need, ISO, camera model and profile, so these
// calls also show that those outputs are optional. The factory may be null too; that case has its
// own result code.
Info Read(const std::string& path, const imaging::ImagingFactory* factory) {
    Info i;
    std::string why;
    i.result = ReadImageInfo(factory, path, &i.width, &i.height, &i.bytes, &i.channels, &i.transparency, nullptr,
                             nullptr, nullptr, &why);
    // The check sits here so that each refusal read through this helper must also give a text, not
    // just a code.
    if (i.result != LoadAdded) {
        EXPECT_FALSE(why.empty()) << "a failure says why";
    }
    return i;
}

// Gives a TIFF whose compression tag names a scheme that its pixel data was not written with. The
// data is 4 * 4 * 3 = 48 bytes of the value 9, and the patch leaves it alone.
std::string TiffWithCompression(const TempDir& dir, const char* name, uint16_t compression) {
    TiffLayout s;
    s.width = 4, s.height = 4;
    WriteTiff(dir.File(name), s, std::vector<uint8_t>(4 * 4 * 3, 9));
    PatchTiffShort(dir.File(name), 259, compression);  // only the tag: the refusal must not need a decode
    return dir.File(name);
}

TEST(ReadImageInfo, AcceptsAndRefusesAsTheImageDeserves) {
    TempDir dir;
    const imaging::ImagingFactory factory;
    {
        // Two TIFFs that must be accepted: four-channel CMYK under LZW, and JPEG-in-TIFF stored as
        // YCbCr, which still counts as three channels.
        TiffLayout s;
        s.width = 5, s.height = 3, s.spp = 4, s.photometric = PHOTOMETRIC_SEPARATED, s.compression = COMPRESSION_LZW;
        WriteTiff(dir.File("cmyk.tif"), s, std::vector<uint8_t>(5 * 3 * 4, 30));
        TiffLayout j;
        j.width = 16, j.height = 16, j.compression = COMPRESSION_JPEG, j.photometric = PHOTOMETRIC_YCBCR;
        WriteTiff(dir.File("jpeg7.tif"), j, Smooth(16, 16, 3).data);
    }
    // One row of three 1-bit indexes: 0xA0 is 1010 0000, so the pixels are 1, 0, 1, or white,
    // black, white. The file holds one sample per pixel, yet the expected channel count is that of
    // the palette's colours.
    WritePng(dir.File("pal1.png"), 3, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xA0}, {{0, 0, 0}, {255, 255, 255}});
    Encode(dir.File("g16.png"), Container::Png, Gradient(7, 5, 1, 2));
    WritePng(dir.File("rgba.png"), 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4});
    // A GIF signature, a 1 by 1 screen and the trailer, with no picture between them. The refusal
    // therefore has to come from recognising the format.
    WriteBytes(dir.File("anim.gif"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
    WriteBytes(dir.File("noise.jpg"), std::vector<uint8_t>(64, 0x42));
    ::mkdir(dir.File("dir.png").c_str(), 0755);
    Encode(dir.File("ok.jpg"), Container::Jpeg, Smooth(64, 48, 3));
    {
        // 300 bytes keep the JPEG signature but end before the header is complete. The expected
        // result differs from that of noise.jpg, which has no signature to recognise.
        auto b = ReadBytes(dir.File("ok.jpg"));
        b.resize(300);
        WriteBytes(dir.File("cut.jpg"), b);
        WriteBytes(dir.File("wide.png"), ReadBytes(dir.File("g16.png")));
        // Only the stated size changes, from 7 by 5 to 40000 by 5. 40000 is above 32767, the
        // largest signed 16-bit value, so the file is refused on its header alone.
        PatchPngSize(dir.File("wide.png"), 40000, 5);  // past the 16-bit coordinates of the host record
    }
    // The bytes and channels columns also pin down what a refusal leaves behind. Where the header
    // was understood the facts are filled in despite the refusal, as with compression 8 (1 and 3)
    // or the over-wide PNG (2 and 1). Where it was not, as with the GIF, they stay at -1.
    struct Case {
        const char* name;
        std::string path;
        LoadResult result;
        int bytes, channels;
    } cases[] = {
        {"8-bit CMYK TIFF with LZW", dir.File("cmyk.tif"), LoadAdded, 1, 4},
        {"TIFF compression 7 (JPEG)", dir.File("jpeg7.tif"), LoadAdded, 1, 3},
        {"TIFF compression 6 (old JPEG)", TiffWithCompression(dir, "c6.tif", 6), LoadFileFormat, -1, -1},
        {"TIFF compression 8 (Deflate)", TiffWithCompression(dir, "c8.tif", 8), LoadFileFormat, 1, 3},
        {"TIFF compression 32773 (PackBits)", TiffWithCompression(dir, "c32773.tif", 32773), LoadFileFormat, 1, 3},
        {"TIFF compression 1", TiffWithCompression(dir, "c1.tif", 1), LoadAdded, 1, 3},
        {"1-bit palette PNG counts three channels", dir.File("pal1.png"), LoadAdded, 1, 3},
        {"16-bit grey PNG", dir.File("g16.png"), LoadAdded, 2, 1},
        {"PNG with alpha", dir.File("rgba.png"), LoadTransparency, 1, 4},
        {"GIF", dir.File("anim.gif"), LoadFileFormat, -1, -1},
        {"no image at all", dir.File("noise.jpg"), LoadFileFormat, -1, -1},
        {"a directory", dir.File("dir.png"), LoadAccess, -1, -1},
        {"a missing file", dir.File("missing.png"), LoadAccess, -1, -1},
        {"a JPEG cut inside its header", dir.File("cut.jpg"), LoadCutShort, -1, -1},
        {"wider than the host record holds", dir.File("wide.png"), LoadMemory, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Info i = Read(c.path, &factory);
        EXPECT_EQ(i.result, c.result);
        EXPECT_EQ(i.bytes, c.bytes);
        EXPECT_EQ(i.channels, c.channels);
    }
    // The file is a good JPEG, so the missing factory is the sole reason for this result.
    EXPECT_EQ(Read(dir.File("ok.jpg"), nullptr).result, LoadNoImagingComponent);
    EXPECT_STREQ(LoadResultMessageKey(LoadTransparency), "@IPMHost.WarningsErrors.LoadFailed.Transparency");
}

TEST(ReadImageInfo, CameraFactsAndColourProfile) {
    TempDir dir;
    const imaging::ImagingFactory factory;
    for (const auto& [name, c] : {std::pair{"cam.jpg", Container::Jpeg}, std::pair{"cam.tif", Container::Tiff}}) {
        SCOPED_TRACE(name);
        const auto icc = imaging::SrgbProfile();
        // The profile goes in first and the camera metadata is added to the finished file, so the
        // comparison below also shows that both can be read from the same file.
        Encode(dir.File(name), c, Smooth(20, 10, 3), {icc});
        AddCameraMetadata(dir.File(name));
        int iso = -1;
        // A non-empty start value makes a stale result visible: the reader has to overwrite it, or
        // clear it when the file names no camera, as plain.png shows further down.
        std::string model = "old";
        std::vector<uint8_t> profile;
        EXPECT_EQ(ReadImageInfo(&factory, dir.File(name), nullptr, nullptr, nullptr, nullptr, nullptr, &iso, &model,
                                &profile),
                  LoadAdded);
        EXPECT_EQ(iso, 400);
        EXPECT_EQ(model, "Talon Z9");  // trimmed at both ends
        EXPECT_EQ(profile, icc);
    }
    Encode(dir.File("plain.png"), Container::Png, Smooth(4, 4, 3));
    int iso = -1;
    std::string model = "old";
    std::vector<uint8_t> profile = {1, 2, 3};
    EXPECT_EQ(ReadImageInfo(&factory, dir.File("plain.png"), nullptr, nullptr, nullptr, nullptr, nullptr, &iso, &model,
                            &profile),
              LoadAdded);
    // Without camera facts the ISO becomes 0 rather than keeping its old -1, so a caller can reuse
    // its variables from one file to the next.
    EXPECT_EQ(iso, 0);
    EXPECT_EQ(model, "");
    EXPECT_TRUE(profile.empty());  // no profile clears the old one
}

// A damaged profile is named for the pane in every container, and the camera's facts beside
// it still read (a PNG gives none).
TEST(ReadImageInfo, ADamagedProfileIsNamedAndTheCameraFactsStillRead) {
    TempDir dir;
    const imaging::ImagingFactory factory;
    const auto rgb = RgbProfile();
    // Two kinds of damage: data that ends at three quarters of its length, and a profile whose tag
    // points outside the data.
    const std::pair<const char*, std::vector<uint8_t>> damaged[] = {
        {"cut short", CutTo(rgb, rgb.size() * 3 / 4)},
        {"a tag past the end", TagPastTheEnd(rgb)},
    };
    const std::pair<const char*, Container> containers[] = {
        {"cam.jpg", Container::Jpeg}, {"cam.png", Container::Png}, {"cam.tif", Container::Tiff}};
    for (const auto& [name, c] : containers) {
        for (const auto& [what, icc] : damaged) {
            SCOPED_TRACE(std::string(name) + ": " + what);
            WritePhotoWithProfile(dir.File(name), c, Smooth(20, 10, 3), icc);
            int iso = -1;
            std::string model;
            std::vector<uint8_t> profile = {1, 2, 3};
            // Starts at None so that Damaged can only come from the call. The damage does not
            // refuse the photo: the result stays LoadAdded, and the profile comes back empty
            // instead of half read.
            imaging::ProfileLoss loss = imaging::ProfileLoss::None;
            EXPECT_EQ(ReadImageInfo(&factory, dir.File(name), nullptr, nullptr, nullptr, nullptr, nullptr, &iso,
                                    &model, &profile, nullptr, &loss),
                      LoadAdded);
            EXPECT_EQ(loss, imaging::ProfileLoss::Damaged);
            EXPECT_TRUE(profile.empty());
            if (c != Container::Png) {
                EXPECT_EQ(iso, 400);
                EXPECT_EQ(model, "Talon Z9");
            }
        }
    }
}

TEST(ImageMemory, WorkedValues) {
    EXPECT_EQ(MemoryNeed(1001, 100, 1, 3), 302415u);
    EXPECT_EQ(MemoryNeed(10, 10, 2, 1), 335u);
    // 65536 * 32767 * 3 + 15 = 6442254351, which is more than 32 bits can hold, so the product has
    // to be formed in a wider type.
    EXPECT_EQ(MemoryNeed(32767, 32767, 2, 3), 6442254351u);  // rows of 65536 bytes; no 32-bit wrap
    PlaneBuffer b;
    // The last two arguments are channels, then bytes per sample, the reverse of MemoryNeed.
    // Swapping them would give rows of 3008 bytes instead of 1008.
    ASSERT_TRUE(AllocatePlanes(1001, 100, 3, 1, &b));
    EXPECT_EQ(b.rowBytes, 1008u);
    EXPECT_EQ(b.planeBytes, 100800u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 16, 0u);
    // A zero width is refused instead of giving an empty buffer.
    EXPECT_FALSE(AllocatePlanes(0, 10, 1, 1, &b));
    // The arguments are channels, then bytes per sample: one 16-bit channel is mode 10 and three
    // 8-bit channels are mode 3.
    EXPECT_EQ(ImageModeOf(1, 2), 10);
    EXPECT_EQ(ImageModeOf(3, 1), 3);
}

TEST(WorkingCopy, ReservedWithTheImagesExtension) {
    TempDir dir;
    std::string why, path;
    auto folder = platform::WorkingCopyFolder::Create(dir.Path(), &why);
    ASSERT_NE(folder, nullptr);
    // The extension is taken from the last dot and keeps its case, so "holiday.beach.TIF" gives
    // ".TIF". The two numbers become the 77_3 part of the name.
    EXPECT_EQ(ReserveWorkingCopy(*folder, "/photos/holiday.beach.TIF", 77, 3, &path), LoadAdded);
    EXPECT_EQ(path, folder->Path() + "/QelSoftTLV77_3.TIF");
    // The same request again finds number 3 taken by the first reservation and gets number 0, so
    // two open photos do not share a working copy.
    EXPECT_EQ(ReserveWorkingCopy(*folder, "/photos/holiday.beach.TIF", 77, 3, &path), LoadAdded);
    EXPECT_EQ(path, folder->Path() + "/QelSoftTLV77_0.TIF");
}

struct Planes {
    DecodeLayout layout;
    PlaneBuffer buf;
    imaging::Status status = imaging::Status::Ok;
};

// An area of width 0, the default, stands for the whole image. If opening fails, the status is
// returned at once and no planes are allocated, so callers must check status before they touch
// buf.
Planes DecodeFile(const std::string& path, DecodeArea area = {}) {
    Planes p;
    std::unique_ptr<imaging::Decoder> d;
    // The factory is a temporary that ends with this statement, while the decoder is used further
    // down, so a decoder has to work without the factory that made it.
    p.status = OpenForDecode(imaging::ImagingFactory(), path, &d, &p.layout);
    if (p.status != imaging::Status::Ok) return p;
    if (area.width == 0) area = {0, 0, p.layout.width, p.layout.height};
    // Transparency is not part of channelCount, so such an image needs one more plane: three
    // colour channels with alpha take four.
    EXPECT_TRUE(AllocatePlanes(area.width, area.height, p.layout.channelCount + (p.layout.transparency ? 1 : 0),
                               p.layout.bytesPerSample, &p.buf));
    std::atomic<double> progress{0};
    p.status = DecodeToPlanes(*d, p.layout, area, p.buf.data, p.buf.rowBytes, p.buf.planeBytes, &progress);
    if (p.status == imaging::Status::Ok) {
        // Progress stops one row short of 1: an area of 9 rows ends at 8/9. It counts the rows
        // before the last one, so code waiting for exactly 1 would not see it from here.
        EXPECT_DOUBLE_EQ(progress.load(), double(area.height - 1) / area.height);
    }
    return p;
}

TEST(DecodeToPlanes, SplitsRowsIntoPlanes) {
    TempDir dir;
    const Pixels src = Gradient(21, 9, 3, 2);
    Encode(dir.File("rgb16.tif"), Container::Tiff, src);
    const Planes p = DecodeFile(dir.File("rgb16.tif"));
    ASSERT_EQ(p.status, imaging::Status::Ok);
    EXPECT_EQ(p.layout.target, PixelFormat::Rgb48);
    EXPECT_EQ(ImageModeOf(p.layout.channelCount, p.layout.bytesPerSample), 11);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 21; ++x)
            for (int c = 0; c < 3; ++c) {
                uint16_t got, want;
                // The source is interleaved and the result is planar with padded rows: 21 samples
                // take 42 bytes, padded to 48, so a plane is 9 * 48 = 432 bytes. For x 3, y 2, c 1
                // the sample lies at 432 + 96 + 6 = 534 here and at 2 * ((2 * 21 + 3) * 3 + 1) =
                // 272 in the source. Copying with memcpy avoids reading a 16-bit value through a
                // byte pointer.
                std::memcpy(&got, p.buf.data + size_t(c) * p.buf.planeBytes + size_t(y) * p.buf.rowBytes + 2 * size_t(x), 2);
                std::memcpy(&want, &src.data[2 * ((size_t(y) * 21 + size_t(x)) * 3 + size_t(c))], 2);
                ASSERT_EQ(got, want) << x << "," << y << "," << c;
            }
    // A rectangle starts the buffer at its own top-left.
    const Planes part = DecodeFile(dir.File("rgb16.tif"), {5, 3, 4, 2});
    ASSERT_EQ(part.status, imaging::Status::Ok);
    uint16_t first;
    // Compares the third channel at the area's corner, x 5 and y 3. It opens plane 2 of the small
    // buffer but is sample (3 * 21 + 5) * 3 + 2 = 206 of the source.
    std::memcpy(&first, part.buf.data + part.buf.planeBytes * 2, 2);
    uint16_t want;
    std::memcpy(&want, &src.data[2 * ((3 * 21 + 5) * 3 + 2)], 2);
    EXPECT_EQ(first, want);
}

TEST(DecodeToPlanes, TheSsse3SplitGivesThePlainLoopsBytes) {
    if (!HaveSsse3()) GTEST_SKIP() << "no SSSE3 here";
    // Every width around the 16- and 8-pixel blocks, from every start offset.
    std::vector<uint8_t> px(3 * 2 * 80);
    uint32_t noise = 5;
    // A fixed start value gives the same bytes on each run, so a failure can be repeated. The
    // multiplication wraps, which is well defined for unsigned numbers.
    for (auto& v : px) v = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
    for (int bytes = 1; bytes <= 2; ++bytes)
        for (int offset = 0; offset < 3; ++offset)
            for (int n = 0; n <= 70; ++n) {
                SCOPED_TRACE(testing::Message() << bytes << " bytes, " << n << " pixels from " << offset);
                // Each plane gets 160 bytes, room for 80 two-byte samples, while at most 70 are
                // split. Both buffers start as 0xEE, so a stray write by one version alone shows
                // up in the comparison of the whole buffers.
                std::vector<uint8_t> plain(3 * 2 * 80, 0xEE), fast(plain);
                const uint8_t* in = px.data() + size_t(offset) * 3 * size_t(bytes);
                uint8_t* p = plain.data();
                uint8_t* f = fast.data();
                SplitRgbPlain(in, bytes, n, p, p + 160, p + 320);
                SplitRgbSsse3(in, bytes, n, f, f + 160, f + 320);
                ASSERT_EQ(fast, plain);  // nothing past the n samples is written either
            }
}

TEST(DecodeToPlanes, SixteenBitGreyAndCmykLayouts) {
    TempDir dir;
    Encode(dir.File("g16.png"), Container::Png, Gradient(7, 5, 1, 2));
    Planes p = DecodeFile(dir.File("g16.png"));
    ASSERT_EQ(p.status, imaging::Status::Ok);
    EXPECT_EQ(ImageModeOf(p.layout.channelCount, p.layout.bytesPerSample), 10);
    EXPECT_EQ(p.layout.target, PixelFormat::Gray16);
    TiffLayout s;
    s.width = 3, s.height = 2, s.spp = 4, s.photometric = PHOTOMETRIC_SEPARATED, s.compression = COMPRESSION_LZW;
    WriteTiff(dir.File("cmyk.tif"), s, std::vector<uint8_t>(3 * 2 * 4, 0));
    p = DecodeFile(dir.File("cmyk.tif"));
    ASSERT_EQ(p.status, imaging::Status::Ok);
    // ReadImageInfo reports four channels for a CMYK file, but the decoder delivers RGB, so memory
    // for the planes has to follow the decode layout and not the reported facts.
    EXPECT_EQ(p.layout.channelCount, 3);
    EXPECT_EQ(p.layout.target, PixelFormat::Rgb24);
    // The last pixel of the 3 by 2 image in the third plane: one row down, two samples across.
    EXPECT_EQ(p.buf.data[2 * p.buf.planeBytes + p.buf.rowBytes + 2], 255);  // no ink: white
}

TEST(DecodeToPlanes, AShortFileIsAFailedDecodeNotAnImage) {
    TempDir dir;
    for (const auto& [name, c] : {std::pair{"a.jpg", Container::Jpeg}, std::pair{"a.png", Container::Png},
                                  std::pair{"a.tif", Container::Tiff}}) {
        SCOPED_TRACE(name);
        Encode(dir.File(name), c, Gradient(64, 64, 3, 1));
        auto b = ReadBytes(dir.File(name));
        b.resize(b.size() * 3 / 4);
        WriteBytes(dir.File(name), b);
        const Planes p = DecodeFile(dir.File(name));
        // The cut may show up when the file is opened or only while rows are decoded, and either
        // status passes. What must not happen is Ok with part of the picture missing.
        EXPECT_NE(p.status, imaging::Status::Ok);
    }
}

}  // namespace

namespace {

// Two-directory TIFF: the second is another page, or a reduced-resolution preview.
void WriteTwoDirectories(const std::string& path, uint32_t secondKind) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    // TIFFWriteDirectory closes the current directory and begins an empty one, so the tags are set
    // again on the second pass. Both directories hold the same picture, which leaves the subfile
    // type as the one difference between the two test files.
    for (int dirIndex = 0; dirIndex < 2; ++dirIndex) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        if (dirIndex == 1) TIFFSetField(t, TIFFTAG_SUBFILETYPE, secondKind);
        uint8_t row[4] = {1, 2, 3, 4};
        for (uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(t, row, y, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

TEST(ReadImageInfo, FilesWithMorePicturesThanOneAreRefusedWhole) {
    TempDir dir;
    const imaging::ImagingFactory factory;
    WriteTwoDirectories(dir.File("pages.tif"), FILETYPE_PAGE);
    WriteTwoDirectories(dir.File("preview.tif"), FILETYPE_REDUCEDIMAGE);
    EXPECT_EQ(Read(dir.File("pages.tif"), &factory).result, LoadPages);
    EXPECT_EQ(Read(dir.File("preview.tif"), &factory).result, LoadAdded);
    // An animated PNG: an acTL chunk ahead of the image data.
    Encode(dir.File("still.png"), Container::Png, Smooth(4, 4, 3));
    auto b = ReadBytes(dir.File("still.png"));
    // The length field says 8, for two four-byte numbers after the type: 2 frames and a play count
    // of 0.
    std::vector<uint8_t> actl = {0, 0, 0, 8, 'a', 'c', 'T', 'L', 0, 0, 0, 2, 0, 0, 0, 0};
    // A PNG checksum covers the type and data but not the length, hence 12 bytes from offset 4. It
    // is appended with the highest byte first; a wrong checksum would make the file fail for
    // damage rather than for being animated.
    const uint32_t crc = uint32_t(::crc32(0, actl.data() + 4, 12));
    for (int i = 0; i < 4; ++i) actl.push_back(uint8_t(crc >> (24 - 8 * i)));
    // 33 is the 8-byte signature plus an IHDR chunk of 4 + 4 + 13 + 4 = 25 bytes.
    b.insert(b.begin() + 33, actl.begin(), actl.end());  // after the signature and IHDR
    WriteBytes(dir.File("anim.png"), b);
    EXPECT_EQ(Read(dir.File("still.png"), &factory).result, LoadAdded);
    // The reader refuses an animated PNG outright (no decoder for it), as a format it does not read.
    EXPECT_EQ(Read(dir.File("anim.png"), &factory).result, LoadFileFormat);
}

// The reasons a photo could not be opened are one list: each has its text in every language
// the window speaks, and the terminal's line says the English text of the same entry, whatever
// the window's language. A file size limit is named with its size, a limit of 0 bytes too (set
// in a child, so that the test runner keeps its own).
TEST(LoadFailureReasons, EachHasItsTextInEveryLanguageAndTheTerminalSaysItsEnglishOne) {
    const std::string failures = InChild([] {
        ChildChecks c;
        // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error and the checks can go on.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit nothing{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &nothing);
        // Drops the previous language before loading the next, so a text missing in one language
        // cannot be supplied by the one before it.
        const auto load = [](const char* language, const char* region) {
            FreeLocalization();
            InitLocalization(language, region, true);
            LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        };
        // Has to be filled while English is loaded, because Translate follows the current
        // language. The later comparisons use these stored lines under the other languages.
        std::map<int, std::string> english;  // the line each reason gives, worked out from its entry
        load("en", "us");
        // Walks the enum by number, so the reasons must stay contiguous between these two ends. A
        // reason added after the last one would go untested until both loops are extended.
        for (int r = LoadGeneral; r <= LoadNoWorkingFolderUnderLimit; ++r)
            english[r] = "talvane: could not open shoot/: " +
                         FillPlaceholders(Translate(LoadResultReasonKey(LoadResult(r))),
                                          {{"%command", "talvane shoot/*.jpg"}, {"%size", "0 bytes"}})
                             .utf8_string() +
                         "\n";
        c.Expect(english[LoadSizeLimit].find("at most 0 bytes (ulimit -f)") != std::string::npos,
                 "the limit of 0 named: " + english[LoadSizeLimit]);
        for (const auto& [language, region] : {std::pair{"en", "us"}, {"de", "de"}, {"fr", "fr"}, {"es", "es"},
                                               {"ja", "jp"}, {"it", "it"}, {"ko", "kr"}}) {
            load(language, region);
            for (int r = LoadGeneral; r <= LoadNoWorkingFolderUnderLimit; ++r) {
                const std::string where = std::string(language) + ", reason " + std::to_string(r);
                const std::string key = LoadResultReasonKey(LoadResult(r));
                const std::string text = Translate(key.c_str()).utf8_string();
                // A text equal to its key counts as missing, so a key shown in place of a
                // translation does not pass.
                c.Expect(!key.empty() && !text.empty() && text != key, where + ": no text for " + key);
                const std::string line = LoadFailureLine("shoot/", LoadResult(r));
                c.Expect(line == english[r], where + ": the terminal said " + line + " for " + english[r]);
                c.Expect(line.find('%') == std::string::npos, where + ": a placeholder left in " + line);
            }
        }
        FreeLocalization();
        return c.failures;
    });
    // The child collects its failed checks as text, and an empty string means that none failed.
    EXPECT_EQ(failures, "");
}

}  // namespace
