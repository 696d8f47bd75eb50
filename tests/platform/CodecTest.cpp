/*
 * Writes small pictures through the imaging encoders, or by hand through libtiff, libpng, libjpeg
 * and raw bytes, and checks what the decoders give back. Most cases follow one path: build samples
 * in a temporary folder, decode the file to a requested pixel format, then compare status,
 * reported format and bytes, exactly where storage is lossless and within a small difference where
 * it is not. The remaining cases call row conversion, thumbnail scaling and colour transforms
 * directly on memory. Reported format and requested format are separate things here: the first
 * describes the file, the second the layout of the returned pixels.
 */
#include "platform/ColorTransform.h"
#include "platform/Imaging.h"
#include "platform/ForgedSrgbProfile.h"
#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <ctime>
#include <thread>
#include <cstdio>
#include <jpeglib.h>

using imaging::Container;
using imaging::PixelFormat;
using imaging::Status;
using namespace fixtures;

namespace {

// The largest difference between two bytes at the same place. A size mismatch starts the maximum
// at 1000, above the 255 that two bytes can differ by, so a short or long result fails whatever
// tolerance the caller allows.
int MaxDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int m = a.size() == b.size() ? 0 : 1000;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) m = std::max(m, std::abs(int(a[i]) - int(b[i])));
    return m;
}

// One picture kind to write and read back. The source has `channels` samples of `bytes` bytes per
// pixel; the decoder may report another layout for the same file, as BMP does with Bgr24 for RGB
// input.
struct RoundTrip {
    const char* name;
    Container container;
    int channels, bytes;
    PixelFormat reported;  // what the decoder reports for the written file
    int tolerance;         // 0 where the container is lossless
};

// The JPEG rows are the ones with a tolerance, and that value also picks the smooth source picture
// in the test below. A lossless row must keep 0 to get the gradient and the exact comparison.
const RoundTrip kRoundTrips[] = {
    {"png grey 8", Container::Png, 1, 1, PixelFormat::Gray8, 0},
    {"png grey 16", Container::Png, 1, 2, PixelFormat::Gray16, 0},
    {"png rgb 8", Container::Png, 3, 1, PixelFormat::Rgb24, 0},
    {"png rgb 16", Container::Png, 3, 2, PixelFormat::Rgb48, 0},
    {"tiff grey 8", Container::Tiff, 1, 1, PixelFormat::Gray8, 0},
    {"tiff grey 16", Container::Tiff, 1, 2, PixelFormat::Gray16, 0},
    {"tiff rgb 8", Container::Tiff, 3, 1, PixelFormat::Rgb24, 0},
    {"tiff rgb 16", Container::Tiff, 3, 2, PixelFormat::Rgb48, 0},
    {"bmp grey 8 through a grey palette", Container::Bmp, 1, 1, PixelFormat::Indexed8, 0},
    {"bmp rgb 8", Container::Bmp, 3, 1, PixelFormat::Bgr24, 0},
    {"jpeg grey at quality 100", Container::Jpeg, 1, 1, PixelFormat::Gray8, 2},
    {"jpeg rgb at quality 100", Container::Jpeg, 3, 1, PixelFormat::Rgb24, 3},
};

TEST(Codecs, RoundTripsKeepPixelsResolutionAndProfile) {
    TempDir dir;
    for (const RoundTrip& t : kRoundTrips) {
        SCOPED_TRACE(t.name);
        // 37 x 23: odd sizes, so BMP rows carry padding and TIFF strips a short tail.
        const Pixels src = t.tolerance ? Smooth(37, 23, t.channels) : Gradient(37, 23, t.channels, t.bytes);
        // The name has no extension and is reused by each case, so the decoder has to tell the
        // container from the file's content, and each write must fully replace the one before.
        const std::string path = dir.File("rt");
        // The profile has to match the channel count: a grey profile describes one channel and
        // cannot go with RGB pixels.
        const auto icc = t.channels == 1 ? GreyProfile() : imaging::SrgbProfile();
        imaging::EncoderOptions opt;
        opt.tiffCompressionMethod = 4;
        opt.imageQuality = 1.0f;
        Encode(path, t.container, src, {icc}, {300, 150}, opt);
        // Asks for the source's own format rather than the reported one, so palette and B, G, R
        // files are converted back and can be compared byte for byte with what was written.
        const Decoded d = DecodeAll(path, src.Format());
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.decoder->GetContainer(), t.container);
        EXPECT_EQ(d.decoder->GetPixelFormat(), t.reported);
        EXPECT_EQ(d.decoder->Width(), 37);
        EXPECT_EQ(d.decoder->Height(), 23);
        // The two resolutions differ so that swapped axes would show.
        EXPECT_NEAR(d.decoder->GetResolution().x, 300, 0.01);
        EXPECT_NEAR(d.decoder->GetResolution().y, 150, 0.01);
        if (t.tolerance == 0)
            EXPECT_EQ(d.pixels, src.data);
        else
            EXPECT_LE(MaxDiff(d.pixels, src.data), t.tolerance);
        // BMP cases are handed a profile as well, but nothing is expected of it on reading.
        if (t.container != Container::Bmp) {
            ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
            EXPECT_EQ(d.decoder->ColorContexts()[0], icc);
        }
    }
}

// Reads the chunks before the image data and answers false on a libpng error. Libpng reports
// errors by longjmp to the point set here, so the jump lands in a frame that is still live and
// holds no C++ objects whose destructors would be skipped. After a return no further reading call
// may be made on `p`, since the jump target is gone.
bool ReadPngInfo(png_structp p, png_infop i, FILE* f) {
    if (setjmp(png_jmpbuf(p))) return false;
    png_init_io(p, f);
    png_read_info(p, i);
    return true;
}

// What libpng warns of while it reads a PNG's chunks up to the image data.
std::vector<std::string> LibpngWarnings(const std::string& path) {
    // Libpng carries the address of this vector as its error pointer, so it must outlive the read
    // struct.
    std::vector<std::string> warnings;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {"cannot open " + path};
    // The warning callback captures nothing, as a C function pointer requires, and finds the
    // vector through the error pointer. The null error handler selects libpng's default, which
    // ends in the longjmp that ReadPngInfo catches.
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, &warnings, nullptr, [](png_structp s, png_const_charp m) {
        static_cast<std::vector<std::string>*>(png_get_error_ptr(s))->push_back(m);
    });
    png_infop i = png_create_info_struct(p);
    if (!ReadPngInfo(p, i, f)) warnings.push_back("(libpng could not read the file)");
    png_destroy_read_struct(&p, &i, nullptr);
    std::fclose(f);
    return warnings;
}

TEST(Codecs, PngKeepsAProfileLibpngCallsKnownIncorrect) {
    // libpng reads the widespread 1998 sRGB v2 profile with a warning, yet refuses to write it
    // unless told otherwise. Photos carry it, and it must go back byte for byte.
    const auto icc = KnownIncorrectSrgbLookalike();
    // Libpng recognises the known sRGB profiles by length and checksums, not by their text. All
    // three values must match, or the profile would pass as an ordinary one and the warning path
    // would not be reached.
    ASSERT_EQ(icc.size(), kKnownIncorrectSrgbLength);
    ASSERT_EQ(adler32(adler32(0, nullptr, 0), icc.data(), uInt(icc.size())), kKnownIncorrectSrgbAdler32);
    ASSERT_EQ(crc32(0, icc.data(), uInt(icc.size())), kKnownIncorrectSrgbCrc32);
    // A profile colour management can use, as a photo's would be.
    ASSERT_NE(imaging::ColorTransform::Create(icc, PixelFormat::Rgb24, {}, PixelFormat::Rgb24), nullptr);
    TempDir dir;
    const Pixels src = Gradient(37, 23, 3, 1);
    Encode(dir.File("srgb98.png"), Container::Png, src, {icc});
    // libpng must still take the stand-in for that profile, or this test proves nothing.
    const auto warnings = LibpngWarnings(dir.File("srgb98.png"));
    std::string said;
    // Gathered only for the failure message, so a libpng that words its warning differently shows
    // what it did say.
    for (const std::string& w : warnings) said += "\n  " + w;
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("known incorrect sRGB profile") != w.npos; }))
        << "libpng's warnings:" << said;
    const Decoded d = DecodeAll(dir.File("srgb98.png"), PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    EXPECT_EQ(d.pixels, src.data);
    ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
    EXPECT_EQ(d.decoder->ColorContexts()[0], icc);
}

TEST(Codecs, JpegSplitsALargeProfileOverSeveralMarkers) {
    TempDir dir;
    const auto icc = LargeRgbProfile();
    // A JPEG segment holds at most 65535 bytes counting its 2 length bytes. The ICC tag with its
    // terminating zero takes 12 and the sequence number and count 2 more, which leaves 65519 for
    // profile data. One byte more needs a second marker.
    ASSERT_GT(icc.size(), 65519u * 1);
    Encode(dir.File("big.jpg"), Container::Jpeg, Smooth(16, 16, 3), {icc});
    const auto bytes = ReadBytes(dir.File("big.jpg"));
    int markers = 0;
    // The tag starts 4 bytes in, after the marker pair and the length. Its 11 letters end at i +
    // 14, which is why the loop stops while that index is still inside the file.
    for (size_t i = 0; i + 14 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xE2 && std::memcmp(&bytes[i + 4], "ICC_PROFILE", 11) == 0) ++markers;
    EXPECT_GE(markers, 2);
    const Decoded d = DecodeAll(dir.File("big.jpg"), PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
    EXPECT_EQ(d.decoder->ColorContexts()[0], icc);
}

TEST(Codecs, TiffWrittenWithLzwReadsBackWithLibtiff) {
    TempDir dir;
    imaging::EncoderOptions opt;
    opt.tiffCompressionMethod = 4;
    Encode(dir.File("lzw.tif"), Container::Tiff, Gradient(40, 30, 3, 2), {}, {300, 300}, opt);
    // Opened with libtiff itself, so the check of the stored tags does not lean on the decoder
    // under test.
    TIFF* t = TIFFOpen(dir.File("lzw.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    // TIFFGetField writes through untyped pointers, and both tags are 16-bit values, so the
    // variables must be exactly that wide.
    uint16_t compression = 0, bps = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFClose(t);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(bps, 16);
}

// Sources the writer never makes, made straight through libtiff and libpng.
TEST(Codecs, CmykTiffWithLzwReadsAsRgb) {
    TempDir dir;
    TiffLayout s;
    s.width = 4, s.height = 2, s.spp = 4, s.photometric = PHOTOMETRIC_SEPARATED, s.compression = COMPRESSION_LZW;
    // C, M, Y, K per pixel: white, full cyan, half black, cyan + magenta with some black.
    const std::vector<uint8_t> row = {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 128, 255, 255, 0, 51};
    // Both rows hold the same four pixels; only the first row's 12 output bytes are compared.
    std::vector<uint8_t> samples = row;
    samples.insert(samples.end(), row.begin(), row.end());
    WriteTiff(dir.File("cmyk.tif"), s, samples);
    const Decoded d = DecodeAll(dir.File("cmyk.tif"), PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Cmyk32);
    EXPECT_EQ(d.decoder->Compression(), COMPRESSION_LZW);
    // (255 - ink) x (255 - black) / 255, rounded.
    const std::vector<uint8_t> rgbRow = {255, 255, 255, 0, 255, 255, 127, 127, 127, 0, 0, 204};
    // The third pixel has black 128, which leaves 255 - 128 = 127 in each channel. In the fourth,
    // full cyan and magenta take red and green to 0, while blue keeps 255 - 51 = 204.
    EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin(), d.pixels.begin() + 12), rgbRow);
}

TEST(Codecs, CmykWithProfileGoesThroughTheProfile) {
    TempDir dir;
    TiffLayout s;
    s.width = 2, s.height = 1, s.spp = 4, s.photometric = PHOTOMETRIC_SEPARATED, s.compression = COMPRESSION_LZW;
    s.icc = CmykProfile();
    // Makes sure the test profile really is a CMYK one before anything is concluded from the
    // decoded colours.
    ASSERT_EQ(imaging::GetProfileSpace(s.icc), imaging::ProfileSpace::Cmyk);
    WriteTiff(dir.File("cmyk.tif"), s, {0, 0, 0, 0, 0, 0, 0, 255});
    const Decoded d = DecodeAll(dir.File("cmyk.tif"), PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    // No ink is white and full black is black, within the rounding of a tiny table.
    for (int c = 0; c < 3; ++c) {
        // The first pixel fills output bytes 0 to 2 and the second bytes 3 to 5, hence the offset
        // of 3 for black.
        EXPECT_GE(d.pixels[size_t(c)], 250);
        EXPECT_LE(d.pixels[size_t(3 + c)], 5);
    }
}

TEST(Codecs, TiffLayoutsAllDecodeToTheSamePixels) {
    TempDir dir;
    const Pixels src = Gradient(40, 35, 3, 1);
    struct Case {
        const char* name;
        uint16_t compression, planar;
        // The side of a square tile, or 0 for strips. Tiles of 16 over 40 x 35 make a 3 x 3 grid
        // whose last column has 8 used pixels and whose last row has 3, so the decoder must drop
        // the padding.
        int tile;
    } cases[] = {
        {"strips, none", COMPRESSION_NONE, PLANARCONFIG_CONTIG, 0},
        {"strips, deflate", COMPRESSION_ADOBE_DEFLATE, PLANARCONFIG_CONTIG, 0},
        {"strips, packbits", COMPRESSION_PACKBITS, PLANARCONFIG_CONTIG, 0},
        {"separate planes", COMPRESSION_LZW, PLANARCONFIG_SEPARATE, 0},
        {"tiles 16 over 40 x 35", COMPRESSION_LZW, PLANARCONFIG_CONTIG, 16},
        {"tiles and separate planes", COMPRESSION_NONE, PLANARCONFIG_SEPARATE, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffLayout s;
        s.width = 40, s.height = 35, s.compression = c.compression, s.planar = c.planar, s.tile = c.tile;
        WriteTiff(dir.File("t.tif"), s, src.data);
        const Decoded d = DecodeAll(dir.File("t.tif"), PixelFormat::Rgb24);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.pixels, src.data);
    }
}

// The file stores YCbCr, yet the decoder must report and deliver RGB. The compression is lossy, so
// a difference of up to 8 per sample is accepted.
TEST(Codecs, TiffJpegCompressionDecodes) {
    TempDir dir;
    const Pixels src = Smooth(32, 32, 3);
    TiffLayout s;
    s.width = 32, s.height = 32, s.compression = COMPRESSION_JPEG, s.photometric = PHOTOMETRIC_YCBCR;
    WriteTiff(dir.File("j.tif"), s, src.data);
    const Decoded d = DecodeAll(dir.File("j.tif"), PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    EXPECT_EQ(d.decoder->Compression(), COMPRESSION_JPEG);
    EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Rgb24);
    EXPECT_LE(MaxDiff(d.pixels, src.data), 8);
}

TEST(Codecs, BilevelAndPaletteSourcesExpand) {
    TempDir dir;
    {
        SCOPED_TRACE("1-bit palette PNG: three channels");
        const std::vector<png_color> pal = {{10, 20, 30}, {200, 150, 100}};
        // Ten pixels at one bit take two bytes per row, the last 6 bits being padding. The first
        // row starts 1, 0, 1, giving palette entries 1, 0, 1; the second is all ones, so its last
        // pixel is entry 1.
        WritePng(dir.File("p1.png"), 10, 2, PNG_COLOR_TYPE_PALETTE, 1, {0b10100000, 0b01000000, 0xFF, 0xC0}, pal);
        const Decoded d = DecodeAll(dir.File("p1.png"), PixelFormat::Rgb24);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Indexed1);
        EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin(), d.pixels.begin() + 9),
                  (std::vector<uint8_t>{200, 150, 100, 10, 20, 30, 200, 150, 100}));
        EXPECT_EQ(std::vector<uint8_t>(d.pixels.end() - 3, d.pixels.end()), (std::vector<uint8_t>{200, 150, 100}));
    }
    {
        SCOPED_TRACE("1-bit TIFF, white is zero");
        TiffLayout s;
        s.width = 9, s.height = 1, s.bps = 1, s.spp = 1, s.photometric = PHOTOMETRIC_MINISWHITE;
        // With white as zero a set bit is black. The bits set are the first of each byte, which
        // are pixels 1 and 9, so exactly the two ends of the row come out as 0.
        WriteTiff(dir.File("bw.tif"), s, {0b10000000, 0b10000000});
        const Decoded d = DecodeAll(dir.File("bw.tif"), PixelFormat::Gray8);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::BlackWhite);
        EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 255, 255, 0}));
    }
    {
        SCOPED_TRACE("4-bit palette TIFF");
        TiffLayout s;
        s.width = 3, s.height = 1, s.bps = 4, s.spp = 1, s.photometric = PHOTOMETRIC_PALETTE;
        s.colormap.assign(3 * 16, 0);
        // The colour map holds 16 reds, then 16 greens, then 16 blues. Entry 2 becomes full red
        // with half green, and entry 15 pure blue.
        s.colormap[2] = 65535, s.colormap[16 + 2] = 32768, s.colormap[32 + 15] = 65535;
        // The high four bits come first: 0x2F is index 2 then 15, and the third pixel is index 0,
        // black. The last four bits only pad the row to a whole byte.
        WriteTiff(dir.File("p4.tif"), s, {0x2F, 0x00});
        const Decoded d = DecodeAll(dir.File("p4.tif"), PixelFormat::Rgb24);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Indexed4);
        EXPECT_EQ(d.pixels, (std::vector<uint8_t>{255, 128, 0, 0, 0, 255, 0, 0, 0}));
    }
}

TEST(Codecs, PngKinds) {
    TempDir dir;
    {
        SCOPED_TRACE("16-bit grey PNG keeps 16 bits");
        std::vector<uint8_t> rows = {0x12, 0x34, 0xFF, 0xFE};  // big-endian in the file
        WritePng(dir.File("g16.png"), 2, 1, PNG_COLOR_TYPE_GRAY, 16, rows);
        const Decoded d = DecodeAll(dir.File("g16.png"), PixelFormat::Gray16);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Gray16);
        // The decoder returns plain bytes; copying them into 16-bit variables reads them in the
        // machine's own order, so the big-endian pair 0x12, 0x34 must have become 0x1234.
        uint16_t v[2];
        std::memcpy(v, d.pixels.data(), 4);
        EXPECT_EQ(v[0], 0x1234);
        EXPECT_EQ(v[1], 0xFFFE);
    }
    {
        SCOPED_TRACE("alpha and transparent palette entries count as transparency");
        WritePng(dir.File("rgba.png"), 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4});
        Decoded d = DecodeAll(dir.File("rgba.png"), PixelFormat::Bgra32);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_TRUE(imaging::GetPixelFormatInfo(d.decoder->GetPixelFormat()).transparency);
        EXPECT_EQ(d.pixels, (std::vector<uint8_t>{3, 2, 1, 4}));
        // The only palette entry has alpha 0. Decoding to Rgb24 drops the alpha, but the reported
        // format must still tell the caller that the file had transparency.
        WritePng(dir.File("trns.png"), 1, 1, PNG_COLOR_TYPE_PALETTE, 8, {0}, {{1, 2, 3}}, {0});
        d = DecodeAll(dir.File("trns.png"), PixelFormat::Rgb24);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_TRUE(imaging::GetPixelFormatInfo(d.decoder->GetPixelFormat()).transparency);
    }
    {
        SCOPED_TRACE("interlaced PNG");
        // An interlaced PNG spreads its rows over several passes, so a row is complete only once
        // the later passes have been merged in.
        const Pixels src = Gradient(13, 9, 3, 1);
        WritePng(dir.File("i.png"), 13, 9, PNG_COLOR_TYPE_RGB, 8, src.data, {}, {}, true);
        const Decoded d = DecodeAll(dir.File("i.png"), PixelFormat::Rgb24);
        ASSERT_EQ(d.status, Status::Ok);
        EXPECT_EQ(d.pixels, src.data);
    }
}

TEST(Codecs, TargetConversions) {
    // Grey to colour repeats; 8 to 16 bits multiplies by 257; 16 to 8 rounds; alpha added opaque.
    const uint8_t grey[2] = {0, 200};
    uint8_t rgb[6];
    imaging::ConvertRow(PixelFormat::Gray8, grey, PixelFormat::Rgb24, rgb, 2);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6), (std::vector<uint8_t>{0, 0, 0, 200, 200, 200}));
    uint16_t wide[3];
    imaging::ConvertRow(PixelFormat::Gray8, grey + 1, PixelFormat::Rgb48, reinterpret_cast<uint8_t*>(wide), 1);
    EXPECT_EQ(wide[0], 200 * 257);
    // One 8-bit step is 257 in 16 bits, so rounding turns over at 128.5: 128 becomes 0 and 129
    // becomes 1. Plain truncation would give 0 for both.
    const uint16_t deep[3] = {128, 129, 65535};
    uint8_t narrow[4];
    imaging::ConvertRow(PixelFormat::Rgb48, reinterpret_cast<const uint8_t*>(deep), PixelFormat::Bgra32, narrow, 1);
    EXPECT_EQ(std::vector<uint8_t>(narrow, narrow + 4), (std::vector<uint8_t>{255, 1, 0, 255}));
}

TEST(Codecs, ThumbnailSizes) {
    struct Case {
        // Source size and expected thumbnail size for a longest side of 160. For 50 x 1000 the
        // scale is 0.16, giving 8 x 160; 100 x 50 already fits and is not enlarged.
        int w, h, tw, th;
    } cases[] = {{4000, 3000, 160, 120}, {100, 50, 100, 50}, {1000, 1000, 160, 160}, {50, 1000, 8, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::vector<uint8_t> px(size_t(c.w) * size_t(c.h) * 3, 77);
        int tw = 0, th = 0;
        const auto t = imaging::MakeThumbnail(px.data(), size_t(c.w) * 3, c.w, c.h, 3, 1, 160, &tw, &th);
        EXPECT_EQ(tw, c.tw);
        EXPECT_EQ(th, c.th);
        ASSERT_EQ(t.size(), size_t(tw) * size_t(th) * 3);
        EXPECT_EQ(*std::min_element(t.begin(), t.end()), 77);  // a flat picture stays flat
        EXPECT_EQ(*std::max_element(t.begin(), t.end()), 77);
    }
}

// The block average in its plain form, sample by sample, as the thumbnail's first stage
// was written: the thumbnail must keep exactly these bytes at every depth.
std::vector<uint8_t> ReferenceThumbnail(const uint8_t* pixels, size_t stride, int width, int height, int channels,
                                        int bytesPerSample, int maxSide) {
    // The scale is capped at 1 and the sides are cut down to whole pixels, never below 1. A 333 x
    // 20 picture has scale 0.48, so its height 9.6 becomes 9.
    const double s = std::min(1.0, double(maxSide) / std::max(width, height));
    const int tw = std::max(1, int(width * s)), th = std::max(1, int(height * s));
    // The side of the averaged blocks, chosen so the averaged picture stays at least twice the
    // target size where the source allows it. For 1003 x 517 it is 3, giving 334 x 172 blocks and
    // leaving out one column and one row at the edges. Small pictures divide to 0, and the floor
    // of 1 makes the averaging a plain copy.
    const int f = std::max(1, std::min(width / (2 * tw), height / (2 * th)));
    const int bw = width / f, bh = height / f;
    std::vector<uint8_t> box(size_t(bw) * size_t(bh) * size_t(channels));
    std::vector<uint32_t> acc(size_t(bw) * size_t(channels));
    for (int by = 0; by < bh; ++by) {
        std::fill(acc.begin(), acc.end(), 0u);
        for (int y = by * f; y < (by + 1) * f; ++y)
            for (int x = 0; x < bw * f; ++x)
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* p = pixels + size_t(y) * stride + (size_t(x) * size_t(channels) + size_t(c)) * size_t(bytesPerSample);
                    // A 16-bit sample, low byte first, is rounded to 8 bits before it is summed.
                    // Summing first and rounding once would give other bytes in some blocks.
                    const uint32_t v = bytesPerSample == 2 ? (uint32_t(p[0] | p[1] << 8) * 255u + 32767) / 65535 : *p;
                    acc[size_t(x / f) * size_t(channels) + size_t(c)] += v;
                }
        const uint32_t n = uint32_t(f) * uint32_t(f);
        // Adding half the block's pixel count rounds the average to nearest: with 9 pixels, 4 is
        // added before dividing by 9.
        for (size_t i = 0; i < acc.size(); ++i) box[size_t(by) * acc.size() + i] = uint8_t((acc[i] + n / 2) / n);
    }
    // The second stage is the library's own cubic scaler, so the comparison pins down only the
    // averaging and the choice of sizes.
    return imaging::ScaleCubic(box.data(), size_t(bw) * size_t(channels), bw, bh, channels, tw, th);
}

TEST(Codecs, ThumbnailBytesEqualThePlainBlockAverage) {
    struct Case {
        int w, h, channels, bytes;
    } cases[] = {{1003, 517, 3, 1}, {1003, 517, 3, 2}, {651, 1290, 1, 1}, {651, 1290, 1, 2}, {333, 20, 3, 1}, {90, 70, 3, 2}};
    // A fixed seed gives the same noise on each run, so a mismatch can be reproduced.
    uint32_t seed = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " x " + std::to_string(c.channels) +
                     " at " + std::to_string(c.bytes));
        // The 5 extra bytes make the stride odd in the 16-bit cases, so every other row starts at
        // an odd address. They are filled with noise too, so reading into the tail would change
        // the result.
        const size_t stride = size_t(c.w) * size_t(c.channels) * size_t(c.bytes) + 5;  // rows with a tail
        std::vector<uint8_t> px(stride * size_t(c.h));
        for (uint8_t& v : px) v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
        int tw = 0, th = 0;
        const auto t = imaging::MakeThumbnail(px.data(), stride, c.w, c.h, c.channels, c.bytes, 160, &tw, &th);
        EXPECT_TRUE(t == ReferenceThumbnail(px.data(), stride, c.w, c.h, c.channels, c.bytes, 160));
    }
}

}  // namespace

namespace {

TEST(Codecs, AdobeCmykJpegReadsAsRgb) {
    // Adobe's convention, which libjpeg's Adobe marker announces: ink is stored inverted.
    TempDir dir;
    const std::string path = dir.File("cmyk.jpg");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = 16, c.image_height = 8, c.input_components = 4, c.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that is set first; for CMYK they also turn
    // on the Adobe marker. Quality comes afterwards because the defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    // Stored 255 - ink: no ink but 20 % black everywhere.
    std::vector<uint8_t> row(16 * 4);
    for (int x = 0; x < 16; ++x) row[4 * size_t(x)] = row[4 * size_t(x) + 1] = row[4 * size_t(x) + 2] = 255, row[4 * size_t(x) + 3] = 204;
    for (int y = 0; y < 8; ++y) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    const Decoded d = DecodeAll(path, PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Cmyk32);
    // Inverted storage makes 204 the share of light that black lets through: 255 x 204 / 255 = 204
    // in each channel. Taking the stored values as plain ink would give black instead.
    EXPECT_LE(MaxDiff(d.pixels, std::vector<uint8_t>(16 * 8 * 3, 204)), 1);
}

// Builds each file from a 14-byte file header and a 40-byte info header, followed by any bit masks
// and then the rows. A negative height marks rows stored top-down.
TEST(Codecs, BitmapKinds) {
    // Hand-made files: 32 bits without alpha, 16 bits 5-6-5 in bit fields, top-down rows.
    auto header = [](int w, int h, int bpp, uint32_t compression, uint32_t extra) {
        // Fields not set below stay 0, including the file size and image size, so the decoder has
        // to work from the dimensions and the pixel offset.
        std::vector<uint8_t> b(54 + extra, 0);
        auto put32 = [&](size_t o, uint32_t v) {
            for (int i = 0; i < 4; ++i) b[o + size_t(i)] = uint8_t(v >> (8 * i));
        };
        b[0] = 'B', b[1] = 'M';
        put32(10, 54 + extra);
        put32(14, 40);
        put32(18, uint32_t(w));
        put32(22, uint32_t(h));
        b[26] = 1, b[28] = uint8_t(bpp);
        put32(30, compression);
        return b;
    };
    TempDir dir;
    auto b32 = header(2, -1, 32, 0, 0);
    for (uint8_t v : {10, 20, 30, 0, 40, 50, 60, 0}) b32.push_back(v);  // B, G, R, unused
    WriteBytes(dir.File("32.bmp"), b32);
    Decoded d = DecodeAll(dir.File("32.bmp"), PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Bgr32);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));

    // Compression 3 means bit fields: three 4-byte masks for red, green and blue follow the
    // header, which are the 12 extra bytes. Two 16-bit pixels fill 4 bytes, so the rows need no
    // padding.
    auto b16 = header(2, 2, 16, 3, 12);
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 4; ++i) b16[54 + size_t(m) * 4 + size_t(i)] = uint8_t(masks[m] >> (8 * i));
    // The file holds the bottom row (blue, white) before the top row (red, green).
    for (uint16_t v : {uint16_t(0x001F), uint16_t(0xFFFF), uint16_t(0xF800), uint16_t(0x07E0)}) {
        b16.push_back(uint8_t(v));
        b16.push_back(uint8_t(v >> 8));
    }
    WriteBytes(dir.File("16.bmp"), b16);
    d = DecodeAll(dir.File("16.bmp"), PixelFormat::Rgb24);
    ASSERT_EQ(d.status, Status::Ok);
    EXPECT_EQ(d.decoder->GetPixelFormat(), PixelFormat::Bgr565);
    // The top row comes first in the output although it is last in the file, and the 5-bit and
    // 6-bit maxima both widen to a full 255.
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));

    // Compression 1 is run-length coding. The file ends after its header, so the refusal has to
    // come when the decoder is created, before any rows are read.
    WriteBytes(dir.File("rle.bmp"), header(2, 2, 8, 1, 0));
    std::unique_ptr<imaging::Decoder> rle;
    EXPECT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(dir.File("rle.bmp"), &rle),
              Status::UnsupportedPixelFormat);
}

}  // namespace

namespace {

// The profile is dated, not stamped with the clock: made on either side of a second's turn
// it is the same bytes, and it reads as sRGB.
TEST(ColorTransforms, TheSrgbProfileIsTheSameBytesWhateverTheClock) {
    const std::vector<uint8_t> before = imaging::MakeSrgbProfile();
    // Waits for the wall clock to reach another second, so a profile stamped with the current time
    // would differ between the two calls. The limit uses the steady clock, which still advances if
    // the wall clock stands still.
    const std::time_t second = std::time(nullptr);
    const auto start = std::chrono::steady_clock::now();
    while (std::time(nullptr) == second) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the clock stands still";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<uint8_t> after = imaging::MakeSrgbProfile();
    // An ICC header is 128 bytes long, so this also guards the read of the creation date at bytes
    // 24 to 35 below.
    ASSERT_GT(before.size(), 128u);
    EXPECT_EQ(before, after);
    EXPECT_EQ(imaging::SrgbProfile(), after);
    const uint8_t made[12] = {0x07, 0xd0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2000-01-01 00:00:00
    EXPECT_TRUE(std::equal(made, made + 12, after.begin() + 24));
    EXPECT_EQ(imaging::GetProfileSpace(after), imaging::ProfileSpace::Rgb);
}

TEST(ColorTransforms, BetweenProfiles) {
    // sRGB to sRGB keeps 8-bit colours; a grey profile cannot take RGB pixels.
    const auto srgb = imaging::SrgbProfile();
    auto same = imaging::ColorTransform::Create(srgb, PixelFormat::Rgb24, {}, PixelFormat::Rgb24);
    ASSERT_NE(same, nullptr);
    const Pixels p = Gradient(64, 1, 3, 1);
    std::vector<uint8_t> out(p.data.size());
    same->Convert(p.data.data(), out.data(), 64);
    EXPECT_LE(MaxDiff(out, p.data), 1);
    // A profile whose colour space does not fit the pixel format must give null rather than a
    // transform, and so must three bytes that cannot even hold a profile header.
    EXPECT_EQ(imaging::ColorTransform::Create(GreyProfile(), PixelFormat::Rgb24, {}, PixelFormat::Rgb24), nullptr);
    EXPECT_EQ(imaging::ColorTransform::Create({1, 2, 3}, PixelFormat::Rgb24, {}, PixelFormat::Rgb24), nullptr);
    // Grey 2.2 to sRGB: black and white stay, mid grey moves only a little.
    auto grey = imaging::ColorTransform::Create(GreyProfile(), PixelFormat::Gray8, {}, PixelFormat::Rgb24);
    ASSERT_NE(grey, nullptr);
    const uint8_t g[3] = {0, 128, 255};
    uint8_t rgb[9];
    grey->Convert(g, rgb, 3);
    EXPECT_LE(rgb[0], 1);
    EXPECT_EQ(rgb[1], rgb[2]);
    // Index 4 is the green of the middle pixel and index 8 the blue of the white one. The margin
    // of 12 leaves room for the difference between a plain 2.2 curve and the sRGB curve.
    EXPECT_NEAR(rgb[4], 128, 12);
    EXPECT_GE(rgb[8], 254);
}

}  // namespace
