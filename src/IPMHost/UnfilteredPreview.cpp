/*
 * Copies pixels from a source to a destination without changing a sample, in the place where a
 * filter would compute new ones. FillBuffer works from a preview buffer and the source behind it,
 * ProcessRect from raw pointers the caller supplies; both end in CopyPixels, which takes separate
 * pixel, row and plane strides for each side, so interleaved and planar layouts can be mixed. Both
 * return 0 on success and a positive number when there is nothing to copy from or to.
 */
#include "IPMHost/UnfilteredPreview.h"

#include "preview/PreviewBufferFiltered.h"

#include <cstddef>
#include <cstring>

namespace {

// Copies a rectangle of `width` x `height` pixels, sample by sample, between two layouts.
void CopyPixels(int width, int height, int channels, int bytes, const unsigned char* source, int sourcePixel,
                int sourceRow, int sourcePlane, unsigned char* dest, int destPixel, int destRow, int destPlane) {
    // Offsets in the pointer's width: a full-size plane passes what an int holds.
    for (std::ptrdiff_t y = 0; y < height; ++y)
        for (std::ptrdiff_t x = 0; x < width; ++x)
            for (std::ptrdiff_t c = 0; c < channels; ++c)
                std::memcpy(dest + y * destRow + x * destPixel + c * destPlane,
                            source + y * sourceRow + x * sourcePixel + c * sourcePlane, std::size_t(bytes));
}

}  // namespace

UnfilteredPreview::UnfilteredPreview(const wxSize& imageSize, const wxRect& region, int imageMode)
    : FilterObjectPreview(nullptr, imageSize.x, imageSize.y, region.x, region.y, region.width, region.height,
                          imageMode) {}

bool UnfilteredPreview::IsPixelTypeSupported(int) { return true; }

int UnfilteredPreview::SelectPixelType(int imageMode) { return SetPixelType(imageMode); }

// The results tell the failures apart: 1 for no buffer or no source, 2 when the source yields no
// data, 3 when the buffer itself yields none. Nothing is copied in these cases.
int UnfilteredPreview::FillBuffer(PreviewBufferFiltered* buffer, FilterData*) {
    PreviewBuffer* source = buffer != nullptr ? buffer->GetSource() : nullptr;
    if (source == nullptr) return 1;
    unsigned char *from = nullptr, *to = nullptr;
    int sp = 0, sr = 0, spl = 0, dp = 0, dr = 0, dpl = 0;
    if (!source->GetData(buffer->GetRect(), buffer->GetScale(), &from, &sp, &sr, &spl, false)) return 2;
    if (!buffer->GetData(buffer->GetRect(), buffer->GetScale(), &to, &dp, &dr, &dpl, false)) return 3;
    // The size is taken after scaling, as the data was requested at that scale. Channel count and
    // sample size come from the destination and serve both sides, so the source must hold matching
    // samples.
    const wxRect scaled = buffer->GetScaledRect();
    CopyPixels(scaled.width, scaled.height, buffer->GetChannelCount(false), buffer->GetBytesPerSample(false), from,
               sp, sr, spl, to, dp, dr, dpl);
    return 0;
}

int UnfilteredPreview::ProcessRect(int, const wxRect& sourceRect, int sourcePixelStride, int sourceRowStride,
                                   int sourcePlaneStride, const void* source, const wxRect& destRect,
                                   int destPixelStride, int destRowStride, int destPlaneStride, void* dest,
                                   FilterData*) {
    if (source == nullptr || dest == nullptr) return 1;
    // `source` points at the corner of sourceRect, so the start moves to the corner of destRect,
    // which must lie inside it. With corners (10, 20) and (14, 22), a row stride of 300 and a
    // pixel stride of 3, that is 2 * 300 + 4 * 3 = 612 bytes.
    const auto* from = static_cast<const unsigned char*>(source) + (destRect.y - sourceRect.y) * sourceRowStride +
                       (destRect.x - sourceRect.x) * sourcePixelStride;
    CopyPixels(destRect.width, destRect.height, channels_, bytesPerSample_, from, sourcePixelStride, sourceRowStride,
               sourcePlaneStride, static_cast<unsigned char*>(dest), destPixelStride, destRowStride, destPlaneStride);
    return 0;
}

// Carries the scale alone; neither FillBuffer nor ProcessRect reads it.
FilterData* UnfilteredPreview::CreateFilterData(int scale) { return new FilterData(scale); }

int UnfilteredPreview::EstimateCost(FilterData*) { return 1; }
