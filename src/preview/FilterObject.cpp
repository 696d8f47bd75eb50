/*
 * Answers questions about image mode numbers from one table and gives the filter classes their
 * default behaviour. The free functions go through FindMode, either directly or by way of FactsOf,
 * while ImageModeFor searches the same table in the other direction. A filter object keeps its own
 * copy of the mode's facts, which the constructor and SetPixelType renew through
 * UpdateDerivedFields. Most virtual defaults decline or do nothing, so a concrete filter overrides
 * what it supports.
 */
#include "preview/FilterObject.h"

#include "preview/PreviewBuffer.h"
#include "preview/PreviewBufferFiltered.h"

namespace {

struct ModeFacts {
    ImageMode mode;
    ColourSpace space;
    int bytesPerSample;
};

// Each colour space stands here once per sample size, so a search by mode or by space and size has
// one answer.
constexpr ModeFacts kModeFacts[] = {
    {kModeGrey, kSpaceGrey, 1},   {kModeRGB, kSpaceRGB, 1},     {kModeCMYK, kSpaceCMYK, 1},
    {kModeLab, kSpaceLab, 1},     {kModeGrey16, kSpaceGrey, 2}, {kModeRGB16, kSpaceRGB, 2},
    {kModeLab16, kSpaceLab, 2},   {kModeCMYK16, kSpaceCMYK, 2},
};

// FactsOf returns a reference, so the fallback needs static storage like the table itself.
constexpr ModeFacts kNoMode{kModeRGB, kSpaceRGB, 1};

const ModeFacts* FindMode(int mode) {
    for (const ModeFacts& f : kModeFacts)
        if (f.mode == mode) return &f;
    return nullptr;
}

const ModeFacts& FactsOf(int mode) {
    const ModeFacts* f = FindMode(mode);
    return f ? *f : kNoMode;
}

}  // namespace

bool IsImageMode(int mode) { return FindMode(mode) != nullptr; }

ColourSpace ColourSpaceOf(int mode) { return FactsOf(mode).space; }

// kModeLab16 maps to kSpaceLab and leaves the switch for 3; an unknown number reads as RGB and
// gives 3 too.
int ChannelsOf(int mode) {
    switch (ColourSpaceOf(mode)) {
        case kSpaceGrey: return 1;
        case kSpaceCMYK: return 4;
        case kSpaceRGB:
        case kSpaceLab: break;
    }
    return 3;
}

int BytesPerSampleOf(int mode) { return FactsOf(mode).bytesPerSample; }

// kSpaceCMYK with 2 bytes gives kModeCMYK16, and kSpaceLab with 4 bytes counts as 1 and gives
// kModeLab. A space missing from the table falls back to RGB of the same sample size.
ImageMode ImageModeFor(ColourSpace space, int bytesPerSample) {
    const int bytes = bytesPerSample == 2 ? 2 : 1;
    for (const ModeFacts& f : kModeFacts)
        if (f.space == space && f.bytesPerSample == bytes) return f.mode;
    return bytes == 2 ? kModeRGB16 : kModeRGB;
}

wxIMPLEMENT_DYNAMIC_CLASS(FilterData, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(FilterObject, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(FilterObjectPreview, FilterObject);

FilterObject::FilterObject(DynamicParameters* parameters, int imageWidth, int imageHeight, int x, int y, int width,
                           int height, int pixelType)
    : parameters_(parameters),
      imageWidth_(imageWidth),
      imageHeight_(imageHeight),
      region_(x, y, width, height),
      pixelType_(pixelType) {
    // All four values must be -1; a region with only some of them is kept as given. SetImageSize
    // does not touch the region afterwards.
    if (x == -1 && y == -1 && width == -1 && height == -1) region_ = wxRect(0, 0, imageWidth, imageHeight);
    UpdateDerivedFields();
}

void FilterObject::UpdateDerivedFields() {
    int space = 0, channels = 0, bytes = 0;
    if (PreviewBuffer::GetModeInfo(pixelType_, &space, &channels, &bytes)) {
        colourSpace_ = space, channels_ = channels, bytesPerSample_ = bytes;
    } else {
        // A refused mode counts as one channel of one byte here, unlike ChannelsOf, which reads an
        // unknown number as RGB.
        colourSpace_ = 0, channels_ = 1, bytesPerSample_ = 1;
    }
}

int FilterObject::SetPixelType(int mode) {
    pixelType_ = mode;
    UpdateDerivedFields();
    return 0;
}
int FilterObject::CheckKind(int kind) {
    return kind == kind_ ? 0 : -1;
}
int FilterObject::GetBufferScale(int zoomDenominator) {
    return zoomDenominator;
}
wxRect& FilterObject::GetSourceRect(wxRect& out, const wxRect& rect, int) {
    out = rect;
    return out;
}
int FilterObject::GetKind() {
    return 0;
}
// Compares with the virtual GetKind, whereas CheckKind compares with the kind_ field and answers 0
// for a match.
bool FilterObject::IsKind(int kind) {
    return kind == GetKind();
}
bool FilterObject::Reserved10() {
    return false;
}
bool FilterObject::NeedsWholeImage() {
    return false;
}
bool FilterObject::IsPixelTypeSupported(int) {
    return false;
}
int FilterObject::SelectPixelType(int) {
    return SetPixelType(-1);
}
FilterData* FilterObject::CreateFilterData(int) {
    return nullptr;
}
void FilterObject::PrepareBuffer(FilterData*) {}
void FilterObject::Reserved17() {}

int FilterObjectPreview::GetRequiredRegions(int, int, wxRect** regions, int* regionScale, int* count,
                                            bool* tileable) {
    // Each output is optional. The null array with count 0 may still be passed to delete[].
    if (regions) *regions = nullptr;
    if (regionScale) *regionScale = 1;
    if (count) *count = 0;
    if (tileable) *tileable = false;
    return 0;
}
int FilterObjectPreview::PrepareImage(PreviewBuffer*, int) {
    return 0;
}
int FilterObjectPreview::PrepareRegion(PreviewBuffer**, int, int, int) {
    return 0;
}
int FilterObjectPreview::PrepareTile(PreviewBuffer*, int, int, int, bool*) {
    return 0;
}
int FilterObjectPreview::UpdateHistogram(PreviewBuffer*) {
    return 0;
}

PreviewBuffer* FilterObjectPreview::CreateFilteredBuffer(const wxRect& rect, int scale, int imageMode,
                                                         const wxRect& sourceRect, PreviewBuffer* source,
                                                         FilterData* data, ColourConverter* converter) {
    auto* buffer = new PreviewBufferFiltered(rect, scale, kind_, imageMode, sourceRect, source, this, data,
                                             GetImageSize());
    // The filter reads and writes its own pixel type while the buffer keeps the image's.
    if (imageMode != pixelType_) buffer->SetConvertedMode(pixelType_, converter);
    return buffer;
}
