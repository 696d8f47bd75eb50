// Metadata through exiv2: queries by path for the decoders, and carrying EXIF, IPTC and
// XMP over to a newly written file. exiv2 0.27 declares its handles as std::auto_ptr,
// which C++20 deprecates: the warning is silenced for this one file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "platform/Metadata.h"

#include "platform/ImagingInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

namespace imaging {

struct MetadataCache {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
};

namespace {

void InitExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);  // failures are reported by status, never printed
        Exiv2::XmpParser::initialize();
    });
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> items;
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] != '/') return {};
        const size_t next = path.find('/', i + 1);
        items.push_back(path.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1));
        i = next == std::string::npos ? path.size() : next;
    }
    return items;
}

std::u16string Utf8To16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6 && i + 1 < s.size()) cp = (c & 0x1F) << 6 | (s[i + 1] & 0x3F), len = 2;
        else if ((c >> 4) == 14 && i + 2 < s.size())
            cp = (c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F), len = 3;
        else if ((c >> 3) == 30 && i + 3 < s.size())
            cp = (c & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F), len = 4;
        i += size_t(len);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::optional<MetaValue> ExifValue(const Exiv2::Exifdatum& d) {
    if (d.typeId() == Exiv2::unsignedShort && d.count() == 1) return MetaValue(uint16_t(d.toLong(0)));
    if (d.typeId() == Exiv2::asciiString) {
        std::string s = d.toString();
        while (!s.empty() && s.back() == '\0') s.pop_back();
        return MetaValue(s);
    }
    return MetaValue(MetaOther{d.toString()});
}

// Parses "{ushort=34855}" into the tag number.
bool ParseTag(const std::string& item, uint16_t* tag) {
    static const char kPrefix[] = "{ushort=";
    if (item.rfind(kPrefix, 0) != 0 || item.back() != '}') return false;
    const std::string num = item.substr(sizeof kPrefix - 1, item.size() - sizeof kPrefix);
    if (num.empty() || num.size() > 5 || num.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long v = std::stoul(num);
    if (v > 65535) return false;
    *tag = uint16_t(v);
    return true;
}

}  // namespace

std::optional<MetaValue> Decoder::QueryMetadata(const std::string& path) const {
    std::vector<std::string> items = SplitPath(path);
    if (items.empty()) return std::nullopt;
    const Container c = GetContainer();
    // Strip the container's own way to its first directory.
    bool inIfd = false;
    if (c == Container::Jpeg && items.size() >= 2 && items[0] == "app1" && items[1] == "ifd") {
        items.erase(items.begin(), items.begin() + 2);
        inIfd = true;
    } else if (c == Container::Tiff && items[0] == "ifd") {
        items.erase(items.begin());
        inIfd = true;
    }
    // The compression of a TIFF's first directory is what its decoder reads, not a copy.
    uint16_t tag = 0;
    if (c == Container::Tiff && inIfd && items.size() == 1 && ParseTag(items[0], &tag) && tag == 259)
        return MetaValue(uint16_t(Compression()));
    if (!metaTried_) {
        metaTried_ = true;
        if (!path_.empty()) {
            InitExiv2();
            try {
                auto img = Exiv2::ImageFactory::open(path_);
                img->readMetadata();
                auto cache = std::make_shared<MetadataCache>();
                cache->exif = img->exifData();
                cache->xmp = img->xmpData();
                meta_ = std::move(cache);
            } catch (const std::exception&) {
                meta_.reset();
            }
        }
    }
    if (!meta_) return std::nullopt;
    try {
        // XMP: "/xmp/prefix:name" (JPEG) or "/ifd/xmp/prefix:name" (TIFF).
        if (items.size() == 2 && items[0] == "xmp" && (inIfd == (c == Container::Tiff))) {
            const size_t colon = items[1].find(':');
            if (colon == std::string::npos) return std::nullopt;
            const Exiv2::XmpKey key("Xmp." + items[1].substr(0, colon) + "." + items[1].substr(colon + 1));
            const auto it = meta_->xmp.findKey(key);
            if (it == meta_->xmp.end()) return std::nullopt;
            if (it->typeId() == Exiv2::xmpText) return MetaValue(Utf8To16(it->toString()));
            return MetaValue(MetaOther{it->toString()});
        }
        if (!inIfd) return std::nullopt;
        std::string group = "Image";
        if (items.size() == 2 && items[0] == "exif") group = "Photo";
        else if (items.size() == 2 && items[0] == "gps") group = "GPSInfo";
        else if (items.size() != 1) return std::nullopt;
        if (!ParseTag(items.back(), &tag)) return std::nullopt;
        const auto it = meta_->exif.findKey(Exiv2::ExifKey(tag, group));
        if (it == meta_->exif.end()) return std::nullopt;
        return ExifValue(*it);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Tags of a TIFF's first directory that describe how its pixels are stored (or hold
// data tied to the old pixels): the new file keeps its own.
bool IsTiffStructureTag(uint16_t tag) {
    static const std::set<uint16_t> kTags = {
        254, 255, 256, 257, 258, 259, 262, 263, 266, 273, 277, 278, 279, 280, 281, 282, 283, 284,
        288, 289, 290, 291, 296, 317, 318, 319, 320, 322, 323, 324, 325, 330, 332, 338, 339, 340,
        341, 347, 512, 513, 514, 515, 517, 518, 519, 520, 521, 529, 530, 531, 532, 700, 33723, 34675,
        37724,  // Photoshop layers: they would bring back the unfiltered picture
    };
    return kTags.count(tag) != 0;
}

bool IsOtherImageGroup(const std::string& g) {
    return g.rfind("SubImage", 0) == 0 || g.rfind("SubThumb", 0) == 0 || g == "Thumbnail" ||
           (g.rfind("Image", 0) == 0 && g.size() > 5);  // Image2, Image3...
}

}  // namespace

CarryResult WriteWithMetadata(const std::string& fromPath, const uint8_t* encoded, size_t size, Container c,
                              const std::vector<uint8_t>* jpegThumbnail, int fd) {
    CarryResult r;
    if (c == Container::Png) {  // chunk by chunk: every text chunk survives, not only what exiv2 knows
        r.outcome = detail::WritePngWithChunksOf(fromPath, encoded, size, fd, &r.error);
        return r;
    }
    if (c != Container::Jpeg && c != Container::Tiff) {
        r.error = "the container holds no metadata";
        return r;
    }
    InitExiv2();
    Exiv2::Image::AutoPtr to;
    try {
        auto from = Exiv2::ImageFactory::open(fromPath);
        from->readMetadata();
        // A view of the encoded bytes: exiv2 builds the new file in memory beside them.
        to = Exiv2::ImageFactory::open(encoded, long(size));
        to->readMetadata();  // keeps the colour profile the encoder wrote
        Exiv2::ExifData exif = c == Container::Tiff ? to->exifData() : Exiv2::ExifData();
        for (const Exiv2::Exifdatum& d : from->exifData()) {
            if (IsOtherImageGroup(d.groupName())) continue;  // the old thumbnail shows the old picture
            if (c == Container::Tiff && d.groupName() == "Image" && IsTiffStructureTag(d.tag())) continue;
            const auto pos = exif.findKey(Exiv2::ExifKey(d.key()));
            if (pos != exif.end()) exif.erase(pos);
            exif.add(d);
        }
        if (c == Container::Jpeg && jpegThumbnail && !jpegThumbnail->empty()) {
            Exiv2::ExifThumb thumb(exif);
            thumb.setJpegThumbnail(jpegThumbnail->data(), long(jpegThumbnail->size()), Exiv2::URational(72, 1),
                                   Exiv2::URational(72, 1), 2);
        }
        to->setExifData(exif);
        to->setIptcData(from->iptcData());
        to->setXmpData(from->xmpData());
        to->writeMetadata();
    } catch (const std::exception& e) {
        // Nothing has gone to fd: what exiv2 refuses is metadata this file cannot take.
        r.error = e.what();
        return r;
    }
    Exiv2::BasicIo& io = to->io();
    const size_t n = io.size();
    const Exiv2::byte* bytes = n > 0 ? io.mmap() : nullptr;
    if (!bytes || !detail::WriteAll(fd, bytes, n)) {
        r.outcome = CarryOutcome::WriteFailed;
        r.error = std::strerror(errno);
        return r;
    }
    r.outcome = CarryOutcome::Written;
    return r;
}

std::vector<uint8_t> EncodeJpegToMemory(const uint8_t* pixels, int width, int height, int channels,
                                        float quality) {
    std::vector<uint8_t> out;
    const int fd = memfd_create("thumbnail", MFD_CLOEXEC);
    if (fd < 0) return out;
    FrameToEncode f;
    f.width = width;
    f.height = height;
    f.format = channels == 1 ? PixelFormat::Gray8 : PixelFormat::Rgb24;
    const size_t stride = size_t(width) * size_t(channels);
    f.row = [&](int y) { return pixels + size_t(y) * stride; };
    EncoderOptions o;
    o.imageQuality = quality;
    if (detail::EncodeJpeg(fd, f, o) == Status::Ok) {
        const off_t n = lseek(fd, 0, SEEK_END);
        if (n > 0) {
            out.resize(size_t(n));
            if (pread(fd, out.data(), out.size(), 0) != n) out.clear();
        }
    }
    ::close(fd);
    return out;
}

}  // namespace imaging

#pragma GCC diagnostic pop
