#include "core/MaskedCopy.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "core/PixelIterators.h"

namespace {

// The reader and whole-pixel writer members of each source kind and level; the levels differ
// only in these.
template <int Planes, ImplementationLevel Level, int Bytes>
struct Members;

#define TLV_COPY_MEMBERS(planes, level, bytes, reader, writer) \
    template <>                                                \
    struct Members<planes, level, bytes> {                     \
        using Reader = reader;                                 \
        using Writer = writer;                                 \
    }
TLV_COPY_MEMBERS(1, kImplAnsiC, 1, RowReader8H, RowWriter8x1);
TLV_COPY_MEMBERS(1, kImplAnsiC, 2, RowReader16H, RowWriter16x1);
TLV_COPY_MEMBERS(1, kImplSse, 1, RowReader8, RowWriter8x1Sse);
TLV_COPY_MEMBERS(1, kImplSse, 2, RowReader16, RowWriter16x1Sse);
TLV_COPY_MEMBERS(1, kImplSse2, 1, RowReader8L128, RowWriter8x1Sse2);
TLV_COPY_MEMBERS(1, kImplSse2, 2, RowReader16L128, RowWriter16x1Sse2);
TLV_COPY_MEMBERS(3, kImplAnsiC, 1, RowReader8x3H, RowWriter8);
TLV_COPY_MEMBERS(3, kImplAnsiC, 2, RowReader16x3H, RowWriter16);
TLV_COPY_MEMBERS(3, kImplSse, 1, RowReader8x3, RowWriter8Sse);
TLV_COPY_MEMBERS(3, kImplSse, 2, RowReader16x3, RowWriter16Sse);
TLV_COPY_MEMBERS(3, kImplSse2, 1, RowReader8x3L128, RowWriter8Sse2);
TLV_COPY_MEMBERS(3, kImplSse2, 2, RowReader16x3L128, RowWriter16Sse2);
#undef TLV_COPY_MEMBERS

// One plane through a random-access accessor, so the destination's other planes keep
// their values.
template <class Reader, class Accessor, int DstBytes>
int CopyMaskedPlane(ImageBuffer* source, ImageBuffer* destination, const TileRect* rect, const int* point,
                    int plane) {
    Reader in;
    Accessor out;
    in.Open(source, *rect);
    out.Open(destination, {point[0], point[1], rect->w, rect->h});
    for (int i = 0; i < rect->h; ++i) {
        in.MoveTo(rect->x, rect->y + i);
        out.MoveTo(point[0], point[1] + i);
        for (int j = 0; j < rect->w; ++j, in.Next(), out.Next()) {
            const unsigned v = Reader::kBytes == 1 ? in.Get8Plane(plane) : in.Get16Plane(plane);
            out.SetPlane(pixel_detail::ConvertSample<Reader::kBytes, DstBytes>(v), plane);
        }
    }
    out.Close();
    in.Close();
    return 0;
}

template <int Planes, ImplementationLevel Level, int SrcBytes, int DstBytes>
int CopyMaskedBody(ImageBuffer* source, ImageBuffer* destination, const TileRect* rect, const int* point,
                   int channelMask) {
    using Reader = typename Members<Planes, Level, SrcBytes>::Reader;
    using Writer = typename Members<Planes, Level, DstBytes>::Writer;
    using Accessor = std::conditional_t<DstBytes == 1, PixelAccessor8, PixelAccessor16>;
    if (channelMask == 7) {
        // Whole pixels: rows stream through the staging writer.
        Reader in;
        Writer out;
        in.Open(source, *rect);
        out.Open(destination, {point[0], point[1], rect->w, rect->h});
        for (int i = 0; i < rect->h; ++i) {
            in.MoveTo(rect->x, rect->y + i);
            out.MoveTo(point[0], point[1] + i);
            out.CopyFrom(in, rect->w);
        }
        out.Close();
        in.Close();
        return 0;
    }
    for (int plane = 0; plane < 3; ++plane)
        if (channelMask & (1 << plane))
            CopyMaskedPlane<Reader, Accessor, DstBytes>(source, destination, rect, point, plane);
    return 0;
}

template <int Planes, ImplementationLevel Level>
IPMResult DispatchDepth(const ImageOpArgs& a) {
    const int src = SampleBytesOfDepth(a.SourceDepth());
    const int dst = SampleBytesOfDepth(a.DestinationDepth());
    // An unknown destination depth is refused too: answering success with nothing copied
    // would hide the failure from the caller.
    if (src == 0 || dst == 0) return IPM_UNSUPPORTED_DEPTH;
    auto body = src == 1 ? (dst == 1 ? CopyMaskedBody<Planes, Level, 1, 1> : CopyMaskedBody<Planes, Level, 1, 2>)
                         : (dst == 1 ? CopyMaskedBody<Planes, Level, 2, 1> : CopyMaskedBody<Planes, Level, 2, 2>);
    return body(a.source, a.destination, a.rect, a.point, a.channelMask);
}

using PieceCopier = IPMResult (*)(ImageOpArgs);

PieceCopier PickLevel(int level, bool grey) {
    switch (level) {
        case kImplSse: return grey ? CopyMaskedGreySse : CopyMaskedColorSse;
        case kImplSse2: return grey ? CopyMaskedGreySse2 : CopyMaskedColorSse2;
        default: return grey ? CopyMaskedGreyPlain : CopyMaskedColorPlain;  // ANSIC, ALTIVEC, others
    }
}

// The rectangle of the tile that holds (x, y), asked through the buffer's own access table.
bool TileAt(ImageBuffer* buffer, int x, int y, TileRect* out) {
    RegionDescriptor d;
    const TileRect one{x, y, 1, 1};
    buffer->access->acquire(buffer, &one, kAccessRead, &d);
    const bool found = d.tiles != nullptr;
    if (found) *out = {d.tiles[0].x, d.tiles[0].y, d.tiles[0].w, d.tiles[0].h};
    buffer->access->release(buffer, &d);
    return found;
}

// The bottom of the band of tiles that holds row `y` of `area`: the nearest tile bottom
// along the row, so that no row is skipped when tiles side by side differ in height.
// 0 when some pixel of the row has no tile.
int BandBottom(ImageBuffer* buffer, const TileRect& area, int y) {
    int bottom = area.y + area.h;
    for (int c = area.x; c < area.x + area.w;) {
        TileRect t;
        if (!TileAt(buffer, c, y, &t)) return 0;
        bottom = std::min(bottom, t.y + t.h);
        c = t.x + t.w;
    }
    return bottom;
}

bool Covered(ImageBuffer* buffer, const TileRect& area) {
    for (int r = area.y; r < area.y + area.h;) {
        const int bottom = BandBottom(buffer, area, r);
        if (bottom <= r) return false;
        r = bottom;
    }
    return true;
}

}  // namespace

IPMResult CopyMaskedGreyPlain(ImageOpArgs a) { return DispatchDepth<1, kImplAnsiC>(a); }
IPMResult CopyMaskedGreySse(ImageOpArgs a) { return DispatchDepth<1, kImplSse>(a); }
IPMResult CopyMaskedGreySse2(ImageOpArgs a) { return DispatchDepth<1, kImplSse2>(a); }
IPMResult CopyMaskedColorPlain(ImageOpArgs a) { return DispatchDepth<3, kImplAnsiC>(a); }
IPMResult CopyMaskedColorSse(ImageOpArgs a) { return DispatchDepth<3, kImplSse>(a); }
IPMResult CopyMaskedColorSse2(ImageOpArgs a) { return DispatchDepth<3, kImplSse2>(a); }

IPMResult CopyMaskedGrey(ImageOpArgs a) { return PickLevel(a.GetImplementationLevel(), true)(a); }
IPMResult CopyMaskedColor(ImageOpArgs a) { return PickLevel(a.GetImplementationLevel(), false)(a); }

IPMResult CopyRectToAtLevel(int level, ImageBuffer* source, ImageBuffer* destination, const TileRect* rect,
                            const int point[2], unsigned channelMask) {
    const TileRect r = *rect;
    const int px = point[0], py = point[1];
    // Every edge of both rectangles is checked, in 64 bits so that no sum overflows.
    auto inside = [](long long origin, long long size, long long limit) {
        return origin >= 0 && origin + size <= limit;
    };
    if (r.h < 0 || (r.h > 0 && r.w < 1)) return IPM_OUT_OF_BOUNDS;
    if (!inside(r.x, r.w, source->width) || !inside(r.y, r.h, source->height) ||
        !inside(px, r.w, destination->width) || !inside(py, r.h, destination->height))
        return IPM_OUT_OF_BOUNDS;
    const bool grey = source->colourType == kColourGrey;
    if (grey && (channelMask & ~1u) != 0) return IPM_OUT_OF_BOUNDS;
    if (channelMask == 0 || r.h == 0) return IPM_OK;

    // A plane the destination lacks is refused like a plane the source lacks: writing it
    // would land past the destination's memory.
    const unsigned planes = channelMask & 7u;
    const int highestPlane = planes == 0 ? -1 : (planes & 4u) ? 2 : (planes & 2u) ? 1 : 0;
    if (highestPlane >= destination->channels) return IPM_OUT_OF_BOUNDS;

    const TileRect target{px, py, r.w, r.h};
    if (!Covered(source, r) || !Covered(destination, target)) return IPM_OUT_OF_BOUNDS;

    // Walk the destination's tiles band by band; each piece lies in one tile.
    const PieceCopier copy = PickLevel(level, grey);
    for (int row = py; row < py + r.h;) {
        const int bottom = BandBottom(destination, target, row);
        for (int c = px; c < px + r.w;) {
            RegionDescriptor d;
            const TileRect one{c, row, 1, 1};
            destination->access->acquire(destination, &one, kAccessWrite, &d);
            if (d.tiles == nullptr) return IPM_OUT_OF_BOUNDS;  // checked above; a host may still refuse
            const TileInfo& t = d.tiles[0];
            TileRect piece{c, row, px + r.w - c, bottom - row};
            IntersectRect(piece, {t.x, t.y, t.w, t.h});
            // The offset first: far-out positions would overflow a sum of two coordinates.
            const TileRect from{piece.x + (r.x - px), piece.y + (r.y - py), piece.w, piece.h};
            const int to[2] = {piece.x, piece.y};
            const IPMResult status = copy({source, destination, &from, to, static_cast<int>(channelMask)});
            c = t.x + t.w;
            destination->access->release(destination, &d);
            if (status != IPM_OK) return status;
        }
        row = bottom;
    }
    return IPM_OK;
}

IPMResult CopyRectTo(ImageBuffer* source, ImageBuffer* destination, const TileRect* rect, const int point[2],
                     unsigned channelMask) {
    return CopyRectToAtLevel(SelectImplementation(), source, destination, rect, point, channelMask);
}

IPMResult CopyRect(ImageBuffer* source, ImageBuffer* destination, const TileRect* rect, unsigned channelMask) {
    if (source == destination) return IPM_OK;
    const int point[2] = {rect->x, rect->y};
    return CopyRectTo(source, destination, rect, point, channelMask);
}
