// PNG through libpng. libpng reports errors by longjmp to the frame that set
// png_jmpbuf, so every libpng call sits in a small wrapper holding nothing with a
// destructor; warnings are never printed. A read listens to them for one thing: why
// libpng dropped the file's colour profile.
#include "platform/CompleteWrite.h"
#include "platform/ImagingInternal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <png.h>
#include <zlib.h>

namespace imaging::detail {
namespace {

struct ReadCtx {
    const ByteSource* bytes;
    uint64_t pos;
    bool readError;
    bool profileOfOtherColours;  // libpng refused the iCCP chunk for its colour space
};

void PngReadFn(png_structp p, png_bytep out, size_t n) {
    auto* c = static_cast<ReadCtx*>(png_get_io_ptr(p));
    const long long got = c->bytes->Read(c->pos, out, n);
    if (got < 0 || size_t(got) != n) {
        c->readError = true;
        png_error(p, "read past the end of the file");
    }
    c->pos += n;
}

void PngErrorFn(png_structp p, png_const_charp) { png_longjmp(p, 1); }
void PngWarnFn(png_structp, png_const_charp) {}

// libpng checks an iCCP chunk as it reads it and drops one it refuses, saying why in a
// warning ("iCCP: profile '...': 'RGB ': RGB color space not permitted on grayscale PNG").
// Its colour-space checks come after those of the profile's length and signature, so a
// profile refused for its colour space is whole but for other colours than the pixels'.
void PngReadWarnFn(png_structp p, png_const_charp message) {
    auto* c = static_cast<ReadCtx*>(png_get_error_ptr(p));
    if (c && std::strncmp(message, "iCCP", 4) == 0 && std::strstr(message, "color space") != nullptr)
        c->profileOfOtherColours = true;
}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadCtx ctx{};
    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct Facts {
    png_uint_32 w, h;
    int depth, colorType, interlace;
    bool trns;
    png_charp iccName;
    int iccComp;
    png_bytep icc;
    png_uint_32 iccLen;
    png_uint_32 resX, resY;
    int resUnit;
    bool hasRes;
};

bool SafeReadInfo(Reader* r, const DecodeLimits* lim, Facts* f) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_set_user_limits(r->png, png_uint_32(lim->maxSide), png_uint_32(lim->maxSide));
    png_set_chunk_malloc_max(r->png, 64u << 20);
    png_set_read_fn(r->png, &r->ctx, PngReadFn);
    png_read_info(r->png, r->info);
    png_get_IHDR(r->png, r->info, &f->w, &f->h, &f->depth, &f->colorType, &f->interlace, nullptr, nullptr);
    f->trns = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
    f->icc = nullptr;
    f->iccLen = 0;
    if (png_get_valid(r->png, r->info, PNG_INFO_iCCP))
        png_get_iCCP(r->png, r->info, &f->iccName, &f->iccComp, &f->icc, &f->iccLen);
    f->hasRes = png_get_pHYs(r->png, r->info, &f->resX, &f->resY, &f->resUnit) != 0;
    return true;
}

bool CreateReader(Reader* r, const ByteSource* bytes) {
    r->ctx = {bytes, 0, false, false};
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r->ctx, PngErrorFn, PngReadWarnFn);
    if (!r->png) return false;
    r->info = png_create_info_struct(r->png);
    return r->info != nullptr;
}

// Sets the transforms that turn every PNG into one of the six targets; answers which.
bool SafeSetTransforms(Reader* r, PixelFormat* native, int* passes) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_structp p = r->png;
    png_infop i = r->info;
    const int type = png_get_color_type(p, i), depth = png_get_bit_depth(p, i);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(p, i, PNG_INFO_tRNS);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(p);
    if (png_get_valid(p, i, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(p);
    const bool grey = !(type & PNG_COLOR_MASK_COLOR);
    if (grey && alpha) png_set_gray_to_rgb(p);
    const bool sixteen = depth == 16;
    // PNG stores big-endian; our 16-bit samples are native.
    if (sixteen && std::endian::native == std::endian::little) png_set_swap(p);
    if (alpha && !sixteen) png_set_bgr(p);
    *passes = png_set_interlace_handling(p);
    png_read_update_info(p, i);
    if (grey && !alpha)
        *native = sixteen ? PixelFormat::Gray16 : PixelFormat::Gray8;
    else if (!alpha)
        *native = sixteen ? PixelFormat::Rgb48 : PixelFormat::Rgb24;
    else
        *native = sixteen ? PixelFormat::Rgba64 : PixelFormat::Bgra32;
    return true;
}

bool SafeReadRow(Reader* r, png_bytep row) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_row(r->png, row, nullptr);
    return true;
}

bool SafeReadImage(Reader* r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_image(r->png, rows);
    return true;
}

bool SafeReadEnd(Reader* r) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_end(r->png, nullptr);
    return true;
}

class PngRows final : public NativeRows {
public:
    PngRows(std::shared_ptr<ByteSource> src, int width, int height)
        : src_(std::move(src)), width_(width), height_(height) {}
    Status Start(PixelFormat* native) {
        if (!CreateReader(&r_, src_.get())) return Status::OutOfMemory;
        Facts f{};
        const DecodeLimits lim;
        if (!SafeReadInfo(&r_, &lim, &f)) return Fail();
        int passes = 1;
        if (!SafeSetTransforms(&r_, native, &passes)) return Fail();
        rowBytes_ = size_t(width_) * TargetSamplesPerPixel(*native) * TargetBytesPerSample(*native);
        if (png_get_rowbytes(r_.png, r_.info) != rowBytes_) return Status::CorruptData;
        if (passes > 1) {
            // Interlaced rows arrive in seven passes: the whole image is needed first.
            whole_.resize(rowBytes_ * size_t(height_));
            std::vector<png_bytep> rows(static_cast<size_t>(height_));
            for (int y = 0; y < height_; ++y) rows[size_t(y)] = whole_.data() + rowBytes_ * size_t(y);
            if (!SafeReadImage(&r_, rows.data())) return Fail();
        }
        return Status::Ok;
    }
    Status Next(uint8_t* out) override {
        if (y_ >= height_) return Status::InvalidArgument;
        if (!whole_.empty()) {
            std::memcpy(out, whole_.data() + rowBytes_ * size_t(y_), rowBytes_);
        } else if (!SafeReadRow(&r_, out)) {
            return Fail();
        }
        ++y_;
        // The image data must end cleanly: a cut-off last IDAT is a damaged file.
        if (y_ == height_ && whole_.empty() && !SafeReadEnd(&r_)) return Fail();
        return Status::Ok;
    }

private:
    Status Fail() const { return r_.ctx.readError ? Status::StreamRead : Status::CorruptData; }
    std::shared_ptr<ByteSource> src_;
    int width_, height_;
    Reader r_;
    size_t rowBytes_ = 0;
    int y_ = 0;
    std::vector<uint8_t> whole_;
};

// Walks the chunk headers up to the first IDAT.
bool HasChunkBeforeImageData(const ByteSource& src, const char* type) {
    uint64_t pos = 8;
    for (int i = 0; i < 10000; ++i) {
        uint8_t h[8];
        if (src.Read(pos, h, 8) != 8) return false;
        const uint32_t len = uint32_t(h[0]) << 24 | uint32_t(h[1]) << 16 | uint32_t(h[2]) << 8 | h[3];
        if (std::memcmp(h + 4, "IDAT", 4) == 0) return false;
        if (std::memcmp(h + 4, type, 4) == 0) return true;
        pos += 12 + uint64_t(len);
    }
    return false;
}

// The profile in the first iCCP chunk before the image data, inflated: libpng hands over as
// many bytes as the profile's header gives, whatever follows them, and the profile's check
// must see what the chunk holds. Of a profile longer than `declared` bytes, one byte more is
// enough to tell. False when the chunk cannot be read or inflated.
bool ProfileAsStored(const ByteSource& src, uint32_t declared, std::vector<uint8_t>* out) {
    uint64_t pos = 8;
    uint32_t len = 0;
    for (int i = 0;; ++i) {
        uint8_t h[8];
        if (i == 10000 || src.Read(pos, h, 8) != 8 || std::memcmp(h + 4, "IDAT", 4) == 0) return false;
        len = uint32_t(h[0]) << 24 | uint32_t(h[1]) << 16 | uint32_t(h[2]) << 8 | h[3];
        if (std::memcmp(h + 4, "iCCP", 4) == 0) break;
        pos += 12 + uint64_t(len);
    }
    // The profile's name, its end and the compression method come before the deflated bytes.
    uint8_t head[81];
    const long long got = src.Read(pos + 8, head, std::min<size_t>(len, sizeof head));
    const uint8_t* nameEnd = got > 0 ? static_cast<const uint8_t*>(std::memchr(head, 0, size_t(got))) : nullptr;
    if (!nameEnd || nameEnd - head + 2 > got) return false;
    uint64_t in = pos + 8 + uint64_t(nameEnd - head) + 2;
    const uint64_t end = pos + 8 + len;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    out->assign(size_t(declared) + 1, 0);
    z.next_out = out->data();
    z.avail_out = uInt(out->size());
    uint8_t block[16384];
    int r = Z_OK;
    while (r == Z_OK && z.avail_out > 0) {
        if (z.avail_in == 0) {
            const long long n = in < end ? src.Read(in, block, size_t(std::min<uint64_t>(sizeof block, end - in))) : 0;
            if (n <= 0) break;  // the chunk ends before the deflated stream
            in += uint64_t(n);
            z.next_in = block;
            z.avail_in = uInt(n);
        }
        r = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    out->resize(out->size() - z.avail_out);
    return r == Z_STREAM_END || (r == Z_OK && z.avail_out == 0);
}

class PngDecoder final : public CodecDecoder {
public:
    Status Open(std::shared_ptr<ByteSource> src, const DecodeLimits& lim) {
        src_ = std::move(src);
        container_ = Container::Png;
        Reader r;
        if (!CreateReader(&r, src_.get())) return Status::OutOfMemory;
        Facts f{};
        if (!SafeReadInfo(&r, &lim, &f)) {
            if (r.ctx.readError) return Status::StreamRead;
            // png_set_user_limits refuses large sizes as an error: tell that apart.
            uint8_t ihdr[8];
            if (src_->Read(16, ihdr, 8) == 8) {
                const uint32_t w = uint32_t(ihdr[0]) << 24 | uint32_t(ihdr[1]) << 16 | uint32_t(ihdr[2]) << 8 | ihdr[3];
                const uint32_t h = uint32_t(ihdr[4]) << 24 | uint32_t(ihdr[5]) << 16 | uint32_t(ihdr[6]) << 8 | ihdr[7];
                if (w > uint32_t(lim.maxSide) || h > uint32_t(lim.maxSide)) return Status::ImageSizeOutOfRange;
            }
            return Status::CorruptData;
        }
        width_ = int(f.w);
        height_ = int(f.h);
        if (const Status s = CheckSize(lim); s != Status::Ok) return s;
        // An animated PNG would be written back as its first picture alone.
        if (HasChunkBeforeImageData(*src_, "acTL")) return Status::ComponentNotFound;
        format_ = FormatOf(f);
        if (format_ == PixelFormat::Undefined) return Status::UnsupportedPixelFormat;
        if (f.icc && f.iccLen > 0) {
            std::vector<uint8_t> stored;
            if (ProfileAsStored(*src_, f.iccLen, &stored))
                icc_.push_back(std::move(stored));
            else
                lostProfile_ = ProfileLoss::Damaged;
        } else if (HasChunkBeforeImageData(*src_, "iCCP"))  // libpng refused it
            lostProfile_ = r.ctx.profileOfOtherColours ? ProfileLoss::Mismatched : ProfileLoss::Damaged;
        KeepOnlyAFittingProfile();
        if (f.hasRes && f.resUnit == PNG_RESOLUTION_METER && f.resX > 0 && f.resY > 0)
            resolution_ = {std::round(f.resX * 0.0254 * 100) / 100, std::round(f.resY * 0.0254 * 100) / 100};
        return Status::Ok;
    }

protected:
    Status StartRows(std::unique_ptr<NativeRows>* rows, PixelFormat* native) override {
        auto r = std::make_unique<PngRows>(src_, width_, height_);
        if (const Status s = r->Start(native); s != Status::Ok) return s;
        *rows = std::move(r);
        return Status::Ok;
    }

private:
    static PixelFormat FormatOf(const Facts& f) {
        const bool sixteen = f.depth == 16;
        switch (f.colorType) {
        case PNG_COLOR_TYPE_GRAY:
            if (f.trns) return sixteen ? PixelFormat::Rgba64 : PixelFormat::Bgra32;
            switch (f.depth) {
            case 1: return PixelFormat::BlackWhite;
            case 2: return PixelFormat::Gray2;
            case 4: return PixelFormat::Gray4;
            case 8: return PixelFormat::Gray8;
            case 16: return PixelFormat::Gray16;
            }
            break;
        case PNG_COLOR_TYPE_PALETTE:
            // Transparent palette entries would be lost when the result is written as
            // RGB: such a file counts as one with transparency.
            if (f.trns) return PixelFormat::Bgra32;
            switch (f.depth) {
            case 1: return PixelFormat::Indexed1;
            case 2: return PixelFormat::Indexed2;
            case 4: return PixelFormat::Indexed4;
            case 8: return PixelFormat::Indexed8;
            }
            break;
        case PNG_COLOR_TYPE_RGB:
            if (f.trns) return sixteen ? PixelFormat::Rgba64 : PixelFormat::Bgra32;
            return sixteen ? PixelFormat::Rgb48 : PixelFormat::Rgb24;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
        case PNG_COLOR_TYPE_RGB_ALPHA: return sixteen ? PixelFormat::Rgba64 : PixelFormat::Bgra32;
        }
        return PixelFormat::Undefined;
    }
};

// ---- encoder ----

struct WriteCtx {
    int fd;
    bool failed;
    int error;  // the system's error of the write that failed
};

void PngWriteFn(png_structp p, png_bytep data, size_t n) {
    auto* c = static_cast<WriteCtx*>(png_get_io_ptr(p));
    if (!platform::WriteAll(c->fd, data, n)) {
        c->failed = true;
        c->error = errno;
        png_error(p, "write failed");
    }
}
void PngFlushFn(png_structp) {}

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    WriteCtx ctx{};
    ~Writer() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool SafeSetHeader(Writer* w, const FrameToEncode* f) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_set_write_fn(w->png, &w->ctx, PngWriteFn, PngFlushFn);
    const bool grey = f->format == PixelFormat::Gray8 || f->format == PixelFormat::Gray16;
    png_set_IHDR(w->png, w->info, png_uint_32(f->width), png_uint_32(f->height), TargetBytesPerSample(f->format) * 8,
                 grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (f->resolution.x > 0 && f->resolution.y > 0)
        png_set_pHYs(w->png, w->info, png_uint_32(std::lround(f->resolution.x / 0.0254)),
                     png_uint_32(std::lround(f->resolution.y / 0.0254)), PNG_RESOLUTION_METER);
    return true;
}

// libpng checks the profile here, and more strictly than on reading: a rendering intent
// outside the four ICC ones or a PCS illuminant other than D50 passes a read with a warning
// but fails this call. Benign errors stay off, so it fails rather than leave the profile out:
// the photo is not written without its profile unsaid.
bool SafeSetProfile(Writer* w, const std::vector<uint8_t>& icc) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    // libpng knows the widespread 1998 sRGB v2 profile by its checksums, reads it with a
    // warning and refuses to write it. The profile is the photo's and goes back as it
    // came, so that comparison is skipped.
    png_set_option(w->png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_iCCP(w->png, w->info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, icc.data(), png_uint_32(icc.size()));
    return true;
}

bool SafeWriteInfo(Writer* w, int depth) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_write_info(w->png, w->info);
    if (depth == 16 && std::endian::native == std::endian::little) png_set_swap(w->png);
    return true;
}

bool SafeWriteRow(Writer* w, const uint8_t* row) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_write_row(w->png, row);
    return true;
}

bool SafeWriteEnd(Writer* w) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_write_end(w->png, nullptr);
    return true;
}

}  // namespace

Status OpenPng(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out) {
    auto d = std::make_unique<PngDecoder>();
    if (const Status s = d->Open(std::move(src), lim); s != Status::Ok) return s;
    *out = std::move(d);
    return Status::Ok;
}

Status EncodePng(int fd, const FrameToEncode& f, const EncoderOptions&, int* writeError) {
    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFn, PngWarnFn);
    if (!w.png) return Status::OutOfMemory;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return Status::OutOfMemory;
    w.ctx = {fd, false, 0};
    const auto failed = [&] {
        *writeError = w.ctx.error;
        return Status::WriteFailed;
    };
    if (!SafeSetHeader(&w, &f)) return failed();
    if (!f.colorContexts.empty() && !f.colorContexts[0].empty() && !SafeSetProfile(&w, f.colorContexts[0]))
        return Status::ProfileRefused;
    if (!SafeWriteInfo(&w, TargetBytesPerSample(f.format) * 8)) return failed();
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = f.row(y);
        if (!row || !SafeWriteRow(&w, row)) return failed();
    }
    return SafeWriteEnd(&w) ? Status::Ok : failed();
}

}  // namespace imaging::detail

namespace imaging::detail {
namespace {

struct Chunk {
    std::string type;
    std::vector<uint8_t> bytes;  // the whole chunk: length, type, data, CRC
};

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The CRC-32 of PNG (ISO 3309), over a chunk's type and data.
uint32_t ChunkCrc(const uint8_t* p, size_t n) {
    static const auto kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool CrcHolds(const Chunk& c) {
    const size_t n = c.bytes.size();
    return ChunkCrc(c.bytes.data() + 4, n - 8) == Be32(c.bytes.data() + n - 4);
}

// Splits a PNG file into its chunks; false when it is not one.
bool ReadChunks(const ByteSource& src, std::vector<Chunk>* out) {
    uint8_t sig[8];
    if (src.Read(0, sig, 8) != 8 || std::memcmp(sig, "\x89PNG\r\n\x1A\n", 8) != 0) return false;
    uint64_t pos = 8;
    while (pos < src.Size()) {
        uint8_t h[8];
        if (src.Read(pos, h, 8) != 8) return false;
        const uint64_t len = Be32(h);
        if (len > 0x7FFFFFFF || pos + 12 + len > src.Size()) return false;
        Chunk c{std::string(reinterpret_cast<const char*>(h + 4), 4), std::vector<uint8_t>(size_t(len) + 12)};
        if (src.Read(pos, c.bytes.data(), c.bytes.size()) != (long long)c.bytes.size()) return false;
        pos += 12 + len;
        const bool end = c.type == "IEND";
        out->push_back(std::move(c));
        if (end) return true;
    }
    return false;
}

// Where the encoded file's chunks lie: [offset, offset + length) of each, with its type.
struct Span {
    std::string type;
    size_t offset, length;
};

bool SplitEncoded(const uint8_t* p, size_t n, std::vector<Span>* out) {
    if (n < 8 || std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) != 0) return false;
    for (size_t pos = 8; pos + 12 <= n;) {
        const size_t len = Be32(p + pos);
        if (len > n - pos - 12) return false;
        out->push_back({std::string(reinterpret_cast<const char*>(p + pos + 4), 4), pos, len + 12});
        pos += len + 12;
        if (out->back().type == "IEND") return true;
    }
    return false;
}

// Chunks of the original that still hold for the new pixels: text, time, EXIF, the
// colour encoding, and unknown chunks marked safe to copy. Chunks tied to the old
// samples or palette, and those the encoder writes itself, stay behind.
bool CarriedChunk(const std::string& t, bool targetHasProfile) {
    static const char* const kCarried[] = {"gAMA", "cHRM", "tEXt", "zTXt", "iTXt", "tIME", "eXIf"};
    for (const char* k : kCarried)
        if (t == k) return true;
    if (t == "sRGB") return !targetHasProfile;
    static const char* const kKept[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "iCCP", "pHYs", "sBIT",
                                        "bKGD", "hIST", "sPLT", "acTL", "fcTL", "fdAT"};
    for (const char* k : kKept)
        if (t == k) return false;
    const bool ancillary = std::islower(static_cast<unsigned char>(t[0])) != 0;
    const bool safeToCopy = std::islower(static_cast<unsigned char>(t[3])) != 0;
    return ancillary && safeToCopy;
}

}  // namespace

CarryResult WritePngWithChunksOf(const std::string& fromPath, const uint8_t* encoded, size_t size, int fd) {
    CarryResult r;
    std::vector<Chunk> from;
    std::vector<Span> to;
    std::shared_ptr<ByteSource> src;
    if (ByteSource::OpenFile(fromPath, &src) != Status::Ok || !ReadChunks(*src, &from)) {
        r.error = "the original is no PNG file whose chunks can be read";
        return r;
    }
    if (!SplitEncoded(encoded, size, &to) || to.empty() || to.front().type != "IHDR") {
        r.error = "the encoded file is no PNG file";
        return r;
    }
    bool hasProfile = false;
    for (const Span& c : to) hasProfile |= c.type == "iCCP";
    // The original's chunks keep their side of the image data. A chunk damaged in the
    // original would make strict readers refuse the result: it stays behind.
    std::vector<const Chunk*> before, after;
    bool seenData = false;
    for (const Chunk& c : from) {
        if (c.type == "IDAT") seenData = true;
        else if (CarriedChunk(c.type, hasProfile) && CrcHolds(c)) (seenData ? after : before).push_back(&c);
    }
    bool ok = platform::WriteAll(fd, encoded, 8);
    bool placedBefore = false;
    // Runs of the encoded file between the places where chunks go in are written whole.
    size_t runStart = 8;
    auto flushRun = [&](size_t end) {
        ok = ok && platform::WriteAll(fd, encoded + runStart, end - runStart);
        runStart = end;
    };
    for (const Span& c : to) {
        if (c.type == "IDAT" && !placedBefore) {
            flushRun(c.offset);
            for (const Chunk* b : before) ok = ok && platform::WriteAll(fd, b->bytes.data(), b->bytes.size());
            placedBefore = true;
        }
        if (c.type == "IEND") {
            flushRun(c.offset);
            for (const Chunk* a : after) ok = ok && platform::WriteAll(fd, a->bytes.data(), a->bytes.size());
        }
    }
    flushRun(to.back().offset + to.back().length);
    return WriteOutcome(ok);
}

}  // namespace imaging::detail
