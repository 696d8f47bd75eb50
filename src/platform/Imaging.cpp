/*
 * Gives callers one entry to the codecs. Opening reads the first bytes of a source, picks the
 * container from them and hands the source to that container's opener, and encoding checks the
 * frame before it picks the encoder. The factory methods turn a failed allocation inside a codec
 * into a Status, so that callers deal with return values alone. The second half scales pixels in
 * memory: a thumbnail is first averaged down in whole blocks, then brought to its final size by
 * the cubic filter, which works across the rows first and down the columns after.
 */
#include "platform/Imaging.h"

#include "platform/ImagingInternal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

// The switch has no default, so a compiler's switch warning can point out a Status that has no
// text here; the return after it catches a value outside the enumeration.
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
    case Status::ProfileRefused: return "the colour profile cannot be written";
    case Status::InvalidArgument: return "invalid argument";
    }
    return "unknown status";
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

// Encode also uses this as its test: a format may be encoded only where this function gives it
// back unchanged. Grey rows for a BMP, for instance, must come labelled Indexed8, since Gray8 maps
// to Indexed8 and so does not equal itself here.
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
    // The length is passed along because several signatures hold NUL bytes, at which a string
    // function would stop. The size test comes first, so a short head fails to match and is not
    // read past its end.
    auto starts = [&](const char* magic, size_t len, size_t at = 0) {
        return n >= at + len && std::memcmp(h + at, magic, len) == 0;
    };
    *knownButUnsupported = false;
    if (starts("\xFF\xD8\xFF", 3)) return Container::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8)) return Container::Png;
    // Both byte orders of classic TIFF (version 42, the '*') and of BigTIFF (version 43, the '+').
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Container::Tiff;
    // Two letters are a weak signature, so the head must also have room for the 14-byte file
    // header and the smallest info header, 12 bytes.
    if (starts("BM", 2) && n >= 26) return Container::Bmp;
    // Containers that exist but are not read here: GIF, WebP, JPEG XR, ICO, JPEG 2000,
    // HEIF/AVIF, DDS, Photoshop.
    if (starts("GIF87a", 6) || starts("GIF89a", 6) || (starts("RIFF", 4) && starts("WEBP", 4, 8)) ||
        starts("II\xBC", 3) || starts("\0\0\1\0", 4) || starts("\0\0\0\x0CjP  ", 8) ||
        starts("ftyp", 4, 4) || starts("DDS ", 4) || starts("8BPS", 4))
        *knownButUnsupported = true;
    return Container::Unknown;
}

namespace {

Status OpenFromSource(std::shared_ptr<detail::ByteSource> src, const DecodeLimits& lim,
                      std::unique_ptr<Decoder>* out) {
    // 32 bytes cover every signature the sniffer compares; the longest reach is 12 bytes (RIFF
    // with WEBP at offset 8). A file shorter than that is no read error: its count n bounds the
    // comparisons.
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
    // Reached only when no opener was chosen, so src has not been moved from and nothing was
    // stored in out.
    return known ? Status::ComponentNotFound : Status::UnknownImageFormat;
}

}  // namespace

Status ImagingFactory::CreateDecoderFromFilename(const std::string& path, std::unique_ptr<Decoder>* out) const {
    std::shared_ptr<detail::ByteSource> src;
    if (const Status s = detail::ByteSource::OpenFile(path, &src); s != Status::Ok) return s;
    // The decoder is kept in a local until its path is set, so a failed open leaves the caller's
    // pointer as it was.
    std::unique_ptr<Decoder> d;
    const Status s = OpenFromSource(std::move(src), limits_, &d);
    if (s != Status::Ok) return s;
    // The cast is unchecked: each codec's opener must return an object derived from CodecDecoder.
    static_cast<detail::CodecDecoder*>(d.get())->SetPath(path);
    *out = std::move(d);
    return Status::Ok;
}

Status ImagingFactory::CreateDecoderFromMemory(const uint8_t* data, size_t size, std::unique_ptr<Decoder>* out) const {
    return OpenFromSource(detail::ByteSource::FromMemory(data, size), limits_, out);
}

Status ImagingFactory::Encode(Container c, int fd, const FrameToEncode& f, const EncoderOptions& o,
                              int* writeError) const {
    // The encoders need a place for the error in every case, so a caller that passes null gets
    // this local one.
    int unused = 0;
    if (!writeError) writeError = &unused;
    *writeError = 0;
    if (f.width <= 0 || f.height <= 0 || !f.row || AcceptedFormat(c, f.format) != f.format)
        return Status::InvalidArgument;
    try {
        switch (c) {
        case Container::Jpeg: return detail::EncodeJpeg(fd, f, o, writeError);
        case Container::Png: return detail::EncodePng(fd, f, o, writeError);
        case Container::Tiff: return detail::EncodeTiff(fd, f, o, writeError);
        case Container::Bmp: return detail::EncodeBmp(fd, f, o, writeError);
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
    // The weight is 1 at distance 0 and 0 at 1 and 2, and it is negative in between 1 and 2: 0.5
    // gives 0.5625, 1.5 gives -0.0625. Results can therefore overshoot the range of the input.
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// The weights of one output pixel: w[k] belongs to source position first + k. Positions may lie
// before 0 or past the last pixel, so whoever reads through them must clamp.
struct Tap {
    int first;
    std::vector<double> w;
};

std::vector<Tap> Taps(int src, int dst) {
    std::vector<Tap> taps(static_cast<size_t>(dst));
    const double scale = double(src) / dst;
    const double support = 2 * std::max(1.0, scale);
    for (int i = 0; i < dst; ++i) {
        // Pixel centres are matched, not corners. From 4 pixels to 2, scale is 2 and support 4;
        // output 0 is centred on 0.5 and takes positions -3 to 4, eight weights. At equal sizes
        // the centre falls on the pixel itself, whose weight is 1 and the others' 0, so the pixels
        // pass unchanged.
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
        // The sampled weights need not add up to 1 by themselves; dividing by their sum keeps an
        // even area at its own value.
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
    // This pass keeps all source rows and changes only the width. Its results stay unrounded and
    // may lie outside 0 to 255 until the second pass is done.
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
        // Going down a column, the channels do not mix, so each sample of the row is treated as a
        // column of its own.
        for (int x = 0; x < newWidth * channels; ++x) {
            double acc = 0;
            for (size_t k = 0; k < t.w.size(); ++k) {
                const int sy = std::clamp(t.first + int(k), 0, height - 1);
                acc += t.w[k] * mid[size_t(sy) * size_t(newWidth) * size_t(channels) + size_t(x)];
            }
            // The negative weights can push a sharp edge below 0 or above 255; without the clamp
            // the cast to a byte would wrap bright to dark.
            out[size_t(y) * size_t(newWidth) * size_t(channels) + size_t(x)] =
                uint8_t(std::clamp(std::lround(acc), 0L, 255L));
        }
    }
    return out;
}

std::vector<uint8_t> MakeThumbnail(const uint8_t* pixels, size_t stride, int width, int height, int channels,
                                   int bytesPerSample, int maxSide, int* thumbWidth, int* thumbHeight) {
    // Capped at 1, so a small picture keeps its size. For 4000 x 3000 and maxSide 250, s is
    // 0.0625, the thumbnail 250 x 187, f is 8 and the averaged picture 500 x 375. The lower bounds
    // of 1 keep a very long, thin picture from ending with a side or a block of 0.
    const double s = std::min(1.0, double(maxSide) / std::max(width, height));
    const int tw = std::max(1, int(width * s)), th = std::max(1, int(height * s));
    // Average whole blocks first, down to no less than twice the thumbnail, so the cubic
    // pass stays short; 16-bit samples become 8-bit here.
    const int f = std::max(1, std::min(width / (2 * tw), height / (2 * th)));
    // The division rounds down, so up to f - 1 columns at the right and rows at the bottom are
    // left out, and no block reads beyond the picture.
    const int bw = width / f, bh = height / f;
    std::vector<uint8_t> box(size_t(bw) * size_t(bh) * size_t(channels));
    // Each entry sums f x f samples of at most 255, and half the block's count is added for
    // rounding; 32 bits hold that for f up to 4100.
    std::vector<uint32_t> acc(size_t(bw) * size_t(channels));
    // One row's samples summed into the block columns; the depth and the channel count are
    // fixed per loop so that it stays a plain run of additions.
    auto addRow = [&]<int C, int B>(const uint8_t* row) {
        for (int bx = 0; bx < bw; ++bx) {
            uint32_t sum[C] = {};
            const uint8_t* p = row + size_t(bx) * size_t(f) * C * B;
            // A 16-bit sample is scaled to 8 bits with rounding before it is summed: 65535 becomes
            // 255, 32768 becomes 128. The sums thus have the same range for both depths.
            for (int k = 0; k < f; ++k, p += C * B)
                for (int c = 0; c < C; ++c)
                    sum[c] += B == 2 ? (uint32_t(detail::Load16(p + 2 * c)) * 255u + 32767) / 65535 : p[c];
            for (int c = 0; c < C; ++c) acc[size_t(bx) * C + size_t(c)] += sum[c];
        }
    };
    for (int by = 0; by < bh; ++by) {
        std::fill(acc.begin(), acc.end(), 0u);
        for (int y = by * f; y < (by + 1) * f; ++y) {
            const uint8_t* row = pixels + size_t(y) * stride;
            // The template arguments of a lambda can be given only by naming its operator(). A
            // channel count other than 3 takes the one-channel loops, so callers must pass 1 or 3.
            if (channels == 3) {
                if (bytesPerSample == 2) addRow.operator()<3, 2>(row);
                else addRow.operator()<3, 1>(row);
            } else if (bytesPerSample == 2) {
                addRow.operator()<1, 2>(row);
            } else {
                addRow.operator()<1, 1>(row);
            }
        }
        // Adding half the count rounds to the nearest value: with f = 2, a sum of 10 over 4
        // samples gives 3, not 2.
        const uint32_t n = uint32_t(f) * uint32_t(f);
        for (size_t i = 0; i < acc.size(); ++i) box[size_t(by) * acc.size() + i] = uint8_t((acc[i] + n / 2) / n);
    }
    *thumbWidth = tw;
    *thumbHeight = th;
    // The averaged rows are packed without padding, so their stride is just width times channels,
    // whatever the source's stride was.
    return ScaleCubic(box.data(), size_t(bw) * size_t(channels), bw, bh, channels, tw, th);
}

}  // namespace imaging
