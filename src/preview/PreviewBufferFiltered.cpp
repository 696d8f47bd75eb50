/*
 * Fills a buffer by having a filter object compute it from a source buffer, which it counts itself
 * on but does not own. The base class drives the order: DoPrepare readies the filter's data, then
 * DoFill runs the filter.
 */
#include "preview/PreviewBufferFiltered.h"

#include "core/IPMResult.h"

wxIMPLEMENT_DYNAMIC_CLASS(PreviewBufferFiltered, PreviewBuffer);

PreviewBufferFiltered::PreviewBufferFiltered(const wxRect& rect, int scale, int layout, int imageMode,
                                             const wxRect& sourceRect, PreviewBuffer* source,
                                             FilterObjectPreview* filter, FilterData* data, const wxSize& imageSize)
    : PreviewBuffer(rect, scale, layout, imageMode),
      sourceRect_(sourceRect),
      source_(source),
      filter_(filter),
      data_(data),
      imageSize_(imageSize) {
    if (source_) source_->AddLink(nullptr);
}

PreviewBufferFiltered::~PreviewBufferFiltered() {
    if (source_) source_->RemoveLink(nullptr);
}

// Clearing the pointer keeps the destructor from touching a deleted source; later fills then fail.
void PreviewBufferFiltered::DetachSource() {
    if (source_) source_->RemoveLink(nullptr);
    source_ = nullptr;
}

void PreviewBufferFiltered::PrepareImage() {
    if (filter_ && source_) filter_->PrepareImage(source_, 0);
}

bool PreviewBufferFiltered::DoFill() {
    // Storage comes first because the filter is handed this buffer to fill.
    if (!GetPlaneData() && !AllocateStorage()) return false;
    if (!filter_ || !source_) return false;
    const int status = filter_->FillBuffer(this, data_);
    // The mark survives because Fill clears it before calling DoFill.
    if (status == IPM_NO_MEMORY) SetLackedMemory();
    return status == 0;
}

void PreviewBufferFiltered::DoPrepare() {
    if (filter_) filter_->PrepareBuffer(data_);
}

int PreviewBufferFiltered::EstimateCost() {
    // A buffer made by name has no filter: it costs as little as a fetch.
    SetCost(filter_ ? filter_->EstimateCost(data_) : 1);
    return GetCost();
}
