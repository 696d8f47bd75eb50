/*
 * Gives kernels pixel access to images that the host hands out in tiles, either row by row or at
 * scattered points. Both classes first probe one pixel at the clamped origin and keep that region
 * if it covers the whole request. Otherwise they acquire further regions as the kernel moves.
 * Coordinates outside the image are clamped, so edge pixels repeat. Open comes first and Close
 * last, even after a failed Open, because the region is still held then. Failures in mid-run are
 * recorded in failed_.
 */
#include "filter_interface/KernelAccess.h"

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The request rectangle with its origin clamped into the image, at least 1 x 1.
TileRect ClampToImage(const ImageBuffer* b, const TileRect& r) {
    TileRect c{Clamp(r.x, 0, b->width - 1), Clamp(r.y, 0, b->height - 1), 0, 0};
    // Keeps the request's right edge after the origin moved. In an image 100 wide, x = -10 with w
    // = 30 becomes x = 0, w = 20, while x = 120 with w = 10 becomes x = 99, w = 1.
    c.w = r.x + r.w - c.x < b->width - c.x ? r.x + r.w - c.x : b->width - c.x;
    c.h = r.y + r.h - c.y < b->height - c.y ? r.y + r.h - c.y : b->height - c.y;
    if (c.w <= 0) c.w = 1;
    if (c.h <= 0) c.h = 1;
    return c;
}

bool Empty(const RegionDescriptor& d) { return d.tiles == nullptr || d.tilesAcross < 1; }

bool Contains(const RegionDescriptor& d, const TileRect& r) { return RectContains({d.x, d.y, d.w, d.h}, r); }

}  // namespace

// ---- KernelRowReader ----

int KernelRowReader::Open(ImageBuffer* source, const TileRect& r) {
    image_ = source;
    sampleSize_ = BytesPerSample(source);
    clamped_ = ClampToImage(source, r);
    // One pixel is enough to learn how much the host describes, since the returned region may be
    // larger than the strip asked for.
    if (!AcquireAt(clamped_.x, clamped_.y, 1)) return IPM_OUT_OF_BOUNDS;
    covered_ = Contains(region_, clamped_);
    if (covered_) {
        UseTile(0, clamped_.x);
    } else {
        image_->access->release(image_, &region_);  // each row acquires its own strip
        held_ = false;
    }
    return IPM_OK;
}

bool KernelRowReader::AcquireAt(int x, int y, int w) {
    // Only one region is held at a time, and region_ is about to be overwritten, so the old one
    // must go back first.
    if (held_) image_->access->release(image_, &region_);
    const TileRect strip{x, y, w, 1};
    image_->access->acquire(image_, &strip, kAccessRead, &region_);
    // Set even if the region turns out empty, so that the next acquire or Close still releases it.
    held_ = true;
    if (Empty(region_) && w > 1) {  // a host that describes one tile per request
        image_->access->release(image_, &region_);
        const TileRect one{x, y, 1, 1};
        image_->access->acquire(image_, &one, kAccessRead, &region_);
    }
    return !Empty(region_);
}

// The tile of the region's first row of tiles that holds column cx, else its last.
void KernelRowReader::UseTile(int index, int cx) {
    if (index < 0) {
        index = region_.tilesAcross - 1;
        for (int i = 0; i < region_.tilesAcross; ++i)
            if (region_.tiles[i].x + region_.tiles[i].w > cx) {
                index = i;
                break;
            }
    }
    tileIndex_ = index;
    // Tells NextTile how many tiles to the right it can use before it has to ask the host again.
    tilesAfter_ = region_.tilesAcross - 1 - index;
    tile_ = region_.tiles[index];
    planeStride_ = tile_.planeStride;
}

int KernelRowReader::BeginRow(int row, int x) {
    row_ = row;
    if (!covered_) {
        const int cx = Clamp(x, 0, image_->width - 1), cy = Clamp(row, 0, image_->height - 1);
        // Rows inside the held region need no host call. If NextTile has moved the region to the
        // right, a row that starts further left fails this test and acquires again.
        const bool inRegion = held_ && cy >= region_.y && cy < region_.y + region_.h && cx >= region_.x &&
                              cx < region_.x + region_.w;
        if (!inRegion) {
            if (!AcquireAt(cx, cy, clamped_.x + clamped_.w - cx)) {
                failed_ = true;
                return IPM_OUT_OF_BOUNDS;
            }
        }
        UseTile(-1, cx);
    }
    rowIndex_ = Clamp(row - tile_.y, 0, tile_.h - 1);
    const int d = x - tile_.x;
    // Widened before multiplying, so the offset of a large tile is not computed in int.
    addr_ = tile_.data + static_cast<std::ptrdiff_t>(rowIndex_) * tile_.rowStride +
            static_cast<std::ptrdiff_t>(Clamp(d, 0, tile_.w - 1)) * sampleSize_;
    // repeat_ counts the pixels after the first that keep the same step. With a tile at x = 0, w =
    // 100, a start at x = -3 gives step 0 and repeat 2, which serves columns -3 to -1. A start at
    // x = 10 gives repeat 89, which reaches column 99.
    if (d < 0) {
        step_ = 0;
        repeat_ = -d - 1;
    } else if (d < tile_.w) {
        step_ = sampleSize_;
        repeat_ = tile_.w - d - 1;
    } else {
        step_ = 0;
        repeat_ = INT_MAX;
    }
    return IPM_OK;
}

void KernelRowReader::NextTile() {
    if (step_ == 0) {
        // The pixels left of the tile are served; column 0 is read once more, then stepped.
        step_ = sampleSize_;
        repeat_ = tile_.w - 1;
        return;
    }
    // Taken now because UseTile replaces tile_, and the offset into the new tile is worked out
    // from this column.
    const int nextColumn = tile_.x + tile_.w;
    if (tilesAfter_ > 0) {
        UseTile(tileIndex_ + 1, nextColumn);
    } else if (!covered_ && nextColumn < image_->width) {
        const int cy = Clamp(row_, 0, image_->height - 1);
        if (!AcquireAt(nextColumn, cy, 1)) {
            failed_ = true;  // keep repeating the last pixel; the kernel reports it
            step_ = 0;
            repeat_ = INT_MAX;
            return;
        }
        UseTile(0, nextColumn);
    } else {
        step_ = 0;  // the image's last column repeats
        repeat_ = INT_MAX;
        return;
    }
    // The new tile may start at another y or have another height, so the row index is worked out
    // again.
    rowIndex_ = Clamp(row_ - tile_.y, 0, tile_.h - 1);
    const int d = nextColumn - tile_.x;  // 0 unless the tiles overlap
    addr_ = tile_.data + static_cast<std::ptrdiff_t>(rowIndex_) * tile_.rowStride +
            static_cast<std::ptrdiff_t>(d) * sampleSize_;
    step_ = sampleSize_;
    // With nextColumn = 64 and an overlapping tile at x = 60, w = 64, d is 4 and 59 pixels follow
    // the first.
    repeat_ = tile_.w - d - 1;
}

void KernelRowReader::Close() {
    if (held_) image_->access->release(image_, &region_);
    // Makes a second Close harmless, as the region is released only once.
    held_ = false;
}

// ---- KernelPixelAccessor ----

int KernelPixelAccessor::Open(ImageBuffer* buffer, const TileRect& r) {
    image_ = buffer;
    const TileRect clamped = ClampToImage(buffer, r);
    const TileRect one{clamped.x, clamped.y, 1, 1};
    image_->access->acquire(image_, &one, kAccessRandom, &region_);
    held_ = true;
    if (Empty(region_)) return IPM_OUT_OF_BOUNDS;
    tile_ = region_.tiles[0];
    covered_ = Contains(region_, clamped);
    return IPM_OK;
}

// On a hit it also copies the tile into tile_, which Locate relies on. The returned pointer refers
// to the region's own array, so it should not be used after that region is released.
const TileInfo* KernelPixelAccessor::FindTile(int x, int y) {
    if (Empty(region_)) return nullptr;
    const int n = region_.tilesAcross * (region_.tilesDown > 0 ? region_.tilesDown : 1);
    for (int i = 0; i < n; ++i) {
        const TileInfo& t = region_.tiles[i];
        if (t.x <= x && x < t.x + t.w && t.y <= y && y < t.y + t.h) {
            tile_ = t;
            return &region_.tiles[i];
        }
    }
    return nullptr;
}

// Makes tile_ the tile that holds the clamped point, trying the cheapest source first: the current
// tile, the held region, a new region for the window, then the point alone. Each release is
// followed by an acquire, so held_ stays true throughout.
void KernelPixelAccessor::Locate(int x, int y, const TileRect& window) {
    if (covered_) return;
    const int cx = Clamp(x, 0, image_->width - 1), cy = Clamp(y, 0, image_->height - 1);
    const bool inTile = tile_.x <= cx && cx < tile_.x + tile_.w && tile_.y <= cy && cy < tile_.y + tile_.h;
    if (inTile || FindTile(cx, cy) != nullptr) return;
    const TileInfo previous = tile_;
    image_->access->release(image_, &region_);
    // Both ends are clamped as inclusive columns, so a window at x = -4 with w = 9 becomes columns
    // 0 to 4, a width of 5.
    const int x0 = Clamp(window.x, 0, image_->width - 1), x1 = Clamp(window.x + window.w - 1, 0, image_->width - 1);
    const int y0 = Clamp(window.y, 0, image_->height - 1), y1 = Clamp(window.y + window.h - 1, 0, image_->height - 1);
    const TileRect clampedWindow{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    image_->access->acquire(image_, &clampedWindow, kAccessRandom, &region_);
    if (FindTile(cx, cy) != nullptr) return;
    // A window across tiles of a one-tile-per-request host: the tile of the point alone.
    image_->access->release(image_, &region_);
    const TileRect one{cx, cy, 1, 1};
    image_->access->acquire(image_, &one, kAccessRandom, &region_);
    if (FindTile(cx, cy) == nullptr) {
        failed_ = true;
        tile_ = previous;  // tile memory belongs to the buffer, so its pixels stay readable
    }
}

void KernelPixelAccessor::Close() {
    if (held_) image_->access->release(image_, &region_);
    held_ = false;
}
