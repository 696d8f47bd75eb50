/*
 * Paints a synthetic landscape, encodes it as JPEG, TIFF or PNG and adds metadata to the result.
 * Write drives the work: Draw fills a Pixels buffer from Landscape and Grain, Encode sends it
 * through the imaging factory, and AddMetadata then reopens the finished file by path, so it has
 * to come last. Errors travel as strings, with empty meaning success. No random source or clock is
 * used, so the same size and format draw the same pixels again.
 */
#include "SampleImages.h"

#include "platform/Imaging.h"

#include <fcntl.h>
#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace samples {
namespace {

struct Rgb {
    double r, g, b;
};

// Clamping t lets callers pass raw distances: the sky's v / 0.45 stays at its second colour for v
// beyond 0.45.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// A small deterministic grain, so that filters that work on detail have some.
double Grain(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the hash is repeatable. Its low 16 bits scale to
    // 0..1, then to -0.015..0.015, just under 4 levels out of 255.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (double((h ^ (h >> 16)) & 0xffff) / 65535.0 - 0.5) * 0.03;
}

// A colour chart of 6 x 4 patches, in the usual order of such charts.
const Rgb kChart[24] = {
    Bytes(115, 82, 68),   Bytes(194, 150, 130), Bytes(98, 122, 157),  Bytes(87, 108, 67),
    Bytes(133, 128, 177), Bytes(103, 189, 170), Bytes(214, 126, 44),  Bytes(80, 91, 166),
    Bytes(193, 90, 99),   Bytes(94, 60, 108),   Bytes(157, 188, 64),  Bytes(224, 163, 46),
    Bytes(56, 61, 150),   Bytes(70, 148, 73),   Bytes(175, 54, 60),   Bytes(231, 199, 31),
    Bytes(187, 86, 149),  Bytes(8, 133, 161),   Bytes(243, 243, 242), Bytes(200, 200, 200),
    Bytes(160, 160, 160), Bytes(122, 122, 121), Bytes(85, 85, 85),    Bytes(52, 52, 52),
};

// A landscape: sky with a sun, two ranges of hills, a lake, a face in the foreground and a
// colour chart. u, v in 0..1 across and down.
Rgb Landscape(double u, double v) {
    const double aspect = 1.5;
    // Later layers overwrite earlier ones, so the order of the blocks below decides what stands in
    // front.
    Rgb c = Mix(Bytes(40, 90, 170), Bytes(200, 220, 235), v / 0.45);  // sky
    // Scaling u by the aspect makes the sun round only in a 3:2 picture: at 3000 x 2000 its radius
    // of 0.06 is 120 pixels both ways.
    const double sun = std::hypot((u - 0.78) * aspect, v - 0.18);
    if (sun < 0.06) c = Mix(Bytes(255, 250, 220), Bytes(255, 220, 120), sun / 0.06);
    else if (sun < 0.14) c = Mix(Bytes(255, 225, 160), c, (sun - 0.06) / 0.08);
    // v grows downwards, so subtracting a sine lifts the ridge line.
    const double far = 0.40 - 0.08 * std::sin(u * 7.0) - 0.03 * std::sin(u * 23.0 + 1.0);
    if (v > far) c = Mix(Bytes(110, 120, 140), Bytes(80, 95, 90), (v - far) / 0.2);
    const double nearRidge = 0.52 - 0.06 * std::sin(u * 4.0 + 2.0) - 0.02 * std::sin(u * 31.0);
    if (v > nearRidge) c = Mix(Bytes(60, 110, 45), Bytes(30, 70, 25), (v - nearRidge) / 0.2);
    if (v > 0.68) {  // the lake mirrors the sky
        c = Mix(Bytes(60, 110, 160), Bytes(20, 50, 90), (v - 0.68) / 0.32);
        // Ripples in blue only, about nine over the lake's height (0.32 * 180 / 2 pi).
        c.b += 0.05 * std::sin(v * 180.0);
    }
    // A face: skin tones from highlight to shadow, with hair above.
    const double fx = (u - 0.17) * aspect / 0.11, fy = (v - 0.72) / 0.16;
    if (fx * fx + fy * fy < 1.0) {
        // Light falls from the upper left: at fy = 0 it goes from 0.9 at fx = -1 to 0.1 at fx = 1.
        const double light = std::clamp(0.5 - 0.4 * fx - 0.2 * fy, 0.0, 1.0);
        c = Mix(Bytes(150, 95, 70), Bytes(245, 205, 180), light);
        if (fy < -0.55) c = Bytes(60, 40, 30);
    }
    // The chart at the lower right.
    const double cu = (u - 0.58) / 0.38, cv = (v - 0.74) / 0.22;
    // The upper bounds are exclusive because cu = 1 would give column 6 and cv = 1 row 4, outside
    // the table.
    if (cu >= 0 && cu < 1 && cv >= 0 && cv < 1) {
        const double pu = cu * 6, pv = cv * 4;
        // The first 8% of a cell, at its left and top, is the dark gap. For cu = 0.55 and cv =
        // 0.3, pu = 3.3 and pv = 1.2, which is no gap and picks patch 1 * 6 + 3 = 9.
        const bool gap = pu - std::floor(pu) < 0.08 || pv - std::floor(pv) < 0.08;
        c = gap ? Bytes(20, 20, 20) : kChart[int(pv) * 6 + int(pu)];
    }
    return c;
}

// Samples are interleaved and rows carry no padding, so row y starts at y * Stride().
struct Pixels {
    int width = 0, height = 0, channels = 3, bytes = 1;
    std::vector<uint8_t> data;
    size_t Stride() const { return size_t(width) * size_t(channels) * size_t(bytes); }
};

// Takes 1 or 3 channels, as rgb holds three values, and 1 or 2 bytes per sample.
Pixels Draw(int w, int h, int channels, int bytes) {
    Pixels p{w, h, channels, bytes, {}};
    p.data.resize(p.Stride() * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres gives the same scene at any size, while the grain follows
            // pixel positions and stays one pixel fine.
            const Rgb c = Landscape((x + 0.5) / w, (y + 0.5) / h);
            const double g = Grain(x, y);
            const double rgb[3] = {c.r + g, c.g + g, c.b + g};
            const double grey = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
            for (int ch = 0; ch < channels; ++ch) {
                // Grain can push the sun's red above 1. Unclamped, 1.015 would round to 259 and
                // wrap to 3 in a byte.
                const double value = std::clamp(channels == 1 ? grey : rgb[ch], 0.0, 1.0);
                // Counts samples, not bytes, hence 2 * i for 16-bit data, which is stored in the
                // machine's own byte order.
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(ch);
                if (bytes == 2) {
                    const auto s = uint16_t(std::lround(value * 65535.0));
                    std::memcpy(&p.data[2 * i], &s, 2);
                } else {
                    p.data[i] = uint8_t(std::lround(value * 255.0));
                }
            }
        }
    return p;
}

// Takes over the handle and closes it, so callers must not use p afterwards. The first save, with
// a null buffer, only asks for the size.
std::vector<uint8_t> SaveProfile(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    std::vector<uint8_t> out(n);
    cmsSaveProfileToMem(p, out.data(), &n);
    cmsCloseProfile(p);
    return out;
}

// sRGB with a description long enough that a JPEG carries the profile in three markers
// (each holds at most 65519 bytes of it).
std::vector<uint8_t> LargeRgbProfile() {
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    std::string text = kProfileDescription;
    // The profile stores this text as UTF-16, so 80000 characters take 160000 bytes: more than two
    // markers hold (131038) and less than three (196557).
    text.resize(80000, '.');
    cmsMLUsetASCII(mlu, "en", "US", text.c_str());
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    // Writing the tag made the profile's own copy, so the text can be freed before the profile is
    // saved.
    cmsMLUfree(mlu);
    return SaveProfile(p);
}

std::vector<uint8_t> RgbProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }

std::string Encode(const std::string& path, imaging::Container c, const Pixels& p,
                   std::vector<std::vector<uint8_t>> icc, const imaging::EncoderOptions& opt) {
    using imaging::PixelFormat;
    imaging::FrameToEncode f;
    f.width = p.width;
    f.height = p.height;
    f.resolution = {kDpi, kDpi};
    f.format = p.channels == 1 ? (p.bytes == 2 ? PixelFormat::Gray16 : PixelFormat::Gray8)
                               : (p.bytes == 2 ? PixelFormat::Rgb48 : PixelFormat::Rgb24);
    // Tested before the file is opened, so a refusal neither creates nor truncates anything.
    if (imaging::AcceptedFormat(c, f.format) != f.format) return "the container does not take this format";
    f.colorContexts = std::move(icc);
    // The callback returns pointers into p, which must outlive the Encode call below. Write's
    // temporary Draw result does, since it lives until the full expression ends.
    f.row = [&](int y) { return p.data.data() + size_t(y) * p.Stride(); };
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return "cannot create " + path;
    const imaging::Status s = imaging::ImagingFactory().Encode(c, fd, f, opt);
    // Closed whether or not encoding worked. An encoding error is reported first; a failed close
    // counts too, because a write error may surface only there.
    const bool closed = ::close(fd) == 0;
    if (s != imaging::Status::Ok) return std::string("encoding failed: ") + imaging::StatusText(s);
    return closed ? std::string() : "cannot close " + path;
}

// Bit flags, combined with | for AddMetadata.
enum Metadata { kExif = 1, kGps = 2, kIptc = 4, kXmp = 8 };

std::string AddMetadata(const std::string& path, int which) {
    try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        auto img = Exiv2::ImageFactory::open(path);
#pragma GCC diagnostic pop
        // Loads what the file already holds, so the assignments below add to it instead of
        // replacing it all at writeMetadata.
        img->readMetadata();
        if (which & kExif) {
            Exiv2::ExifData& exif = img->exifData();
            exif["Exif.Image.Make"] = "Talon";
            exif["Exif.Image.Model"] = kCameraModel;
            // The cast selects Exif's 16-bit short type; a plain int would be stored as another
            // type.
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
            exif["Exif.Photo.DateTimeOriginal"] = "2026:06:21 05:12:40";
        }
        if (which & kGps) {
            Exiv2::ExifData& exif = img->exifData();
            exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
            exif["Exif.GPSInfo.GPSLatitude"] = kGpsLatitude;
            exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
            // Degrees, minutes and seconds as fractions: 7 + 36/60 + 12/3600 is about 7.6033, east
            // by the reference above.
            exif["Exif.GPSInfo.GPSLongitude"] = "7/1 36/1 12/1";
        }
        if (which & kIptc) {
            img->iptcData()["Iptc.Application2.Caption"] = kIptcCaption;
            img->iptcData()["Iptc.Application2.Byline"] = "Ilse Marrow";
        }
        if (which & kXmp) {
            // The title is a language alternative, and Exiv2 reads the prefix as the language of
            // the text.
            img->xmpData()["Xmp.dc.title"] = std::string("lang=x-default ") + kXmpTitle;
            img->xmpData()["Xmp.dc.creator"] = "Ilse Marrow";
        }
        // Until this call the changes exist only in memory. Exiv2 reports failures by throwing,
        // which the handler turns into the returned string.
        img->writeMetadata();
    } catch (const std::exception& e) {
        return std::string("metadata: ") + e.what();
    }
    return {};
}

}  // namespace

std::vector<Sample> SmallSet() {
    // Heights differ, so a fault at one row can fail the tallest picture alone.
    return {
        {Kind::JpegCamera, "harbour.jpg", 320, 240},
        {Kind::TiffLzw16, "fjord.tif", 240, 180},
        {Kind::PngIcc, "lake.png", 200, 150},
        {Kind::PngGrey16, "grey16.png", 160, 120},
    };
}

// The same four kinds as SmallSet, all at 3:2, the proportion Landscape assumes.
std::vector<Sample> RunSet() {
    return {
        {Kind::JpegCamera, "landscape.jpg", 3000, 2000},
        {Kind::TiffLzw16, "landscape-16bit.tif", 1200, 800},
        {Kind::PngIcc, "landscape.png", 1200, 800},
        {Kind::PngGrey16, "landscape-grey16.png", 1200, 800},
    };
}

// The folder must already exist, since only the file is created here. An existing file of that
// name is overwritten.
std::string Write(const Sample& s, const std::string& folder) {
    const std::string path = folder + "/" + s.name;
    std::string error;
    switch (s.kind) {
    case Kind::JpegCamera: {
        imaging::EncoderOptions opt;
        opt.imageQuality = 0.92f;
        error = Encode(path, imaging::Container::Jpeg, Draw(s.width, s.height, 3, 1), {LargeRgbProfile()}, opt);
        if (error.empty()) error = AddMetadata(path, kExif | kGps | kIptc | kXmp);
        break;
    }
    case Kind::TiffLzw16: {
        imaging::EncoderOptions opt;
        opt.tiffCompressionMethod = 4;
        error = Encode(path, imaging::Container::Tiff, Draw(s.width, s.height, 3, 2), {RgbProfile()}, opt);
        if (error.empty()) error = AddMetadata(path, kExif | kGps | kIptc | kXmp);
        break;
    }
    case Kind::PngIcc:
        error = Encode(path, imaging::Container::Png, Draw(s.width, s.height, 3, 1), {RgbProfile()}, {});
        if (error.empty()) error = AddMetadata(path, kXmp);
        break;
    case Kind::PngGrey16:
        // No profile and no metadata step, so this file stays as the encoder wrote it.
        error = Encode(path, imaging::Container::Png, Draw(s.width, s.height, 1, 2), {}, {});
        break;
    }
    return error.empty() ? error : s.name + ": " + error;
}

}  // namespace samples
