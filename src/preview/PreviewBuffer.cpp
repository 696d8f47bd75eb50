/*
 * Holds the pixels of one image rectangle at an integer down-scale and hands out pointers and
 * strides into them. Invalidate marks the buffer dirty, Prepare clears that mark, and Fill runs
 * the derived class's DoFill, raising the version and then the valid flag when it succeeds. The
 * second plane and the display cache are derived from the first plane, and each remembers the
 * version it was made from, so a mismatch shows that it is out of date. GetData may fill on
 * demand, while GetDataNoFill only works out addresses.
 */
#include "preview/PreviewBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <wx/thread.h>

#include "controls/ColourConverter.h"

wxIMPLEMENT_ABSTRACT_CLASS(PreviewBufferLink, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(PreviewBuffer, wxObject);

namespace {

// Adding 15 and clearing the low four bits rounds up to a multiple of 16: 33 gives 48, while 32
// stays 32.
int Up16(int n) {
    return (n + 15) & ~15;
}

// Moves the pointer forward by at most 15 bytes, which is why the sizes from ComputeLayout carry
// 15 spare bytes. The block must still be freed through its original pointer.
unsigned char* Align16(unsigned char* p) {
    return reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(p) + 15) & ~std::uintptr_t(15));
}

// The size rounds up so that a cut block at the right or bottom edge still gets a pixel: a width
// of 10 at scale 4 gives 3.
wxRect ScaleRect(const wxRect& rect, int scale) {
    return wxRect(rect.x / scale, rect.y / scale, (rect.width + scale - 1) / scale,
                  (rect.height + scale - 1) / scale);
}

}  // namespace

PreviewBuffer::PreviewBuffer() = default;

// A scale below 1 becomes 1, so the divisions by scale_ never meet zero.
PreviewBuffer::PreviewBuffer(const wxRect& rect, int scale, int layout, int imageMode)
    : rect_(rect), scale_(std::max(scale, 1)), imageMode_(imageMode), layout_(layout) {
    // An unknown mode leaves the format fields at 0, and AllocateStorage then refuses to allocate.
    GetModeInfo(imageMode, &colourSpace_, &channels_, &bytes_);
    scaledRect_ = ScaleRect(rect_, scale_);
}

PreviewBuffer::~PreviewBuffer() {
    links_.clear();  // owners tell their links first (NotifyLinks with kGoingAway)
}

// Returns false for an unknown mode without touching the outputs; null outputs are skipped.
bool PreviewBuffer::GetModeInfo(int mode, int* colourSpace, int* channels, int* bytesPerSample) {
    if (!IsImageMode(mode)) return false;
    if (colourSpace) *colourSpace = ColourSpaceOf(mode);
    if (channels) *channels = ChannelsOf(mode);
    if (bytesPerSample) *bytesPerSample = BytesPerSampleOf(mode);
    return true;
}

// In each layout a sample lies at channel * plane + y * row + x * pixel, so readers need no case
// per layout. For a width of 10 with 3 one-byte channels, the interleaved layouts give pixel 3,
// row 32, plane 1; row planes give 1, 32, 10; planar gives 1, 16 and 16 * height.
bool PreviewBuffer::ComputeLayout(int width, int height, int channels, int bytesPerSample, int layout,
                                  int* pixelStride, int* rowStride, int* planeStride, int* allocationSize) {
    int pixel, row, plane, size;
    switch (layout) {
        case kLayoutInterleaved:
        case kLayoutInterleaved1:
            pixel = bytesPerSample * channels;
            row = Up16(pixel * width);
            plane = bytesPerSample;
            size = row * height + 15;
            break;
        case kLayoutRowPlanes:
            pixel = bytesPerSample;
            row = Up16(bytesPerSample * width * channels);
            plane = bytesPerSample * width;
            size = row * height + 15;
            break;
        case kLayoutPlanar:
            pixel = bytesPerSample;
            row = Up16(bytesPerSample * width);
            plane = row * height;
            size = plane * channels + 15;
            break;
        default: return false;
    }
    if (pixelStride) *pixelStride = pixel;
    if (rowStride) *rowStride = row;
    if (planeStride) *planeStride = plane;
    if (allocationSize) *allocationSize = size;
    return true;
}

// The plane's channels and bytes must be set beforehand, since the strides are computed from them.
// Running out of memory gives false and a null data pointer, not an exception.
bool PreviewBuffer::Plane::Allocate(int width, int height, int layout) {
    if (!ComputeLayout(width, height, channels, bytes, layout, &pixelStride, &rowStride, &planeStride, &size))
        return false;
    // Zeroed: a reader of a failed or partial fill sees black, never old heap contents.
    allocation.reset(new (std::nothrow) unsigned char[std::size_t(size)]());
    data = allocation ? Align16(allocation.get()) : nullptr;
    return data != nullptr;
}

// Works on a local plane and takes it over only on success, so a failure leaves the present
// storage and strides as they were.
bool PreviewBuffer::AllocateStorage() {
    Plane plane;
    plane.channels = channels_, plane.bytes = bytes_;
    if (bytes_ < 1) return false;
    if (!plane.Allocate(scaledRect_.width, scaledRect_.height, layout_)) {
        lackedMemory_.store(true);
        return false;
    }
    pixelStride_ = plane.pixelStride, rowStride_ = plane.rowStride, planeStride_ = plane.planeStride;
    allocationSize_ = plane.size;
    // Moving the owner does not move the heap block, so the aligned pointer in plane.data still
    // holds.
    allocation_ = std::move(plane.allocation);
    data_ = plane.data;
    return true;
}

bool PreviewBuffer::CanCopyPixelsFrom(const PreviewBuffer& other) const {
    if (&other == this || !other.data_ || !other.IsValid() || !other.IsPrepared() || other.filling_.load())
        return false;
    if (other.scale_ != scale_ || other.layout_ != layout_ || other.imageMode_ != imageMode_) return false;
    if (!other.rect_.Contains(rect_)) return false;
    // A pixel is the mean of its block of scale x scale image pixels counted from the
    // buffer's corner, and the last block of a row or column is cut at the buffer's edge:
    // the other buffer's pixels are ours only where the blocks line up and end alike.
    auto lines = [&](int offset, int length, int otherEnd) {
        // At scale 4 an offset of 6 fails. An offset of 8 with a length of 10 passes only if the
        // other buffer is 18 long, because then both cut their last block at the same edge.
        return offset % scale_ == 0 && (length % scale_ == 0 || otherEnd == offset + length);
    };
    const int dx = rect_.x - other.rect_.x, dy = rect_.y - other.rect_.y;
    return lines(dx, rect_.width, other.rect_.width) && lines(dy, rect_.height, other.rect_.height);
}

// Neither valid_ nor version_ changes here; Fill sets those.
bool PreviewBuffer::CopyPixelsFrom(const PreviewBuffer& other) {
    if (!CanCopyPixelsFrom(other)) return false;
    if (!data_ && !AllocateStorage()) return false;
    const int dx = rect_.x - other.rect_.x, dy = rect_.y - other.rect_.y;
    // With scale, layout and mode already equal, equal rectangles have equal strides, so one copy
    // takes rows, padding and planes together.
    if (other.rect_ == rect_) {
        if (other.allocationSize_ != allocationSize_) return false;
        // Both data pointers sit at most 15 bytes into allocations of this size.
        std::memcpy(data_, other.data_, std::size_t(allocationSize_ - 15));
        return true;
    }
    // The divisions are exact because the offsets were checked to be multiples of the scale: dx 8
    // at scale 4 starts at column 2.
    const int x0 = dx / scale_, y0 = dy / scale_;
    const bool interleaved = layout_ == kLayoutInterleaved || layout_ == kLayoutInterleaved1;
    const int planes = interleaved ? 1 : channels_;  // interleaved rows hold every channel
    // Counts only the samples, not the row padding, since the wider source buffer may have a
    // longer row stride.
    const std::size_t rowBytes = std::size_t(scaledRect_.width) * (interleaved ? pixelStride_ : bytes_);
    for (int p = 0; p < planes; ++p)
        for (int y = 0; y < scaledRect_.height; ++y)
            std::memcpy(data_ + std::ptrdiff_t(p) * planeStride_ + std::ptrdiff_t(y) * rowStride_,
                        other.data_ + std::ptrdiff_t(p) * other.planeStride_ +
                            std::ptrdiff_t(y + y0) * other.rowStride_ + std::ptrdiff_t(x0) * other.pixelStride_,
                        rowBytes);
    return true;
}

// Builds the new plane completely before replacing conv_, so an unknown mode or a failed
// allocation keeps the former plane.
void PreviewBuffer::SetConvertedMode(int mode, ColourConverter* converter) {
    if (mode == imageMode_) return;
    Plane plane;
    plane.mode = mode;
    if (!GetModeInfo(mode, &plane.colourSpace, &plane.channels, &plane.bytes)) return;
    if (!plane.Allocate(scaledRect_.width, scaledRect_.height, layout_)) return;
    conv_ = std::move(plane);
    // Version 0 stands before the first successful fill, so a buffer already filled counts as
    // unconverted and is expanded on the next request.
    convertedVersion_ = 0;
    conversionConverter_ = converter;
}

void PreviewBuffer::SetDisplayConverter(ColourConverter* converter) {
    // Only grey buffers get a cache: the host delivers grey and RGB, and the converter
    // turns grey alone into display colours.
    if (colourSpace_ != kSpaceGrey || converter == nullptr) return;
    // Three bytes per pixel with no row padding; GetDisplayData works out its addresses on the
    // same terms.
    const std::size_t size = std::size_t(scaledRect_.width) * std::size_t(scaledRect_.height) * 3;
    displayCache_.reset(new (std::nothrow) unsigned char[size]());
    displayConverter_ = displayCache_ ? converter : nullptr;
    // An empty version differs from every number, 0 included, so the next freshening makes the
    // cache even if the pixels have not changed.
    displayCacheVersion_.reset();
}

void PreviewBuffer::UpdateDisplayCache() {
    if (!displayConverter_ || !displayCache_ || !data_) return;
    displayConverter_->ConvertGreyToDisplay(scaledRect_.GetSize(), colourSpace_, bytes_, pixelStride_, rowStride_,
                                            planeStride_, data_, displayCache_.get());
    displayCacheVersion_ = version_.load();
}

void PreviewBuffer::FreshenDisplayCache() {
    if (!displayCache_ || !wxThread::IsMain()) return;
    if (!IsValid() && CanFillHere()) {
        Prepare();
        Fill();
    }
    // Not while a fill runs or one has just ended on the worker: the job's end makes the
    // cache once the pixels are final (a filter's plane written back first).
    if (IsValid() && !IsInProgress() && !filling_.load() && displayCacheVersion_ != version_.load())
        UpdateDisplayCache();
}

// Expands the first plane into the second at most once per version; further calls at the same
// version return at once.
void PreviewBuffer::UpdateConverted() {
    if (!conv_.data) return;
    const unsigned version = version_.load();
    if (convertedVersion_ == version) return;
    if (conv_.colourSpace == kSpaceRGB && conversionConverter_ && data_) {
        conversionConverter_->ExpandGrey(scaledRect_.GetSize(), colourSpace_, bytes_, pixelStride_, rowStride_,
                                         planeStride_, data_, conv_.bytes, conv_.pixelStride, conv_.rowStride,
                                         conv_.planeStride, conv_.data);
    }
    convertedVersion_ = version;
}

// Changes the first plane without raising version_. A display cache made before this step would
// therefore still count as current, so the write-back has to come first.
void PreviewBuffer::WriteBackConverted() {
    if (!conv_.data || conv_.colourSpace != kSpaceRGB || !conversionConverter_ || !data_) return;
    conversionConverter_->ReduceToGrey(scaledRect_.GetSize(), colourSpace_, conv_.bytes, conv_.pixelStride,
                                       conv_.rowStride, conv_.planeStride, conv_.data, bytes_, pixelStride_,
                                       rowStride_, planeStride_, data_);
}

// Leaves valid_ alone: until a fill starts, readers still get the old pixels. The dirty mark does
// stop other buffers from copying them.
void PreviewBuffer::Invalidate(bool refill) {
    dirty_ = true;
    EstimateCost();
    if (refill && CanFillHere()) {
        Prepare();
        Fill();
    }
}

// Fill neither checks nor clears the dirty mark, so callers run Prepare first.
void PreviewBuffer::Prepare() {
    DoPrepare();
    dirty_ = false;
}

bool PreviewBuffer::Fill() {
    // Raised before anything else so that CanFillHere refuses a second fill while this one runs.
    filling_.store(true);
    valid_.store(false);
    lackedMemory_.store(false);
    bool ok = false;
    // A fill takes memory the photo's or the view's size decides (the buffers at 1/8, a
    // filter's work): without it the buffer stays unfilled and says why, and the thread that
    // fills (the preview's worker, the window's) goes on.
    try {
        ok = DoFill();
    } catch (const std::bad_alloc&) {
        lackedMemory_.store(true);
    }
    if (ok) {
        // The version goes up before valid_, so a thread that sees the buffer valid also sees the
        // new version.
        version_.fetch_add(1);
        valid_.store(true);
    }
    // Lowered last: once it reads false, valid_ and version_ are settled.
    filling_.store(false);
    return ok;
}

bool PreviewBuffer::CanFillHere() const {
    return wxThread::IsMain() && !inProgress_.load() && !filling_.load() && !heldByJob_.load();
}

// Tests the two opposite corner pixels. The far one is at x + width - 1, since a rectangle from 0
// with width 10 ends at pixel 9. Empty rectangles fail.
bool PreviewBuffer::Covers(const wxRect& rect, int scale) const {
    if (!rect_.Contains(rect.x, rect.y) || rect.width < 1 || rect.height < 1) return false;
    if (!rect_.Contains(rect.x + rect.width - 1, rect.y + rect.height - 1)) return false;
    return scale == scale_;
}

// True means only that the addresses are good. Where no fill can start here, the pixels may be old
// or still zeroed, so callers that care check IsValid.
bool PreviewBuffer::GetData(const wxRect& rect, int scale, unsigned char** data, int* pixelStride, int* rowStride,
                            int* planeStride, bool second) {
    if (!Covers(rect, scale)) return false;
    if (!IsValid() && CanFillHere()) {
        Prepare();
        Fill();
    }
    // Comes after the fill, which raises version_; expanding earlier would leave the second plane
    // one version behind.
    if (UseSecond(second) && convertedVersion_ != version_.load() && CanFillHere()) UpdateConverted();
    return GetDataNoFill(rect, scale, data, pixelStride, rowStride, planeStride, second);
}

bool PreviewBuffer::GetDataNoFill(const wxRect& rect, int scale, unsigned char** data, int* pixelStride,
                                  int* rowStride, int* planeStride, bool second) {
    if (!Covers(rect, scale)) return false;
    const bool useSecond = UseSecond(second);
    unsigned char* base = useSecond ? conv_.data : data_;
    if (!base) return false;
    const int pixel = useSecond ? conv_.pixelStride : pixelStride_;
    const int row = useSecond ? conv_.rowStride : rowStride_;
    const int plane = useSecond ? conv_.planeStride : planeStride_;
    // The rectangle is in image coordinates: with the buffer at x 100 and scale 4, x 108 is column
    // 2.
    if (data) {
        *data = base + std::ptrdiff_t((rect.x - rect_.x) / scale_) * pixel +
                std::ptrdiff_t((rect.y - rect_.y) / scale_) * row;
    }
    if (pixelStride) *pixelStride = pixel;
    if (rowStride) *rowStride = row;
    if (planeStride) *planeStride = plane;
    return true;
}

// Does not check the cache's age, so FreshenDisplayCache has to run first.
bool PreviewBuffer::GetDisplayData(const wxRect& rect, int scale, unsigned char** data, int* pixelStride,
                                   int* rowStride, int* planeStride) {
    if (!Covers(rect, scale) || !displayCache_) return false;
    const int row = scaledRect_.width * 3;
    if (data) {
        *data = displayCache_.get() + std::ptrdiff_t((rect.y - rect_.y) / scale_) * row +
                std::ptrdiff_t((rect.x - rect_.x) / scale_) * 3;
    }
    if (pixelStride) *pixelStride = 3;
    if (rowStride) *rowStride = row;
    if (planeStride) *planeStride = 1;
    return true;
}

bool PreviewBuffer::ReadPixel(const wxPoint& point, std::uint16_t values[4], bool second) {
    unsigned char* p = nullptr;
    int plane = 0;
    if (!GetDataNoFill(wxRect(point.x, point.y, 1, 1), scale_, &p, nullptr, nullptr, &plane, second)) return false;
    const int channels = GetChannelCount(second), bytes = GetBytesPerSample(second);
    int c = 0;
    // Stepping by the plane stride reaches the next channel in each layout, interleaved ones
    // included.
    for (; c < channels && c < 4; ++c, p += plane) {
        if (bytes == 2) {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            // Dividing by 257 maps 0 … 65535 onto 0 … 255: 65535 gives 255 and 32896 gives 128.
            values[c] = std::uint16_t(v / 257);
        } else {
            values[c] = *p;
        }
    }
    // Channels the buffer lacks read as 0, so a grey pixel fills only values[0].
    for (; c < 4; ++c) values[c] = 0;
    return true;
}

// A null link is counted but never notified; filtered buffers hold their source this way.
void PreviewBuffer::AddLink(PreviewBufferLink* link) {
    if (link) links_.push_back(link);
    ++linkCount_;
}

// The count drops even if the link is not in the list, so each call must pair with one AddLink.
void PreviewBuffer::RemoveLink(PreviewBufferLink* link) {
    if (link) {
        auto it = std::find(links_.begin(), links_.end(), link);
        if (it != links_.end()) links_.erase(it);
    }
    --linkCount_;
}

void PreviewBuffer::NotifyLinks(int kind) {
    if (kind == PreviewBufferLink::kGoingAway) {
        // Each link removes itself; one that does not is dropped, so this always ends.
        while (!links_.empty()) {
            PreviewBufferLink* first = links_.front();
            first->BufferChanged(this, kind);
            if (!links_.empty() && links_.front() == first) {
                links_.erase(links_.begin());
                --linkCount_;
            }
        }
        return;
    }
    // Links may remove themselves (or others) while told: walk a snapshot and skip the
    // ones that left.
    const std::vector<PreviewBufferLink*> snapshot = links_;
    for (PreviewBufferLink* link : snapshot) {
        // The lookup compares pointers without following them, so a link that removed itself and
        // was deleted during the walk is not called.
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->BufferChanged(this, kind);
    }
}
