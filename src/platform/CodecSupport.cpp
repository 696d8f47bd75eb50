#include "platform/CodecSupport.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <lcms2.h>

namespace imaging {

PixelFormatInfo GetPixelFormatInfo(PixelFormat f) {
    switch (f) {
    case PixelFormat::Undefined: return {};
    case PixelFormat::BlackWhite: return {1, 1, false, false};
    case PixelFormat::Gray2: return {2, 1, false, false};
    case PixelFormat::Gray4: return {4, 1, false, false};
    case PixelFormat::Gray8: return {8, 1, false, false};
    case PixelFormat::Gray16: return {16, 1, false, false};
    case PixelFormat::Indexed1: return {1, 1, false, true};
    case PixelFormat::Indexed2: return {2, 1, false, true};
    case PixelFormat::Indexed4: return {4, 1, false, true};
    case PixelFormat::Indexed8: return {8, 1, false, true};
    case PixelFormat::Bgr555: return {16, 3, false, false};
    case PixelFormat::Bgr565: return {16, 3, false, false};
    case PixelFormat::Rgb24: return {24, 3, false, false};
    case PixelFormat::Bgr24: return {24, 3, false, false};
    case PixelFormat::Bgr32: return {32, 4, false, false};  // the fourth byte is unused
    case PixelFormat::Rgb48: return {48, 3, false, false};
    case PixelFormat::Bgra32: return {32, 4, true, false};
    case PixelFormat::Rgba64: return {64, 4, true, false};
    case PixelFormat::Cmyk32: return {32, 4, false, false};
    case PixelFormat::Cmyk64: return {64, 4, false, false};
    }
    return {};
}

int TargetBytesPerSample(PixelFormat t) {
    return (t == PixelFormat::Gray16 || t == PixelFormat::Rgb48 || t == PixelFormat::Rgba64) ? 2 : 1;
}

int TargetSamplesPerPixel(PixelFormat t) {
    switch (t) {
    case PixelFormat::Gray8:
    case PixelFormat::Gray16: return 1;
    case PixelFormat::Rgb24:
    case PixelFormat::Rgb48: return 3;
    case PixelFormat::Bgra32:
    case PixelFormat::Rgba64: return 4;
    default: return 0;
    }
}

namespace {

bool IsTarget(PixelFormat f) { return TargetSamplesPerPixel(f) != 0; }

// Canonical sample order of a target: grey, R G B, or R G B A (the 32-bit form stores
// B G R A in memory).
void SampleOrder(PixelFormat f, int order[4]) {
    if (f == PixelFormat::Bgra32) {
        order[0] = 2, order[1] = 1, order[2] = 0, order[3] = 3;
    } else {
        for (int i = 0; i < 4; ++i) order[i] = i;
    }
}

}  // namespace

void ConvertRow(PixelFormat from, const uint8_t* in, PixelFormat to, uint8_t* out, int width) {
    using detail::Load16;
    using detail::Store16;
    if (from == to) {
        std::memcpy(out, in, size_t(width) * TargetSamplesPerPixel(to) * TargetBytesPerSample(to));
        return;
    }
    const int inN = TargetSamplesPerPixel(from), outN = TargetSamplesPerPixel(to);
    const bool in16 = TargetBytesPerSample(from) == 2, out16 = TargetBytesPerSample(to) == 2;
    int inOrder[4], outOrder[4];
    SampleOrder(from, inOrder);
    SampleOrder(to, outOrder);
    for (int x = 0; x < width; ++x) {
        // Read into 16-bit canonical R, G, B, A.
        uint32_t c[4];
        for (int i = 0; i < inN; ++i) {
            const int pos = x * inN + inOrder[i];
            c[i] = in16 ? Load16(in + 2 * pos) : in[pos] * 257u;
        }
        if (inN == 1) c[1] = c[2] = c[0];
        if (inN != 4) c[3] = 65535;
        if (outN == 1) c[0] = (c[0] * 299 + c[1] * 587 + c[2] * 114 + 500) / 1000;
        for (int i = 0; i < outN; ++i) {
            const int pos = x * outN + outOrder[i];
            if (out16)
                Store16(out + 2 * pos, uint16_t(c[i]));
            else
                out[pos] = uint8_t((c[i] * 255 + 32767) / 65535);
        }
    }
}

namespace detail {

Status ByteSource::OpenFile(const std::string& path, std::shared_ptr<ByteSource>* out) {
    // Non-blocking, so that a pipe under an image's name cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENOMEM ? Status::OutOfMemory : Status::AccessDenied;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // a directory or a device is no image file
        ::close(fd);
        return Status::AccessDenied;
    }
    auto s = std::shared_ptr<ByteSource>(new ByteSource);
    s->fd_ = fd;
    s->size_ = uint64_t(st.st_size);
    *out = std::move(s);
    return Status::Ok;
}

std::shared_ptr<ByteSource> ByteSource::FromMemory(const uint8_t* data, size_t size) {
    auto s = std::shared_ptr<ByteSource>(new ByteSource);
    s->mem_.assign(data, data + size);
    s->size_ = size;
    return s;
}

ByteSource::~ByteSource() {
    if (fd_ >= 0) ::close(fd_);
}

long long ByteSource::Read(uint64_t offset, void* buf, size_t n) const {
    if (offset >= size_ || n == 0) return 0;
    n = size_t(std::min<uint64_t>(n, size_ - offset));
    if (fd_ < 0) {
        std::memcpy(buf, mem_.data() + offset, n);
        return (long long)n;
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd_, static_cast<uint8_t*>(buf) + done, n - done, off_t(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += size_t(r);
    }
    return (long long)done;
}

Status CodecDecoder::CheckSize(const DecodeLimits& lim) const {
    if (width_ <= 0 || height_ <= 0) return Status::CorruptData;
    if (width_ > lim.maxSide || height_ > lim.maxSide || uint64_t(width_) * uint64_t(height_) > lim.maxPixels)
        return Status::ImageSizeOutOfRange;
    return Status::Ok;
}

void CodecDecoder::KeepOnlyAFittingProfile() {
    if (icc_.empty()) return;
    // The colour space the pixels' profile must have; none is judged for the formats with
    // transparency, which a grey or a colour picture may both arrive in (and which are not
    // written back).
    ProfileKind need = ProfileKind::Invalid;
    switch (format_) {
    case PixelFormat::BlackWhite:
    case PixelFormat::Gray2:
    case PixelFormat::Gray4:
    case PixelFormat::Gray8:
    case PixelFormat::Gray16: need = ProfileKind::Grey; break;
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed2:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8:
    case PixelFormat::Bgr555:
    case PixelFormat::Bgr565:
    case PixelFormat::Rgb24:
    case PixelFormat::Bgr24:
    case PixelFormat::Bgr32:
    case PixelFormat::Rgb48: need = ProfileKind::Rgb; break;
    case PixelFormat::Cmyk32:
    case PixelFormat::Cmyk64: need = ProfileKind::Cmyk; break;
    case PixelFormat::Undefined:
    case PixelFormat::Bgra32:
    case PixelFormat::Rgba64: break;
    }
    const ProfileKind kind = KindOfProfile(icc_[0]);
    if (kind == ProfileKind::Invalid)
        lostProfile_ = ProfileLoss::Damaged;
    else if (need != ProfileKind::Invalid && kind != need)
        lostProfile_ = ProfileLoss::Mismatched;
    else
        return;
    icc_.clear();
}

namespace {

class ConvertingRowReader final : public RowReader {
public:
    ConvertingRowReader(std::unique_ptr<NativeRows> rows, PixelFormat native, PixelFormat target, int width)
        : rows_(std::move(rows)), native_(native), target_(target), width_(width) {
        if (native_ != target_)
            buf_.resize(size_t(width) * TargetSamplesPerPixel(native) * TargetBytesPerSample(native));
    }
    Status ReadRow(uint8_t* out) override {
        if (native_ == target_) return rows_->Next(out);
        const Status s = rows_->Next(buf_.data());
        if (s != Status::Ok) return s;
        ConvertRow(native_, buf_.data(), target_, out, width_);
        return Status::Ok;
    }
    Status Skip(int rows) override {
        if (buf_.empty()) buf_.resize(size_t(width_) * TargetSamplesPerPixel(native_) * TargetBytesPerSample(native_));
        for (int i = 0; i < rows; ++i)
            if (const Status s = rows_->Next(buf_.data()); s != Status::Ok) return s;
        return Status::Ok;
    }

private:
    std::unique_ptr<NativeRows> rows_;
    PixelFormat native_, target_;
    int width_;
    std::vector<uint8_t> buf_;
};

}  // namespace

Status CodecDecoder::OpenRows(PixelFormat target, std::unique_ptr<RowReader>* out) {
    if (!IsTarget(target)) return Status::InvalidArgument;
    std::unique_ptr<NativeRows> rows;
    PixelFormat native = PixelFormat::Undefined;
    try {
        if (const Status s = StartRows(&rows, &native); s != Status::Ok) return s;
        *out = std::make_unique<ConvertingRowReader>(std::move(rows), native, target, width_);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    return Status::Ok;
}



bool ProfileIsWhole(const std::vector<uint8_t>& icc) {
    // lcms2 opens a profile whose header gives another size than it has, reading as far as
    // the smaller, and leaves out a tag outside it: such a profile is cut short or padded,
    // and a writer that trusts its header (exiv2 does) cuts it. These are the checks of a
    // profile's structure that libpng makes before it keeps a PNG's.
    const uint64_t n = icc.size();
    if (n < 132) return false;  // the header and the tag count
    const auto at = [&icc](uint64_t i) {
        return uint32_t(icc[i]) << 24 | uint32_t(icc[i + 1]) << 16 | uint32_t(icc[i + 2]) << 8 | icc[i + 3];
    };
    if (at(0) != n) return false;
    if (icc[8] > 3 && n % 4 != 0) return false;  // from version 4 on, a profile fills whole words
    if (at(36) != 0x61637370) return false;      // "acsp"
    if (at(64) >= 0xFFFF) return false;          // the rendering intent is a 16-bit number
    // The connection space; a device link's field names its output's colours instead.
    const uint32_t pcs = at(20);
    if (at(12) != uint32_t(cmsSigLinkClass) && pcs != uint32_t(cmsSigXYZData) && pcs != uint32_t(cmsSigLabData))
        return false;
    const uint64_t tags = at(128);
    if (132 + 12 * tags > n) return false;
    for (uint64_t t = 0; t < tags; ++t) {
        const uint64_t offset = at(132 + 12 * t + 4), size = at(132 + 12 * t + 8);
        if (offset + size > n) return false;  // in 64 bits: no sum wraps around
    }
    return true;
}

ProfileKind KindOfProfile(const std::vector<uint8_t>& icc) {
    if (!ProfileIsWhole(icc)) return ProfileKind::Invalid;
    cmsHPROFILE p = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (!p) return ProfileKind::Invalid;
    cmsCloseProfile(p);
    // The header's data colour space, read as bytes: a damaged file may hold any value,
    // which lcms2 would hand out as an enumerator that does not exist.
    const uint32_t s = uint32_t(icc[16]) << 24 | uint32_t(icc[17]) << 16 | uint32_t(icc[18]) << 8 | icc[19];
    if (s == uint32_t(cmsSigRgbData)) return ProfileKind::Rgb;
    if (s == uint32_t(cmsSigGrayData)) return ProfileKind::Grey;
    if (s == uint32_t(cmsSigCmykData)) return ProfileKind::Cmyk;
    return ProfileKind::Other;
}

CmykToRgb::CmykToRgb(const std::vector<uint8_t>* cmykProfile, bool sixteenBit, bool inverted)
    : sixteen_(sixteenBit), inverted_(inverted) {
    if (!cmykProfile) return;
    cmsHPROFILE in = cmsOpenProfileFromMem(cmykProfile->data(), cmsUInt32Number(cmykProfile->size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    if (in && out) {
        // Adobe JPEGs store inverted ink values: the _REV formats read them as such.
        const cmsUInt32Number inFmt = sixteen_ ? (inverted_ ? TYPE_CMYK_16_REV : TYPE_CMYK_16)
                                               : (inverted_ ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
        xform_ = cmsCreateTransform(in, inFmt, out, sixteen_ ? TYPE_RGB_16 : TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    }
    if (in) cmsCloseProfile(in);
    if (out) cmsCloseProfile(out);
}

CmykToRgb::~CmykToRgb() {
    if (xform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(xform_));
}

void CmykToRgb::Convert(const uint8_t* in, uint8_t* out, int width) const {
    if (xform_) {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(xform_), in, out, cmsUInt32Number(width));
        return;
    }
    // Without a profile: each colour is what its ink and the black leave of white.
    if (sixteen_) {
        for (int x = 0; x < width; ++x) {
            uint32_t v[4];
            for (int c = 0; c < 4; ++c) {
                const uint32_t s = Load16(in + 2 * (4 * size_t(x) + size_t(c)));
                v[c] = inverted_ ? s : 65535 - s;
            }
            for (int c = 0; c < 3; ++c)
                Store16(out + 2 * (3 * size_t(x) + size_t(c)), uint16_t((v[c] * v[3] + 32767) / 65535));
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        uint32_t v[4];
        for (int c = 0; c < 4; ++c) v[c] = inverted_ ? in[4 * x + c] : 255u - in[4 * x + c];
        for (int c = 0; c < 3; ++c) out[3 * x + c] = uint8_t((v[c] * v[3] + 127) / 255);
    }
}

}  // namespace detail
}  // namespace imaging
