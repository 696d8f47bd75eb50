/*
 * Builds, looks up and frees tiled image records. The constructors funnel into NewImageBuffer,
 * which copies the per-tile arrays but keeps the caller's pixel pointers, and gives the record its
 * own access table. Acquire and FindTile both resolve a request through FindTileForRect and answer
 * with a tile's description, not with copied pixels. A caller pairs Acquire with Release, which
 * frees the descriptor's tile array, and ends with FreeImageBuffer, which gives back the tile
 * memory not flagged as borrowed.
 */
#include "core/ImageBuffer.h"

#include <cstdint>

#include "core/WorkMemoryPool.h"

namespace {

int ChannelsOf(int colourType) {
    switch (colourType) {
        case kColourRgb:
        case kColourLab: return 3;
        case kColourGrey: return 1;
        case kColourCmyk: return 4;
        default: return 0;
    }
}

std::uint8_t* AlignUp16(std::uint8_t* raw) {
    const auto p = reinterpret_cast<std::uintptr_t>(raw);
    // Address 33 rounds up to 48, so the pointer moves 15 bytes; address 32 stays put.
    return raw + (((p + 15) & ~std::uintptr_t{15}) - p);
}

void EmptyDescriptor(RegionDescriptor* d) {
    d->x = d->y = -1;
    d->w = d->h = 0;
    d->tilesAcross = d->tilesDown = 0;
    d->tiles = nullptr;
}

TileInfo TileAt(const ImageBuffer* b, int i) {
    const TileRect& t = b->tileRects[i];
    return {b->tileData[i], b->planeStrides[i], b->rowStrides[i], t.x, t.y, t.w, t.h};
}

void Acquire(ImageBuffer* buffer, const TileRect* rect, int mode, RegionDescriptor* out) {
    // One tile has to contain the whole request; a rectangle straddling two tiles gets the empty
    // descriptor even if together they cover it.
    const int i = FindTileForRect(buffer, *rect);
    if (i < 0) {
        EmptyDescriptor(out);
        out->mode = mode;
        return;
    }
    const TileRect& t = buffer->tileRects[i];
    // The answer covers the tile's whole rectangle, not just the request.
    *out = {t.x, t.y, t.w, t.h, 1, 1, mode, new TileInfo[1]{TileAt(buffer, i)}};
}

void Release(ImageBuffer*, RegionDescriptor* region) {
    // Deleting null does nothing and the descriptor is emptied afterwards, so releasing an empty
    // or already released one does no harm.
    delete[] region->tiles;
    EmptyDescriptor(region);  // the mode stays
}

int FindTile(ImageBuffer* buffer, int x, int y, TileInfo* out) {
    const int i = FindTileForRect(buffer, {x, y, 1, 1});
    if (i < 0) return 2;
    *out = TileAt(buffer, i);
    return 0;
}

}  // namespace

int BytesPerSample(const ImageBuffer* buffer) {
    // 48 bits over 3 channels give 48 / 8 / 3 = 2; the channel test avoids dividing by zero.
    const int n = buffer->channels > 0 ? buffer->bitsPerPixel / 8 / buffer->channels : 0;
    return n == 0 ? 1 : n;
}

ImageBuffer* NewImageBuffer(int tileCount, int width, int height, int colourType, int bytesPerSample,
                            const TileRect* tileRects, const int* rowStrides, const int* planeStrides,
                            std::uint8_t* const* data, const std::uint8_t* borrowed) {
    const int channels = ChannelsOf(colourType);
    // Nothing has been allocated yet, and the pixel memory stays with the caller.
    if (channels == 0) return nullptr;
    auto* b = new ImageBuffer{};
    b->version = 1;
    b->width = width;
    b->height = height;
    b->channels = channels;
    b->colourType = colourType;
    b->bitsPerPixel = bytesPerSample * channels * 8;
    b->access = new ImageAccessTable{Acquire, Release, FindTile};
    b->tileCount = tileCount;
    // The braces above zeroed the record, so the arrays stay null here; FreeImageBuffer tests the
    // same count.
    if (tileCount < 1) return b;
    b->rowStrides = new int[tileCount];
    b->planeStrides = new int[tileCount];
    b->borrowed = new int[tileCount];
    b->tileRects = new TileRect[tileCount];
    b->tileData = new std::uint8_t*[tileCount];
    b->tileRawData = new std::uint8_t*[tileCount];
    for (int i = 0; i < tileCount; ++i) {
        b->rowStrides[i] = rowStrides[i];
        b->planeStrides[i] = planeStrides[i];
        b->borrowed[i] = borrowed[i] != 0 ? 1 : 0;
        b->tileRects[i] = tileRects[i];
        // Freeing needs the pointer as given, reading pixels the aligned one. Up to 15 bytes may
        // be skipped, so unaligned memory needs that much slack.
        b->tileRawData[i] = data[i];
        b->tileData[i] = AlignUp16(data[i]);
    }
    return b;
}

ImageBuffer* NewImageBufferTile(int width, int height, int tileX, int tileY, int tileW, int tileH,
                                int colourType, int bytesPerSample, int rowStride, int planeStride,
                                std::uint8_t* data, bool borrowed) {
    const TileRect rect{tileX, tileY, tileW, tileH};
    const std::uint8_t flag = borrowed ? 1 : 0;
    return NewImageBuffer(1, width, height, colourType, bytesPerSample, &rect, &rowStride, &planeStride,
                          &data, &flag);
}

ImageBuffer* NewImageBufferRect(int offsetX, int offsetY, int width, int height, int tileX, int tileY,
                                int tileW, int tileH, int colourType, int bytesPerSample, int rowStride,
                                int planeStride, std::uint8_t* data, bool borrowed) {
    // Only the tile's origin moves: a tile at x 100 seen from offset 40 lies at 60, and one
    // starting left of the offset gets a negative x.
    return NewImageBufferTile(width, height, tileX - offsetX, tileY - offsetY, tileW, tileH, colourType,
                              bytesPerSample, rowStride, planeStride, data, borrowed);
}

ImageBuffer* NewWorkBuffer(const ImageBuffer* buffer, const TileRect& rect) {
    const int bps = BytesPerSample(buffer);
    if (bps != 1 && bps != 2) return nullptr;
    const int perLine = 16 / bps;  // samples per 16 bytes
    // Rows round up to whole 16-byte lines: 20 two-byte samples with perLine 8 become 24, a stride
    // of 48 bytes. Negative sizes count as zero.
    const std::size_t padded = static_cast<std::size_t>((rect.w > 0 ? rect.w : 0) + perLine - 1) /
                               perLine * perLine;
    const std::size_t plane = padded * static_cast<std::size_t>(rect.h > 0 ? rect.h : 0);
    // 15 bytes of slack whatever the sample size: aligning the raw pointer up may use all of them.
    std::uint8_t* raw = AllocateTileMemory(plane * buffer->channels * bps + 15);
    ImageBuffer* b = NewImageBufferTile(buffer->width, buffer->height, rect.x, rect.y, rect.w, rect.h,
                                        buffer->colourType, bps, static_cast<int>(padded) * bps,
                                        static_cast<int>(plane) * bps, raw, false);
    // An unknown colour type leaves raw without an owner, so it is freed here.
    if (b == nullptr) FreeTileMemory(raw);
    return b;
}

void FreeImageBuffer(ImageBuffer* buffer) {
    if (buffer == nullptr) return;
    if (buffer->tileCount >= 1) {
        // Owned tile memory is freed whatever the sample size, so no buffer leaks its pixels.
        for (int i = 0; i < buffer->tileCount; ++i)
            if (!buffer->borrowed[i]) FreeTileMemory(buffer->tileRawData[i]);
        delete[] buffer->rowStrides;
        delete[] buffer->planeStrides;
        delete[] buffer->borrowed;
        delete[] buffer->tileRects;
        delete[] buffer->tileData;
        delete[] buffer->tileRawData;
    }
    delete buffer->access;
    delete buffer;
}

void InflateRect(TileRect& rect, int dx, int dy) {
    rect.x -= dx;
    // Both sides move, hence twice dx: x 10, w 5 with dx 2 become x 8, w 9.
    rect.w += 2 * dx;
    rect.y -= dy;
    rect.h += 2 * dy;
}

void ClipRectToSize(TileRect& r, int width, int height) {
    // The left edge moves first so that the right-edge test sees the corrected width. A rectangle
    // wholly outside ends with a size of zero or less: x -5, w 3 gives x 0, w -2.
    if (r.x < 0) { r.w += r.x; r.x = 0; }
    if (r.x + r.w > width) r.w = width - r.x;
    if (r.y < 0) { r.h += r.y; r.y = 0; }
    if (r.y + r.h > height) r.h = height - r.y;
}

void IntersectRect(TileRect& r, const TileRect& o) {
    // Disjoint rectangles likewise end with w or h at zero or below, which is how a caller can
    // tell.
    if (r.x < o.x) { r.w -= o.x - r.x; r.x = o.x; }
    if (r.x + r.w > o.x + o.w) r.w = o.x + o.w - r.x;
    if (r.y < o.y) { r.h -= o.y - r.y; r.y = o.y; }
    if (r.y + r.h > o.y + o.h) r.h = o.y + o.h - r.y;
}

bool RectContains(const TileRect& outer, const TileRect& inner) {
    return inner.x >= outer.x && inner.x + inner.w <= outer.x + outer.w && inner.y >= outer.y &&
           inner.y + inner.h <= outer.y + outer.h;
}

int FindTileForRect(const ImageBuffer* buffer, const TileRect& rect) {
    for (int i = 0; i < buffer->tileCount; ++i)
        if (RectContains(buffer->tileRects[i], rect)) return i;
    return -1;
}
