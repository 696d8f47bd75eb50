#include "platform/Imaging.h"

#include "platform/ImagingInternal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

const char* StatusText(Status s) {
    switch (s) {
    case Status::Ok: return "ok";
    case Status::NoComponent: return "the imaging component is not available";
    case Status::UnknownImageFormat: return "the file holds no image format this program knows";
    case Status::ComponentNotFound: return "the file's image format is not supported";
    case Status::UnsupportedPixelFormat: return "the image's pixel format is not supported";
    case Status::ImageSizeOutOfRange: return "the image is too large";
    case Status::OutOfMemory: return "not enough memory";
    case Status::AccessDenied: return "the file does not exist or cannot be read";
    case Status::StreamRead: return "the file ends before the image does";
    case Status::CorruptData: return "the image data is damaged";
    case Status::WriteFailed: return "the file could not be written";
    case Status::InvalidArgument: return "invalid argument";
    }
    return "unknown status";
}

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

const char* PixelFormatName(PixelFormat f) {
    switch (f) {
    case PixelFormat::Undefined: return "Undefined";
    case PixelFormat::BlackWhite: return "BlackWhite";
    case PixelFormat::Gray2: return "2bppGray";
    case PixelFormat::Gray4: return "4bppGray";
    case PixelFormat::Gray8: return "8bppGray";
    case PixelFormat::Gray16: return "16bppGray";
    case PixelFormat::Indexed1: return "1bppIndexed";
    case PixelFormat::Indexed2: return "2bppIndexed";
    case PixelFormat::Indexed4: return "4bppIndexed";
    case PixelFormat::Indexed8: return "8bppIndexed";
    case PixelFormat::Bgr555: return "16bppBGR555";
    case PixelFormat::Bgr565: return "16bppBGR565";
    case PixelFormat::Rgb24: return "24bppRGB";
    case PixelFormat::Bgr24: return "24bppBGR";
    case PixelFormat::Bgr32: return "32bppBGR";
    case PixelFormat::Rgb48: return "48bppRGB";
    case PixelFormat::Bgra32: return "32bppBGRA";
    case PixelFormat::Rgba64: return "64bppRGBA";
    case PixelFormat::Cmyk32: return "32bppCMYK";
    case PixelFormat::Cmyk64: return "64bppCMYK";
    }
    return "?";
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

PixelFormat AcceptedFormat(Container c, PixelFormat requested) {
    switch (c) {
    case Container::Jpeg:  // baseline JPEG holds 8-bit samples only
        if (requested == PixelFormat::Gray16) return PixelFormat::Gray8;
        if (requested == PixelFormat::Rgb48) return PixelFormat::Rgb24;
        return requested;
    case Container::Bmp:  // 8-bit grey goes through a grey-ramp palette; no 16-bit samples
        if (requested == PixelFormat::Gray8 || requested == PixelFormat::Gray16 || requested == PixelFormat::Indexed8)
            return PixelFormat::Indexed8;
        return PixelFormat::Rgb24;
    case Container::Png:
    case Container::Tiff: return requested;
    case Container::Unknown: break;
    }
    return PixelFormat::Undefined;
}

Container SniffContainer(const uint8_t* h, size_t n, bool* knownButUnsupported) {
    auto starts = [&](const char* magic, size_t len, size_t at = 0) {
        return n >= at + len && std::memcmp(h + at, magic, len) == 0;
    };
    *knownButUnsupported = false;
    if (starts("\xFF\xD8\xFF", 3)) return Container::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8)) return Container::Png;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Container::Tiff;
    if (starts("BM", 2) && n >= 26) return Container::Bmp;
    // Containers that exist but are not read here: GIF, WebP, JPEG XR, ICO, JPEG 2000,
    // HEIF/AVIF, DDS, Photoshop.
    if (starts("GIF87a", 6) || starts("GIF89a", 6) || (starts("RIFF", 4) && starts("WEBP", 4, 8)) ||
        starts("II\xBC", 3) || starts("\0\0\1\0", 4) || starts("\0\0\0\x0CjP  ", 8) ||
        starts("ftyp", 4, 4) || starts("DDS ", 4) || starts("8BPS", 4))
        *knownButUnsupported = true;
    return Container::Unknown;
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

bool WriteAll(int fd, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

Status CodecDecoder::CheckSize(const DecodeLimits& lim) const {
    if (width_ <= 0 || height_ <= 0) return Status::CorruptData;
    if (width_ > lim.maxSide || height_ > lim.maxSide || uint64_t(width_) * uint64_t(height_) > lim.maxPixels)
        return Status::ImageSizeOutOfRange;
    return Status::Ok;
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

}  // namespace detail

namespace {

Status OpenFromSource(std::shared_ptr<detail::ByteSource> src, const DecodeLimits& lim,
                      std::unique_ptr<Decoder>* out) {
    uint8_t head[32] = {};
    const long long n = src->Read(0, head, sizeof head);
    if (n < 0) return Status::StreamRead;
    bool known = false;
    try {
        switch (SniffContainer(head, size_t(n), &known)) {
        case Container::Jpeg: return detail::OpenJpeg(std::move(src), lim, out);
        case Container::Png: return detail::OpenPng(std::move(src), lim, out);
        case Container::Tiff: return detail::OpenTiff(std::move(src), lim, out);
        case Container::Bmp: return detail::OpenBmp(std::move(src), lim, out);
        case Container::Unknown: break;
        }
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    return known ? Status::ComponentNotFound : Status::UnknownImageFormat;
}

}  // namespace

Status ImagingFactory::CreateDecoderFromFilename(const std::string& path, std::unique_ptr<Decoder>* out) const {
    std::shared_ptr<detail::ByteSource> src;
    if (const Status s = detail::ByteSource::OpenFile(path, &src); s != Status::Ok) return s;
    std::unique_ptr<Decoder> d;
    const Status s = OpenFromSource(std::move(src), limits_, &d);
    if (s != Status::Ok) return s;
    static_cast<detail::CodecDecoder*>(d.get())->SetPath(path);
    *out = std::move(d);
    return Status::Ok;
}

Status ImagingFactory::CreateDecoderFromMemory(const uint8_t* data, size_t size, std::unique_ptr<Decoder>* out) const {
    return OpenFromSource(detail::ByteSource::FromMemory(data, size), limits_, out);
}

Status ImagingFactory::Encode(Container c, int fd, const FrameToEncode& f, const EncoderOptions& o) const {
    if (f.width <= 0 || f.height <= 0 || !f.row || AcceptedFormat(c, f.format) != f.format)
        return Status::InvalidArgument;
    try {
        switch (c) {
        case Container::Jpeg: return detail::EncodeJpeg(fd, f, o);
        case Container::Png: return detail::EncodePng(fd, f, o);
        case Container::Tiff: return detail::EncodeTiff(fd, f, o);
        case Container::Bmp: return detail::EncodeBmp(fd, f, o);
        case Container::Unknown: break;
        }
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    return Status::ComponentNotFound;
}

namespace {

// Catmull-Rom, widened by the reduction factor so every source pixel contributes.
double Cubic(double x) {
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

struct Tap {
    int first;
    std::vector<double> w;
};

std::vector<Tap> Taps(int src, int dst) {
    std::vector<Tap> taps(static_cast<size_t>(dst));
    const double scale = double(src) / dst;
    const double support = 2 * std::max(1.0, scale);
    for (int i = 0; i < dst; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int lo = int(std::floor(centre - support)) + 1, hi = int(std::floor(centre + support));
        Tap& t = taps[size_t(i)];
        t.first = lo;
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            const double w = Cubic((s - centre) / std::max(1.0, scale));
            t.w.push_back(w);
            sum += w;
        }
        for (double& w : t.w) w /= sum;
    }
    return taps;
}

}  // namespace

std::vector<uint8_t> ScaleCubic(const uint8_t* pixels, size_t stride, int width, int height, int channels,
                                int newWidth, int newHeight) {
    const auto tx = Taps(width, newWidth), ty = Taps(height, newHeight);
    // Horizontal pass into doubles, then vertical into bytes; edges repeat.
    std::vector<double> mid(size_t(newWidth) * size_t(height) * size_t(channels));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * stride;
        for (int x = 0; x < newWidth; ++x) {
            const Tap& t = tx[size_t(x)];
            for (int c = 0; c < channels; ++c) {
                double acc = 0;
                for (size_t k = 0; k < t.w.size(); ++k) {
                    const int sx = std::clamp(t.first + int(k), 0, width - 1);
                    acc += t.w[k] * row[size_t(sx) * size_t(channels) + size_t(c)];
                }
                mid[(size_t(y) * size_t(newWidth) + size_t(x)) * size_t(channels) + size_t(c)] = acc;
            }
        }
    }
    std::vector<uint8_t> out(size_t(newWidth) * size_t(newHeight) * size_t(channels));
    for (int y = 0; y < newHeight; ++y) {
        const Tap& t = ty[size_t(y)];
        for (int x = 0; x < newWidth * channels; ++x) {
            double acc = 0;
            for (size_t k = 0; k < t.w.size(); ++k) {
                const int sy = std::clamp(t.first + int(k), 0, height - 1);
                acc += t.w[k] * mid[size_t(sy) * size_t(newWidth) * size_t(channels) + size_t(x)];
            }
            out[size_t(y) * size_t(newWidth) * size_t(channels) + size_t(x)] =
                uint8_t(std::clamp(std::lround(acc), 0L, 255L));
        }
    }
    return out;
}

std::vector<uint8_t> MakeThumbnail(const uint8_t* pixels, size_t stride, int width, int height, int channels,
                                   int bytesPerSample, int maxSide, int* thumbWidth, int* thumbHeight) {
    const double s = std::min(1.0, double(maxSide) / std::max(width, height));
    const int tw = std::max(1, int(width * s)), th = std::max(1, int(height * s));
    // Average whole blocks first, down to no less than twice the thumbnail, so the cubic
    // pass stays short; 16-bit samples become 8-bit here.
    const int f = std::max(1, std::min(width / (2 * tw), height / (2 * th)));
    const int bw = width / f, bh = height / f;
    std::vector<uint8_t> box(size_t(bw) * size_t(bh) * size_t(channels));
    std::vector<uint32_t> acc(size_t(bw) * size_t(channels));
    for (int by = 0; by < bh; ++by) {
        std::fill(acc.begin(), acc.end(), 0u);
        for (int y = by * f; y < (by + 1) * f; ++y) {
            const uint8_t* row = pixels + size_t(y) * stride;
            for (int x = 0; x < bw * f; ++x)
                for (int c = 0; c < channels; ++c) {
                    const size_t i = size_t(x) * size_t(channels) + size_t(c);
                    const uint32_t v = bytesPerSample == 2 ? (detail::Load16(row + 2 * i) * 255u + 32767) / 65535 : row[i];
                    acc[size_t(x / f) * size_t(channels) + size_t(c)] += v;
                }
        }
        const uint32_t n = uint32_t(f) * uint32_t(f);
        for (size_t i = 0; i < acc.size(); ++i) box[size_t(by) * acc.size() + i] = uint8_t((acc[i] + n / 2) / n);
    }
    *thumbWidth = tw;
    *thumbHeight = th;
    return ScaleCubic(box.data(), size_t(bw) * size_t(channels), bw, bh, channels, tw, th);
}

}  // namespace imaging
