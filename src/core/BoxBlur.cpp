#include "core/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/BlurArithmetic.h"
#include "core/BlurSupport.h"
#include "core/ImplementationLevel.h"
#include "core/MaskedCopy.h"

namespace {

// Radii a caller may not mean: a negative radius blurs by its magnitude, not a number copies,
// and anything past 65535 (far beyond any image) is held there so that every size stays an int.
double UsableRadius(double radius) {
    if (std::isnan(radius)) return 0.0;
    return std::min(std::fabs(radius), 65535.0);
}

// Grey family: three running-sum passes per row into a work buffer rounded back to samples,
// then three per column into the destination, in strips of 64 columns. Sums are 64 bits wide,
// so 16-bit samples and wide boxes stay exact where the shift alone would let them overflow.
// 8-bit to 8-bit works on the samples; any pair with 16 bits works at 16-bit scale and writes
// at the destination's depth.
template <class Level, int SrcBytes, int DstBytes>
IPMResult BoxBlurGreyBody(const BoxBlurArgs& args) {
    if (args.radius == 0.0) return CopyRect(args.source, args.destination, args.rect, 1);
    constexpr bool kWide = SrcBytes == 2 || DstBytes == 2;
    constexpr int kWorkBytes = kWide ? 2 : 1;
    constexpr int kStrip = 64;
    using SourceReader = typename Level::template Reader<SrcBytes, 1>;
    using WorkReader = typename Level::template Reader<kWorkBytes, 1>;

    const GreyBoxShape shape = MakeGreyBoxShape(args.radius);
    const int r = shape.r;
    const TileRect rect = *args.rect;
    ImageBuffer* source = args.source;
    std::vector<std::int32_t> scratch(static_cast<std::size_t>(kStrip) * (std::max(rect.w, rect.h) + 8 * r));

    TileRect workArea = rect;
    InflateRect(workArea, 0, 3 * r);
    ClipRectToSize(workArea, source->width, source->height);
    ImageBuffer* depthModel = SrcBytes == kWorkBytes ? source : args.destination;
    const OwnedImageBuffer work(NewWorkBuffer(depthModel, workArea));
    TileRect grown = rect;
    InflateRect(grown, 3 * r, 3 * r);

    {
        SourceReader in;
        in.Open(source, grown);
        BlurAccessor<kWorkBytes> out;
        out.Open(work.get(), workArea);
        const int n = rect.w + 6 * r;
        for (int y = workArea.y; y < workArea.y + workArea.h; ++y) {
            in.MoveTo(rect.x - 3 * r, y);
            for (int i = 0; i < n; ++i, in.Next()) scratch[i] = ReadWorking<SrcBytes, kWide>(in, 0);
            for (int pass = 0; pass < 3; ++pass) BoxSumPass(scratch.data(), n - 2 * r * pass, r, shape.c, 1);
            out.MoveTo(rect.x, y);
            for (int j = 0; j < rect.w; ++j, out.Next())
                out.Set(static_cast<unsigned>(RoundToInt(scratch[j] * shape.norm)));
        }
    }

    WorkReader in;
    in.Open(work.get(), workArea);
    BlurAccessor<DstBytes> out;
    out.Open(args.destination, rect);
    const int n = rect.h + 6 * r;
    for (int x = rect.x; x < rect.x + rect.w; x += kStrip) {
        const int columns = std::min(kStrip, rect.x + rect.w - x);
        // Rows beyond the image repeat its first and last row: the reader clamps them.
        for (int i = 0; i < n; ++i) {
            in.MoveTo(x, rect.y - 3 * r + i);
            for (int k = 0; k < columns; ++k, in.Next()) scratch[i * kStrip + k] = ReadWorking<kWorkBytes, false>(in, 0);
        }
        for (int k = 0; k < columns; ++k)
            for (int pass = 0; pass < 3; ++pass) BoxSumPass(&scratch[k], n - 2 * r * pass, r, shape.c, kStrip);
        for (int j = 0; j < rect.h; ++j) {
            out.MoveTo(x, rect.y + j);
            for (int k = 0; k < columns; ++k, out.Next()) {
                const auto v = static_cast<unsigned>(RoundToInt(scratch[j * kStrip + k] * shape.norm));
                if constexpr (DstBytes == 1 && kWide) out.SetScaled(v);
                else out.Set(v);
            }
        }
    }
    return IPM_OK;
}

// The three column passes of the colour family as one sweep down the block rows. Each pass
// takes its input rows in order; once it has the 2r + 2 rows from t on, its output row t is
// the running sum of rows t .. t + 2r, shifted, and goes on to the next pass in the same
// block row. The sum gives back the old row before it takes the next, so no intermediate
// leaves the bound that the shifts keep below 2^31. A row is done with after 6r + 3 further
// rows, so the block rows can be a ring of 6r + 4.
template <class Int, class RowAt, class Emit>
class ColumnPasses {
public:
    ColumnPasses(int rowInts, int r, int blockRows, const int* shifts, std::int32_t* sums, RowAt rowAt, Emit emit)
        : rowInts_(rowInts), r_(r), a_(2 * r + 1), blockRows_(blockRows), shifts_(shifts), sums_(sums),
          rowAt_(rowAt), emit_(emit) {
        std::fill(sums_, sums_ + 3 * static_cast<std::ptrdiff_t>(rowInts_), 0);
    }

    // Block row i holds its row-pass result.
    void Feed(int i) { Feed(0, i); }
    // After the last block row: the outputs that need no further row.
    void Finish() {
        for (int k = 0; k < 3; ++k) Output(k, blockRows_ - 2 * r_ * k - a_, -1);
    }

private:
    static constexpr int kLanes = LanesOf<Int>();

    void Feed(int k, int i) {
        if (i >= a_) {
            Output(k, i - a_, i);
            return;
        }
        std::int32_t* sums = sums_ + k * static_cast<std::ptrdiff_t>(rowInts_);
        const std::int32_t* row = rowAt_(i);
        for (int c = 0; c < rowInts_; c += kLanes) (Int::Load(sums + c) + Int::Load(row + c)).Store(sums + c);
    }

    // Output row t of pass k; the sum then moves on to row `next` unless it is -1.
    void Output(int k, int t, int next) {
        std::int32_t* sums = sums_ + k * static_cast<std::ptrdiff_t>(rowInts_);
        std::int32_t* row = rowAt_(t);
        const std::int32_t* in = next >= 0 ? rowAt_(next) : nullptr;
        const int shift = shifts_[k];
        for (int c = 0; c < rowInts_; c += kLanes) {
            const Int sum = Int::Load(sums + c);
            const Int old = Int::Load(row + c);
            sum.ShiftRight(shift).Store(row + c);
            if (in != nullptr) (sum - old + Int::Load(in + c)).Store(sums + c);
        }
        if (k < 2) Feed(k + 1, t);
        else emit_(t);
    }

    int rowInts_, r_, a_, blockRows_;
    const int* shifts_;
    std::int32_t* sums_;
    RowAt rowAt_;
    Emit emit_;
};

// Colour family: three row passes per channel into block rows of 32-bit ints (the three
// channels of a pixel side by side), three column passes down the block rows, one conversion
// through the norm at the end. The shifts keep every sum in 32 bits for the working scale's
// largest sample (65535 for any pair with 16 bits). Each source row is read once, before any
// output row at or above it is written, so the destination may be the source.
template <class Level, int SrcBytes, int DstBytes>
IPMResult BoxBlurColorBody(const BoxBlurArgs& args) {
    if (args.radius == 0.0) return CopyRect(args.source, args.destination, args.rect, 7);
    constexpr bool kWide = SrcBytes == 2 || DstBytes == 2;
    using Int = typename Level::Int;
    constexpr int kLanes = LanesOf<Int>();
    using Reader = typename Level::template Reader<SrcBytes, 3>;
    using Writer = typename Level::template Writer<DstBytes, 3>;

    const ColorBoxShape shape = MakeColorBoxShape(args.radius, kWide ? 65535 : 255);
    const int r = shape.r;
    const TileRect rect = *args.rect;
    const int height = args.source->height;
    // Vector rows are padded to whole vectors; the padding is computed and never written out.
    const int rowInts = RoundUp(3 * rect.w, kLanes == 1 ? 1 : 4);
    const int blockRows = rect.h + 6 * r;  // block row 0 is image row rect.y - 3r
    const int ringRows = std::min(blockRows, 6 * r + 4);
    AlignedBuffer ring(static_cast<std::size_t>(ringRows) * rowInts * sizeof(std::int32_t), 64);
    AlignedBuffer sums(static_cast<std::size_t>(3) * rowInts * sizeof(std::int32_t), 64);
    auto blockRow = [&](int i) {
        return reinterpret_cast<std::int32_t*>(ring.aligned) + static_cast<std::ptrdiff_t>(i % ringRows) * rowInts;
    };

    Writer out;
    out.Open(args.destination, rect);
    auto emit = [&](int j) {
        std::int32_t* row = blockRow(j);
        for (int c = 0; c < rowInts; c += kLanes) Int::Load(row + c).ScaleToInt(shape.norm, row + c);
        out.MoveTo(rect.x, rect.y + j);
        for (int i = 0; i < rect.w; ++i, out.Next())
            for (int p = 0; p < 3; ++p) StageWorking<DstBytes, kWide>(out, p, row[3 * i + p]);
    };
    ColumnPasses<Int, decltype(blockRow), decltype(emit)> columns(
        rowInts, r, blockRows, shape.shift + 3, reinterpret_cast<std::int32_t*>(sums.aligned), blockRow, emit);

    Reader in;
    TileRect grown = rect;
    InflateRect(grown, 3 * r, 3 * r);
    in.Open(args.source, grown);
    const int n = rect.w + 6 * r;
    std::vector<std::int32_t> line(static_cast<std::size_t>(3) * n);
    for (int i = 0; i < blockRows; ++i) {
        const int y = rect.y - 3 * r + i;
        std::int32_t* row = blockRow(i);
        if (i > 0 && (y <= 0 || y >= height)) {
            // Rows above and below the image repeat the first and last computed row.
            std::copy(blockRow(i - 1), blockRow(i - 1) + rowInts, row);
        } else {
            in.MoveTo(rect.x - 3 * r, std::max(y, 0));
            for (int k = 0; k < n; ++k, in.Next())
                for (int p = 0; p < 3; ++p) line[3 * k + p] = ReadWorking<SrcBytes, kWide>(in, p);
            for (int p = 0; p < 3; ++p)
                for (int pass = 0; pass < 3; ++pass)
                    BoxSumPass(line.data() + p, n - 2 * r * pass, r, shape.shift[pass], 3);
            std::copy(line.begin(), line.begin() + 3 * rect.w, row);
            std::fill(row + 3 * rect.w, row + rowInts, 0);
        }
        columns.Feed(i);
    }
    columns.Finish();
    return IPM_OK;
}

template <class Level, int Planes, int SrcBytes, int DstBytes>
IPMResult BoxBlurBody(const BoxBlurArgs& args) {
    if constexpr (Planes == 1) return BoxBlurGreyBody<Level, SrcBytes, DstBytes>(args);
    else return BoxBlurColorBody<Level, SrcBytes, DstBytes>(args);
}

// Either family: checks the arguments for its planes, then runs at the pair of sample sizes.
template <class Level, int Planes>
IPMResult BoxBlurByDepth(const BoxBlurArgs& args) {
    BlurDepth src, dst;
    const IPMResult status = CheckBlurArgs(args.source, args.destination, args.rect, Planes, src, dst);
    if (status != IPM_OK || args.rect->w <= 0 || args.rect->h <= 0) return status;
    BoxBlurArgs usable = args;
    usable.radius = UsableRadius(args.radius);
    if (src.bytes == 1)
        return dst.bytes == 1 ? BoxBlurBody<Level, Planes, 1, 1>(usable) : BoxBlurBody<Level, Planes, 1, 2>(usable);
    return dst.bytes == 1 ? BoxBlurBody<Level, Planes, 2, 1>(usable) : BoxBlurBody<Level, Planes, 2, 2>(usable);
}

}  // namespace

IPMResult BoxBlurGreyPlain(const BoxBlurArgs& args) { return BoxBlurByDepth<PlainBlurLevel, 1>(args); }
IPMResult BoxBlurGreySse(const BoxBlurArgs& args) { return BoxBlurByDepth<SseBlurLevel, 1>(args); }
IPMResult BoxBlurGreySse2(const BoxBlurArgs& args) { return BoxBlurByDepth<Sse2BlurLevel, 1>(args); }
IPMResult BoxBlurColorPlain(const BoxBlurArgs& args) { return BoxBlurByDepth<PlainBlurLevel, 3>(args); }
IPMResult BoxBlurColorSse(const BoxBlurArgs& args) { return BoxBlurByDepth<SseBlurLevel, 3>(args); }
IPMResult BoxBlurColorSse2(const BoxBlurArgs& args) { return BoxBlurByDepth<Sse2BlurLevel, 3>(args); }

IPMResult BoxBlurGrey(const BoxBlurArgs& args) {
    switch (SelectImplementation()) {
        case kImplSse: return BoxBlurGreySse(args);
        case kImplSse2: return BoxBlurGreySse2(args);
        default: return BoxBlurGreyPlain(args);
    }
}

IPMResult BoxBlurColor(const BoxBlurArgs& args) {
    switch (SelectImplementation()) {
        case kImplSse: return BoxBlurColorSse(args);
        case kImplSse2: return BoxBlurColorSse2(args);
        default: return BoxBlurColorPlain(args);
    }
}

IPMResult BoxBlur(ImageBuffer* source, ImageBuffer* destination, double radius, const TileRect* rect) {
    const BoxBlurArgs args{source, destination, radius, rect};
    return source->colourType == kColourGrey ? BoxBlurGrey(args) : BoxBlurColor(args);
}
