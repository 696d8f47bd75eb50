/*
 * Decides whether an image file can be taken in, and decodes its frame 0 into separate sample
 * planes. ReadImageInfo judges the opened file by its header facts and metadata, and its
 * LoadResult leads through the key functions to the text for the user. Decoding opens the file
 * anew: OpenForDecode picks a target format, AllocatePlanes provides the memory, and
 * DecodeToPlanes pulls rows in that format and takes them apart. MemoryNeed serves both paths, so
 * the size that is judged and the size that is allocated follow one formula. Between calls nothing
 * is kept but the cached processor test and a constant shuffle table.
 */
#include "IPMHost/ImageReading.h"

#include "preview/FilterObject.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#include <immintrin.h>

using imaging::PixelFormat;
using imaging::Status;

const char* LoadResultMessageKey(LoadResult r) {
    switch (r) {
    case LoadAdded: return "";
    case LoadGeneral: return "@IPMHost.WarningsErrors.LoadFailed.General";
    case LoadMemory: return "@IPMHost.WarningsErrors.LoadFailed.Memory";
    case LoadAccess: return "@IPMHost.WarningsErrors.LoadFailed.Access";
    case LoadFileFormat: return "@IPMHost.WarningsErrors.LoadFailed.FileFormat";
    case LoadColorMode: return "@IPMHost.WarningsErrors.LoadFailed.ColorMode";
    case LoadNoImagingComponent: return "@IPMHost.WarningsErrors.LoadFailed.NoWIC";
    case LoadTransparency: return "@IPMHost.WarningsErrors.LoadFailed.Transparency";
    // The reasons from LoadPages on end here and get the general sentence; LoadResultReasonKey is
    // where they differ.
    default: break;
    }
    return "@IPMHost.WarningsErrors.LoadFailed.General";
}

// There is no default case, so a compiler that checks switches over enums can point out a reason
// added without its key. A number outside the enum falls through to the general reason.
const char* LoadResultReasonKey(LoadResult r) {
    switch (r) {
    case LoadAdded: return "";
    case LoadGeneral: return "@IPMHost.WarningsErrors.Reason.General";
    case LoadMemory: return "@IPMHost.WarningsErrors.Reason.Memory";
    case LoadAccess: return "@IPMHost.WarningsErrors.Reason.Access";
    case LoadFileFormat: return "@IPMHost.WarningsErrors.Reason.FileFormat";
    case LoadColorMode: return "@IPMHost.WarningsErrors.Reason.ColorMode";
    case LoadNoImagingComponent: return "@IPMHost.WarningsErrors.Reason.NoImagingComponent";
    case LoadTransparency: return "@IPMHost.WarningsErrors.Reason.Transparency";
    case LoadPages: return "@IPMHost.WarningsErrors.Reason.Pages";
    case LoadCutShort: return "@IPMHost.WarningsErrors.Reason.CutShort";
    case LoadDamaged: return "@IPMHost.WarningsErrors.Reason.Damaged";
    case LoadNoRoom: return "@IPMHost.WarningsErrors.Reason.NoRoom";
    case LoadEmpty: return "@IPMHost.WarningsErrors.Reason.Empty";
    case LoadNotRegular: return "@IPMHost.WarningsErrors.Reason.NotRegular";
    case LoadNoWorkingFolder: return "@IPMHost.WarningsErrors.Reason.NoWorkingFolder";
    case LoadFolder: return "@IPMHost.WarningsErrors.Reason.Folder";
    case LoadSizeLimit: return "@IPMHost.WarningsErrors.Reason.SizeLimit";
    case LoadNoWorkingFolderUnderLimit: return "@IPMHost.WarningsErrors.Reason.NoWorkingFolderUnderLimit";
    }
    return "@IPMHost.WarningsErrors.Reason.General";
}

// The code must be a failure, so 0 becomes LoadGeneral like any number out of range: 17 is kept,
// 18 is not. The upper bound names the last enumerator and has to move when a reason is appended.
LoadResult KnownLoadFailure(int code) {
    return code > LoadAdded && code <= LoadNoWorkingFolderUnderLimit ? LoadResult(code) : LoadGeneral;
}

// LoadTransparency and LoadPages do not come from here: they are judgements ReadImageInfo makes
// about a file that opened well.
LoadResult LoadResultFromStatus(Status s) {
    switch (s) {
    case Status::Ok: return LoadAdded;
    case Status::ImageSizeOutOfRange:
    case Status::OutOfMemory: return LoadMemory;
    case Status::AccessDenied: return LoadAccess;
    // Bytes that are no image at all are told as an unsupported format: the colour-mode
    // message would send the user looking for a setting the file doesn't have.
    case Status::ComponentNotFound:
    case Status::UnknownImageFormat: return LoadFileFormat;
    case Status::UnsupportedPixelFormat: return LoadColorMode;
    case Status::NoComponent: return LoadNoImagingComponent;
    case Status::StreamRead: return LoadCutShort;
    case Status::CorruptData: return LoadDamaged;
    default: return LoadGeneral;
    }
}

namespace {

// A TIFF compression value from a metadata answer: numbers as they are, text parsed
// (0 when it is no number), anything else 0.
long CompressionFrom(const imaging::MetaValue& v) {
    auto parse = [](const std::string& s) {
        char* end = nullptr;
        const long n = std::strtol(s.c_str(), &end, 10);
        // strtol leaves end at the start when it found no digits. Text after a number is ignored,
        // so "7 x" gives 7.
        return end != s.c_str() ? n : 0L;
    };
    if (const auto* n = std::get_if<uint16_t>(&v)) return *n;
    if (const auto* s = std::get_if<std::string>(&v)) return parse(*s);
    if (const auto* w = std::get_if<std::u16string>(&v)) {
        std::string narrow;
        // Replacing what is not ASCII keeps a cut-down character from passing as a digit: U+0137
        // narrowed to its low byte would read as '7'. The '?' ends the number instead.
        for (char16_t c : *w) narrow.push_back(c < 128 ? char(c) : '?');
        return parse(narrow);
    }
    return 0;
}

std::string Trim(std::string s) {
    // isspace is undefined for negative values, which a plain char above 127 may be, hence the
    // unsigned parameter and the casts.
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && space(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

}  // namespace

LoadResult ReadImageInfo(const imaging::ImagingFactory* factory, const std::string& path, int* width, int* height,
                         int* bytesPerSample, int* channelCount, bool* hasTransparency, int* isoSpeed,
                         std::string* cameraModel, std::vector<uint8_t>* colorProfile, std::string* message,
                         imaging::ProfileLoss* lostProfile) {
    // Both are reset before anything can fail, so a caller reusing its variables does not take the
    // previous image's profile for this one's. The size and format arguments are written only once
    // the file has opened.
    if (colorProfile) colorProfile->clear();
    if (lostProfile) *lostProfile = imaging::ProfileLoss::None;
    if (!factory) {
        if (message) *message = imaging::StatusText(Status::NoComponent);
        return LoadNoImagingComponent;
    }
    std::unique_ptr<imaging::Decoder> d;
    if (const Status s = factory->CreateDecoderFromFilename(path, &d); s != Status::Ok) {
        if (message) *message = imaging::StatusText(s);
        return LoadResultFromStatus(s);
    }
    const int w = d->Width(), h = d->Height();
    if (width) *width = w;
    if (height) *height = h;
    const imaging::PixelFormatInfo info = imaging::GetPixelFormatInfo(d->GetPixelFormat());
    // A palette image counts as three channels because its decode delivers RGB, the choice
    // OpenForDecode makes too. With 8 bits per pixel that gives 8 / 3 = 2 bits, which still rounds
    // up to 1 byte below.
    const int channels = info.indexed ? 3 : info.channels;
    const int bits = channels > 0 ? info.bitsPerPixel / channels : 0;
    // Rounds up to whole bytes: 48 bits over 3 channels are 16 bits, so 2 bytes. The lower bound
    // of 1 covers a format that reports no channels, where bits is 0.
    const int bytes = std::max(1, (bits + 7) / 8);
    if (bytesPerSample) *bytesPerSample = bytes;
    if (channelCount) *channelCount = channels;
    if (hasTransparency) *hasTransparency = info.transparency;

    LoadResult answer = LoadAdded;
    const imaging::Container c = d->GetContainer();
    const bool tiff = c == imaging::Container::Tiff, jpeg = c == imaging::Container::Jpeg;
    // A TIFF enters even when the caller wants no metadata, since its compression can refuse the
    // image.
    if (isoSpeed || cameraModel || tiff) {
        if (isoSpeed) *isoSpeed = 0;
        if (cameraModel) cameraModel->clear();
        // The same tags sit one level deeper in a JPEG, below its app1 segment. Other containers
        // get no path, so the speed stays 0 and the model empty.
        const char* isoPath = tiff ? "/ifd/exif/{ushort=34855}" : jpeg ? "/app1/ifd/exif/{ushort=34855}" : nullptr;
        const char* modelPath = tiff ? "/ifd/{ushort=272}" : jpeg ? "/app1/ifd/{ushort=272}" : nullptr;
        if (isoSpeed && isoPath)
            if (const auto v = d->QueryMetadata(isoPath))
                if (const auto* n = std::get_if<uint16_t>(&*v)) *isoSpeed = *n;
        if (cameraModel && modelPath)
            if (const auto v = d->QueryMetadata(modelPath))
                if (const auto* s = std::get_if<std::string>(&*v)) *cameraModel = Trim(*s);
        if (tiff) {
            // The tag is asked only when the XMP query has no answer at all. An XMP value that is
            // no number counts as 0 and is not followed by a second query.
            auto v = d->QueryMetadata("/ifd/xmp/tiff:Compression");
            if (!v) v = d->QueryMetadata("/ifd/{ushort=259}");
            const long compression = v ? CompressionFrom(*v) : 0;
            // A missing or unreadable value is 0 and passes, as do 5 and 7; 6 and 8 are refused.
            if (compression == 6 || compression > 7) {
                answer = LoadFileFormat;
                if (message) *message = "TIFF compression " + std::to_string(compression) + " is not supported";
            }
        }
    }
    // Writing the result back keeps frame 0 alone: a file with more pages would lose them.
    if (answer == LoadAdded && d->ExtraPages() > 0) {
        answer = LoadPages;
        if (message) *message = "the file holds " + std::to_string(d->ExtraPages() + 1) + " pages";
    }
    // The host record holds 16-bit coordinates, and the pool size a 32-bit count.
    if (answer == LoadAdded &&
        (w > kMaxImageSide || h > kMaxImageSide || MemoryNeed(w, h, bytes, std::min(channels, 3)) > 0xFFFFFFFFu)) {
        answer = LoadMemory;
        if (message) *message = imaging::StatusText(Status::ImageSizeOutOfRange);
    }
    // The profile is handed over even when the image has been refused above, so its presence says
    // nothing about the answer.
    if (colorProfile) {
        auto profiles = d->ColorContexts();
        if (!profiles.empty()) *colorProfile = std::move(profiles[0]);
    }
    if (lostProfile) *lostProfile = d->LostProfile();
    // Not tied to the answer so far, unlike the checks above: transparency replaces an earlier
    // refusal and its message. A file with two pages and an alpha channel is told as
    // LoadTransparency.
    if (info.transparency) {
        answer = LoadTransparency;
        if (message) *message = "the image has an alpha channel";
    }
    return answer;
}

// For 100 x 10 pixels of 1 byte in 3 planes, a row of 100 pads to 112, so the need is 112 * 10 * 3
// + 15 = 3375. An empty size leaves just the alignment reserve.
uint64_t MemoryNeed(int width, int height, int bytesPerSample, int planes) {
    if (width <= 0 || height <= 0) return 15;
    const uint64_t row = (uint64_t(width) * uint64_t(bytesPerSample) + 15) / 16 * 16;
    return row * uint64_t(height) * uint64_t(planes) + 15;
}

LoadResult ReserveWorkingCopy(platform::WorkingCopyFolder& folder, const std::string& imagePath, int pid,
                              int imageCount, std::string* workingCopyPath) {
    const size_t slash = imagePath.rfind('/');
    const std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // The folder is cut off first, so a dot in a folder's name is not taken for an extension.
    // "a.tar.gz" gives ".gz", while a name whose only dot leads it, such as ".photo", gives none.
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    std::string message;
    return folder.Reserve(pid, imageCount, ext, workingCopyPath, &message) ? LoadAdded : LoadGeneral;
}

// Resetting the buffer first frees what it held, so the old and the new planes do not occupy
// memory together. The new samples are not initialized: their content is undefined until a decode
// writes them.
bool AllocatePlanes(int width, int height, int planes, int bytesPerSample, PlaneBuffer* out) {
    *out = PlaneBuffer();
    if (width <= 0 || height <= 0 || planes <= 0) return false;
    const uint64_t need = MemoryNeed(width, height, bytesPerSample, planes);
    // Keeps the cast to size_t below from cutting the number where size_t is narrower than 64
    // bits.
    if (need > uint64_t(SIZE_MAX) / 2) return false;
    std::unique_ptr<uint8_t[]> mem(new (std::nothrow) uint8_t[size_t(need)]);
    if (!mem) return false;
    // Planes of a photograph span tens of megabytes: in 2 MB pages the decode that first
    // writes them takes a few dozen page faults instead of tens of thousands.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    // The start is rounded up and the end down, so the advice covers whole 2 MB pages inside this
    // allocation and leaves neighbouring memory alone. A 5 MB block starting at 3 MB is advised
    // from 4 to 8 MB. A block that holds no whole page gives to <= from and is skipped.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(mem.get()) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(mem.get()) + size_t(need)) & ~(kHuge - 1);
    if (to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) {
        // Without huge pages the planes work the same, only their first touch costs more.
    }
    const uintptr_t addr = reinterpret_cast<uintptr_t>(mem.get());
    // Moves up to the next multiple of 16: a remainder of 8 adds 8, and the outer modulo turns 16
    // into 0 for an address already aligned. The shift is at most 15, which is what MemoryNeed
    // adds.
    out->data = mem.get() + ((16 - addr % 16) % 16);
    // Must stay the same padding as in MemoryNeed, or the last plane would run past the
    // allocation.
    out->rowBytes = size_t((uint64_t(width) * uint64_t(bytesPerSample) + 15) / 16 * 16);
    out->planeBytes = out->rowBytes * size_t(height);
    // Moving the owner does not move the memory, so data stays valid for as long as allocation
    // lives.
    out->allocation = std::move(mem);
    return true;
}

int ImageModeOf(int channelCount, int bytesPerSample) {
    return ImageModeFor(channelCount == 1 ? kSpaceGrey : kSpaceRGB, bytesPerSample);
}

// The two out arguments are written only on success. Nothing is refused here for pages, size or
// transparency; that is ReadImageInfo's part.
Status OpenForDecode(const imaging::ImagingFactory& factory, const std::string& path,
                     std::unique_ptr<imaging::Decoder>* decoder, DecodeLayout* layout) {
    std::unique_ptr<imaging::Decoder> d;
    if (const Status s = factory.CreateDecoderFromFilename(path, &d); s != Status::Ok) return s;
    const imaging::PixelFormatInfo info = imaging::GetPixelFormatInfo(d->GetPixelFormat());
    DecodeLayout l;
    l.width = d->Width();
    l.height = d->Height();
    // Anything but a single plain channel is delivered as RGB, so grey with alpha (two channels)
    // becomes three colour planes plus transparency.
    l.channelCount = info.indexed || info.channels != 1 ? 3 : 1;
    l.bytesPerSample = info.channels > 0 && info.bitsPerPixel / info.channels > 8 ? 2 : 1;
    l.transparency = info.transparency;
    if (l.bytesPerSample == 1)
        l.target = l.channelCount == 1 ? PixelFormat::Gray8 : l.transparency ? PixelFormat::Bgra32 : PixelFormat::Rgb24;
    else
        l.target = l.channelCount == 1 ? PixelFormat::Gray16 : l.transparency ? PixelFormat::Rgba64 : PixelFormat::Rgb48;
    *layout = l;
    *decoder = std::move(d);
    return Status::Ok;
}

void SplitRgbPlain(const uint8_t* px, int bytes, int n, uint8_t* r, uint8_t* g, uint8_t* b) {
    if (bytes == 1) {
        for (int x = 0; x < n; ++x) {
            r[x] = px[3 * x];
            g[x] = px[3 * x + 1];
            b[x] = px[3 * x + 2];
        }
        return;
    }
    // memcpy moves each 2-byte sample without asking for 2-byte alignment and keeps its byte
    // order.
    for (int x = 0; x < n; ++x) {
        std::memcpy(r + 2 * x, px + 6 * x, 2);
        std::memcpy(g + 2 * x, px + 6 * x + 2, 2);
        std::memcpy(b + 2 * x, px + 6 * x + 4, 2);
    }
}

namespace {

// Shuffle masks that gather plane c's bytes from the three 16-byte loads of a 48-byte
// block of e-byte samples; 0x80 clears a byte another load fills.
struct SplitMasks {
    alignas(16) uint8_t m[2][3][3][16];  // [e - 1][plane][load][byte]
    constexpr SplitMasks() : m{} {
        for (int e = 1; e <= 2; ++e)
            for (int c = 0; c < 3; ++c)
                for (int v = 0; v < 3; ++v)
                    for (int j = 0; j < 16; ++j) {
                        // Where byte j of the plane's output lies in the 48-byte block. For e = 2
                        // and c = 1, byte 5 belongs to pixel 2: (2 * 3 + 1) * 2 + 1 = 15, the last
                        // byte of load 0. Byte 6 gives 20, byte 4 of load 1.
                        const int pos = (j / e * 3 + c) * e + j % e;
                        m[e - 1][c][v][j] = uint8_t(pos / 16 == v ? pos % 16 : 0x80);
                    }
    }
};
constexpr SplitMasks kSplitMasks;

}  // namespace

// The attribute allows SSSE3 instructions in this function alone, so the rest of the program does
// not depend on them. Call it only when HaveSsse3 says yes.
__attribute__((target("ssse3"))) void SplitRgbSsse3(const uint8_t* px, int bytes, int n, uint8_t* r, uint8_t* g,
                                                    uint8_t* b) {
    const int perBlock = 16 / bytes;  // pixels in one 48-byte block
    const auto& m = kSplitMasks.m[bytes - 1];
    __m128i mask[3][3];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 3; ++v) mask[c][v] = _mm_load_si128(reinterpret_cast<const __m128i*>(m[c][v]));
    uint8_t* out[3] = {r, g, b};
    int x = 0;
    // A block is taken only when all its pixels exist, so the loads do not read past the row and
    // the stores do not write past n samples.
    for (; x + perBlock <= n; x += perBlock) {
        const uint8_t* p = px + size_t(x) * 3 * size_t(bytes);
        const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i in2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        for (int c = 0; c < 3; ++c) {
            // Each output byte comes from exactly one load and is zero in the other two shuffles,
            // so OR puts the plane together.
            const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in0, mask[c][0]), _mm_shuffle_epi8(in1, mask[c][1])),
                                           _mm_shuffle_epi8(in2, mask[c][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[c] + size_t(x) * size_t(bytes)), v);
        }
    }
    // The leftover pixels go through the plain loop. With n = 20 and 1-byte samples, one block
    // covers 16, and the last 4 start at byte 48 of the row and byte 16 of each plane.
    const size_t done = size_t(x) * size_t(bytes);
    SplitRgbPlain(px + 3 * done, bytes, n - x, r + done, g + done, b + done);
}

// The processor is asked once, at the first call; initialization of a local static is thread-safe.
bool HaveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// The layout must be the one OpenForDecode gave for this decoder, since it sizes the row buffer.
// The data must have room for every sample of the target, a fourth plane included when there is
// transparency. On a failure midway the rows already split stay in the planes.
Status DecodeToPlanes(imaging::Decoder& decoder, const DecodeLayout& l, const DecodeArea& area, uint8_t* data,
                      size_t rowBytes, size_t planeBytes, std::atomic<double>* progress) {
    if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 || area.x + area.width > l.width ||
        area.y + area.height > l.height || !data)
        return Status::InvalidArgument;
    std::unique_ptr<imaging::RowReader> rows;
    if (const Status s = decoder.OpenRows(l.target, &rows); s != Status::Ok) return s;
    // Rows come in order from the top, so those above the area are passed over first. Those below
    // it are not requested.
    if (const Status s = rows->Skip(area.y); s != Status::Ok) return s;
    const int n = imaging::TargetSamplesPerPixel(l.target), b = l.bytesPerSample;
    // The 32-bit form stores B, G, R, A: its bytes go to planes 2, 1, 0, 3.
    int plane[4] = {0, 1, 2, 3};
    if (l.target == PixelFormat::Bgra32) plane[0] = 2, plane[2] = 0;
    const bool ssse3 = HaveSsse3();
    // One row buffer, warm in the cache: the decoder writes a row, the planes take it apart.
    std::vector<uint8_t> row(size_t(l.width) * size_t(n) * size_t(b));
    for (int i = 0; i < area.height; ++i) {
        // Stored before the row is read: four rows give 0, 0.25, 0.5 and 0.75, and 1 is not
        // reached. Relaxed order is enough for a number that announces no other data.
        if (progress) progress->store(double(i) / area.height, std::memory_order_relaxed);
        if (const Status s = rows->ReadRow(row.data()); s != Status::Ok) return s;
        // The reader delivers full image rows; the area's left edge is applied only here, and its
        // width in the copies below.
        const uint8_t* px = row.data() + size_t(area.x) * size_t(n) * size_t(b);
        auto dst = [&](int c) { return data + size_t(plane[c]) * planeBytes + size_t(i) * rowBytes; };
        if (n == 1) {
            std::memcpy(dst(0), px, size_t(area.width) * size_t(b));
        } else if (n == 3) {
            (ssse3 ? SplitRgbSsse3 : SplitRgbPlain)(px, b, area.width, dst(0), dst(1), dst(2));
        } else {
            // One pass per plane, the way of the targets with transparency. The colour order is
            // settled in dst, so this loop is the same for Bgra32 and Rgba64.
            for (int c = 0; c < n; ++c) {
                uint8_t* d = dst(c);
                if (b == 1) {
                    for (int x = 0; x < area.width; ++x) d[x] = px[size_t(x) * size_t(n) + size_t(c)];
                } else {
                    for (int x = 0; x < area.width; ++x)
                        std::memcpy(d + 2 * size_t(x), px + 2 * (size_t(x) * size_t(n) + size_t(c)), 2);
                }
            }
        }
    }
    return Status::Ok;
}
