#include "core/PixelIterators.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/WorkMemoryPool.h"

// ---- RowReader ----

void RowReader::ReadZeros() {
    tile_ = nullptr;
    tilesLeft_ = 0;
    pos_ = zeros_;
    planeStride_ = 0;
    step_ = 0;
    run_ = INT_MAX;
    leftEdge_ = false;
}

void RowReader::Open(ImageBuffer* buffer, const TileRect& rect) {
    Close();
    buffer_ = buffer;
    // The clamped rectangle is never empty.
    const int x = Clamp(rect.x, 0, buffer->width - 1);
    const int y = Clamp(rect.y, 0, buffer->height - 1);
    rect_ = {x, y, Clamp(rect.x + rect.w - x, 1, buffer->width - x), Clamp(rect.y + rect.h - y, 1, buffer->height - y)};
    const TileRect origin{x, y, 1, 1};
    buffer->access->acquire(buffer, &origin, kAccessRead, &lock_);
    whole_ = lock_.tiles != nullptr && RectContains({lock_.x, lock_.y, lock_.w, lock_.h}, rect_);
    if (whole_) {
        tile_ = lock_.tiles;
        planeStride_ = tile_->planeStride;
    } else {
        // MoveTo locks one row stripe at a time.
        buffer->access->release(buffer, &lock_);
    }
}

void RowReader::Close() {
    if (buffer_ != nullptr) buffer_->access->release(buffer_, &lock_);
    buffer_ = nullptr;
    whole_ = false;
    ReadZeros();
}

bool RowReader::LockAt(int xc, int yc) {
    const int stripeW = rect_.x + rect_.w - xc;
    const TileRect stripe{xc, yc, stripeW > 1 ? stripeW : 1, 1};
    RegionDescriptor next;
    buffer_->access->acquire(buffer_, &stripe, kAccessRead, &next);
    if (next.tiles == nullptr) {
        // No one tile holds the stripe: read on from the tile that holds this pixel.
        const TileRect one{xc, yc, 1, 1};
        buffer_->access->acquire(buffer_, &one, kAccessRead, &next);
    }
    buffer_->access->release(buffer_, &lock_);
    lock_ = next;
    return lock_.tiles != nullptr;
}

void RowReader::PointAtTile(const TileInfo* tile, int x, int bytes) {
    const int row = Clamp(y_ - tile->y, 0, tile->h - 1);
    const int dx = x - tile->x;
    const int column = Clamp(dx, 0, tile->w - 1);
    planeStride_ = tile->planeStride;
    pos_ = tile->data + static_cast<std::ptrdiff_t>(row) * tile->rowStride + column * bytes;
    leftEdge_ = false;
    if (dx < 0) {
        step_ = 0;  // the first sample repeats for the -dx pixels left of the tile
        run_ = -dx - 1;
        leftEdge_ = true;
    } else if (dx < tile->w) {
        step_ = bytes;
        run_ = tile->w - dx - 1;
    } else {
        step_ = 0;  // the last sample repeats from here on
        run_ = INT_MAX;
    }
}

void RowReader::SelectTile(int xc) {
    tile_ = lock_.tiles;
    tilesLeft_ = lock_.tilesAcross - 1;
    while (tilesLeft_ > 0 && xc >= tile_->x + tile_->w) {
        ++tile_;
        --tilesLeft_;
    }
}

int RowReader::Position(int x, int y, int bytes) {
    if (buffer_ == nullptr) return 0;
    if (whole_) {
        y_ = y;
    } else {
        const int xc = Clamp(x, 0, buffer_->width - 1);
        y_ = Clamp(y, 0, buffer_->height - 1);
        const bool locked = lock_.tiles != nullptr && y_ >= lock_.y && y_ < lock_.y + lock_.h &&
                            xc >= lock_.x && xc < lock_.x + lock_.w;
        if (!locked && !LockAt(xc, y_)) {
            ReadZeros();
            return 0;
        }
        SelectTile(xc);
    }
    PointAtTile(tile_, x, bytes);
    return tile_->w - Clamp(x - tile_->x, 0, tile_->w - 1);
}

void RowReader::EndOfRun(int bytes) {
    if (leftEdge_) {
        // The left edge has been repeated; the first sample is read once more at this pixel.
        leftEdge_ = false;
        step_ = bytes;
        run_ = tile_->w - 1;
        return;
    }
    if (step_ == 0) {  // repeating the last sample, or reading zeros
        run_ = INT_MAX;
        return;
    }
    // The tile's last sample has just been read.
    if (tilesLeft_ > 0) {
        ++tile_;
        --tilesLeft_;
        PointAtTile(tile_, tile_->x, bytes);
        return;
    }
    const int nx = tile_->x + tile_->w;
    if (!whole_ && nx < rect_.x + rect_.w && nx < buffer_->width) {
        if (!LockAt(nx, y_)) {
            ReadZeros();
            return;
        }
        SelectTile(nx);
        PointAtTile(tile_, nx, bytes);
        return;
    }
    step_ = 0;
    run_ = INT_MAX;
}

// ---- RowWriter stores ----

namespace pixel_detail {

#if defined(__SSE2__) && defined(__x86_64__)
namespace {
__m128i* Vec(std::uint8_t* p) { return reinterpret_cast<__m128i*>(p); }
const __m128i* Vec(const std::uint8_t* p) { return reinterpret_cast<const __m128i*>(p); }
}  // namespace
#endif

void StoreLine(WriterStore store, std::uint8_t* dst, const std::uint8_t* src, int bytes, bool full) {
#if defined(__SSE2__) && defined(__x86_64__)
    if (store == WriterStore::kSse) {
        if (full) {
            // Eight 8-byte non-temporal stores: the output does not evict what is being read.
            for (int i = 0; i < 64; i += 8) {
                long long v;
                std::memcpy(&v, src + i, 8);
                _mm_stream_si64(reinterpret_cast<long long*>(dst + i), v);
            }
            return;
        }
        int i = 0;
        for (; i + 8 <= bytes; i += 8)
            _mm_storel_epi64(Vec(dst + i), _mm_loadl_epi64(Vec(src + i)));
        if (i < bytes) {
            if (bytes >= 8) {
                // The last bytes by one 8-byte store ending on the last staged byte; it rewrites
                // bytes just written with the same values and never touches a byte past the run.
                _mm_storel_epi64(Vec(dst + bytes - 8), _mm_loadl_epi64(Vec(src + bytes - 8)));
            } else {
                for (; i < bytes; ++i) dst[i] = src[i];
            }
        }
        return;
    }
    if (store == WriterStore::kSse2) {
        if (full && reinterpret_cast<std::uintptr_t>(dst) % 16 == 0) {
            for (int i = 0; i < 128; i += 16)
                _mm_stream_si128(Vec(dst + i), _mm_load_si128(Vec(src + i)));
            return;
        }
        int i = 0;
        for (; i + 16 <= bytes; i += 16)
            _mm_storeu_si128(Vec(dst + i), _mm_load_si128(Vec(src + i)));
        for (; i < bytes; ++i) dst[i] = src[i];
        return;
    }
#else
    (void)store;
    (void)full;
#endif
    std::memcpy(dst, src, static_cast<std::size_t>(bytes));
}

void StoreFence([[maybe_unused]] WriterStore store) {
#if defined(__SSE2__)
    // Non-temporal stores are weakly ordered: make them visible before the lock goes.
    if (store != WriterStore::kPlain) _mm_sfence();
#endif
}

}  // namespace pixel_detail

// ---- PixelAccessor ----

void PixelAccessor::UseScratch() {
    hasTile_ = false;
    tile_ = TileInfo{scratch_, 0, 0, 0, 0, 1, 1};
    pos_ = scratch_;
}

void PixelAccessor::Open(ImageBuffer* buffer, const TileRect& rect) {
    Close();
    buffer_ = buffer;
    const int x = Clamp(rect.x, 0, buffer->width - 1);
    const int y = Clamp(rect.y, 0, buffer->height - 1);
    const TileRect clamped{x, y, Clamp(rect.x + rect.w - x, 1, buffer->width - x),
                           Clamp(rect.y + rect.h - y, 1, buffer->height - y)};
    const TileRect origin{x, y, 1, 1};
    buffer->access->acquire(buffer, &origin, kAccessRandom, &lock_);
    if (lock_.tiles != nullptr) {
        tile_ = lock_.tiles[0];
        hasTile_ = true;
        whole_ = RectContains({lock_.x, lock_.y, lock_.w, lock_.h}, clamped);
        pos_ = tile_.data;
    }
}

void PixelAccessor::Close() {
    if (buffer_ != nullptr) buffer_->access->release(buffer_, &lock_);
    buffer_ = nullptr;
    whole_ = false;
    UseScratch();
}

bool PixelAccessor::FindTile(int x, int y) {
    const int n = lock_.tiles != nullptr ? lock_.tilesAcross * lock_.tilesDown : 0;
    for (int i = 0; i < n; ++i) {
        const TileInfo& t = lock_.tiles[i];
        if (x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h) {
            tile_ = t;
            hasTile_ = true;
            return true;
        }
    }
    return false;
}

int PixelAccessor::Position(int x, int y, int bytes) {
    if (buffer_ == nullptr) return 0;
    if (!whole_) {
        const int xc = Clamp(x, 0, buffer_->width - 1);
        const int yc = Clamp(y, 0, buffer_->height - 1);
        const bool inside = hasTile_ && xc >= tile_.x && xc < tile_.x + tile_.w && yc >= tile_.y &&
                            yc < tile_.y + tile_.h;
        if (!inside && !FindTile(xc, yc)) {
            buffer_->access->release(buffer_, &lock_);
            const TileRect window{xc, yc, 1, 1};
            buffer_->access->acquire(buffer_, &window, kAccessRandom, &lock_);
            if (!FindTile(xc, yc)) UseScratch();
        }
    }
    column_ = x - tile_.x;
    row_ = y - tile_.y;
    if (!hasTile_) {
        pos_ = scratch_;
        return 0;
    }
    pos_ = tile_.data + static_cast<std::ptrdiff_t>(Clamp(row_, 0, tile_.h - 1)) * tile_.rowStride +
           Clamp(column_, 0, tile_.w - 1) * bytes;
    return tile_.w - column_;
}

void PixelAccessor::Advance(int bytes) {
    ++column_;
    if (column_ <= 0) return;  // left of the tile: stay on the row's first sample
    if (column_ < tile_.w) {
        pos_ += bytes;
        return;
    }
    if (buffer_ == nullptr || whole_) return;  // stay on the last sample
    if (!hasTile_) {
        Position(column_, row_, bytes);  // the scratch tile sits at the origin: column_ is x
        return;
    }
    if (tile_.x + tile_.w < buffer_->width) Position(tile_.x + tile_.w, tile_.y + row_, bytes);
}

// ---- AlignedBuffer ----

void AlignedBuffer::Allocate(std::size_t size, std::size_t alignment) {
    Free();
    if (alignment == 0) alignment = 1;
    raw = AllocateTileMemory(size + alignment);  // a worker's pool serves blur rings again
    // Always above raw: a raw block already on a boundary moves a whole alignment up.
    aligned = raw + alignment - reinterpret_cast<std::uintptr_t>(raw) % alignment;
}

void AlignedBuffer::Free() {
    FreeTileMemory(raw);
    raw = nullptr;
    aligned = nullptr;
}
