/*
 * Runs a filter through its callback record and limits the result with a control-point mask. In
 * the preview, PrepareImage compares the parameters, calls the filter's prepare and samples the
 * source colour under each point; FillBuffer then filters into a work image, builds the mask and
 * writes the blend into the buffer. ProcessRect does filtering, masking and blending in one pass
 * on the caller's memory and keeps no result. Both use the points and base opacity left by the
 * last PrepareImage. Image coordinates are made relative to the region and divided by the scale
 * before the filter sees them.
 */
#include "filter_host/IPMFilterObject.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/DynamicParameters.h"
#include "core/FileUtils.h"
#include "core/ImageMeasurements.h"
#include "core/WorkMemoryPool.h"
#include "filter_host/IPMFilterBuffer.h"
#include "preview/PreviewBuffer.h"

wxIMPLEMENT_DYNAMIC_CLASS(IPMFilterData, FilterData);

namespace {

// Rounds up for a >= 0 and b > 0, so a partly covered pixel still counts: CeilDiv(101, 4) is 104 /
// 4 = 26.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Frees an ImageBuffer when the scope ends, on every return path.
struct ImageHolder {
    ImageBuffer* image = nullptr;
    explicit ImageHolder(ImageBuffer* i) : image(i) {}
    ~ImageHolder() { FreeImageBuffer(image); }
    // A copy would free the same image a second time.
    ImageHolder(const ImageHolder&) = delete;
    ImageHolder& operator=(const ImageHolder&) = delete;
    // The tile count is tested before tileData[0] is read, since an image without tiles has no
    // first entry.
    bool HasData() const { return image != nullptr && image->tileCount > 0 && image->tileData[0] != nullptr; }
};

// The filtered pixels into out over rect, plane by plane: what the blend gives with a
// full mask, without reading one. Both images are one-tile buffers holding rect.
void CopyOneTile(const ImageBuffer* from, ImageBuffer* to, const TileRect& rect) {
    const int bytes = BytesPerSample(from);
    const TileRect& f = from->tileRects[0];
    const TileRect& t = to->tileRects[0];
    for (int c = 0; c < from->channels; ++c)
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            // rect is in image coordinates while the data starts at the tile's own corner, so the
            // corner is subtracted. With the tile at x 10, rect.x 12 and two bytes a sample, each
            // row starts 4 bytes in.
            const std::uint8_t* src = from->tileData[0] + std::ptrdiff_t(c) * from->planeStrides[0] +
                                      std::ptrdiff_t(y - f.y) * from->rowStrides[0] + std::ptrdiff_t(rect.x - f.x) * bytes;
            std::uint8_t* dst = to->tileData[0] + std::ptrdiff_t(c) * to->planeStrides[0] +
                                std::ptrdiff_t(y - t.y) * to->rowStrides[0] + std::ptrdiff_t(rect.x - t.x) * bytes;
            // Row by row, because the two images may have different strides. The bytes are copied
            // unconverted, with the size taken from the first image, so both must agree in sample
            // size and channel count; FillBufferSteps checks that before it calls.
            std::memcpy(dst, src, std::size_t(rect.w) * bytes);
        }
}

// A full mask: every sample the full scale (255, or 65535 in two bytes).
void FillFullMask(ImageBuffer* mask) {
    const TileRect& t = mask->tileRects[0];
    const int bytes = BytesPerSample(mask);
    // Two 0xFF bytes make 65535, so the same memset serves both sample sizes. Bytes between the
    // end of a row and the next stride are left alone.
    for (int y = 0; y < t.h; ++y)
        std::memset(mask->tileData[0] + std::ptrdiff_t(y) * mask->rowStrides[0], 0xFF, std::size_t(t.w) * bytes);
}

// A one-plane grey mask over rect in a width x height image, on memory it owns.
ImageBuffer* NewMask(int width, int height, const TileRect& rect, int bytes, int rowStride, int planeStride) {
    // planeStride has to cover all the rows, that is at least rowStride times rect.h.
    std::uint8_t* memory = AllocateTileMemory(std::size_t(planeStride) + 15);
    if (memory == nullptr) return nullptr;
    ImageBuffer* mask = NewImageBufferTile(width, height, rect.x, rect.y, rect.w, rect.h, kColourGrey, bytes,
                                           rowStride, planeStride, memory, false);
    // The image takes the memory over only once it exists; if it could not be made, the memory is
    // still ours to free.
    if (mask == nullptr) FreeTileMemory(memory);
    return mask;
}

// Only std::bad_alloc becomes a status. Any other exception goes on to the caller.
template <class Steps>
int NoMemoryAsStatus(Steps&& steps) {
    try {
        return steps();
    } catch (const std::bad_alloc&) {
        return IPM_NO_MEMORY;
    }
}

}  // namespace

// Of the mode only the sample size is kept, since the colour space asked for is RGB whatever the
// image has.
int SupportedPixelType(int mode) { return IsImageMode(mode) ? ImageModeFor(kSpaceRGB, BytesPerSampleOf(mode)) : -1; }

IPMFilterObject::IPMFilterObject(FilterInterface* instance, DynamicParameters* parameters, const wxSize& imageSize,
                                 const wxRect& region, int pixelType, const wxString& classId)
    : FilterObjectPreview(parameters, imageSize.x, imageSize.y, region.x, region.y, region.width, region.height,
                          pixelType),
      instance_(instance),
      classId_(classId) {
    kind_ = kKind;
}

// Defined here and not in the header because snapshot_ points to a type the header only declares,
// and unique_ptr needs the complete type to delete it.
IPMFilterObject::~IPMFilterObject() = default;

bool IPMFilterObject::IsPixelTypeSupported(int mode) { return mode == kModeRGB || mode == kModeRGB16; }

// A mode without a matching pixel type reaches SetPixelType as -1.
int IPMFilterObject::SelectPixelType(int imageMode) { return SetPixelType(SupportedPixelType(imageMode)); }

int IPMFilterObject::ColourType() const {
    int type = -1;
    ColourTypeFromPreviewMode(&type, colourSpace_);
    return type;
}

// Finds the part of the image that must be read to fill `in`. The filter is asked in scaled region
// coordinates, its answer is joined with the margin the mask needs, and the union is turned back
// into image pixels. The result is written to `out`, which is also what is returned.
wxRect& IPMFilterObject::GetSourceRect(wxRect& out, const wxRect& in, int scale) {
    const int s = std::max(scale, 1);
    const wxRect rel(in.x - region_.x, in.y - region_.y, in.width, in.height);
    RegionRequest request{};
    request.imageWidth = CeilDiv(region_.width, s);
    request.imageHeight = CeilDiv(region_.height, s);
    request.destination = TileRect{rel.x / s, rel.y / s, CeilDiv(rel.width, s), CeilDiv(rel.height, s)};
    // The starting value: without a callback, or if the callback leaves it alone, the filter reads
    // just the pixels it writes.
    request.source = request.destination;
    request.scale = 1.0 / s;
    // The status is not looked at: the filter may only have widened its source.
    if (instance_ != nullptr && instance_->getsourcerect != nullptr) instance_->getsourcerect(instance_, &request);

    // The mask engine reads trunc(24 / s) pixels around what it masks.
    const RegionSize scaled{request.imageWidth, request.imageHeight};
    TileRect grown;
    InflateAndClipRect(&request.destination, &scaled, 1.0 / s, &grown);
    TileRect united;
    // One source rectangle has to serve both the filter and the mask, so neither need may replace
    // the other. The clip keeps it inside the scaled region.
    UnionRect(&grown, &request.source, &united);
    ClipRectToSize(united, scaled.width, scaled.height);

    int x = united.x * s + region_.x, y = united.y * s + region_.y;
    const int width = united.w * s, height = united.h * s;
    // Widens the rectangle to whole blocks of s image pixels. With s 4, x 14 and width 20, x0 is
    // 12 and the right edge is 12 + CeilDiv(2 + 20, 4) * 4 = 36, which covers 14 to 34. The
    // minimum below cuts blocks that would pass the image's edge.
    const int x0 = std::max(s * (x / s), 0), y0 = std::max(s * (y / s), 0);
    const int right = std::min(x0 + CeilDiv(x % s + width, s) * s, imageWidth_);
    const int bottom = std::min(y0 + CeilDiv(y % s + height, s) * s, imageHeight_);
    out = wxRect(x0, y0, right - x0, bottom - y0);
    return out;
}

bool IPMFilterObject::HaveParametersChanged(std::vector<PendingValue>* pending) {
    // Created on first use and kept afterwards; PrepareImageSteps relies on it when it stores the
    // pending values.
    if (!snapshot_) snapshot_ = std::make_unique<DynamicParametersHostIPM>();
    if (parameters_ == nullptr) return false;
    bool changed = false;
    const wxString prefix = classId_ + ".";
    for (ParamIterator it = parameters_->GetPrefixIterator(prefix); it != parameters_->GetEndIterator(); ++it) {
        // The snapshot is keyed without the class prefix: with class id Blur, Blur.Radius is
        // compared as Radius.
        const wxString part = it.GetName().AfterFirst('.');
        ParamObject* param = it.GetParam();
        // Points, histogram texts and unbound values never ask for a new prepare.
        if (part.StartsWith("ControlPoint") || part.StartsWith("AdvancedHistogram") || !param->IsLinked()) continue;
        if (snapshot_->IsEqual(part, param)) continue;
        changed = true;
        // A clone keeps the value as it was compared here, so that is what enters the snapshot
        // once prepare has succeeded.
        if (pending != nullptr) pending->push_back({part, param->Clone()});
    }
    return changed;
}

// Reads into the caller's variables and compares with points_ and baseOpacity_, which stay as they
// are; PrepareImageSteps decides what to take over.
int IPMFilterObject::ReadControlPoints(std::vector<MaskControlPoint>& points, float& baseOpacity,
                                       bool& changed) const {
    changed = false;
    points.clear();
    baseOpacity = 1.0f;
    const wxString prefix = classId_ + ".";
    int value = 0;
    // 100 gives exactly 1.0f, the value IsFullEffect compares with. A missing slider leaves the
    // whole effect in place.
    if (parameters_ != nullptr && parameters_->ReadInt(prefix + "SliderBaseEffect", &value))
        baseOpacity = static_cast<float>(value / 100.0);
    if (baseOpacity != baseOpacity_) changed = true;
    int count = 0;
    if (parameters_ != nullptr) parameters_->ReadInt(prefix + "ControlPointCount", &count);
    if (count != static_cast<int>(points_.size())) changed = true;
    if (count < 0) return IPM_NO_HOST;  // status 2: a count no list can have
    try {
        points.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {  // a count read from a damaged file
        points.clear();
        return IPM_NO_MEMORY;
    }
    for (int i = 0; i < count; ++i) {
        const wxString name = prefix + wxString::Format("ControlPoint[%d].", i);
        // Values missing from the set keep these zeros, so a point without an opacity entry gets
        // opacity 0.
        wxPoint pos(0, 0);
        double size = 0;
        int opacity = 0;
        parameters_->ReadPoint(name + "pos", &pos);
        parameters_->ReadDouble(name + "size", &size);
        parameters_->ReadInt(name + "opacity", &opacity);
        MaskControlPoint& p = points[std::size_t(i)];
        // Positions become relative to the region but stay in full-size pixels; an opacity of 50
        // becomes 0.5. The colour stays zero until PrepareImageSteps samples it.
        p = MaskControlPoint{pos.x - region_.x, pos.y - region_.y, static_cast<float>(size),
                             static_cast<float>(opacity * 0.01), 0.0, 0.0, 0.0};
        // Points beyond the old list need no comparison, since the differing count has already set
        // `changed`. Colours are left out because the new ones are still zero here.
        if (std::size_t(i) < points_.size()) {
            const MaskControlPoint& old = points_[std::size_t(i)];
            if (old.x != p.x || old.y != p.y || old.size != p.size || old.opacity != p.opacity) changed = true;
        }
    }
    return IPM_OK;
}

int IPMFilterObject::PrepareImage(PreviewBuffer* source, int) {
    lastPrepareStatus_ = NoMemoryAsStatus([&] { return PrepareImageSteps(source); });
    return lastPrepareStatus_;
}

int IPMFilterObject::PrepareImageSteps(PreviewBuffer* source) {
    if (source == nullptr) return IPM_NO_HOST;
    const int s = source->GetScale();
    ImageHolder wrapped(WrapPreviewBufferRect(region_, source, true));

    std::vector<PendingValue> pending;
    // HaveParametersChanged has to stand on the left: it fills `pending`, and on the first pass,
    // when the generation is 0, the other order would skip it. The second test makes the first
    // prepare happen even if no value differs.
    const bool changed = HaveParametersChanged(&pending) || prepareGeneration_ == 0;
    if (changed) {
        if (instance_ == nullptr || instance_->prepare == nullptr) return IPM_NO_HOST;
        PrepareRequest request{};
        request.source = wrapped.image;
        request.scale = 1.0 / s;
        request.one1 = 1;
        request.skip = 0;
        request.one2 = 1;
        const int status = instance_->prepare(instance_, &request);
        if (status != IPM_OK) return status;  // the snapshot keeps the old values: tried again
        for (PendingValue& v : pending) snapshot_->SetParam(v.name, v.value.get());
        // Buffers holding output of a lower generation are filtered again at their next fill.
        ++prepareGeneration_;
    }

    std::vector<MaskControlPoint> points;
    float base = 1.0f;
    bool pointsChanged = false;
    int status = ReadControlPoints(points, base, pointsChanged);
    // After a failed read the adapter falls back to no points and the whole effect. pointsChanged
    // is worked out again against the values still held, so the mask is rebuilt only if those were
    // something else.
    if (status != IPM_OK) {
        points.clear();
        base = 1.0f;
        pointsChanged = !points_.empty() || baseOpacity_ != 1.0f;
    }
    points_ = std::move(points);
    baseOpacity_ = base;
    // The first pass counts even without a change, so the mask generation is at least 1 from then
    // on.
    if (pointsChanged || maskGeneration_ == 0) ++maskGeneration_;

    // Only control points need the source pixels here; with an empty list, a source without data
    // is no failure.
    if (!points_.empty() && !wrapped.HasData()) return status != IPM_OK ? status : IPM_NO_MEMORY;
    for (MaskControlPoint& p : points_) {
        if (status != IPM_OK) break;
        // Points are kept at full size while the source is scaled: at s 4, a point at (250, 130)
        // is sampled at (62, 32), and the 3.0 below becomes 0.75.
        const int at[2] = {p.x / s, p.y / s};
        double rgb[3] = {0, 0, 0};
        status = AverageColour(wrapped.image, at, 3.0 / s, rgb);
        // A colour is stored only if its average succeeded; the first failure ends the loop and
        // becomes the answer.
        if (status == IPM_OK) p.r = rgb[0], p.g = rgb[1], p.b = rgb[2];
    }
    return status;
}

int IPMFilterObject::FillBuffer(PreviewBufferFiltered* buffer, FilterData* data) {
    return NoMemoryAsStatus([&] { return FillBufferSteps(buffer, data); });
}

int IPMFilterObject::FillBufferSteps(PreviewBufferFiltered* buffer, FilterData* data) {
    auto* fb = dynamic_cast<IPMFilterBuffer*>(buffer);
    // Only this adapter's buffers are filled here; no other kind is ever made for it.
    if (fb == nullptr || dynamic_cast<IPMFilterData*>(data) == nullptr) return IPM_NOT_SUPPORTED;
    const wxRect& rect = fb->GetRect();
    // An empty rectangle counts as done, before any work image or mask of no size is asked for.
    if (rect.width <= 0 || rect.height <= 0) return IPM_OK;
    if (instance_ == nullptr || instance_->process == nullptr || fb->GetSource() == nullptr) return IPM_NO_HOST;

    const int s = fb->GetScale();
    // The rectangle in scaled region coordinates. With the region at x 100, a rect at x 300 of
    // width 130 and s 4, R.x is 50 and R.w is 33.
    const TileRect R{(rect.x - region_.x) / s, (rect.y - region_.y) / s, CeilDiv(rect.width, s),
                     CeilDiv(rect.height, s)};
    // Stays at full size, because ControlPointMask gets the scale as a separate argument.
    const RegionSize regionSize{region_.width, region_.height};
    ImageHolder S(WrapPreviewBufferRect(region_, fb->GetSource(), true));
    ImageHolder D(WrapPreviewBufferRect(region_, fb, false));
    if (!S.HasData() || !D.HasData()) return IPM_NO_MEMORY;

    // The filter writes to an image of its own and not to the destination, so a later fill can
    // blend again from unblended filtered pixels. The buffer keeps it between fills.
    if (fb->GetWorkImage() == nullptr) {
        fb->SetWorkImage(NewWorkBuffer(D.image, R));
        if (fb->GetWorkImage() == nullptr) return IPM_NO_MEMORY;
    }
    ImageBuffer* work = fb->GetWorkImage();
    int status = IPM_OK;
    if (fb->GetProcessGeneration() < prepareGeneration_) {
        ProcessRequest request{S.image, work, R, s == 1 ? 1.0 : 1.0 / s, 2, 0};
        status = instance_->process(instance_, &request);
        if (status == IPM_OK) fb->SetProcessGeneration(prepareGeneration_);
    }
    if (status == IPM_OK && fb->GetMaskImage() == nullptr) {
        const int bytes = bytesPerSample_;
        // Rows and planes are packed without gaps: for a 33 x 20 rectangle at two bytes a sample,
        // the row stride is 66 and the plane stride 1320.
        fb->SetMaskImage(NewMask(CeilDiv(region_.width, s), CeilDiv(region_.height, s), R, bytes, bytes * R.w,
                                 bytes * R.w * R.h));
        if (fb->GetMaskImage() == nullptr) status = IPM_NO_MEMORY;
    }
    const bool full = IsFullEffect();
    if (status == IPM_OK && fb->GetMaskGeneration() < maskGeneration_) {
        if (full) FillFullMask(fb->GetMaskImage());
        else
            status = ControlPointMask(GetControlPointCount(), GetControlPoints(), baseOpacity_, 1.0 / s, &regionSize,
                                      &R, S.image, work, fb->GetMaskImage());
        if (status == IPM_OK) fb->SetMaskGeneration(maskGeneration_);
    }
    if (status == IPM_OK) {
        // CopyOneTile converts nothing, so the short way is taken only when sample size and
        // channels match. Otherwise BlendByMask does the work, with the full mask if there are no
        // points.
        if (full && BytesPerSample(work) == BytesPerSample(D.image) && work->channels == D.image->channels)
            CopyOneTile(work, D.image, R);
        else status = BlendByMask(&R, S.image, work, fb->GetMaskImage(), D.image);
    }
    return status;
}

// Unlike an image from NewMask, the wrap does not own its pixels: freeing it leaves the caller's
// memory in place. The const is cast away only because the constructor function takes a writable
// pointer.
ImageBuffer* IPMFilterObject::WrapMemory(const wxRect& rect, int width, int height, int rowStride, int planeStride,
                                         const void* data) const {
    return NewImageBufferTile(width, height, rect.x, rect.y, rect.width, rect.height, ColourType(), bytesPerSample_,
                              rowStride, planeStride, static_cast<std::uint8_t*>(const_cast<void*>(data)), true);
}

// The pixel strides are ignored because the samples of a plane lie side by side.
int IPMFilterObject::ProcessRect(int scale, const wxRect& sourceRect, int, int sourceRowStride, int sourcePlaneStride,
                                 const void* source, const wxRect& destRect, int, int destRowStride,
                                 int destPlaneStride, void* dest, FilterData*) {
    return NoMemoryAsStatus([&] {
        return ProcessRectSteps(scale, sourceRect, sourceRowStride, sourcePlaneStride, source, destRect, destRowStride,
                                destPlaneStride, dest);
    });
}

int IPMFilterObject::ProcessRectSteps(int scale, const wxRect& sourceRect, int sourceRowStride,
                                      int sourcePlaneStride, const void* source, const wxRect& destRect,
                                      int destRowStride, int destPlaneStride, void* dest) {
    if (instance_ == nullptr || instance_->process == nullptr) return IPM_NO_HOST;
    if (destRect.width <= 0 || destRect.height <= 0) return IPM_OK;
    // A scale of 0 or less is taken as 1, which also keeps the divisions below defined.
    const int s = std::max(scale, 1);
    // The rectangles are at scale s, so the region's origin is too.
    const wxPoint origin(region_.x / s, region_.y / s);
    // From here on both rectangles count from the region's corner, as R does in FillBufferSteps.
    const wxRect src(sourceRect.GetPosition() - origin, sourceRect.GetSize());
    const wxRect dst(destRect.GetPosition() - origin, destRect.GetSize());
    const int W = CeilDiv(region_.width, s), H = CeilDiv(region_.height, s);
    ImageHolder S(WrapMemory(src, W, H, sourceRowStride, sourcePlaneStride, source));
    ImageHolder D(WrapMemory(dst, W, H, destRowStride, destPlaneStride, dest));
    if (!S.HasData() || !D.HasData()) return IPM_NO_MEMORY;

    const TileRect R{dst.x, dst.y, dst.width, dst.height};
    const double requestScale = s == 1 ? 1.0 : 1.0 / s;
    // The filter writes straight into the destination, so without a mask no further copy is
    // needed.
    ProcessRequest request{S.image, D.image, R, requestScale, s == 1 ? 4 : 2, 0};
    int status = instance_->process(instance_, &request);
    // Without points at the whole base effect the mask is full and the blend would give the
    // filtered pixels back unchanged: the destination already holds them.
    if (status != IPM_OK || IsFullEffect()) return status;
    ImageHolder mask(NewMask(W, H, R, bytesPerSample_, destRowStride, destPlaneStride));
    if (mask.image == nullptr) return IPM_NO_MEMORY;
    const RegionSize regionSize{region_.width, region_.height};
    // The mask is computed while the destination still holds the pure filter output; the blend
    // after it works in place and overwrites that output.
    status = ControlPointMask(GetControlPointCount(), GetControlPoints(), baseOpacity_, requestScale, &regionSize, &R,
                              S.image, D.image, mask.image);
    if (status == IPM_OK) status = BlendByMask(&R, S.image, D.image, mask.image, D.image);
    return status;
}

// Hands the filter the unfiltered source and the filtered pixels of the same buffer, both wrapped
// over the region.
int IPMFilterObject::UpdateHistogram(PreviewBuffer* buffer) {
    auto* fb = dynamic_cast<PreviewBufferFiltered*>(buffer);
    if (fb == nullptr || instance_ == nullptr || instance_->updatehistogram == nullptr) return IPM_NO_HOST;
    ImageHolder S(WrapPreviewBufferRect(region_, fb->GetSource(), false));
    ImageHolder F(WrapPreviewBufferRect(region_, fb, false));
    if (S.image == nullptr || F.image == nullptr) return IPM_NO_HOST;
    HistogramRequest request{S.image, F.image, 1.0 / fb->GetScale()};
    return instance_->updatehistogram(instance_, &request);
}

// FillBufferSteps accepts no other buffer type, since it keeps the work image, the mask and their
// generations in it.
PreviewBuffer* IPMFilterObject::CreateFilteredBuffer(const wxRect& rect, int scale, int imageMode,
                                                     const wxRect& sourceRect, PreviewBuffer* source,
                                                     FilterData* data, ColourConverter* converter) {
    auto* buffer = new IPMFilterBuffer(rect, scale, GetKind(), imageMode, sourceRect, source, this, data,
                                       GetImageSize());
    // The filter reads and writes its own pixel type while the buffer keeps the image's.
    if (imageMode != pixelType_) buffer->SetConvertedMode(pixelType_, converter);
    return buffer;
}
