// Metadata through exiv2: queries by path for the decoders, and carrying EXIF, IPTC and
// XMP over to a newly written file. exiv2 0.27 declares its handles as std::auto_ptr,
// which C++20 deprecates: the warning is silenced for this one file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "platform/Metadata.h"

#include "platform/CompleteWrite.h"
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

using detail::WriteOutcome;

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

// The segments of the JPEG at `path` before its scan, its ICC markers left out, closed by an
// end of image: all that exiv2 reads of a JPEG's metadata. Empty when it is no JPEG.
std::vector<uint8_t> JpegHeadWithoutProfile(const std::string& path) {
    std::shared_ptr<detail::ByteSource> src;
    uint8_t h[4];
    if (detail::ByteSource::OpenFile(path, &src) != Status::Ok || src->Read(0, h, 2) != 2 || h[0] != 0xFF ||
        h[1] != 0xD8)
        return {};
    std::vector<uint8_t> out = {0xFF, 0xD8};
    for (uint64_t at = 2; src->Read(at, h, 2) == 2 && h[0] == 0xFF;) {
        if (h[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (h[1] == 0xDA || h[1] == 0x01 || (h[1] >= 0xD0 && h[1] <= 0xD9)) break;  // the scan, or no length
        if (src->Read(at + 2, h + 2, 2) != 2) break;
        std::vector<uint8_t> segment(2 + (size_t(h[2]) << 8 | h[3]));
        if (segment.size() < 4 || src->Read(at, segment.data(), segment.size()) != (long long)segment.size()) break;
        at += segment.size();
        const bool icc = h[1] == 0xE2 && segment.size() >= 16 && std::memcmp(&segment[4], "ICC_PROFILE", 12) == 0;
        if (!icc) out.insert(out.end(), segment.begin(), segment.end());
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

// Opens the image file at `path` and reads its metadata. exiv2 refuses a whole JPEG whose ICC
// markers do not make up a profile of the size its header gives (one cut short, padded, with a
// marker missing or out of order), which the decoder leaves out as damaged: its other metadata
// is then read without them. `held` keeps the bytes exiv2 reads then, for as long as the answer.
Exiv2::Image::AutoPtr ReadSourceMetadata(const std::string& path, std::vector<uint8_t>* held) {
    auto image = Exiv2::ImageFactory::open(path);
    try {
        image->readMetadata();
        return image;
    } catch (const Exiv2::AnyError&) {
        if (image->mimeType() != "image/jpeg") throw;
        *held = JpegHeadWithoutProfile(path);
        if (held->empty()) throw;
    }
    auto head = Exiv2::ImageFactory::open(held->data(), long(held->size()));
    head->readMetadata();
    return head;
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
                std::vector<uint8_t> held;
                auto img = ReadSourceMetadata(path_, &held);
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

// Adds the metadata of fromPath to the file of container c held in memory; exiv2 builds
// the new file in memory beside it (the answer's io() holds it). Null, with the reason,
// when exiv2 refuses: metadata this file cannot take.
Exiv2::Image::AutoPtr AddMetadata(const std::string& fromPath, const uint8_t* data, size_t size, Container c,
                                  const std::vector<uint8_t>* jpegThumbnail, std::string* error) {
    InitExiv2();
    try {
        std::vector<uint8_t> held;
        auto from = ReadSourceMetadata(fromPath, &held);
        auto to = Exiv2::ImageFactory::open(data, long(size));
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
        return to;
    } catch (const std::bad_alloc&) {
        throw;  // no refusal of the file's: the callers answer NoMemory
    } catch (const std::exception& e) {
        *error = e.what();
        return Exiv2::Image::AutoPtr();
    }
}

// ---- TIFF: the skeleton's metadata around the encoded strips ----
//
// exiv2 rebuilds a whole TIFF file to add metadata, strips included. For a photograph
// that is a second copy of the file in memory. Instead exiv2 works on a skeleton (the
// encoder's output for a 1 x 1 picture of the same format, so every tag but the size
// and the strips is what the real file has) and the new file is laid out as: the
// skeleton with its metadata, unchanged, at offset 0 (so every offset inside it holds),
// then the real file's strips as the encoder wrote them, then a first directory that is
// the skeleton's with the real size and strips. Little-endian classic TIFF only (what
// the encoder writes below 4 GB); anything else takes exiv2's own way.

struct IfdEntry {
    uint16_t tag, type;
    uint32_t count;
    uint8_t value[4];
};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutLe16(std::vector<uint8_t>* o, uint16_t v) { o->insert(o->end(), {uint8_t(v), uint8_t(v >> 8)}); }
void PutLe32(std::vector<uint8_t>* o, uint32_t v) {
    o->insert(o->end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

bool ReadFirstIfd(const uint8_t* p, size_t n, std::vector<IfdEntry>* out) {
    if (n < 8 || p[0] != 'I' || p[1] != 'I' || Le16(p + 2) != 42) return false;
    const uint32_t at = Le32(p + 4);
    if (at < 8 || size_t(at) + 2 > n) return false;
    const uint16_t count = Le16(p + at);
    if (size_t(at) + 2 + size_t(count) * 12 + 4 > n) return false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = p + at + 2 + size_t(i) * 12;
        IfdEntry x{Le16(e), Le16(e + 2), Le32(e + 4), {e[8], e[9], e[10], e[11]}};
        out->push_back(x);
    }
    return true;
}

// The SHORT or LONG values of an entry; false for another type or values outside the file.
bool EntryNumbers(const uint8_t* p, size_t n, const IfdEntry& e, std::vector<uint32_t>* out) {
    const size_t size = e.type == 3 ? 2 : e.type == 4 ? 4 : 0;
    if (size == 0 || e.count == 0) return false;
    const uint8_t* v = e.value;
    if (size_t(e.count) * size > 4) {
        const uint32_t at = Le32(e.value);
        if (size_t(at) + size_t(e.count) * size > n) return false;
        v = p + at;
    }
    for (uint32_t i = 0; i < e.count; ++i) out->push_back(size == 2 ? Le16(v + 2 * i) : Le32(v + 4 * i));
    return true;
}

const IfdEntry* Find(const std::vector<IfdEntry>& ifd, uint16_t tag) {
    for (const IfdEntry& e : ifd)
        if (e.tag == tag) return &e;
    return nullptr;
}

// The encoded bytes [from, from + n) to fd, copied in the kernel from encodedFd where there is one.
bool WriteEncoded(int fd, const uint8_t* encoded, int encodedFd, size_t from, size_t n) {
    return encodedFd >= 0 ? platform::SendAll(fd, encodedFd, from, n) : platform::WriteAll(fd, encoded + from, n);
}

// Writes the spliced file; NotCarried (nothing written) when the files are not as expected.
CarryResult WriteSpliced(const uint8_t* meta, size_t metaSize, const uint8_t* encoded, size_t size, int encodedFd,
                         int fd) {
    CarryResult r;
    std::vector<IfdEntry> withMeta, real;
    std::vector<uint32_t> offsets, counts;
    const IfdEntry *so = nullptr, *sc = nullptr;
    if (!ReadFirstIfd(meta, metaSize, &withMeta) || !ReadFirstIfd(encoded, size, &real) ||
        !(so = Find(real, 273)) || !(sc = Find(real, 279)) || !EntryNumbers(encoded, size, *so, &offsets) ||
        !EntryNumbers(encoded, size, *sc, &counts) || offsets.size() != counts.size() ||
        Le32(meta + 4 + 0) == 0) {
        r.error = "unexpected TIFF layout";
        return r;
    }
    uint64_t first = UINT64_MAX, end = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        first = std::min<uint64_t>(first, offsets[i]);
        end = std::max<uint64_t>(end, uint64_t(offsets[i]) + counts[i]);
    }
    const uint64_t base = (metaSize + 1) & ~uint64_t(1);
    const uint64_t ifdAt = (base + (end - first) + 1) & ~uint64_t(1);
    const size_t structureTags = 5;
    static const uint16_t kFromReal[structureTags] = {256, 257, 273, 278, 279};
    // The first directory: the skeleton's entries, with size and strips from the real file.
    std::vector<IfdEntry> ifd;
    for (const IfdEntry& e : withMeta)
        if (std::find(std::begin(kFromReal), std::end(kFromReal), e.tag) == std::end(kFromReal)) ifd.push_back(e);
    for (uint16_t tag : kFromReal) {
        const IfdEntry* e = Find(real, tag);
        if (!e) {
            r.error = "unexpected TIFF layout";
            return r;
        }
        ifd.push_back(*e);
    }
    std::sort(ifd.begin(), ifd.end(), [](const IfdEntry& a, const IfdEntry& b) { return a.tag < b.tag; });
    const uint64_t arrays = ifdAt + 2 + ifd.size() * 12 + 4;
    const uint64_t total = arrays + (offsets.size() > 1 ? 8 * uint64_t(offsets.size()) : 0);
    if (total > 0xFFFFFFFFu || first < 8 || end > size) {
        r.error = "the file is too large for classic TIFF";
        return r;
    }
    std::vector<uint8_t> tail;
    PutLe16(&tail, uint16_t(ifd.size()));
    for (IfdEntry e : ifd) {
        if (e.tag == 273 || e.tag == 279) {
            e.type = 4;
            e.count = uint32_t(offsets.size());
            const uint32_t v = offsets.size() > 1 ? uint32_t(arrays + (e.tag == 279 ? 4 * offsets.size() : 0))
                                                  : e.tag == 273 ? uint32_t(offsets[0] - first + base) : counts[0];
            for (int k = 0; k < 4; ++k) e.value[k] = uint8_t(v >> (8 * k));
        }
        PutLe16(&tail, e.tag);
        PutLe16(&tail, e.type);
        PutLe32(&tail, e.count);
        tail.insert(tail.end(), e.value, e.value + 4);
    }
    PutLe32(&tail, 0);  // no further directory
    if (offsets.size() > 1) {
        for (uint32_t o : offsets) PutLe32(&tail, uint32_t(o - first + base));
        for (uint32_t c : counts) PutLe32(&tail, c);
    }
    uint8_t head[8];
    std::memcpy(head, meta, 4);
    for (int k = 0; k < 4; ++k) head[4 + k] = uint8_t(ifdAt >> (8 * k));
    const uint8_t pad = 0;
    const bool ok = platform::WriteAll(fd, head, 8) && platform::WriteAll(fd, meta + 8, metaSize - 8) &&
                    (base == metaSize || platform::WriteAll(fd, &pad, 1)) &&
                    WriteEncoded(fd, encoded, encodedFd, size_t(first), size_t(end - first)) &&
                    (ifdAt == base + (end - first) || platform::WriteAll(fd, &pad, 1)) &&
                    platform::WriteAll(fd, tail.data(), tail.size());
    return WriteOutcome(ok);
}

// ---- JPEG: the encoder's tables and scan behind exiv2's segments ----
//
// exiv2 rewrites a whole JPEG to add metadata, its scan included: two more copies of the
// file in memory, which for a photograph cost more than the rest of the save. Instead it
// works on the encoder's segments up to the scan's header, closed by an end of image, and
// the new file is exiv2's segments before the tables followed by every byte of the
// encoder's from its tables on. The save then checks exactly that (JpegWrittenAsEncoded).

// Offset just past the scan's header (SOS), searched from `at`, the tables' start; 0 when
// the segment lengths do not lead there.
size_t JpegScanStart(const uint8_t* p, size_t n, size_t at) {
    while (at + 4 <= n && p[at] == 0xFF) {
        const uint8_t m = p[at + 1];
        if (m == 0xFF) {
            ++at;
            continue;
        }
        if (m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7)) return 0;  // no lengths: not a header
        const size_t len = size_t(p[at + 2]) << 8 | p[at + 3];
        if (len < 2 || at + 2 + len > n) return 0;
        at += 2 + len;
        if (m == 0xDA) return at;
    }
    return 0;
}

CarryResult WriteJpegSpliced(const std::string& fromPath, const uint8_t* encoded, size_t size,
                             const std::vector<uint8_t>* thumbnail, int encodedFd, int fd) {
    size_t tables = 0;
    CarryResult r = WriteJpegHeadWithMetadata(fromPath, encoded, size, thumbnail, fd, &tables);
    if (r.outcome != CarryOutcome::Written) return r;
    return WriteOutcome(WriteEncoded(fd, encoded, encodedFd, tables, size - tables));
}

}  // namespace

size_t JpegImageDataStart(const uint8_t* p, size_t n, std::vector<std::pair<const uint8_t*, size_t>>* colour) {
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return 0;
    size_t at = 2;
    while (at + 4 <= n && p[at] == 0xFF) {
        const uint8_t m = p[at + 1];
        if (m == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (!((m >= 0xE0 && m <= 0xEF) || m == 0xFE)) return at;
        const size_t len = size_t(p[at + 2]) << 8 | p[at + 3];
        if (len < 2 || at + 2 + len > n) return 0;
        if (m == 0xE0 || m == 0xEE) colour->emplace_back(p + at, len + 2);
        at += 2 + len;
    }
    return 0;
}

size_t JpegScanDataStart(const uint8_t* p, size_t n) {
    std::vector<std::pair<const uint8_t*, size_t>> colour;
    const size_t tables = JpegImageDataStart(p, n, &colour);
    return tables > 0 ? JpegScanStart(p, n, tables) : 0;
}

namespace {

// Work on a file's metadata takes memory its size decides (exiv2 holds a whole TIFF when the
// splice cannot be made): without it nothing is written, and the caller is told so rather
// than left to write the file without its metadata.
template <class Steps>
CarryResult NoMemoryAsOutcome(Steps&& steps) {
    try {
        return steps();
    } catch (const std::bad_alloc&) {
        CarryResult r;
        r.outcome = CarryOutcome::NoMemory;
        r.error = "not enough memory";
        return r;
    }
}

CarryResult HeadWithMetadata(const std::string& fromPath, const uint8_t* encoded, size_t size,
                             const std::vector<uint8_t>* thumbnail, int fd, size_t* tablesAt) {
    CarryResult r;
    std::vector<std::pair<const uint8_t*, size_t>> colour;
    const size_t tables = JpegImageDataStart(encoded, size, &colour);
    const size_t scan = tables > 0 ? JpegScanStart(encoded, size, tables) : 0;
    if (scan == 0) {
        r.error = "unexpected JPEG layout";
        return r;
    }
    std::vector<uint8_t> head(encoded, encoded + scan);
    head.push_back(0xFF);
    head.push_back(0xD9);
    auto to = AddMetadata(fromPath, head.data(), head.size(), Container::Jpeg, thumbnail, &r.error);
    if (!to.get()) return r;
    Exiv2::BasicIo& io = to->io();
    const size_t n = io.size();
    const uint8_t* bytes = n > 0 ? io.mmap() : nullptr;
    std::vector<std::pair<const uint8_t*, size_t>> written;
    const size_t start = bytes ? JpegImageDataStart(bytes, n, &written) : 0;
    // exiv2 must have kept the encoder's tables and scan header as they were.
    if (start == 0 || n - start != head.size() - tables ||
        std::memcmp(bytes + start, head.data() + tables, n - start) != 0) {
        r.error = "unexpected JPEG layout";
        return r;
    }
    *tablesAt = tables;
    return WriteOutcome(platform::WriteAll(fd, bytes, start));
}

CarryResult WithMetadata(const std::string& fromPath, const uint8_t* encoded, size_t size, Container c,
                         const std::vector<uint8_t>* jpegThumbnail, int fd, const std::vector<uint8_t>* tiffSkeleton,
                         int encodedFd) {
    CarryResult r;
    if (c == Container::Png) {  // chunk by chunk: every text chunk survives, not only what exiv2 knows
        return detail::WritePngWithChunksOf(fromPath, encoded, size, fd);
    }
    if (c != Container::Jpeg && c != Container::Tiff) {
        r.error = "the container holds no metadata";
        return r;
    }
    if (c == Container::Tiff && tiffSkeleton && !tiffSkeleton->empty()) {
        // Nothing is written to fd unless the splice can be made.
        auto skeleton = AddMetadata(fromPath, tiffSkeleton->data(), tiffSkeleton->size(), c, nullptr, &r.error);
        if (!skeleton.get()) return r;
        Exiv2::BasicIo& io = skeleton->io();
        const size_t n = io.size();
        const Exiv2::byte* bytes = n > 0 ? io.mmap() : nullptr;
        if (bytes) {
            r = WriteSpliced(bytes, n, encoded, size, encodedFd, fd);
            if (r.outcome != CarryOutcome::NotCarried) return r;
        }
    }
    if (c == Container::Jpeg) {
        // Nothing is written to fd unless the splice can be made.
        r = WriteJpegSpliced(fromPath, encoded, size, jpegThumbnail, encodedFd, fd);
        if (r.outcome != CarryOutcome::NotCarried) return r;
    }
    auto to = AddMetadata(fromPath, encoded, size, c, jpegThumbnail, &r.error);
    if (!to.get()) return r;  // nothing has gone to fd
    Exiv2::BasicIo& io = to->io();
    const size_t n = io.size();
    const Exiv2::byte* bytes = n > 0 ? io.mmap() : nullptr;
    if (!bytes) return WriteOutcome(false);
    return WriteOutcome(platform::WriteAll(fd, bytes, n));
}

}  // namespace

CarryResult WriteJpegHeadWithMetadata(const std::string& fromPath, const uint8_t* encoded, size_t size,
                                      const std::vector<uint8_t>* thumbnail, int fd, size_t* tablesAt) {
    return NoMemoryAsOutcome([&] { return HeadWithMetadata(fromPath, encoded, size, thumbnail, fd, tablesAt); });
}

CarryResult WriteWithMetadata(const std::string& fromPath, const uint8_t* encoded, size_t size, Container c,
                              const std::vector<uint8_t>* jpegThumbnail, int fd,
                              const std::vector<uint8_t>* tiffSkeleton, int encodedFd) {
    return NoMemoryAsOutcome(
        [&] { return WithMetadata(fromPath, encoded, size, c, jpegThumbnail, fd, tiffSkeleton, encodedFd); });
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
    int writeError = 0;
    if (detail::EncodeJpeg(fd, f, o, &writeError) == Status::Ok) {
        const off_t n = lseek(fd, 0, SEEK_END);
        if (n > 0) {
            out.resize(size_t(n));
            if (pread(fd, out.data(), out.size(), 0) != n) out.clear();
        }
    }
    ::close(fd);
    return out;
}

namespace detail {

CarryResult WriteOutcome(bool ok) {
    CarryResult r;
    r.outcome = ok ? CarryOutcome::Written : CarryOutcome::WriteFailed;
    if (!ok) {
        r.systemError = errno;
        r.error = std::strerror(r.systemError);
    }
    return r;
}

}  // namespace detail

}  // namespace imaging

#pragma GCC diagnostic pop
