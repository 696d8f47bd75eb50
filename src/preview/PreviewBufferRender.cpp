// Turning buffers into 24-bit screen pixels: the composite colour or one analysis of it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/image.h>

#include "preview/PreviewBuffer.h"

namespace {

// A block of pixels: the sample of channel ch, buffer column c, buffer row r lies at
// data + c * pixel + r * row + ch * plane.
struct Block {
    const unsigned char* data = nullptr;
    int pixel = 0, row = 0, plane = 0, bytes = 1, channels = 0;
    int columns = 0, rows = 0;  // what may be read from data on

    unsigned Raw(int c, int r, int ch) const {
        // The offsets are widened before multiplying, because row times stride can exceed an int
        // in a large buffer.
        const unsigned char* p = data + std::ptrdiff_t(c) * pixel + std::ptrdiff_t(r) * row + std::ptrdiff_t(ch) * plane;
        if (bytes == 1) return *p;
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    // Shown value: 2-byte samples divided by 257, truncated.
    unsigned char Shown(int c, int r, int ch) const {
        const unsigned v = Raw(c, r, ch);
        return (unsigned char)(bytes == 1 ? v : v / 257);
    }
};

// Selects how a row is read: Grey repeats the first plane, Single repeats one chosen plane, RGB
// also offers the comparisons, CMYK multiplies by its fourth plane, and Lab shows its planes
// without converting them.
enum class Kind { Grey, Single, RGB, CMYK, Lab };

unsigned char Clamp(int v) {
    return (unsigned char)std::clamp(v, 0, 255);
}

// The analysis views on three 8-bit values; false for a view they do not cover.
bool Analyse(int view, int x, int y, int z, unsigned char* out) {
    int g;
    switch (view) {
        case 1: g = x; break;
        case 2: g = y; break;
        case 3: g = z; break;
        // The weights add up to 6, so equal inputs keep their value, while (255, 0, 0) gives 510 /
        // 6 = 85.
        case kViewLuminance: g = (2 * x + 3 * y + z) / 6; break;
        // The offset of 128 puts equal channels at mid grey; a surplus of z turns brighter and a
        // surplus of y darker, cut off at 0 and 255.
        case kViewBlueGreen: g = Clamp(z + 128 - y); break;
        case kViewRedGreen: g = Clamp(x + 128 - y); break;
        // Sums the distances from a weighted mean. (200, 100, 100) has the mean 500 / 4 = 125, so
        // the distances 75, 25 and 25 plus 30 give 155. A neutral pixel shows as 30, not as black.
        case kViewChrominance: {
            const int m = (x + 2 * y + z) / 4;
            g = Clamp(std::abs(x - m) + std::abs(y - m) + std::abs(z - m) + 30);
            break;
        }
        default: return false;
    }
    out[0] = out[1] = out[2] = (unsigned char)g;
    return true;
}

// x * k / 255 for x, k in 0..255, truncated, without a division.
inline int Div255(unsigned v) {
    return int((v + 1 + (v >> 8)) >> 8);
}

// Doubles the summed channel differences and lays them over the base as red. With source (100,
// 100, 100) and result (110, 100, 95), d is 30 and 225 / 255 of the base remains, so over the
// source the pixel becomes (118, 88, 88). CompareRowT holds the same arithmetic for rows of equal
// depth, and the two must stay in step.
inline void Compare(int view, const int s[3], const int f[3], unsigned char* out) {
    int d = 2 * (std::abs(s[0] - f[0]) + std::abs(s[1] - f[1]) + std::abs(s[2] - f[2]));
    if (d >= 255) d = 255;
    if (view == kViewDifference) {
        out[0] = out[1] = out[2] = (unsigned char)d;
        return;
    }
    const int* base = view == kViewDifferenceOverSource ? s : f;
    const unsigned keep = unsigned(255 - d);
    // Cannot exceed 255: the faded base is at most 255 - d, and d is added to it.
    out[0] = (unsigned char)(d + Div255(unsigned(base[0]) * keep));
    out[1] = (unsigned char)Div255(unsigned(base[1]) * keep);
    out[2] = (unsigned char)Div255(unsigned(base[2]) * keep);
}

bool IsComparison(int view) {
    // A range test, so the comparison view values have to stay contiguous. A view added between
    // them would be drawn like the one over the result, the fallback in Compare and CompareRow.
    return view >= kViewDifference && view <= kViewDifferenceOverResult;
}

template <class T>
inline unsigned RawT(const unsigned char* p) {
    T v;
    // Strides come from outside and may place a 16-bit sample at an odd address, hence the copy
    // instead of a cast.
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <class T>
inline int ShownT(const unsigned char* p) {
    // Gives the same value as Block::Shown, but with the depth fixed at compile time: 65535
    // becomes 255 and 32768 becomes 127.
    return int(sizeof(T) == 1 ? RawT<T>(p) : RawT<T>(p) / 257);
}

// Runs f(x, y, z, out) over count pixels of three channels of one row.
template <class T, class F>
void ForEachPixel(const unsigned char* p, int pixel, int plane, int count, unsigned char* out, F f) {
    // The three samples of a pixel are found through plane, so one loop serves interleaved and
    // planar data alike.
    for (int c = 0; c < count; ++c, p += pixel, out += 3) f(ShownT<T>(p), ShownT<T>(p + plane), ShownT<T>(p + 2 * plane), out);
}

// Shows one of the operations table's views of (x, y, z), or the colour itself.
template <class T>
void AnalyseRow(const unsigned char* p, int pixel, int plane, int count, int view, unsigned char* out) {
    // The view is chosen once per row, so the common cases have no switch inside the pixel loop.
    switch (view) {
        case 1:
        case 2:
        case 3:
            // Moves to the wanted plane once; the loop then needs only the pixel stride. View 1 is
            // plane 0.
            p += (view - 1) * plane;
            for (int c = 0; c < count; ++c, p += pixel, out += 3) out[0] = out[1] = out[2] = (unsigned char)ShownT<T>(p);
            return;
        case kViewLuminance:
            ForEachPixel<T>(p, pixel, plane, count, out, [](int x, int y, int z, unsigned char* o) {
                // The same weights as in Analyse, which the CMYK path uses; change both together
                // or the luminance view will differ between colour modes.
                o[0] = o[1] = o[2] = (unsigned char)((2 * x + 3 * y + z) / 6);
            });
            return;
        case kViewBlueGreen:
        case kViewRedGreen:
        case kViewChrominance:
            // Analyse covers these three views, so its result need not be checked here.
            ForEachPixel<T>(p, pixel, plane, count, out,
                            [view](int x, int y, int z, unsigned char* o) { Analyse(view, x, y, z, o); });
            return;
        // The composite view ends here, as does a comparison for which no source could be had.
        default:
            ForEachPixel<T>(p, pixel, plane, count, out, [](int x, int y, int z, unsigned char* o) {
                o[0] = (unsigned char)x, o[1] = (unsigned char)y, o[2] = (unsigned char)z;
            });
    }
}

// The comparison views over one row of same-depth filtered (p) and source (q) samples.
template <class T, bool kPlain, bool kOverSource>
[[gnu::always_inline]] inline void CompareRowT(const unsigned char* p, int pixel, int plane, const unsigned char* q, int sPixel, int sPlane,
                        int count, unsigned char* out) {
    // Both rows advance by their own strides, so filtered and source data may be laid out
    // differently as long as the depth is the same.
    for (int c = 0; c < count; ++c, p += pixel, q += sPixel, out += 3) {
        const int f0 = ShownT<T>(p), f1 = ShownT<T>(p + plane), f2 = ShownT<T>(p + 2 * plane);
        const int s0 = ShownT<T>(q), s1 = ShownT<T>(q + sPlane), s2 = ShownT<T>(q + 2 * sPlane);
        const int d = std::min(2 * (std::abs(s0 - f0) + std::abs(s1 - f1) + std::abs(s2 - f2)), 255);
        // Both flags are template arguments, so the choice of view costs nothing per pixel.
        if constexpr (kPlain) {
            out[0] = out[1] = out[2] = (unsigned char)d;
        } else {
            const unsigned keep = unsigned(255 - d);
            out[0] = (unsigned char)(d + Div255(unsigned(kOverSource ? s0 : f0) * keep));
            out[1] = (unsigned char)Div255(unsigned(kOverSource ? s1 : f1) * keep);
            out[2] = (unsigned char)Div255(unsigned(kOverSource ? s2 : f2) * keep);
        }
    }
}
// Vectorised where the strides are constant: the view is redrawn for every tile.
template <class T>
[[gnu::optimize("O3")]] void CompareRow(int view, const unsigned char* p, int pixel, int plane, const unsigned char* q, int sPixel,
                       int sPlane, int count, unsigned char* out) {
    // The view is turned into template flags once per row; any comparison other than these two is
    // drawn over the filtered pixels.
    if (view == kViewDifference) CompareRowT<T, true, false>(p, pixel, plane, q, sPixel, sPlane, count, out);
    else if (view == kViewDifferenceOverSource) CompareRowT<T, false, true>(p, pixel, plane, q, sPixel, sPlane, count, out);
    else CompareRowT<T, false, false>(p, pixel, plane, q, sPixel, sPlane, count, out);
}

// T must match b.bytes, which ConvertRow sees to. The out buffer receives count * 3 bytes, and
// count must not exceed the columns of either block.
template <class T>
void ConvertRowT(const Block& b, const Block* source, Kind kind, int channel, int view, int r, int count,
                 unsigned char* out) {
    const unsigned char* p = b.data + std::ptrdiff_t(r) * b.row;
    const int pixel = b.pixel, plane = b.plane;
    switch (kind) {
        case Kind::Grey:
        case Kind::Single:
            // The channel is picked here and the view is not looked at again, so Render has to
            // translate a channel view into Kind::Single and an index.
            if (kind == Kind::Single) p += std::ptrdiff_t(channel) * plane;
            for (int c = 0; c < count; ++c, p += pixel, out += 3) out[0] = out[1] = out[2] = (unsigned char)ShownT<T>(p);
            return;
        case Kind::RGB:
            // Equal depth allows one T for both rows. Both blocks start at the same image
            // position, so column c and row r mean the same place in each.
            if (IsComparison(view) && source && source->bytes == b.bytes) {
                const unsigned char* q = source->data + std::ptrdiff_t(r) * source->row;
                // Interleaved buffers (the usual kind) get constant strides the compiler can use.
                constexpr int kPlane = int(sizeof(T)), kPixel = 3 * kPlane;
                if (pixel == kPixel && plane == kPlane && source->pixel == kPixel && source->plane == kPlane)
                    CompareRow<T>(view, p, kPixel, kPlane, q, kPixel, kPlane, count, out);
                else
                    CompareRow<T>(view, p, pixel, plane, q, source->pixel, source->plane, count, out);
            } else if (IsComparison(view) && source) {
                // With different depths both sides are first brought to 8 bits, the source through
                // Shown, so that their differences are comparable.
                for (int c = 0; c < count; ++c, p += pixel, out += 3) {
                    const int f[3] = {ShownT<T>(p), ShownT<T>(p + plane), ShownT<T>(p + 2 * plane)};
                    const int s[3] = {source->Shown(c, r, 0), source->Shown(c, r, 1), source->Shown(c, r, 2)};
                    Compare(view, s, f, out);
                }
            } else {
                AnalyseRow<T>(p, pixel, plane, count, view, out);
            }
            return;
        case Kind::CMYK: {
            // The largest 16-bit product, 65535 * 65535 = 4294836225, still fits the 32-bit
            // unsigned arithmetic below.
            const unsigned full = sizeof(T) == 1 ? 255u : 65535u;
            for (int c = 0; c < count; ++c, p += pixel, out += 3) {
                // Views 4 to 7 show the planes 0 to 3 as stored, without the multiplication by the
                // fourth plane.
                if (view >= 4 && view <= 7) {
                    out[0] = out[1] = out[2] = (unsigned char)ShownT<T>(p + (view - 4) * plane);
                    continue;
                }
                const unsigned k = RawT<T>(p + 3 * plane);
                int v[3];
                for (int i = 0; i < 3; ++i) {
                    // Scales the sample by the fourth plane: 128 and 128 give 16384 / 255 = 64,
                    // and a fourth sample of 0 makes the pixel black. For 16 bits the division by
                    // 257 follows afterwards, which keeps the precision up to that point.
                    const unsigned derived = RawT<T>(p + i * plane) * k / full;
                    v[i] = int(sizeof(T) == 1 ? derived : derived / 257);
                }
                // The analysis views work on the derived colours, so views 1 to 3 show those and
                // not the stored planes. A view that is not covered shows the colour itself.
                if (!Analyse(view, v[0], v[1], v[2], out))
                    out[0] = (unsigned char)v[0], out[1] = (unsigned char)v[1], out[2] = (unsigned char)v[2];
            }
            return;
        }
        case Kind::Lab:
            // Views 8 to 10 are the three planes of this mode and are mapped to 1 to 3, which
            // AnalyseRow understands.
            AnalyseRow<T>(p, pixel, plane, count, view >= 8 && view <= 10 ? view - 7 : view, out);
            return;
    }
}

// Converts count pixels of buffer row r into packed display colours.
void ConvertRow(const Block& b, const Block* source, Kind kind, int channel, int view, int r, int count,
                unsigned char* out) {
    if (b.bytes == 1) ConvertRowT<std::uint8_t>(b, source, kind, channel, view, r, count, out);
    else ConvertRowT<std::uint16_t>(b, source, kind, channel, view, r, count, out);
}

// The shared geometry: writes an out width x out height image of `bytes`-wide pixels,
// each taken from the row a rowFn converts. Reads are clamped to the block.
template <class RowFn>
void Place(unsigned char* dest, int outWidth, int outHeight, int destRowStride, int bytes, const wxRect& rect, int n,
           int d, int s, const Block& b, RowFn convertRow) {
    // The clamps and the "last row" and "last column" copies below need at least one column and
    // one row. Returning here leaves the destination as it was.
    if (b.columns < 1 || b.rows < 1 || outWidth < 1 || outHeight < 1 || n < 1 || d < 1) return;
    std::vector<int> columnOf;
    std::vector<unsigned char> line;
    int lastRow = -1;
    // Keeps the most recently converted row, since enlarging asks for the same block row several
    // times in a row. Only the row number is compared, which works because count stays the same
    // throughout a call of Place.
    auto rowColours = [&](int r, int count) -> const unsigned char* {
        if (r != lastRow) {
            line.resize(std::size_t(count) * bytes);
            convertRow(r, count, line.data());
            lastRow = r;
        }
        return line.data();
    };
    // Taken when image pixels are repeated or the buffer is coarser than the output. Positions are
    // counted on the grid of the whole image and not from the edge of rect, so neighbouring
    // rectangles drawn separately fit together.
    if (n > 1 || d < s) {
        const int bx0 = rect.x / s, by0 = rect.y / s;
        // Counts the buffer columns that rect touches. With rect.x 10, width 20 and s 4, these are
        // columns 2 to 7, so nc is 6.
        const int nc = std::min((rect.x + rect.width - 1) / s - bx0 + 1, b.columns);
        const int nr = std::min((rect.y + rect.height - 1) / s - by0 + 1, b.rows);
        const int dx0 = rect.x / d, dy0 = rect.y / d;
        // Only whole cells of n x n pixels are written; a remainder at the right or bottom edge
        // keeps its previous content.
        const int cols = outWidth / n, rows = outHeight / n;
        columnOf.resize(std::size_t(std::max(cols, 0)));
        // With d 2, s 4 and rect.x 10, dx0 is 5 and bx0 is 2, so the first four cells take the
        // columns 0, 1, 1 and 2. The first column appears once because rect starts in the middle
        // of it. The product is formed in 64 bits, and the clamp keeps edge cells inside the
        // block.
        for (int k = 0; k < cols; ++k) columnOf[k] = std::clamp(int((long long)d * (k + dx0) / s) - bx0, 0, nc - 1);
        for (int m = 0; m < rows; ++m) {
            const int r = std::clamp(int((long long)d * (m + dy0) / s) - by0, 0, nr - 1);
            const unsigned char* colours = rowColours(r, nc);
            unsigned char* out = dest + std::ptrdiff_t(m) * n * destRowStride;
            unsigned char* p = out;
            for (int k = 0; k < cols; ++k) {
                const unsigned char* colour = colours + std::ptrdiff_t(columnOf[k]) * bytes;
                for (int i = 0; i < n; ++i, p += bytes) std::memcpy(p, colour, bytes);
            }
            // The first line of the cell is complete, so the other n - 1 lines are plain copies of
            // it, p - out bytes long.
            for (int i = 1; i < n; ++i) std::memcpy(out + std::ptrdiff_t(i) * destRowStride, out, std::size_t(p - out));
        }
        return;
    }
    if (d == s) {
        // One block pixel per image pixel: convert straight into the image, and repeat the
        // last column where the block ends early.
        const int direct = std::min(outWidth, b.columns);
        for (int m = 0; m < outHeight; ++m) {
            unsigned char* p = dest + std::ptrdiff_t(m) * destRowStride;
            // Rows below the block repeat its last row, which an earlier pass of this loop has
            // already written to the image.
            if (m < b.rows) convertRow(m, direct, p);
            else std::memcpy(p, dest + std::ptrdiff_t(b.rows - 1) * destRowStride, std::size_t(direct) * bytes);
            // Uses the pixel just written at direct - 1, so it has to follow the conversion or
            // copy of the row.
            for (int k = direct; k < outWidth; ++k) std::memcpy(p + std::ptrdiff_t(k) * bytes, p + std::ptrdiff_t(direct - 1) * bytes, bytes);
        }
        return;
    }
    // Only a reduction is left here, with d greater than s and n equal to 1. Pixels are picked,
    // not averaged: d 4 and s 1 take the columns 0, 4, 8 and so on, counted from the start of the
    // block.
    const double q = double(d) / s;
    columnOf.resize(std::size_t(outWidth));
    int maxColumn = 0;
    for (int k = 0; k < outWidth; ++k) {
        columnOf[k] = std::min(d == s ? k : int(k * q), b.columns - 1);
        // Rows are converted only as far as the last column that is used.
        maxColumn = std::max(maxColumn, columnOf[k]);
    }
    for (int m = 0; m < outHeight; ++m) {
        const int r = std::min(d == s ? m : int(m * q), b.rows - 1);
        const unsigned char* colours = rowColours(r, maxColumn + 1);
        unsigned char* p = dest + std::ptrdiff_t(m) * destRowStride;
        for (int k = 0; k < outWidth; ++k, p += bytes) std::memcpy(p, colours + std::ptrdiff_t(columnOf[k]) * bytes, bytes);
    }
}

// The data pointer must already stand at the top left of rect. The size is what remains of the
// buffer from there: 100 scaled columns at scale 2, with rect starting 40 image pixels in, leave
// 80. A rect starting past the end gives zero or less, which Place refuses.
Block MakeBlock(unsigned char* data, int pixel, int row, int plane, int bytes, int channels, const wxRect& bufferScaled,
                const wxRect& bufferRect, const wxRect& rect, int scale) {
    Block b;
    b.data = data, b.pixel = pixel, b.row = row, b.plane = plane, b.bytes = bytes, b.channels = channels;
    b.columns = bufferScaled.width - (rect.x - bufferRect.x) / scale;
    b.rows = bufferScaled.height - (rect.y - bufferRect.y) / scale;
    return b;
}

}  // namespace

void PreviewBuffer::Render(wxImage& image, const wxRect& rect, int zoomNum, int zoomDen, int view) {
    if (!image.IsOk() || zoomNum < 1 || zoomDen < 1) return;
    // The other views, such as the single planes of CMYK and Lab, need the stored samples, which
    // the 8-bit RGB cache does not hold.
    if (HasDisplayCache() && ((view >= 0 && view <= 3) || (view >= 11 && view <= 17) || IsComparison(view))) {
        RenderFromDisplayCache(image, rect, zoomNum, zoomDen, view);
        return;
    }
    if (layout_ != kLayoutInterleaved && layout_ != kLayoutInterleaved1 && layout_ != kLayoutRowPlanes &&
        layout_ != kLayoutPlanar)
        return;
    Kind kind;
    int channel = 0;
    if (!IsImageMode(imageMode_)) return;
    switch (ColourSpaceOf(imageMode_)) {
        case kSpaceGrey: kind = Kind::Grey; break;
        case kSpaceRGB:
            kind = Kind::RGB;
            // A single channel of interleaved RGB is drawn through the simpler one-plane loop.
            // Other layouts keep Kind::RGB and get the same picture from AnalyseRow.
            if ((layout_ == kLayoutInterleaved || layout_ == kLayoutInterleaved1) && view >= 1 && view <= 3) {
                kind = Kind::Single;
                channel = view - 1;
                // A channel the buffer does not have draws nothing, since reading it would run
                // into the next pixel's samples.
                if (channel >= channels_) return;
            }
            break;
        case kSpaceCMYK: kind = Kind::CMYK; break;
        case kSpaceLab: kind = Kind::Lab; break;
        default: return;
    }
    unsigned char* data = nullptr;
    int pixel = 0, row = 0, plane = 0;
    if (!GetData(rect, scale_, &data, &pixel, &row, &plane)) return;
    Block b = MakeBlock(data, pixel, row, plane, bytes_, channels_, scaledRect_, rect_, rect, scale_);

    Block source;
    const Block* sourcePtr = nullptr;
    if (kind == Kind::RGB && IsComparison(view)) {
        PreviewBuffer* src = GetComparisonSource();
        unsigned char* sdata = nullptr;
        int sp = 0, sr = 0, spl = 0;
        // The source is requested for the same rect and scale, which is what lines up the two
        // blocks. If it is missing, has fewer than three channels or yields no data, sourcePtr
        // stays null and the plain colours are shown.
        if (src && src->GetChannelCount() >= 3 && src->GetData(rect, scale_, &sdata, &sp, &sr, &spl)) {
            source = MakeBlock(sdata, sp, sr, spl, src->GetBytesPerSample(), src->GetChannelCount(),
                               src->GetScaledRect(), src->GetRect(), rect, scale_);
            // Both blocks are read with the same column and row, so the readable area is cut to
            // what they share before Place clamps to it.
            b.columns = std::min(b.columns, source.columns);
            b.rows = std::min(b.rows, source.rows);
            sourcePtr = &source;
        }
    }
    // A wxImage stores packed RGB without row padding, hence 3 bytes per pixel and a stride of
    // width * 3.
    Place(image.GetData(), image.GetWidth(), image.GetHeight(), image.GetWidth() * 3, 3, rect, zoomNum, zoomDen,
          scale_, b, [&](int r, int count, unsigned char* out) {
              ConvertRow(b, sourcePtr, kind, channel, view, r, count, out);
          });
}

void PreviewBuffer::RenderFromDisplayCache(wxImage& image, const wxRect& rect, int zoomNum, int zoomDen, int view) {
    // Has to come before GetDisplayData, so that the pixels handed out reflect the current state
    // of the buffer.
    FreshenDisplayCache();
    unsigned char* data = nullptr;
    int pixel = 0, row = 0, plane = 0;
    if (!GetDisplayData(rect, scale_, &data, &pixel, &row, &plane)) return;
    // The cache has one byte per sample and three channels whatever the depth and mode of the
    // buffer, so these are fixed and the drawing below uses Kind::RGB.
    Block b = MakeBlock(data, pixel, row, plane, 1, 3, scaledRect_, rect_, rect, scale_);
    Block source;
    const Block* sourcePtr = nullptr;
    if (IsComparison(view)) {
        PreviewBuffer* src = GetComparisonSource();
        unsigned char* sdata = nullptr;
        // The source keeps a cache of its own, which has to be brought up to date before it is
        // compared.
        if (src) src->FreshenDisplayCache();
        // The stride variables can be reused for the source because b has already stored its own
        // copies.
        if (src && src->GetDisplayData(rect, scale_, &sdata, &pixel, &row, &plane)) {
            source = MakeBlock(sdata, pixel, row, plane, 1, 3, src->GetScaledRect(), src->GetRect(), rect, scale_);
            b.columns = std::min(b.columns, source.columns);
            b.rows = std::min(b.rows, source.rows);
            sourcePtr = &source;
        }
    }
    // The cache is 8-bit RGB: only the analysis views and comparisons differ from composite.
    const int cacheView = (view >= 15) && !IsComparison(view) ? kViewComposite : view;
    // Passes cacheView and not view: the views from 15 up that are not comparisons are drawn as
    // composite from the cache.
    Place(image.GetData(), image.GetWidth(), image.GetHeight(), image.GetWidth() * 3, 3, rect, zoomNum, zoomDen,
          scale_, b, [&](int r, int count, unsigned char* out) {
              ConvertRow(b, sourcePtr, Kind::RGB, 0, cacheView, r, count, out);
          });
}

// Writes one channel at its stored depth, without the reduction to 8 bits that Render makes. The
// caller states the sample size it laid dest out for, and nothing is written if the buffer's
// differs.
void PreviewBuffer::RenderChannel(unsigned char* dest, int expectedBytes, int destRowStride, const wxRect& rect,
                                  int channel, int zoomNum, int zoomDen) {
    if (layout_ != kLayoutInterleaved && layout_ != kLayoutInterleaved1 && layout_ != kLayoutRowPlanes &&
        layout_ != kLayoutPlanar)
        return;
    if (!GetModeInfo(imageMode_, nullptr, nullptr, nullptr) || bytes_ != expectedBytes || channel < 0 ||
        channel >= channels_ || zoomNum < 1 || zoomDen < 1 || !dest)
        return;
    unsigned char* data = nullptr;
    int pixel = 0, row = 0, plane = 0;
    if (!GetData(rect, scale_, &data, &pixel, &row, &plane)) return;
    // The pointer is moved to the channel's plane first, so the block counts as having a single
    // channel and the row function needs no plane offset.
    const Block b = MakeBlock(data + std::ptrdiff_t(channel) * plane, pixel, row, plane, bytes_, 1, scaledRect_,
                              rect_, rect, scale_);
    // The output size follows from rect and zoom, rounded up: 101 pixels at 1:2 give 51. dest must
    // hold rows * zoomNum lines of destRowStride bytes.
    const int columns = (rect.width + zoomDen - 1) / zoomDen, rows = (rect.height + zoomDen - 1) / zoomDen;
    Place(dest, columns * zoomNum, rows * zoomNum, destRowStride, bytes_, rect, zoomNum, zoomDen, scale_, b,
          [&](int r, int count, unsigned char* out) {
              const unsigned char* src = b.data + std::ptrdiff_t(r) * b.row;
              // Samples are copied one at a time because in interleaved data other channels lie
              // between them; out is packed tightly.
              for (int c = 0; c < count; ++c, out += b.bytes) std::memcpy(out, src + std::ptrdiff_t(c) * b.pixel, b.bytes);
          });
}
