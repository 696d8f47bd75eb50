// JPEG through libjpeg-turbo. libjpeg's default error handler calls exit(); ours jumps
// back to the one wrapper that made the call, so every libjpeg call sits in a small
// function whose frame holds nothing with a destructor.
#include "platform/CompleteWrite.h"
#include "platform/ImagingInternal.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

namespace imaging::detail {
namespace {

constexpr size_t kIoBlock = 65536;

struct ErrorMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;  // libjpeg pads a cut-off image with grey and calls it a warning
    bool corrupt;    // libjpeg decoded damaged scan data on as best it could: wrong pixels
    bool inScans;    // the header is read: stray bytes now sit inside or between scans
    bool badIcc;     // the ICC profile's markers do not make up one profile: it is dropped
};

void OnError(j_common_ptr c) { longjmp(reinterpret_cast<ErrorMgr*>(c->err)->jump, 1); }

// Warnings are sorted by what they do to the pixels. Bit errors in the scan data give
// bad Huffman (or arithmetic) codes, or leave stray bytes before the next marker once
// the decoder has lost its place; the pixels after them are wrong. Warnings about the
// header (a newer JFIF revision, a bad ICC chunk, junk between header markers) leave
// the pixels right and pass.
void OnMessage(j_common_ptr c, int level) {
    auto* e = reinterpret_cast<ErrorMgr*>(c->err);
    if (level < 0) {
        const int code = e->pub.msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) e->truncated = true;
        if (code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE || (code == JWRN_EXTRANEOUS_DATA && e->inScans))
            e->corrupt = true;
        if (code == JWRN_BOGUS_ICC) e->badIcc = true;
        e->pub.num_warnings++;
    }
}

void InitErrors(ErrorMgr* e) {
    jpeg_std_error(&e->pub);
    e->pub.error_exit = OnError;
    e->pub.emit_message = OnMessage;
    e->truncated = false;
    e->corrupt = false;
    e->inScans = false;
    e->badIcc = false;
}

// Source manager over a ByteSource.
struct Src {
    jpeg_source_mgr pub;
    const ByteSource* bytes;
    uint64_t pos;
    bool readError;
    JOCTET buf[kIoBlock];
};

void SrcInit(j_decompress_ptr) {}
boolean SrcFill(j_decompress_ptr d) {
    Src* s = reinterpret_cast<Src*>(d->src);
    const long long n = s->bytes->Read(s->pos, s->buf, kIoBlock);
    if (n <= 0) {
        if (n < 0) s->readError = true;
        // Insert an EOI marker, as libjpeg's own sources do; OnMessage records the warning.
        WARNMS(d, JWRN_JPEG_EOF);
        s->buf[0] = 0xFF;
        s->buf[1] = JPEG_EOI;
        s->pub.next_input_byte = s->buf;
        s->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    s->pos += uint64_t(n);
    s->pub.next_input_byte = s->buf;
    s->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}
void SrcSkip(j_decompress_ptr d, long count) {
    Src* s = reinterpret_cast<Src*>(d->src);
    if (count <= 0) return;
    if (size_t(count) <= s->pub.bytes_in_buffer) {
        s->pub.next_input_byte += count;
        s->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    s->pos += uint64_t(count) - s->pub.bytes_in_buffer;
    s->pub.bytes_in_buffer = 0;
}
void SrcTerm(j_decompress_ptr) {}

struct Reader {
    jpeg_decompress_struct d;
    ErrorMgr err;
    Src src;
    bool created = false;
};

void AttachSource(Reader* r, const ByteSource* bytes) {
    r->src.pub.init_source = SrcInit;
    r->src.pub.fill_input_buffer = SrcFill;
    r->src.pub.skip_input_data = SrcSkip;
    r->src.pub.resync_to_restart = jpeg_resync_to_restart;
    r->src.pub.term_source = SrcTerm;
    r->src.pub.bytes_in_buffer = 0;
    r->src.pub.next_input_byte = nullptr;
    r->src.bytes = bytes;
    r->src.pos = 0;
    r->src.readError = false;
    r->d.src = &r->src.pub;
}

bool SafeCreateAndReadHeader(Reader* r, const ByteSource* bytes) {
    InitErrors(&r->err);
    r->d.err = &r->err.pub;
    if (setjmp(r->err.jump)) return false;
    jpeg_create_decompress(&r->d);
    r->created = true;
    AttachSource(r, bytes);
    jpeg_save_markers(&r->d, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
    return jpeg_read_header(&r->d, TRUE) == JPEG_HEADER_OK;
}

bool SafeReadIcc(Reader* r, JOCTET** data, unsigned* len) {
    if (setjmp(r->err.jump)) return false;
    return jpeg_read_icc_profile(&r->d, data, len);
}

bool SafeStart(Reader* r, J_COLOR_SPACE out) {
    if (setjmp(r->err.jump)) return false;
    r->d.out_color_space = out;
    r->d.dct_method = JDCT_ISLOW;
    return jpeg_start_decompress(&r->d);
}

bool SafeReadLine(Reader* r, JSAMPROW row) {
    if (setjmp(r->err.jump)) return false;
    return jpeg_read_scanlines(&r->d, &row, 1) == 1;
}

// Reads on to the end of the image: stray bytes after the last scan show that the
// decoder lost its place in the scan data, which only the end marker tells.
bool SafeFinishDecompress(Reader* r) {
    if (setjmp(r->err.jump)) return false;
    return jpeg_finish_decompress(&r->d);
}

void DestroyReader(Reader* r) {
    if (r->created) jpeg_destroy_decompress(&r->d);
    r->created = false;
}

struct ReaderHolder {
    std::unique_ptr<Reader> r = std::make_unique<Reader>();
    ~ReaderHolder() { DestroyReader(r.get()); }
};

class JpegRows final : public NativeRows {
public:
    JpegRows(std::shared_ptr<ByteSource> src, int components, bool adobe, const std::vector<uint8_t>* icc)
        : src_(std::move(src)), components_(components) {
        if (components_ == 4) cmyk_ = std::make_unique<CmykToRgb>(icc, false, adobe);
    }
    Status Start() {
        if (!SafeCreateAndReadHeader(h_.r.get(), src_.get())) return Status::CorruptData;
        h_.r->err.inScans = true;
        const J_COLOR_SPACE out = components_ == 1 ? JCS_GRAYSCALE : components_ == 3 ? JCS_RGB : JCS_CMYK;
        if (!SafeStart(h_.r.get(), out)) return Status::CorruptData;
        line_.resize(size_t(h_.r->d.output_width) * size_t(h_.r->d.output_components));
        return Status::Ok;
    }
    Status Next(uint8_t* out) override {
        Reader* r = h_.r.get();
        if (r->d.output_scanline >= r->d.output_height) return Status::InvalidArgument;
        JSAMPROW row = cmyk_ ? line_.data() : out;
        if (!SafeReadLine(r, row)) return r->src.readError ? Status::StreamRead : Status::CorruptData;
        if (r->d.output_scanline == r->d.output_height && !SafeFinishDecompress(r))
            return r->src.readError ? Status::StreamRead : Status::CorruptData;
        if (r->err.truncated) return Status::StreamRead;  // the row holds padding, not the image
        if (r->err.corrupt) return Status::CorruptData;    // a damaged decode is never an image to write back
        if (cmyk_) cmyk_->Convert(line_.data(), out, int(r->d.output_width));
        return Status::Ok;
    }

private:
    std::shared_ptr<ByteSource> src_;
    int components_;
    ReaderHolder h_;
    std::unique_ptr<CmykToRgb> cmyk_;
    std::vector<uint8_t> line_;
};

class JpegDecoder final : public CodecDecoder {
public:
    Status Open(std::shared_ptr<ByteSource> src, const DecodeLimits& lim) {
        src_ = std::move(src);
        container_ = Container::Jpeg;
        ReaderHolder h;
        // A header that ran into the end of the file is a file cut short, not damaged data.
        if (!SafeCreateAndReadHeader(h.r.get(), src_.get()))
            return h.r->src.readError || h.r->err.truncated ? Status::StreamRead : Status::CorruptData;
        const jpeg_decompress_struct& d = h.r->d;
        width_ = int(d.image_width);
        height_ = int(d.image_height);
        if (const Status s = CheckSize(lim); s != Status::Ok) return s;
        components_ = d.num_components;
        switch (d.jpeg_color_space) {
        case JCS_GRAYSCALE: format_ = PixelFormat::Gray8; break;
        case JCS_RGB:
        case JCS_YCbCr: format_ = PixelFormat::Rgb24; break;
        case JCS_CMYK:
        case JCS_YCCK: format_ = PixelFormat::Cmyk32; break;
        default: return Status::UnsupportedPixelFormat;
        }
        if (components_ != GetPixelFormatInfo(format_).channels) return Status::UnsupportedPixelFormat;
        adobe_ = d.saw_Adobe_marker;
        if (d.saw_JFIF_marker && d.X_density > 0 && d.Y_density > 0) {
            if (d.density_unit == 1) resolution_ = {double(d.X_density), double(d.Y_density)};
            if (d.density_unit == 2) resolution_ = {d.X_density * 2.54, d.Y_density * 2.54};
        }
        JOCTET* icc = nullptr;
        unsigned len = 0;
        if (SafeReadIcc(h.r.get(), &icc, &len) && icc) {
            icc_.emplace_back(icc, icc + len);
            free(icc);
        } else if (h.r->err.badIcc) {  // markers missing, doubled or numbered wrong
            lostProfile_ = ProfileLoss::Damaged;
        }
        KeepOnlyAFittingProfile();
        return Status::Ok;
    }

protected:
    Status StartRows(std::unique_ptr<NativeRows>* rows, PixelFormat* native) override {
        const std::vector<uint8_t>* icc = nullptr;
        if (!icc_.empty() && IsCmykProfile(icc_[0])) icc = &icc_[0];
        auto r = std::make_unique<JpegRows>(src_, components_, adobe_, icc);
        if (const Status s = r->Start(); s != Status::Ok) return s;
        *native = components_ == 1 ? PixelFormat::Gray8 : PixelFormat::Rgb24;
        *rows = std::move(r);
        return Status::Ok;
    }

private:
    int components_ = 0;
    bool adobe_ = false;
};

// ---- encoder ----

struct Dest {
    jpeg_destination_mgr pub;
    int fd;
    int error = 0;  // the system's error of a write to fd that failed
    JOCTET buf[kIoBlock];
};

struct Writer {
    jpeg_compress_struct c;
    ErrorMgr err;
    Dest dest;
    bool created = false;
};

void DestInit(j_compress_ptr c) {
    Dest* d = reinterpret_cast<Dest*>(c->dest);
    d->pub.next_output_byte = d->buf;
    d->pub.free_in_buffer = kIoBlock;
}
boolean DestEmpty(j_compress_ptr c) {
    Dest* d = reinterpret_cast<Dest*>(c->dest);
    if (!platform::WriteAll(d->fd, d->buf, kIoBlock)) {
        d->error = errno;
        ERREXIT(c, JERR_FILE_WRITE);
    }
    d->pub.next_output_byte = d->buf;
    d->pub.free_in_buffer = kIoBlock;
    return TRUE;
}
void DestTerm(j_compress_ptr c) {
    Dest* d = reinterpret_cast<Dest*>(c->dest);
    const size_t n = kIoBlock - d->pub.free_in_buffer;
    if (n > 0 && !platform::WriteAll(d->fd, d->buf, n)) {
        d->error = errno;
        ERREXIT(c, JERR_FILE_WRITE);
    }
}

bool SafeStartCompress(Writer* w, int fd, const FrameToEncode& f, int quality) {
    InitErrors(&w->err);
    w->c.err = &w->err.pub;
    if (setjmp(w->err.jump)) return false;
    jpeg_create_compress(&w->c);
    w->created = true;
    w->dest.fd = fd;
    w->dest.pub.init_destination = DestInit;
    w->dest.pub.empty_output_buffer = DestEmpty;
    w->dest.pub.term_destination = DestTerm;
    w->c.dest = &w->dest.pub;
    w->c.image_width = JDIMENSION(f.width);
    w->c.image_height = JDIMENSION(f.height);
    const bool grey = f.format == PixelFormat::Gray8;
    w->c.input_components = grey ? 1 : 3;
    w->c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&w->c);
    jpeg_set_quality(&w->c, quality, TRUE);
    w->c.dct_method = JDCT_ISLOW;
    if (quality >= 90 && !grey) {  // full chroma resolution at the highest qualities
        for (int i = 0; i < 3; ++i) w->c.comp_info[i].h_samp_factor = w->c.comp_info[i].v_samp_factor = 1;
    }
    const double rx = f.resolution.x > 0 ? f.resolution.x : 72, ry = f.resolution.y > 0 ? f.resolution.y : 72;
    w->c.write_JFIF_header = TRUE;
    w->c.density_unit = 1;
    w->c.X_density = UINT16(std::min(65535.0, rx + 0.5));
    w->c.Y_density = UINT16(std::min(65535.0, ry + 0.5));
    jpeg_start_compress(&w->c, TRUE);
    for (const auto& icc : f.colorContexts)
        if (!icc.empty()) jpeg_write_icc_profile(&w->c, icc.data(), unsigned(icc.size()));
    return true;
}

bool SafeWriteLine(Writer* w, const uint8_t* row) {
    if (setjmp(w->err.jump)) return false;
    JSAMPROW r = const_cast<JSAMPROW>(row);
    return jpeg_write_scanlines(&w->c, &r, 1) == 1;
}

bool SafeFinish(Writer* w) {
    if (setjmp(w->err.jump)) return false;
    jpeg_finish_compress(&w->c);
    return true;
}

}  // namespace

Status OpenJpeg(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out) {
    auto d = std::make_unique<JpegDecoder>();
    if (const Status s = d->Open(std::move(src), lim); s != Status::Ok) return s;
    *out = std::move(d);
    return Status::Ok;
}

Status EncodeJpeg(int fd, const FrameToEncode& f, const EncoderOptions& o, int* writeError) {
    const int quality = std::clamp(int(o.imageQuality * 100.0f + 0.5f), 1, 100);
    auto w = std::make_unique<Writer>();
    struct Guard {
        Writer* w;
        ~Guard() {
            if (w->created) jpeg_destroy_compress(&w->c);
        }
    } guard{w.get()};
    const auto failed = [&] {
        *writeError = w->dest.error;
        return Status::WriteFailed;
    };
    if (!SafeStartCompress(w.get(), fd, f, quality)) return failed();
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = f.row(y);
        if (!row || !SafeWriteLine(w.get(), row)) return failed();
    }
    return SafeFinish(w.get()) ? Status::Ok : failed();
}

}  // namespace imaging::detail
