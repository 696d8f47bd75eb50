/*
 * Fills a preview buffer with pixels obtained through a host filter record shared by the whole
 * process. A fill first tries to copy a donor buffer; failing that, it takes the shared lock
 * without waiting, describes the wanted planes and rectangle in the record, asks the host to
 * deliver, and copies or averages the result into its own planes. The record and the host's data
 * may only be used while the lock is held, so pixels are copied out before it is released. A fill
 * that loses the race for the lock raises a flag, and the next unlock then notifies the waiting
 * handlers.
 */
#include "preview/PreviewBufferPS.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "core/HostFilterRecord.h"
#include "core/ImplementationLevel.h"
#include "core/NotificationEvent.h"
#include "preview/BlockSums.h"

wxIMPLEMENT_DYNAMIC_CLASS(PreviewBufferPS, PreviewBuffer);

PreviewMutex& PreviewMutex::Get() {
    static PreviewMutex instance;
    return instance;
}

bool PreviewMutex::TryLock() {
    if (mutex_.TryLock() == wxMUTEX_NO_ERROR) return true;
    // Leaves a note for the current holder: its Unlock reads this flag and tells the waiters that
    // a retry is worthwhile.
    failedWhileHeld_.store(true);
    return false;
}

void PreviewMutex::Unlock() {
    // The mutex is freed before the waiters are told, so a handler that retries at once can
    // already get it.
    mutex_.Unlock();
    // The exchange reads and clears the flag in one step, so one or many failed attempts lead to a
    // single round of events, and an unlock nobody collided with sends none.
    if (!failedWhileHeld_.exchange(false)) return;
    std::lock_guard<std::mutex> lock(waitersLock_);
    // wxQueueEvent takes ownership of the event, so each handler needs a new one. Queueing also
    // means the handlers do not run here, on the fetching thread and under waitersLock_.
    for (wxEvtHandler* handler : waiters_) wxQueueEvent(handler, new NotificationEvent(EVT_NOTIFICATION, kFreedId));
}

void PreviewMutex::AddWaiter(wxEvtHandler* handler) {
    std::lock_guard<std::mutex> lock(waitersLock_);
    waiters_.push_back(handler);
}

// Unlock walks the list under the same lock, so once this returns no later round can reach the
// handler. A handler must be removed before it is destroyed, as the list holds bare pointers.
// Duplicate registrations all go at once, and an unknown handler changes nothing.
void PreviewMutex::RemoveWaiter(wxEvtHandler* handler) {
    std::lock_guard<std::mutex> lock(waitersLock_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), handler), waiters_.end());
}

namespace {

constexpr int kMinTile = 256;

// Brackets one fetch with the host's fetch state.
class FetchState {
public:
    explicit FetchState(HostFilterRecord* record) : record_(record) {
        if (record_->setFetchState) record_->setFetchState(record_, 1);
    }
    // Resetting the state in the destructor covers the early returns of the fetch methods as well
    // as their normal end.
    ~FetchState() {
        if (record_->setFetchState) record_->setFetchState(record_, 0);
    }

private:
    HostFilterRecord* record_;
};

// Asks the host for what the record describes; false when it fails or delivers nothing.
bool Deliver(HostFilterRecord* record) {
    if (!record->advanceState) return false;
    if (record->advanceState(record) != 0) return false;
    return record->inData != nullptr;
}

// Whether strides can hold width x height pixels of planes samples without overlap
// within a row: a host that reports less would make us read outside its buffer.
bool StridesHold(int column, int row, int plane, int bytes, int width, int height, int planes) {
    // The distance between columns matters only when there is a second column, so a host may
    // report 0 for a single one. The row and plane checks below follow the same idea.
    if (width > 1 && column < bytes) return false;
    // Computed in 64 bits because stride times width can exceed an int. With 3 bytes per column
    // and 100 columns, a row stride of 300 passes and 299 fails.
    if (height > 1 && std::int64_t(row) < std::int64_t(std::max(column, bytes)) * width) return false;
    if (planes > 1 && plane < bytes) return false;
    // Zero passes for a dimension of one; negative strides are refused even there, since the
    // checks above skip that case.
    return column >= 0 && row >= 0 && plane >= 0;
}

// Any width other than 1 is read as two bytes. memcpy is used because p need not be aligned for a
// 16-bit access.
unsigned Load(const unsigned char* p, int bytes) {
    if (bytes == 1) return *p;
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store(unsigned char* p, int bytes, unsigned v) {
    if (bytes == 1) {
        *p = (unsigned char)v;
    } else {
        const auto s = std::uint16_t(v);
        std::memcpy(p, &s, 2);
    }
}

// Copies width x height samples of one plane.
void CopyPlane(const unsigned char* src, int srcColumn, int srcRow, unsigned char* dst, int dstColumn, int dstRow,
               int width, int height, int bytes) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = src + std::ptrdiff_t(y) * srcRow;
        unsigned char* d = dst + std::ptrdiff_t(y) * dstRow;
        // Only when both sides are tightly packed is a row one contiguous run; otherwise a block
        // copy would drag in samples of the neighbouring planes.
        if (srcColumn == bytes && dstColumn == bytes) {
            std::memcpy(d, s, std::size_t(width) * bytes);
        } else if (bytes == 1) {
            for (int x = 0; x < width; ++x) d[std::ptrdiff_t(x) * dstColumn] = s[std::ptrdiff_t(x) * srcColumn];
        } else {
            for (int x = 0; x < width; ++x) std::memcpy(d + std::ptrdiff_t(x) * dstColumn, s + std::ptrdiff_t(x) * srcColumn, 2);
        }
    }
}

// Adds the samples of each whole block of S in one source row to the block sums.
template <class T, int S>
void AddRowBlocks(const T* s, int blocks, std::uint32_t* sums) {
    for (int dx = 0; dx < blocks; ++dx, s += S) {
        std::uint32_t acc = 0;
        for (int k = 0; k < S; ++k) acc += s[k];
        sums[dx] += acc;
    }
}

// Averages a full-resolution tile of one plane down by scale into the destination; each
// destination sample is the truncated mean of the samples of its block inside the tile.
// A 16-bit source into an 8-bit destination is reduced by 257 after averaging.
template <class T>
void AverageTile(const unsigned char* src, int srcColumn, int srcRow, int fullWidth, int fullHeight, int scale,
                 unsigned char* dst, int dstColumn, int dstRow, int dstBytes, int width, int height,
                 std::vector<std::uint32_t>& sums, int level) {
    // The caller's vector is reused from plane to plane, which saves an allocation. The 32-bit
    // sums have room for 65536 samples of 65535, which is a 16-bit block 256 on a side.
    sums.assign(std::size_t(width), 0);
    // Blocks cut off by the right edge are left out here and take the general loop. With fullWidth
    // 20, scale 8 and width 3, two blocks are whole and the third covers only columns 16 to 19.
    const int wholeBlocks = std::min(width, fullWidth / scale);
    // At 1/8, the scale of a full-size render's prepare, whole blocks are summed down
    // their rows in one pass.
    const bool byEight = scale == 8 && srcColumn == int(sizeof(T)) &&
                         reinterpret_cast<std::uintptr_t>(src) % alignof(T) == 0 && srcRow % int(alignof(T)) == 0;
    for (int dy = 0; dy < height; ++dy) {
        // The last row of blocks may reach past the tile, so it is cut at fullHeight and averaged
        // over the rows it really has.
        const int y0 = dy * scale, y1 = std::min(y0 + scale, fullHeight);
        std::fill(sums.begin(), sums.end(), 0);
        const int summed = byEight ? wholeBlocks : 0;
        if (byEight)
            SumBlocksOf8(reinterpret_cast<const T*>(src + std::ptrdiff_t(y0) * srcRow), srcRow, y1 - y0, wholeBlocks,
                         sums.data(), level);
        // When the whole blocks were already summed above, dx starts behind them and this loop
        // adds only the cut-off block at the right; starting at 0 would count samples twice.
        for (int y = y0; y < y1; ++y) {
            const unsigned char* row = src + std::ptrdiff_t(y) * srcRow;
            int dx = summed;
            // Alignment is tested for each row, because an odd row stride can make a 16-bit row
            // aligned and the next one not. Rows that fail go through Load below.
            if (!byEight && srcColumn == int(sizeof(T)) && reinterpret_cast<std::uintptr_t>(row) % alignof(T) == 0) {
                const T* s = reinterpret_cast<const T*>(row);
                // The usual scales get a fixed block width the compiler can unroll.
                switch (scale) {
                    case 2: AddRowBlocks<T, 2>(s, wholeBlocks, sums.data()); dx = wholeBlocks; break;
                    case 4: AddRowBlocks<T, 4>(s, wholeBlocks, sums.data()); dx = wholeBlocks; break;
                    case 8: AddRowBlocks<T, 8>(s, wholeBlocks, sums.data()); dx = wholeBlocks; break;
                    default: break;
                }
            }
            // Handles whatever the fast paths left: the cut-off right block, unusual scales,
            // samples with gaps between them and unaligned rows.
            for (; dx < width; ++dx) {
                const int x0 = dx * scale, x1 = std::min(x0 + scale, fullWidth);
                std::uint32_t acc = 0;
                for (int x = x0; x < x1; ++x) acc += Load(row + std::ptrdiff_t(x) * srcColumn, sizeof(T));
                sums[dx] += acc;
            }
        }
        unsigned char* d = dst + std::ptrdiff_t(dy) * dstRow;
        const std::uint32_t rows = std::uint32_t(y1 - y0);
        const std::uint32_t wholeCount = rows * std::uint32_t(scale);
        // Whole blocks at the usual power-of-two scales divide by a shift.
        const int shift = std::has_single_bit(wholeCount) ? std::countr_zero(wholeCount) : -1;
        for (int dx = 0; dx < width; ++dx, d += dstColumn) {
            const int x0 = dx * scale, x1 = std::min(x0 + scale, fullWidth);
            const bool whole = x1 - x0 == scale;
            const std::uint32_t count = whole ? wholeCount : rows * std::uint32_t(x1 - x0);
            // A block without samples yields 0 instead of a division by zero.
            std::uint32_t mean = whole && shift >= 0 ? sums[dx] >> shift : count ? sums[dx] / count : 0;
            // 65535 / 257 is 255, so the full 16-bit range maps onto the full 8-bit range. This is
            // the case of a 16-bit transparency plane going into the 8-bit mask.
            if (sizeof(T) == 2 && dstBytes == 1) mean /= 257;
            if (dstBytes == 1) *d = (unsigned char)mean;
            else Store(d, 2, mean);
        }
    }
}

// Scaled rows a band of a tiled fetch averages at the least.
constexpr int kMinBandRows = 16;

}  // namespace

PreviewBufferPS::PreviewBufferPS(const wxRect& rect, int scale, int layout, int imageMode, HostFilterRecord* record,
                                 bool tiledFetch)
    : PreviewBuffer(rect, scale, layout, imageMode), record_(record), tiledFetch_(tiledFetch) {}

PreviewBufferPS::PreviewBufferPS(const wxRect& rect, int scale, HostFilterRecord* record, bool tiledFetch)
    : PreviewBuffer(rect, scale, kLayoutInterleaved, kModeGrey), record_(record), maskPlane_(true),
      tiledFetch_(tiledFetch) {
    // Without a record or a transparency plane both fields keep their defaults, and DoFill then
    // sets the mask to 255 without asking the host.
    if (record_ && record_->transparencyKind == kTransparencyPlane && record_->hasTransparency == 1) {
        transparencyAsMask_ = true;
        // The mask itself has 8-bit samples, but the host delivers transparency at the depth of
        // the image, so the source width is kept separately.
        maskBytes_ = BytesPerSampleOf(record_->imageMode);
    }
}

int PreviewBufferPS::EstimateCost() {
    SetCost(1);
    return 1;
}

// The result must be a multiple of the scale so that no averaged block straddles two tiles;
// FetchTiled relies on this when it divides the tile size by the scale. A hint of 300 at scale 8
// gives (300 + 7) / 8 * 8 = 304, and a missing record counts as a hint of 0.
wxSize PreviewBufferPS::TileSize(const HostFilterRecord* record, int scale) {
    scale = std::max(scale, 1);
    auto side = [scale](int hint) {
        const int t = std::max(hint, kMinTile);
        return (t + scale - 1) / scale * scale;
    };
    return wxSize(side(record ? record->inTileWidth : 0), side(record ? record->inTileHeight : 0));
}

// Besides the geometry test of the base class, the record and the kind of content must match: a
// mask and a grey buffer could have the same shape but hold different things.
bool PreviewBufferPS::CanFillFrom(const PreviewBufferPS& donor) const {
    return donor.record_ == record_ && donor.maskPlane_ == maskPlane_ &&
           donor.transparencyAsMask_ == transparencyAsMask_ && donor.maskBytes_ == maskBytes_ &&
           CanCopyPixelsFrom(donor);
}

bool PreviewBufferPS::DoFill() {
    failedBusy_ = false;
    filledFromDonor_ = false;
    // The donor is taken out before it is tried, so a later fill cannot reach a pointer whose
    // buffer may be gone by then, even if this copy fails.
    const PreviewBufferPS* donor = std::exchange(donor_, nullptr);
    if (donor && CanFillFrom(*donor) && CopyPixelsFrom(*donor)) {
        filledFromDonor_ = true;
        return true;
    }
    if (!GetPlaneData() && !AllocateStorage()) return false;
    // Handled before the record and the lock are looked at, so an opaque mask can be filled
    // without a host and while another fetch is running.
    if (maskPlane_ && !transparencyAsMask_) {
        // No transparency: the mask is fully set, nothing is fetched.
        const wxRect& s = GetScaledRect();
        for (int y = 0; y < s.height; ++y) std::memset(GetPlaneData() + std::ptrdiff_t(y) * GetRowStride(), 255, std::size_t(s.width));
        return true;
    }
    if (!record_) return false;
    PreviewMutex& lock = PreviewMutex::Get();
    // A busy lock is reported through failedBusy_, which lets the caller tell "try again later"
    // from a fetch the host refused.
    if (!lock.TryLock()) {
        failedBusy_ = true;
        return false;
    }
    bool ok;
    // The host does not sample by rate, so every down-scaled buffer is fetched in tiles.
    if (GetScale() != 1) ok = FetchTiled();
    else if (maskPlane_) ok = FetchMask();
    else ok = FetchWhole();
    // The fetch methods have copied the samples into this buffer by now; once the lock is free
    // another fetch may change the record and its data.
    lock.Unlock();
    return ok;
}

bool PreviewBufferPS::FetchWhole() {
    HostFilterRecord* r = record_;
    const wxRect& s = GetScaledRect();
    const int channels = GetChannelCount(), bytes = GetBytesPerSample();
    HostFilterRecord::SetInRect(r, s);
    // The rate is fixed point with 65536 standing for 1. DoFill sends only scale 1 here, so the
    // host is asked for full resolution.
    r->inputRate = GetScale() * 65536;
    r->inputPadding = 0;
    r->inLoPlane = 0;
    r->inHiPlane = std::int16_t(channels - 1);
    FetchState state(r);
    if (r->acceptsLayoutRequest) r->requestedLayout = std::int16_t(GetLayout());
    if (!Deliver(r)) return false;
    // The strides are read only after delivery, and the pixels are copied by what the host
    // reports, not by the layout that was requested.
    int column = r->inColumnBytes, row = r->inRowBytes, plane = r->inPlaneBytes;
    const int layout = GetLayout();
    // Interleaved data with missing or impossible strides is taken as tightly packed. For three
    // 8-bit channels 100 wide, a report of column 0, plane 0 and row 300 becomes column 3 and
    // plane 1. Strides that still do not fit are rejected by the check below.
    if (layout == kLayoutInterleaved || layout == kLayoutInterleaved1) {
        if (channels == 1) {
            if (row < column * s.width) column = bytes;
        } else {
            if (plane == 0) plane = bytes;
            if (column == 0 || row < column * s.width) column = bytes * channels;
        }
    }
    if (!StridesHold(column, row, plane, bytes, s.width, s.height, channels)) return false;
    const auto* src = static_cast<const unsigned char*>(r->inData);
    for (int p = 0; p < channels; ++p) {
        CopyPlane(src + std::ptrdiff_t(p) * plane, column, row, GetPlaneData() + std::ptrdiff_t(p) * GetPlaneStride(),
                  GetPixelStride(), GetRowStride(), s.width, s.height, bytes);
    }
    return true;
}

bool PreviewBufferPS::FetchMask() {
    HostFilterRecord* r = record_;
    const wxRect& s = GetScaledRect();
    HostFilterRecord::SetInRect(r, s);
    r->inputRate = GetScale() * 65536;
    r->inputPadding = 0;
    // The colour planes are numbered 0 to channels - 1, so the index channels names the plane
    // right behind them, which is where the transparency is read from.
    r->inLoPlane = r->inHiPlane = r->channels;
    HostFilterRecord::SetMaskRect(r, wxRect(s.x, s.y, 0, 0));
    r->maskRate = GetScale() * 65536;
    r->maskPadding = 0;
    FetchState state(r);
    if (!Deliver(r)) return false;
    // Only the row stride is taken from the record; the samples of this single plane are read as
    // lying side by side, maskBytes_ apart.
    const int row = r->inRowBytes;
    if (!StridesHold(maskBytes_, row, 0, maskBytes_, s.width, s.height, 1)) return false;
    const auto* src = static_cast<const unsigned char*>(r->inData);
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* sr = src + std::ptrdiff_t(y) * row;
        unsigned char* d = GetPlaneData() + std::ptrdiff_t(y) * GetRowStride();
        for (int x = 0; x < s.width; ++x) d[x] = (unsigned char)(maskBytes_ == 2 ? Load(sr + 2 * x, 2) / 257 : sr[x]);
    }
    return true;
}

bool PreviewBufferPS::FetchTiled() {
    HostFilterRecord* r = record_;
    const int scale = GetScale();
    const wxRect& full = GetRect();
    const wxRect& scaled = GetScaledRect();
    const wxSize tile = TileSize(r, scale);
    const int scaledTileW = tile.x / scale, scaledTileH = tile.y / scale;
    // Rounded up so that a partial tile at the edge counts: a width of 1000 with tiles of 256
    // needs 4 columns, the last one 232 wide.
    const int columns = (full.width + tile.x - 1) / tile.x, rows = (full.height + tile.y - 1) / tile.y;
    const bool mask = maskPlane_;
    const int planes = mask ? 1 : GetChannelCount();
    // For a mask the source may have 2 bytes per sample while the buffer has 1; AverageTile does
    // the reduction.
    const int srcBytes = mask ? maskBytes_ : GetBytesPerSample();

    r->inputRate = r->maskRate = 65536;
    r->inputPadding = r->maskPadding = 0;
    r->outLoPlane = r->outHiPlane = 0;
    if (mask) {
        r->inLoPlane = r->inHiPlane = r->channels;
    } else {
        r->inLoPlane = 0;
        r->inHiPlane = std::int16_t(planes - 1);
    }
    HostFilterRecord::SetMaskRect(r, wxRect(0, 0, 0, 0));
    // The output and mask rectangles are emptied so that values left in the shared record by an
    // earlier use do not ask for more than the input.
    HostFilterRecord::SetOutRect(r, wxRect(0, 0, 0, 0));
    if (r->acceptsLayoutRequest) r->requestedLayout = std::int16_t(GetLayout());
    // One bracket spans the whole run of tiles, so the host's state is not switched between them.
    FetchState state(r);
    const int level = SelectImplementation();
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns; ++tx) {
            const wxRect fullTile = wxRect(tx * tile.x + full.x, ty * tile.y + full.y, tile.x, tile.y).Intersect(full);
            const wxRect scaledTile =
                wxRect(tx * scaledTileW + scaled.x, ty * scaledTileH + scaled.y, scaledTileW, scaledTileH)
                    .Intersect(scaled);
            // Rounding can leave an edge tile with no scaled pixels; it is skipped before the host
            // is asked.
            if (fullTile.IsEmpty() || scaledTile.IsEmpty()) continue;
            HostFilterRecord::SetInRect(r, fullTile);
            // Pointer and strides are read anew after each delivery, since the host may report
            // different ones per tile. On failure, tiles averaged earlier stay in the buffer, but
            // the fill as a whole reports false.
            if (!Deliver(r)) return false;
            const int column = r->inColumnBytes, row = r->inRowBytes, plane = r->inPlaneBytes;
            if (!StridesHold(column, row, plane, srcBytes, fullTile.width, fullTile.height, planes)) return false;
            // The scaled tile may be one row or column shorter than the full tile covers.
            const int width = std::min(scaledTile.width, (fullTile.width + scale - 1) / scale);
            const int height = std::min(scaledTile.height, (fullTile.height + scale - 1) / scale);
            const auto* src = static_cast<const unsigned char*>(r->inData);
            // Scaled rows [from, to) of every plane; bands of rows are independent.
            const int bands = std::clamp(height / kMinBandRows, 1, std::max(bands_.count, 1));
            std::atomic<bool> failed{false};
            auto average = [&](int band) {
                // The end of one band is computed exactly like the start of the next, so the bands
                // leave no gap and no overlap even when height does not divide evenly.
                const int from = height * band / bands, to = height * (band + 1) / bands;
                // The runner may call this on another thread, where an exception could not reach
                // the filling thread. Running out of memory is therefore noted in the atomic flag
                // and handled after all bands are done.
                try {
                    // Each band has its own sums because bands may run side by side.
                    std::vector<std::uint32_t> sums;
                    for (int p = 0; p < planes && from < to; ++p) {
                        unsigned char* dst = GetPlaneData() + std::ptrdiff_t(p) * GetPlaneStride() +
                                             std::ptrdiff_t(scaledTile.x - scaled.x) * GetPixelStride() +
                                             std::ptrdiff_t(scaledTile.y - scaled.y + from) * GetRowStride();
                        const unsigned char* sp = src + std::ptrdiff_t(p) * plane + std::ptrdiff_t(from) * scale * row;
                        // Rows left in the tile from the band's first one, so that the bottom
                        // block is cut at the tile's edge and not beyond it.
                        const int fullHeight = fullTile.height - from * scale;
                        if (srcBytes == 1) {
                            AverageTile<std::uint8_t>(sp, column, row, fullTile.width, fullHeight, scale, dst,
                                                      GetPixelStride(), GetRowStride(), GetBytesPerSample(), width,
                                                      to - from, sums, level);
                        } else {
                            AverageTile<std::uint16_t>(sp, column, row, fullTile.width, fullHeight, scale, dst,
                                                       GetPixelStride(), GetRowStride(), GetBytesPerSample(), width,
                                                       to - from, sums, level);
                        }
                    }
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            };
            // The lambda refers to locals of this loop, so the runner must not return before every
            // band is finished. The host's data must also stay untouched until then, as the next
            // Deliver may replace it.
            if (bands > 1 && bands_.run) {
                bands_.run(bands, average);
            } else {
                for (int band = 0; band < bands; ++band) average(band);
            }
            if (failed) {
                // Marks the failure as a lack of memory, which sets it apart from a host that did
                // not deliver.
                SetLackedMemory();
                return false;
            }
        }
    }
    return true;
}
