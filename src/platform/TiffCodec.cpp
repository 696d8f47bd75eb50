// TIFF through libtiff. Every handle gets its own error and warning handlers (nothing
// is printed; an error fails the call that caused it), and rows are read one strip or
// one row of tiles at a time.
#include "platform/ImagingInternal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include <tiffio.h>

namespace imaging::detail {
namespace {

// The state behind one open TIFF, passed to both the I/O callbacks and the message handlers.
// libtiff keeps its address for as long as the TIFF is open, so it must neither move nor go away
// before TIFFClose.
struct Handle {
    const ByteSource* bytes = nullptr;
    uint64_t pos = 0;
    // Set when the source itself failed, which callers report as StreamRead rather than
    // CorruptData. Neither this flag nor the error flag is ever cleared.
    bool readError = false;
    bool error = false;  // libtiff reported an error through our handler
    bool iccIgnored = false;  // libtiff could not read the ICC profile's tag and went on without it
};

// A short read is passed on as it is, and the position moves only by the bytes delivered. A failed
// read leaves the position where it was.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* c = static_cast<Handle*>(h);
    const long long got = c->bytes->Read(c->pos, buf, size_t(n));
    if (got < 0) {
        c->readError = true;
        return -1;
    }
    c->pos += uint64_t(got);
    return tmsize_t(got);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }
// SEEK_SET leaves base at 0. The offset is unsigned, so a step back works by wrapping around:
// SEEK_END with -8 gives size - 8. The result is not checked against the size here.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* c = static_cast<Handle*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = c->pos;
    if (whence == SEEK_END) base = c->bytes->Size();
    c->pos = base + off;
    return c->pos;
}
// Closing the TIFF does not release the byte source, which belongs to whoever filled in the
// Handle.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<Handle*>(h)->bytes->Size(); }
// Answering 0 refuses memory mapping, so libtiff gets its data through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// The message is dropped and only the flag remains. Code that reads pixels checks it in addition
// to libtiff's return value, because an error can be reported even when enough bytes come back.
int OnError(TIFF*, void* user, const char*, const char*, va_list) {
    static_cast<Handle*>(user)->error = true;
    return 1;  // handled: nothing reaches the process-wide handler
}

// A tag libtiff cannot read (its data past the end of the file, a wrong count or type) is
// left out with a warning that names it; for the ICC profile's tag that is the photo's
// profile lost. The tag's name is looked up without a report of its own (TIFFFieldWithTag
// would report an error where the directory's fields are not known yet).
int OnWarning(TIFF* t, void* user, const char*, const char* fmt, va_list args) {
    // The writer passes no handle: its warnings are silenced, nothing is noted.
    const TIFFField* icc = t && user ? TIFFFindField(t, TIFFTAG_ICCPROFILE, TIFF_ANY) : nullptr;
    if (!icc) return 1;
    char text[512], name[128];
    std::vsnprintf(text, sizeof text, fmt, args);
    // The quotes are part of the search text, so a longer tag name that merely contains this one
    // does not match.
    std::snprintf(name, sizeof name, "\"%s\"", TIFFFieldName(icc));
    if (std::strstr(text, "tag ignored") && std::strstr(text, name)) static_cast<Handle*>(user)->iccIgnored = true;
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Opens the source for reading and returns null on failure, when h->readError tells a failed
// source from bad data. The handlers go in through the options because libtiff already reads the
// header and first directory during the open call.
TiffPtr OpenClient(Handle* h, const DecodeLimits& lim) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, h);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, h);
    // A lying header must not make libtiff allocate without bound.
    const uint64_t cap = std::min<uint64_t>(lim.maxPixels * 8 + (1u << 20), uint64_t(1) << 31);
    // The cap is 8 bytes per pixel, enough for four 16-bit samples, plus 1 MiB, and at most 2 GiB.
    // With maxPixels at 100,000,000 that is 801,048,576 bytes for a single allocation.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(cap));
    // In the mode, "r" is for reading and "m" turns memory mapping off.
    TIFF* t = TIFFClientOpenExt("image", "rm", h, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
    TIFFOpenOptionsFree(opts);
    return TiffPtr(t);
}

// How samples are stored and what they become. ReadLayout fills it in, and both the decoder and
// the row reader work from it.
struct Layout {
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE, sampleFormat = SAMPLEFORMAT_UINT;
    // The leading samples of a pixel that carry colour. When alpha is set, the sample right after
    // them is the alpha.
    int colorChannels = 1;
    bool alpha = false;
    // The format rows are delivered in, which can differ from the source format ReadLayout
    // returns: a 4-bit grey file is Gray4 at the source and Gray8 here. Undefined means that rows
    // cannot be produced.
    PixelFormat native = PixelFormat::Undefined;
};

// Reads the directory's sample layout; answers the source pixel format or Undefined.
PixelFormat ReadLayout(TIFF* t, Layout* l) {
    // For an absent tag the Defaulted calls supply the standard's value, such as 1 bit and 1
    // sample. Photometric has no such default, so further down it is derived from the sample
    // count.
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l->bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l->spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l->planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l->compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &l->sampleFormat);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l->photometric))
        l->photometric = l->spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    // Signed and floating-point samples are refused, because the conversions below treat every
    // sample as an unsigned integer.
    if (l->sampleFormat != SAMPLEFORMAT_UINT && l->sampleFormat != SAMPLEFORMAT_VOID) return PixelFormat::Undefined;
    const bool sixteen = l->bps == 16, deep = l->bps == 8 || l->bps == 16;
    switch (l->photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        l->colorChannels = 1;
        // Any sample beyond the grey one makes the image count as having alpha. There is no
        // grey-with-alpha output, so such images are expanded to four channels.
        l->alpha = l->spp > 1;
        if (l->alpha) {
            if (!deep) return PixelFormat::Undefined;
            l->native = sixteen ? PixelFormat::Rgba64 : PixelFormat::Bgra32;
            return l->native;
        }
        // Grey of 1, 2 or 4 bits is widened to Gray8. The value is set before the depth is
        // checked, so an unlisted depth such as 12 has to reset it to Undefined after the switch.
        l->native = sixteen ? PixelFormat::Gray16 : PixelFormat::Gray8;
        switch (l->bps) {
        case 1: return PixelFormat::BlackWhite;
        case 2: return PixelFormat::Gray2;
        case 4: return PixelFormat::Gray4;
        case 8: return PixelFormat::Gray8;
        case 16: return PixelFormat::Gray16;
        }
        l->native = PixelFormat::Undefined;
        return PixelFormat::Undefined;
    case PHOTOMETRIC_PALETTE:
        l->colorChannels = 1;
        if (l->spp != 1) return PixelFormat::Undefined;
        // Rows come out as 8-bit RGB whatever the index depth, since ReadPalette reduces the
        // colour map to 8 bits.
        l->native = PixelFormat::Rgb24;
        switch (l->bps) {
        case 1: return PixelFormat::Indexed1;
        case 2: return PixelFormat::Indexed2;
        case 4: return PixelFormat::Indexed4;
        case 8: return PixelFormat::Indexed8;
        }
        l->native = PixelFormat::Undefined;
        return PixelFormat::Undefined;
    case PHOTOMETRIC_YCBCR:
        // Only JPEG-compressed YCbCr, which libjpeg turns into RGB for us.
        if (l->compression != COMPRESSION_JPEG || l->bps != 8 || l->spp != 3) return PixelFormat::Undefined;
        // This must be set before any strip or tile is read and before the scanline size is asked
        // for, as it changes what libtiff delivers. Photometric is then rewritten so that later
        // code sees plain RGB.
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l->photometric = PHOTOMETRIC_RGB;
        [[fallthrough]];
    case PHOTOMETRIC_RGB:
        l->colorChannels = 3;
        if (l->spp < 3 || !deep) return PixelFormat::Undefined;
        l->alpha = l->spp > 3;
        if (l->alpha) l->native = sixteen ? PixelFormat::Rgba64 : PixelFormat::Bgra32;
        else l->native = sixteen ? PixelFormat::Rgb48 : PixelFormat::Rgb24;
        return l->native;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK || l->spp < 4 || !deep) return PixelFormat::Undefined;
        l->colorChannels = 4;
        l->alpha = l->spp > 4;
        // native stays Undefined here, so opening succeeds and reports the format, while
        // TiffRows::Start refuses to produce rows.
        if (l->alpha) return sixteen ? PixelFormat::Rgba64 : PixelFormat::Bgra32;  // reported, not decoded
        // CMYK is delivered as RGB of the same depth, converted by cmyk_ in ConvertRowOut.
        l->native = sixteen ? PixelFormat::Rgb48 : PixelFormat::Rgb24;
        return sixteen ? PixelFormat::Cmyk64 : PixelFormat::Cmyk32;
    }
    }
    return PixelFormat::Undefined;
}

// Delivers the image from top to bottom, one native row per Next call, from a libtiff handle of
// its own. It decodes a band at a time, which is one strip or one row of tiles, and converts
// single rows out of it. Start must have returned Ok before Next is called.
class TiffRows final : public NativeRows {
public:
    TiffRows(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, int w, int h, std::vector<uint8_t> icc)
        : src_(std::move(src)), lim_(lim), w_(w), h_(h), icc_(std::move(icc)) {}

    Status Start() {
        // The source has to be in place first, because OpenClient already reads through the
        // handle.
        handle_.bytes = src_.get();
        tif_ = OpenClient(&handle_, lim_);
        if (!tif_) return Fail();
        TIFF* t = tif_.get();
        if (ReadLayout(t, &l_) == PixelFormat::Undefined || l_.native == PixelFormat::Undefined)
            return Status::UnsupportedPixelFormat;
        if (l_.photometric == PHOTOMETRIC_SEPARATED && l_.alpha) return Status::UnsupportedPixelFormat;
        // The embedded profile is used only if it is a CMYK one; otherwise the converter gets
        // null.
        if (l_.photometric == PHOTOMETRIC_SEPARATED)
            cmyk_ = std::make_unique<CmykToRgb>(IsCmykProfile(icc_) ? &icc_ : nullptr, l_.bps == 16, false);
        if (l_.photometric == PHOTOMETRIC_PALETTE && !ReadPalette()) return Status::CorruptData;
        tiled_ = TIFFIsTiled(t);
        // Interleaved RGB gives 1 plane of 3 samples per pixel, and separate RGB gives 3 planes of
        // 1 sample. The product of the two numbers is always spp.
        planes_ = l_.planar == PLANARCONFIG_SEPARATE ? l_.spp : 1;
        pixelSamples_ = l_.planar == PLANARCONFIG_SEPARATE ? 1 : l_.spp;
        if (tiled_) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
            // TIFF requires tile sides to be multiples of 16. FillBand relies on this, since it
            // makes each tile start on a whole byte even at 1 bit per sample.
            if (tw == 0 || th == 0 || tw % 16 || th % 16) return Status::CorruptData;
            // Clamping before the cast keeps the value inside int, and the comparison below then
            // rejects whatever was clamped. A width of 65552 becomes 65536, differs from the tag
            // and is refused.
            tileW_ = int(std::min<uint32_t>(tw, 65536));
            bandH_ = int(std::min<uint32_t>(th, 65536));
            if (tileW_ != int(tw) || bandH_ != int(th)) return Status::CorruptData;
            // Holds one whole tile; tiles at the right and bottom edges are stored at full size
            // too.
            tileBuf_.resize(size_t(TIFFTileSize64(t)));
        } else {
            uint32_t rps = 0;
            TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rps);
            // The default for a missing tag is the largest 32-bit number, meaning one strip for
            // the whole image, so it is limited to the image height. The lower bound turns 0 into
            // 1.
            bandH_ = int(std::clamp<uint32_t>(rps, 1, uint32_t(h_)));
        }
        // Bytes of one full-width row of one plane, as libtiff stores it.
        rowBytes_ = (size_t(w_) * pixelSamples_ * l_.bps + 7) / 8;
        // For JPEG data the row size is taken from libtiff, which knows the effect of the colour
        // mode set in ReadLayout.
        if (l_.compression == COMPRESSION_JPEG && l_.photometric == PHOTOMETRIC_RGB)
            rowBytes_ = size_t(TIFFScanlineSize64(t));
        // The product is computed in 64 bits so that it cannot wrap before it is compared with the
        // 2 GiB limit on a band.
        if (rowBytes_ == 0 || (uint64_t)rowBytes_ * bandH_ * planes_ > (uint64_t(1) << 31))
            return Status::ImageSizeOutOfRange;
        // Planes lie one after another, each with room for bandH_ rows even when the last band is
        // shorter. FillBand and Sample both use this arrangement.
        band_.resize(rowBytes_ * size_t(bandH_) * planes_);
        return Status::Ok;
    }

    PixelFormat Native() const { return l_.native; }

    // Writes one row in the native format to out, which must have room for it. A call past the
    // last row gives InvalidArgument, and after a failed read y_ stays where it was.
    Status Next(uint8_t* out) override {
        if (y_ >= h_) return Status::InvalidArgument;
        // bandRows_ starts at 0, so the first call always loads a band. Rows are used up in order,
        // so y_ is at the start of a strip or tile row whenever a new band is needed.
        if (y_ >= bandY_ + bandRows_) {
            if (const Status s = FillBand(y_); s != Status::Ok) return s;
        }
        ConvertRowOut(y_ - bandY_, out);
        ++y_;
        return Status::Ok;
    }

private:
    Status Fail() const { return handle_.readError ? Status::StreamRead : Status::CorruptData; }

    // Copies the colour map into RGB triples. The three arrays belong to libtiff and are not freed
    // here.
    bool ReadPalette() {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif_.get(), TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) return false;
        // One entry for each possible index, so a lookup with any stored sample stays inside
        // palette_: 4 bits give 16 entries.
        const size_t n = size_t(1) << l_.bps;
        // A single value above 255 shows that the map really is 16-bit, and then the high byte is
        // kept: 0xFF00 becomes 255.
        bool eightBit = true;  // some writers store 8-bit values in the 16-bit map
        for (size_t i = 0; i < n; ++i)
            if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
        palette_.resize(n * 3);
        for (size_t i = 0; i < n; ++i) {
            palette_[3 * i] = uint8_t(eightBit ? r[i] : r[i] >> 8);
            palette_[3 * i + 1] = uint8_t(eightBit ? g[i] : g[i] >> 8);
            palette_[3 * i + 2] = uint8_t(eightBit ? b[i] : b[i] >> 8);
        }
        return true;
    }

    // Decodes the band starting at row y0, which must be a multiple of bandH_. With a height of
    // 300 and bands of 128 rows, the calls use 0, 128 and 256, and the last one holds 44 rows.
    Status FillBand(int y0) {
        TIFF* t = tif_.get();
        const int rows = std::min(bandH_, h_ - y0);
        for (int p = 0; p < planes_; ++p) {
            uint8_t* dst = band_.data() + size_t(p) * rowBytes_ * size_t(bandH_);
            if (!tiled_) {
                const uint32_t strip = TIFFComputeStrip(t, uint32_t(y0), uint16_t(p));
                const tmsize_t want = tmsize_t(rowBytes_ * size_t(rows));
                // Only the rows inside the image are asked for, so a shorter last strip is
                // complete as long as it covers them.
                const tmsize_t got = TIFFReadEncodedStrip(t, strip, dst, want);
                // The error flag stays set, so an error reported earlier on this handle, even
                // during opening, fails the read as well.
                if (got < want || handle_.error) return Fail();
                continue;
            }
            const size_t tileRowBytes = (size_t(tileW_) * pixelSamples_ * l_.bps + 7) / 8;
            for (int x = 0; x < w_; x += tileW_) {
                const uint32_t tile = TIFFComputeTile(t, uint32_t(x), uint32_t(y0), 0, uint16_t(p));
                const tmsize_t got = TIFFReadEncodedTile(t, tile, tileBuf_.data(), tmsize_t(tileBuf_.size()));
                // Only the rows that will be copied must be present; padding rows below the image
                // may be missing.
                if (got < tmsize_t(tileRowBytes * size_t(rows)) || handle_.error) return Fail();
                const size_t off = size_t(x) * pixelSamples_ * l_.bps / 8;
                // Cuts the padding off the rightmost tile. For 8-bit RGB 100 pixels wide with
                // 64-pixel tiles, the second tile starts at byte 192 of a 300-byte row, so 108 of
                // its 192 bytes are copied.
                const size_t n = std::min(tileRowBytes, rowBytes_ - off);
                for (int r = 0; r < rows; ++r)
                    std::memcpy(dst + size_t(r) * rowBytes_ + off, tileBuf_.data() + size_t(r) * tileRowBytes, n);
            }
        }
        // Recorded only after every plane has been read, so a failed band is never taken for a
        // loaded one.
        bandY_ = y0;
        bandRows_ = rows;
        return Status::Ok;
    }

    // Sample s (of spp) of pixel x in band row r, widened to 16 bits for deep data.
    uint32_t Sample(int r, int x, int s) const {
        // With separate planes the sample number selects the plane, and the index within the row
        // is then just x. Otherwise the samples of a pixel sit side by side.
        const int plane = planes_ > 1 ? s : 0;
        const uint8_t* row = band_.data() + (size_t(plane) * size_t(bandH_) + size_t(r)) * rowBytes_;
        const size_t idx = size_t(x) * pixelSamples_ + size_t(planes_ > 1 ? 0 : s);
        switch (l_.bps) {
        case 16: return Load16(row + 2 * idx);
        case 8: return row[idx];
        default: {
            // Samples below 8 bits are packed from the high bit down. At 4 bits, index 3 starts at
            // bit 12, so byte 1 is shifted by 0 and its low half is the value. At 1 bit, index 10
            // is byte 1 shifted by 5.
            const size_t bit = idx * l_.bps;
            const int shift = 8 - int(bit % 8) - l_.bps;
            return (row[bit / 8] >> shift) & ((1u << l_.bps) - 1);
        }
        }
    }

    // Turns row r of the loaded band into a native row. Palette and CMYK images have their own
    // paths, rows already in native form are copied, and the rest go sample by sample.
    void ConvertRowOut(int r, uint8_t* out) {
        const bool sixteen = l_.bps == 16;
        if (l_.photometric == PHOTOMETRIC_PALETTE) {
            for (int x = 0; x < w_; ++x) std::memcpy(out + 3 * size_t(x), &palette_[3 * Sample(r, x, 0)], 3);
            return;
        }
        if (cmyk_) {
            // The converter takes interleaved C, M, Y, K, so the samples are gathered here first,
            // which also covers files with separate planes.
            const size_t n = size_t(w_) * 4 * (sixteen ? 2 : 1);
            if (scratch_.size() < n) scratch_.resize(n);
            for (int x = 0; x < w_; ++x)
                for (int c = 0; c < 4; ++c) {
                    if (sixteen) Store16(&scratch_[(size_t(x) * 4 + size_t(c)) * 2], uint16_t(Sample(r, x, c)));
                    else scratch_[size_t(x) * 4 + size_t(c)] = uint8_t(Sample(r, x, c));
                }
            cmyk_->Convert(scratch_.data(), out, w_);
            return;
        }
        const bool white = l_.photometric == PHOTOMETRIC_MINISWHITE;
        // Every condition matters: separate planes, inverted grey, alpha, packed bits or a
        // differing sample count would each make the stored bytes differ from the native row.
        if (planes_ == 1 && !white && !l_.alpha && (l_.bps == 8 || sixteen) && l_.spp == l_.colorChannels) {
            // Stored exactly as the native row: grey or R, G, B samples, one after another.
            std::memcpy(out, band_.data() + size_t(r) * rowBytes_, rowBytes_);
            return;
        }
        const uint32_t maxv = sixteen ? 65535 : l_.bps == 8 ? 255 : (1u << l_.bps) - 1;
        const int outN = TargetSamplesPerPixel(l_.native);
        int order[4] = {0, 1, 2, 3};
        // order[c] is the place in the output pixel for channel c. Bgra32 puts red at 2 and blue
        // at 0, while the other formats keep the R, G, B, A order.
        if (l_.native == PixelFormat::Bgra32) order[0] = 2, order[2] = 0;
        for (int x = 0; x < w_; ++x) {
            uint32_t v[4];
            for (int c = 0; c < l_.colorChannels; ++c) {
                uint32_t s = Sample(r, x, c);
                // Inverted while still in the source range, before scaling: at 4 bits, 5 becomes
                // 10.
                if (white) s = maxv - s;
                // Stretches small depths over the full 8-bit range, so the highest value becomes
                // exactly 255. At 4 bits, 10 gives 10 * 255 / 15 = 170.
                if (!sixteen && l_.bps < 8) s = s * 255 / maxv;
                v[c] = s;
            }
            if (l_.colorChannels == 1) v[1] = v[2] = v[0];
            // Alpha is taken as stored and is not inverted for white-is-zero images. Without alpha
            // the pixel is fully opaque.
            v[3] = l_.alpha ? Sample(r, x, l_.colorChannels) : maxv;
            for (int c = 0; c < outN; ++c) {
                const size_t pos = size_t(x) * outN + size_t(order[c]);
                if (sixteen) Store16(out + 2 * pos, uint16_t(v[c]));
                else out[pos] = uint8_t(v[c]);
            }
        }
    }

    std::shared_ptr<ByteSource> src_;
    DecodeLimits lim_;
    int w_, h_;
    std::vector<uint8_t> icc_;
    // Declared before tif_ so that it is destroyed after it: closing the TIFF may still use the
    // handle and the source. Since libtiff holds its address, this object must stay in place once
    // Start has run.
    Handle handle_;
    TiffPtr tif_;
    Layout l_;
    std::unique_ptr<CmykToRgb> cmyk_;
    std::vector<uint8_t> palette_, band_, tileBuf_, scratch_;
    bool tiled_ = false;
    int planes_ = 1, pixelSamples_ = 1, tileW_ = 0, bandH_ = 1;
    size_t rowBytes_ = 0;
    // y_ is the next row to deliver; the loaded band covers rows bandY_ up to bandY_ + bandRows_.
    int y_ = 0, bandY_ = 0, bandRows_ = 0;
};

// Open reads the first page's properties through a temporary TIFF handle, then counts the other
// pages. Pixels come later from StartRows, which opens the source again and so begins at the first
// page, wherever that count ended.
class TiffDecoder final : public CodecDecoder {
public:
    Status Open(std::shared_ptr<ByteSource> src, const DecodeLimits& lim) {
        src_ = std::move(src);
        lim_ = lim;
        container_ = Container::Tiff;
        // Declared before the TIFF pointer, so it is still alive when the TIFF is closed on any
        // return.
        Handle h;
        h.bytes = src_.get();
        TiffPtr t = OpenClient(&h, lim);
        if (!t) return h.readError ? Status::StreamRead : Status::CorruptData;
        uint32_t w = 0, ht = 0;
        if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &ht))
            return Status::CorruptData;
        // Compared as unsigned values before the casts, so a huge size cannot turn into a negative
        // int.
        if (w > uint32_t(lim.maxSide) || ht > uint32_t(lim.maxSide)) return Status::ImageSizeOutOfRange;
        width_ = int(w);
        height_ = int(ht);
        if (const Status s = CheckSize(lim); s != Status::Ok) return s;
        Layout l;
        // An Undefined result is not returned at once, so that an unusable codec is reported as
        // ComponentNotFound first.
        format_ = ReadLayout(t.get(), &l);
        compression_ = l.compression;
        // Old-style JPEG and codecs libtiff was built without: a TIFF we cannot read.
        if (compression_ == COMPRESSION_OJPEG || !TIFFIsCODECConfigured(uint16_t(compression_)))
            return Status::ComponentNotFound;
        float rx = 0, ry = 0;
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(t.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        // Both axes must be present, finite and above zero, or neither is used.
        if (TIFFGetField(t.get(), TIFFTAG_XRESOLUTION, &rx) && TIFFGetField(t.get(), TIFFTAG_YRESOLUTION, &ry) &&
            std::isfinite(rx) && std::isfinite(ry) && rx > 0 && ry > 0) {
            if (unit == RESUNIT_INCH) resolution_ = {rx, ry};
            // Converts to dots per inch: 100 per centimetre becomes 254.
            if (unit == RESUNIT_CENTIMETER) resolution_ = {rx * 2.54, ry * 2.54};
            // Keeps the values in the file's own unit, also for unit "none", which leaves
            // resolution_ alone. The assignment replaces the whole description, so white point and
            // primaries must be filled in after it.
            if (unit >= RESUNIT_NONE && unit <= RESUNIT_CENTIMETER) description_ = {unit, rx, ry, {}, {}};
        }
        // The arrays and the profile below belong to libtiff and last only while this directory is
        // current, so they are copied before the page loop reads another.
        const float* chroma = nullptr;
        if (TIFFGetField(t.get(), TIFFTAG_WHITEPOINT, &chroma) && chroma) description_.whitePoint.assign(chroma, chroma + 2);
        if (TIFFGetField(t.get(), TIFFTAG_PRIMARYCHROMATICITIES, &chroma) && chroma)
            description_.primaries.assign(chroma, chroma + 6);
        uint32_t iccLen = 0;
        void* icc = nullptr;
        if (TIFFGetField(t.get(), TIFFTAG_ICCPROFILE, &iccLen, &icc) && icc && iccLen > 0) {
            const auto* p = static_cast<const uint8_t*>(icc);
            icc_.emplace_back(p, p + iccLen);
        } else if (h.iccIgnored) {
            lostProfile_ = ProfileLoss::Damaged;
        }
        if (format_ == PixelFormat::Undefined) return Status::UnsupportedPixelFormat;
        KeepOnlyAFittingProfile();
        // Count the further pages; libtiff stops at the end or at a loop of directories.
        for (int n = 0; n < 256 && TIFFReadDirectory(t.get()); ++n) {
            uint32_t kind = 0;
            TIFFGetFieldDefaulted(t.get(), TIFFTAG_SUBFILETYPE, &kind);
            // Reduced-size versions of another image, such as thumbnails, are not pages of their
            // own.
            if (!(kind & FILETYPE_REDUCEDIMAGE)) ++extraPages_;
        }
        return Status::Ok;
    }
    int Compression() const override { return compression_; }
    int ExtraPages() const override { return extraPages_; }
    TiffDescription Description() const override { return description_; }

protected:
    // Each call makes an independent reader from the start of the image. The outputs are set only
    // on success.
    Status StartRows(std::unique_ptr<NativeRows>* rows, PixelFormat* native) override {
        auto r = std::make_unique<TiffRows>(src_, lim_, width_, height_,
                                            icc_.empty() ? std::vector<uint8_t>{} : icc_[0]);
        if (const Status s = r->Start(); s != Status::Ok) return s;
        *native = r->Native();
        *rows = std::move(r);
        return Status::Ok;
    }

private:
    // Kept because StartRows opens the source a second time under the same limits.
    DecodeLimits lim_;
    int compression_ = COMPRESSION_NONE;
    int extraPages_ = 0;
    TiffDescription description_;
};

// ---- encoder ----

struct WriteHandle {
    bool error = false;
    int systemError = 0;  // errno as libtiff's first error found it, right after its failed write
};
int OnWriteError(TIFF*, void* user, const char*, const char*, va_list) {
    auto* h = static_cast<WriteHandle*>(user);
    // Only the first error's errno is kept, as later failures may be mere consequences of it.
    if (!h->error) h->systemError = errno;
    h->error = true;
    return 1;
}

}  // namespace

// On failure *out is left untouched and the half-opened decoder is destroyed.
Status OpenTiff(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out) {
    auto d = std::make_unique<TiffDecoder>();
    if (const Status s = d->Open(std::move(src), lim); s != Status::Ok) return s;
    *out = std::move(d);
    return Status::Ok;
}

// Writes one frame as a single-page TIFF to fd, which stays open for the caller. *writeError is
// set only on failures after the TIFF was opened.
Status EncodeTiff(int fd, const FrameToEncode& f, const EncoderOptions& o, int* writeError) {
    // Must outlive the TIFF, since TIFFClose can still report errors to it.
    WriteHandle wh;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return Status::OutOfMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnWriteError, &wh);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, nullptr);
    const int spp = TargetSamplesPerPixel(f.format), bps = 8 * TargetBytesPerSample(f.format);
    // Computed in 64 bits to choose the file kind. 40000 x 30000 pixels at 3 bytes are
    // 3,600,000,000 bytes, above the 3 GiB threshold of 3,221,225,472, so BigTIFF is used; the
    // margin below 4 GB leaves room for overhead.
    const uint64_t raw = uint64_t(f.width) * uint64_t(f.height) * uint64_t(spp * bps / 8);
    const int dupFd = ::dup(fd);  // libtiff closes what it is given; the caller keeps fd
    if (dupFd < 0) {
        TIFFOpenOptionsFree(opts);
        return Status::WriteFailed;
    }
    // Classic TIFF addresses 4 GB; beyond that (even before compression) use BigTIFF.
    TIFF* t = TIFFFdOpenExt(dupFd, "result", raw > (uint64_t(3) << 30) ? "w8" : "w", opts);
    TIFFOpenOptionsFree(opts);
    if (!t) {
        ::close(dupFd);
        return Status::WriteFailed;
    }
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(f.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(f.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bps));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, spp == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Compression goes first because the predictor tag belongs to the LZW codec and is unknown
    // until that is selected.
    if (o.tiffCompressionMethod == 4) {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);  // photographs shrink far better
    } else {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
    const size_t rowBytes = size_t(f.width) * size_t(spp * bps / 8);
    // Aims at strips of about 64 KiB: rows of 3000 bytes give 21 rows per strip, and rows longer
    // than 64 KiB get a strip each. The width must not be 0, as the row size is a divisor here.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(std::max<size_t>(1, 65536 / rowBytes)));
    // Values that came with a TIFF unit are written back in that unit; otherwise the resolution in
    // dots per inch is used, with 72 for an axis that has none.
    if (f.tiff.resolutionUnit != 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, f.tiff.xResolution);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, f.tiff.yResolution);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, f.tiff.resolutionUnit);
    } else {
        const double rx = f.resolution.x > 0 ? f.resolution.x : 72, ry = f.resolution.y > 0 ? f.resolution.y : 72;
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(rx));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(ry));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    // libtiff reads exactly 2 floats here and 6 for the primaries, whatever the vector holds, so
    // other lengths are left out.
    if (f.tiff.whitePoint.size() == 2) TIFFSetField(t, TIFFTAG_WHITEPOINT, f.tiff.whitePoint.data());
    if (f.tiff.primaries.size() == 6) TIFFSetField(t, TIFFTAG_PRIMARYCHROMATICITIES, f.tiff.primaries.data());
    if (!f.colorContexts.empty() && !f.colorContexts[0].empty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(f.colorContexts[0].size()), f.colorContexts[0].data());
    std::vector<uint8_t> row(rowBytes);  // libtiff's predictor works in place on what it is given
    bool ok = true;
    for (int y = 0; y < f.height && ok; ++y) {
        // A null row means the frame could not supply it; writing stops and the call ends in
        // WriteFailed.
        const uint8_t* src = f.row(y);
        if (!src) {
            ok = false;
            break;
        }
        std::memcpy(row.data(), src, rowBytes);
        // Rows go in strictly ascending order, which compressed strips need.
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1 && !wh.error;
    }
    // Flushing writes the last strip and the directory while the result can still be checked, as
    // TIFFClose returns nothing.
    if (ok) ok = TIFFFlush(t) == 1 && !wh.error;
    // Runs after failures too, because it also closes the duplicated descriptor. An error during
    // closing is caught through wh.error below.
    TIFFClose(t);
    if (ok && !wh.error) return Status::Ok;
    *writeError = wh.systemError;
    return Status::WriteFailed;
}

}  // namespace imaging::detail
