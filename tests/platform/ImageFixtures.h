// Small image files made inside the tests: through our own encoders where they can make
// the case, straight through libtiff, libpng and exiv2 where they cannot.
#pragma once

#include "platform/Imaging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <lcms2.h>
#include <png.h>
#include <zlib.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <map>
#include <set>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace fixtures {

// The metadata a camera and a photo agency leave: EXIF with ISO speed, camera model and
// GPS, IPTC and XMP.
inline void AddCameraMetadata(const std::string& path) {
    auto img = Exiv2::ImageFactory::open(path);
    img->readMetadata();
    Exiv2::ExifData& exif = img->exifData();
    exif["Exif.Image.Model"] = "  Talon Z9 \n";
    exif["Exif.Image.Make"] = "Talon";
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 8/1 30/1";
    img->iptcData()["Iptc.Application2.Caption"] = "Harbour at dawn";
    img->xmpData()["Xmp.dc.title"] = "lang=x-default Harbour";
    img->writeMetadata();
}

// Every metadata key of a file with its value as text.
inline std::map<std::string, std::string> ReadMetadata(const std::string& path) {
    std::map<std::string, std::string> out;
    auto img = Exiv2::ImageFactory::open(path);
    img->readMetadata();
    for (const auto& d : img->exifData()) out[d.key()] = d.toString();
    for (const auto& d : img->iptcData()) out[d.key()] = d.toString();
    for (const auto& d : img->xmpData()) out[d.key()] = d.toString();
    return out;
}

// Width and height of the EXIF thumbnail of a JPEG; 0 x 0 when it has none.
inline std::pair<int, int> ExifThumbnailSize(const std::string& path) {
    auto img = Exiv2::ImageFactory::open(path);
    img->readMetadata();
    Exiv2::ExifThumbC thumb(img->exifData());
    const Exiv2::DataBuf buf = thumb.copy();
    if (buf.size_ == 0) return {0, 0};
    std::unique_ptr<imaging::Decoder> d;
    if (imaging::ImagingFactory().CreateDecoderFromMemory(buf.pData_, size_t(buf.size_), &d) != imaging::Status::Ok)
        return {-1, -1};
    return {d->Width(), d->Height()};
}

// A fresh folder removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/tlv-test-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { RemoveTree(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    // Tests leave folders that their owner may not read or write: each is opened up before
    // its entries go. Links are removed, never followed. In process: a shell, chmod and rm
    // for each of these folders cost a few per cent of the suite's processor time.
    static void RemoveTree(const std::filesystem::path& p) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(p, ec))) {
            // A mount a test made on it (in a child's namespace of its own) would keep the
            // folder after the child ends.
            ::umount2(p.c_str(), MNT_DETACH);
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
            for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) RemoveTree(it->path());
        }
        fs::remove(p, ec);
    }

    std::string path_;
};

// Every name in `folder` but "." and "..", as bytes.
inline std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// In blocks: a byte at a time, the sanitizer trees spent most of a large photo's test
// reading its file back.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    char block[1 << 16];
    while (f.read(block, sizeof block) || f.gcount() > 0) {
        bytes.insert(bytes.end(), block, block + f.gcount());
    }
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Interleaved pixels with every sample different along a row and down the image.
struct Pixels {
    int width = 0, height = 0, channels = 3, bytes = 1;
    std::vector<uint8_t> data;
    size_t Stride() const { return size_t(width) * size_t(channels) * size_t(bytes); }
    const uint8_t* Row(int y) const { return data.data() + size_t(y) * Stride(); }
    imaging::PixelFormat Format() const {
        using imaging::PixelFormat;
        return channels == 1 ? (bytes == 2 ? PixelFormat::Gray16 : PixelFormat::Gray8)
                             : (bytes == 2 ? PixelFormat::Rgb48 : PixelFormat::Rgb24);
    }
};

inline Pixels Gradient(int w, int h, int channels, int bytes, int seed = 0) {
    Pixels p{w, h, channels, bytes, {}};
    p.data.resize(p.Stride() * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint32_t v = uint32_t(x * 37 + y * 11 + c * 101 + seed * 7);
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c);
                if (bytes == 2) {
                    const uint16_t s = uint16_t(v * 257u + uint32_t(x * 3 + c));
                    std::memcpy(&p.data[2 * i], &s, 2);
                } else {
                    p.data[i] = uint8_t(v);
                }
            }
    return p;
}

// A smooth picture, kind to JPEG: a lossy round trip stays within a few levels.
inline Pixels Smooth(int w, int h, int channels) {
    Pixels p{w, h, channels, 1, {}};
    p.data.resize(p.Stride() * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                p.data[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] =
                    uint8_t(40 + (x * 120) / w + (y * 60) / h + c * 20);
    return p;
}

inline void Encode(const std::string& path, imaging::Container c, const Pixels& p,
                   std::vector<std::vector<uint8_t>> icc = {}, imaging::Resolution res = {300, 150},
                   imaging::EncoderOptions opt = {}) {
    imaging::FrameToEncode f;
    f.width = p.width;
    f.height = p.height;
    f.resolution = res;
    f.format = imaging::AcceptedFormat(c, p.Format());
    f.colorContexts = std::move(icc);
    std::vector<uint8_t> conv(size_t(p.width) * 6);
    f.row = [&](int y) -> const uint8_t* {
        if (f.format == p.Format() || f.format == imaging::PixelFormat::Indexed8) return p.Row(y);
        imaging::ConvertRow(p.Format(), p.Row(y), f.format, conv.data(), p.width);
        return conv.data();
    };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(imaging::ImagingFactory().Encode(c, fd, f, opt), imaging::Status::Ok);
    ::close(fd);
}

struct Decoded {
    imaging::Status status = imaging::Status::Ok;
    std::unique_ptr<imaging::Decoder> decoder;
    std::vector<uint8_t> pixels;  // all rows in the target format
};

inline Decoded DecodeAll(const std::string& path, imaging::PixelFormat target,
                         const imaging::ImagingFactory& factory = imaging::ImagingFactory()) {
    Decoded d;
    d.status = factory.CreateDecoderFromFilename(path, &d.decoder);
    if (d.status != imaging::Status::Ok) return d;
    std::unique_ptr<imaging::RowReader> rows;
    d.status = d.decoder->OpenRows(target, &rows);
    if (d.status != imaging::Status::Ok) return d;
    const size_t rowBytes = size_t(d.decoder->Width()) * size_t(imaging::TargetSamplesPerPixel(target)) *
                            size_t(imaging::TargetBytesPerSample(target));
    d.pixels.resize(rowBytes * size_t(d.decoder->Height()));
    for (int y = 0; y < d.decoder->Height() && d.status == imaging::Status::Ok; ++y)
        d.status = rows->ReadRow(d.pixels.data() + rowBytes * size_t(y));
    return d;
}

// A TIFF written straight through libtiff: `samples` holds rows of spp x bps bits.
struct TiffLayout {
    int width = 8, height = 6, bps = 8, spp = 3;
    uint16_t photometric = PHOTOMETRIC_RGB, compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    int tile = 0;  // tile size, 0 for strips
    std::vector<uint16_t> colormap;  // 3 x 2^bps entries for palette images
    std::vector<uint16_t> extra;     // extra-sample kinds
    std::vector<uint8_t> icc;
};

inline void WriteTiff(const std::string& path, const TiffLayout& s, const std::vector<uint8_t>& samples) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(s.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(s.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(s.bps));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(s.spp));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, s.planar);
    TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
    if (s.compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
        if (s.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (!s.colormap.empty()) {
        const size_t n = s.colormap.size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, s.colormap.data(), s.colormap.data() + n, s.colormap.data() + 2 * n);
    }
    if (!s.extra.empty()) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(s.extra.size()), s.extra.data());
    if (!s.icc.empty()) TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(s.icc.size()), s.icc.data());
    const size_t planes = s.planar == PLANARCONFIG_SEPARATE ? size_t(s.spp) : 1;
    const size_t perPixel = size_t(s.spp) / planes;
    const size_t rowBytes = (size_t(s.width) * perPixel * size_t(s.bps) + 7) / 8;
    // Samples come contiguous; separate planes are split out here.
    const size_t fullRow = (size_t(s.width) * size_t(s.spp) * size_t(s.bps) + 7) / 8;
    auto planeRow = [&](int y, size_t p) {
        std::vector<uint8_t> r(rowBytes);
        if (planes == 1) {
            std::memcpy(r.data(), &samples[size_t(y) * fullRow], rowBytes);
        } else {
            const size_t b = size_t(s.bps) / 8;
            for (int x = 0; x < s.width; ++x)
                std::memcpy(&r[size_t(x) * b], &samples[size_t(y) * fullRow + (size_t(x) * size_t(s.spp) + p) * b], b);
        }
        return r;
    };
    if (s.tile) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(s.tile));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(s.tile));
        std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
        const size_t tileRow = (size_t(s.tile) * perPixel * size_t(s.bps) + 7) / 8;
        for (size_t p = 0; p < planes; ++p)
            for (int ty = 0; ty < s.height; ty += s.tile)
                for (int tx = 0; tx < s.width; tx += s.tile) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = ty; y < std::min(s.height, ty + s.tile); ++y) {
                        const auto r = planeRow(y, p);
                        const size_t off = size_t(tx) * perPixel * size_t(s.bps) / 8;
                        std::memcpy(&tile[size_t(y - ty) * tileRow], &r[off], std::min(tileRow, rowBytes - off));
                    }
                    ASSERT_GE(TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(p)), 0);
                }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(s.compression == COMPRESSION_JPEG ? 16 : 2));
        for (size_t p = 0; p < planes; ++p)
            for (int y = 0; y < s.height; ++y) {
                auto r = planeRow(y, p);
                ASSERT_EQ(TIFFWriteScanline(t, r.data(), uint32_t(y), uint16_t(p)), 1);
            }
    }
    TIFFClose(t);
}

// Sets the value of a SHORT tag of the first directory of a little-endian classic TIFF.
inline void PatchTiffShort(const std::string& path, uint16_t tag, uint16_t value) {
    auto b = ReadBytes(path);
    ASSERT_GE(b.size(), 8u);
    ASSERT_EQ(b[0], 'I');
    auto u16 = [&](size_t o) { return uint16_t(b[o] | b[o + 1] << 8); };
    auto u32 = [&](size_t o) { return uint32_t(u16(o) | uint32_t(u16(o + 2)) << 16); };
    const size_t ifd = u32(4);
    const int n = u16(ifd);
    for (int i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * size_t(i);
        if (u16(e) == tag) {
            b[e + 8] = uint8_t(value);
            b[e + 9] = uint8_t(value >> 8);
            WriteBytes(path, b);
            return;
        }
    }
    FAIL() << "tag " << tag << " not found";
}

// Rewrites the size in a PNG's header (with a valid checksum, so only the size lies).
inline void PatchPngSize(const std::string& path, uint32_t w, uint32_t h) {
    auto b = ReadBytes(path);
    ASSERT_GE(b.size(), 33u);
    for (int i = 0; i < 4; ++i) b[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i)), b[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
    const uint32_t crc = uint32_t(::crc32(0, b.data() + 12, 17));
    for (int i = 0; i < 4; ++i) b[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    WriteBytes(path, b);
}

// A PNG written straight through libpng.
inline void WritePng(const std::string& path, int w, int h, int colorType, int depth, const std::vector<uint8_t>& rows,
                     const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& trns = {},
                     bool interlace = false) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop i = png_create_info_struct(p);
    png_init_io(p, f);
    png_set_IHDR(p, i, png_uint_32(w), png_uint_32(h), depth, colorType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(p, i, palette.data(), int(palette.size()));
    if (!trns.empty()) png_set_tRNS(p, i, trns.data(), int(trns.size()), nullptr);
    png_write_info(p, i);
    const size_t rowBytes = rows.size() / size_t(h);
    std::vector<png_bytep> ptrs;
    for (int y = 0; y < h; ++y) ptrs.push_back(const_cast<uint8_t*>(rows.data()) + rowBytes * size_t(y));
    png_write_image(p, ptrs.data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &i);
    std::fclose(f);
}

inline std::vector<uint8_t> SaveProfile(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    std::vector<uint8_t> out(n);
    cmsSaveProfileToMem(p, out.data(), &n);
    cmsCloseProfile(p);
    return out;
}

// An sRGB profile padded past 64 KB with a long description, so a JPEG must split it
// over several markers.
inline std::vector<uint8_t> LargeRgbProfile() {
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    const std::string text(100000, 'x');
    cmsMLUsetASCII(mlu, "en", "US", text.c_str());
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    return SaveProfile(p);
}

inline std::vector<uint8_t> GreyProfile() {
    cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), g);
    cmsFreeToneCurve(g);
    return SaveProfile(p);
}

// A minimal CMYK output profile: both directions through 2-point tables of the plain
// complement formula. Enough for lcms2 to build a CMYK to sRGB transform.
inline std::vector<uint8_t> CmykProfile() {
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 2.1);  // lut16 tables take a bare CLUT
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    // AToB0: CMYK -> Lab on a 2x2x2x2 grid.
    cmsUInt16Number a2b[16 * 3];
    for (int i = 0; i < 16; ++i) {
        const double c = (i >> 3) & 1, m = (i >> 2) & 1, y = (i >> 1) & 1, k = i & 1;
        const double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
        cmsCIELab l;
        cmsDoTransform(toLab, rgb, &l, 1);
        cmsFloat2LabEncoded(&a2b[3 * i], &l);
    }
    cmsPipeline* pa = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipelineInsertStage(pa, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, a2b));
    cmsWriteTag(p, cmsSigAToB0Tag, pa);
    cmsPipelineFree(pa);
    // BToA0: Lab -> CMYK, crude: lightness to black only.
    cmsUInt16Number b2a[8 * 4];
    for (int i = 0; i < 8; ++i) {
        const uint16_t k = (i >> 2) & 1 ? 0 : 65535;
        b2a[4 * i] = b2a[4 * i + 1] = b2a[4 * i + 2] = 0;
        b2a[4 * i + 3] = k;
    }
    cmsPipeline* pb = cmsPipelineAlloc(nullptr, 3, 4);
    cmsPipelineInsertStage(pb, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 4, b2a));
    cmsWriteTag(p, cmsSigBToA0Tag, pb);
    cmsPipelineFree(pb);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return SaveProfile(p);
}

inline bool HaveTool(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline std::string RunTool(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace fixtures

#pragma GCC diagnostic pop
