// Windows bitmaps: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel (and 16 or 32 with
// bit fields); run-length compressed files are refused. Every offset and size read from
// the file is checked against the file before it is used.
#include "platform/CompleteWrite.h"
#include "platform/ImagingInternal.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>

namespace imaging::detail {
namespace {

// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more never lands in
// an int's sign bit. Built from single bytes, the value does not depend on the host's byte order
// or on alignment.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// One colour channel inside a 16- or 32-bit pixel. Set finds where the bits lie: 0x07E0 gives
// shift 5 and bits 6. Get then stretches the field to 0..255.
struct Mask {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    void Set(uint32_t m) {
        mask = m;
        shift = m ? std::countr_zero(m) : 0;
        bits = m ? std::popcount(m) : 0;
    }
    uint8_t Get(uint32_t px) const {
        // A channel without a mask reads as 0; going on would divide by a maxv of 0.
        if (!mask) return 0;
        // Shifting 1u by 32 is undefined, so a mask of all 32 bits gets its maximum directly.
        const uint32_t v = (px & mask) >> shift, maxv = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // Adding half of maxv rounds to nearest: with five bits, 16 becomes (4080 + 15) / 31 = 132
        // and 31 becomes 255. The product is 64-bit because a field wider than 24 bits would
        // overflow 32.
        return uint8_t((uint64_t(v) * 255 + maxv / 2) / maxv);
    }
};

struct BmpFacts {
    uint32_t dataOffset = 0;
    int width = 0, height = 0, bpp = 0;
    bool topDown = false;
    uint32_t compression = 0;
    Mask r, g, b, a;
    std::vector<uint8_t> palette;  // R, G, B per entry
    double dpiX = 0, dpiY = 0;
    size_t rowBytes = 0;
};

// Hands out the image top row first, one row per Next call. Each row's file position is computed
// afresh from y_, so the order in the file does not matter. It holds its own copy of the facts and
// a share of the source, and so does not depend on the decoder staying alive.
class BmpRows final : public NativeRows {
public:
    BmpRows(std::shared_ptr<ByteSource> src, const BmpFacts& f, PixelFormat native)
        : src_(std::move(src)), f_(f), native_(native), raw_(f.rowBytes) {}
    Status Next(uint8_t* out) override {
        if (y_ >= f_.height) return Status::InvalidArgument;
        // Bottom-up files store the last row first: with a height of 10, output row 0 is file row
        // 9.
        const int fileRow = f_.topDown ? y_ : f_.height - 1 - y_;
        const uint64_t off = f_.dataOffset + uint64_t(fileRow) * f_.rowBytes;
        const long long got = src_->Read(off, raw_.data(), raw_.size());
        // A file that ends inside the pixel data fails here, at the first incomplete row; y_
        // stays, so the rows before it remain delivered.
        if (got != (long long)raw_.size()) return Status::StreamRead;
        const uint8_t* p = raw_.data();
        const int w = f_.width;
        for (int x = 0; x < w; ++x) {
            uint8_t rgba[4] = {0, 0, 0, 255};
            switch (f_.bpp) {
            case 1:
            case 4:
            case 8: {
                const int per = 8 / f_.bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 takes byte 1
                // shifted by 4, and x = 3 the same byte shifted by 0.
                const int idx = (p[x / per] >> (8 - f_.bpp * (x % per + 1))) & ((1 << f_.bpp) - 1);
                // A palette may be shorter than the depth allows; an index past its end stays
                // opaque black.
                if (size_t(idx) * 3 + 2 < f_.palette.size()) std::memcpy(rgba, &f_.palette[size_t(idx) * 3], 3);
                break;
            }
            case 16:
            case 32: {
                const uint32_t px = f_.bpp == 16 ? Le16(p + 2 * x) : Le32(p + 4 * x);
                rgba[0] = f_.r.Get(px), rgba[1] = f_.g.Get(px), rgba[2] = f_.b.Get(px);
                // Without an alpha mask the pixel stays at 255, whatever the spare bits hold.
                if (f_.a.mask) rgba[3] = f_.a.Get(px);
                break;
            }
            case 24: rgba[0] = p[3 * x + 2], rgba[1] = p[3 * x + 1], rgba[2] = p[3 * x]; break;
            }
            if (native_ == PixelFormat::Bgra32) {
                out[4 * x] = rgba[2], out[4 * x + 1] = rgba[1], out[4 * x + 2] = rgba[0], out[4 * x + 3] = rgba[3];
            } else {
                std::memcpy(out + 3 * x, rgba, 3);
            }
        }
        ++y_;
        return Status::Ok;
    }

private:
    std::shared_ptr<ByteSource> src_;
    BmpFacts f_;
    PixelFormat native_;
    std::vector<uint8_t> raw_;
    int y_ = 0;
};

class BmpDecoder final : public CodecDecoder {
public:
    // Reads everything but the pixels, in an order that matters: dimensions, the size check, the
    // depth with its default masks, masks from the file, the palette, then the row layout that
    // BmpRows relies on.
    Status Open(std::shared_ptr<ByteSource> src, const DecodeLimits& lim) {
        src_ = std::move(src);
        container_ = Container::Bmp;
        // The 14-byte file header and the longest info header accepted. Zeroed, so in a shorter
        // file the bytes not read count as 0.
        uint8_t h[14 + 124] = {};
        const long long got = src_->Read(0, h, sizeof h);
        if (got < 14 + 12) return Status::StreamRead;
        f_.dataOffset = Le32(h + 10);
        const uint32_t hdr = Le32(h + 14);
        if (hdr == 12) {  // OS/2 core header
            f_.width = Le16(h + 18);
            f_.height = Le16(h + 20);
            f_.bpp = Le16(h + 24);
        } else if (hdr >= 40 && hdr <= 124) {
            if (got < 14 + 40) return Status::StreamRead;
            const int32_t w = int32_t(Le32(h + 18)), ht = int32_t(Le32(h + 22));
            // INT32_MIN is refused because the negation below would overflow.
            if (w <= 0 || ht == 0 || ht == INT32_MIN) return Status::CorruptData;
            f_.width = w;
            f_.topDown = ht < 0;
            f_.height = ht < 0 ? -ht : ht;
            f_.bpp = Le16(h + 28);
            f_.compression = Le32(h + 30);
            const int32_t ppmX = int32_t(Le32(h + 38)), ppmY = int32_t(Le32(h + 42));
            // Pixels per metre become dots per inch, rounded to two decimals: 2835 gives 72.01.
            if (ppmX > 0 && ppmY > 0)
                resolution_ = {std::round(ppmX * 0.0254 * 100) / 100, std::round(ppmY * 0.0254 * 100) / 100};
        } else {
            return Status::CorruptData;
        }
        width_ = f_.width;
        height_ = f_.height;
        if (const Status s = CheckSize(lim); s != Status::Ok) return s;
        if (f_.compression != 0 && f_.compression != 3) return Status::UnsupportedPixelFormat;  // RLE, JPEG, PNG
        const bool fields = f_.compression == 3;
        switch (f_.bpp) {
        case 1: format_ = PixelFormat::Indexed1; break;
        case 4: format_ = PixelFormat::Indexed4; break;
        case 8: format_ = PixelFormat::Indexed8; break;
        case 16:
            format_ = PixelFormat::Bgr555;
            f_.r.Set(0x7C00), f_.g.Set(0x03E0), f_.b.Set(0x001F);
            break;
        case 24: format_ = PixelFormat::Bgr24; break;
        case 32:
            format_ = PixelFormat::Bgr32;
            f_.r.Set(0xFF0000), f_.g.Set(0xFF00), f_.b.Set(0xFF);
            break;
        default: return Status::UnsupportedPixelFormat;
        }
        if (fields) {
            if (f_.bpp != 16 && f_.bpp != 32) return Status::CorruptData;
            // Masks follow a 40-byte header, or sit inside a V2 to V5 header.
            uint8_t m[16] = {};
            // Twelve bytes suffice for red, green and blue; a fourth mask that was not read stays
            // 0, meaning no alpha.
            if (src_->Read(14 + 40, m, 16) < 12) return Status::StreamRead;
            f_.r.Set(Le32(m)), f_.g.Set(Le32(m + 4)), f_.b.Set(Le32(m + 8));
            // After a 40-byte header the fourth word is not a mask and may already be palette or
            // pixel data.
            if (hdr >= 56) f_.a.Set(Le32(m + 12));
            if (f_.bpp == 16 && f_.g.mask == 0x07E0) format_ = PixelFormat::Bgr565;
            if (f_.a.mask) format_ = PixelFormat::Bgra32;
        }
        if (f_.bpp <= 8) {
            const size_t entry = hdr == 12 ? 3 : 4;
            uint32_t count = hdr >= 40 ? Le32(h + 46) : 0;
            // Zero stands for a full palette. The cap also bounds the allocation below to 256
            // entries, whatever the file claims.
            if (count == 0 || count > (1u << f_.bpp)) count = 1u << f_.bpp;
            std::vector<uint8_t> raw(count * entry);
            if (src_->Read(14 + hdr, raw.data(), raw.size()) != (long long)raw.size()) return Status::StreamRead;
            f_.palette.resize(size_t(count) * 3);
            for (size_t i = 0; i < count; ++i) {
                f_.palette[3 * i] = raw[i * entry + 2];
                f_.palette[3 * i + 1] = raw[i * entry + 1];
                f_.palette[3 * i + 2] = raw[i * entry];
            }
        }
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, so 16 bytes.
        f_.rowBytes = ((size_t(f_.width) * size_t(f_.bpp) + 31) / 32) * 4;
        if (f_.dataOffset < 14 + hdr || f_.dataOffset > src_->Size()) return Status::CorruptData;
        return Status::Ok;
    }

protected:
    // Only a file with an alpha mask yields Bgra32; palettes and the other depths are all expanded
    // to Rgb24. Each call makes a reader that starts at the top row.
    Status StartRows(std::unique_ptr<NativeRows>* rows, PixelFormat* native) override {
        *native = format_ == PixelFormat::Bgra32 ? PixelFormat::Bgra32 : PixelFormat::Rgb24;
        *rows = std::make_unique<BmpRows>(src_, f_, *native);
        return Status::Ok;
    }

private:
    BmpFacts f_;
};

}  // namespace

Status OpenBmp(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out) {
    auto d = std::make_unique<BmpDecoder>();
    if (const Status s = d->Open(std::move(src), lim); s != Status::Ok) return s;
    *out = std::move(d);
    return Status::Ok;
}

// Writes a bottom-up BITMAPINFOHEADER file: Bgr24, or Indexed8 with a grey ramp.
Status EncodeBmp(int fd, const FrameToEncode& f, const EncoderOptions&, int* writeError) {
    // Call it straight after a failed write, before anything else can change errno.
    const auto refused = [writeError] {
        *writeError = errno;
        return Status::WriteFailed;
    };
    const bool grey = f.format == PixelFormat::Indexed8;
    const int bpp = grey ? 8 : 24;
    const size_t rowBytes = ((size_t(f.width) * bpp + 31) / 32) * 4;
    const uint32_t paletteBytes = grey ? 256 * 4 : 0;
    const uint64_t imageBytes = uint64_t(rowBytes) * uint64_t(f.height);
    // The header's size fields are 32-bit, so a larger file could not be described.
    if (imageBytes + 54 + paletteBytes > 0xFFFFFFFFu) return Status::ImageSizeOutOfRange;
    uint8_t h[54] = {};
    h[0] = 'B', h[1] = 'M';
    Put32(h + 2, uint32_t(54 + paletteBytes + imageBytes));
    Put32(h + 10, 54 + paletteBytes);
    Put32(h + 14, 40);
    Put32(h + 18, uint32_t(f.width));
    // A positive height marks the rows as bottom-up.
    Put32(h + 22, uint32_t(f.height));
    Put16(h + 26, 1);
    Put16(h + 28, uint16_t(bpp));
    Put32(h + 34, uint32_t(imageBytes));
    // Dots per inch become pixels per metre, with 72 for an unset resolution: 72 / 0.0254 rounds
    // to 2835.
    Put32(h + 38, uint32_t(std::lround((f.resolution.x > 0 ? f.resolution.x : 72) / 0.0254)));
    Put32(h + 42, uint32_t(std::lround((f.resolution.y > 0 ? f.resolution.y : 72) / 0.0254)));
    if (grey) Put32(h + 46, 256);
    if (!platform::WriteAll(fd, h, sizeof h)) return refused();
    if (grey) {
        uint8_t pal[1024];
        for (int i = 0; i < 256; ++i) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = uint8_t(i), pal[4 * i + 3] = 0;
        if (!platform::WriteAll(fd, pal, sizeof pal)) return refused();
    }
    // Rows go bottom-up, so the source is asked for them last to first.
    std::vector<uint8_t> out(rowBytes, 0);
    for (int y = f.height - 1; y >= 0; --y) {
        const uint8_t* src = f.row(y);
        // No system call failed here, so *writeError is left as it was.
        if (!src) return Status::WriteFailed;
        if (grey) {
            // Only the pixels are overwritten; the padding at the row's end keeps the zeros the
            // buffer began with.
            std::memcpy(out.data(), src, size_t(f.width));
        } else {
            for (int x = 0; x < f.width; ++x)
                out[3 * size_t(x)] = src[3 * x + 2], out[3 * size_t(x) + 1] = src[3 * x + 1], out[3 * size_t(x) + 2] = src[3 * x];
        }
        if (!platform::WriteAll(fd, out.data(), rowBytes)) return refused();
    }
    return Status::Ok;
}

}  // namespace imaging::detail
