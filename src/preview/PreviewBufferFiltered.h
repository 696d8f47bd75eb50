// A buffer whose pixels a filter object computes from a source buffer.
#pragma once

#include "preview/PreviewBuffer.h"

class PreviewBufferFiltered : public PreviewBuffer {
    wxDECLARE_DYNAMIC_CLASS(PreviewBufferFiltered);

public:
    PreviewBufferFiltered() = default;
    // Counts itself as a link of the source while it lives.
    PreviewBufferFiltered(const wxRect& rect, int scale, int layout, int imageMode, const wxRect& sourceRect,
                          PreviewBuffer* source, FilterObjectPreview* filter, FilterData* data,
                          const wxSize& imageSize);
    ~PreviewBufferFiltered() override;

    const wxRect& GetSourceRect() const { return sourceRect_; }
    PreviewBuffer* GetSource() const { return source_; }
    FilterObjectPreview* GetFilterObject() const { return filter_; }
    FilterData* GetFilterData() const { return data_; }
    const wxSize& GetImageSize() const { return imageSize_; }
    // Drops the source (and its count) when the source is deleted before this buffer.
    void DetachSource();
    // The filter's plane back into the buffer's own mode.
    void CopyBackConvertedPlane() { WriteBackConverted(); }

    void PrepareImage() override;
    // False when storage cannot be had or the filter reports a failure.
    bool DoFill() override;
    void DoPrepare() override;
    int EstimateCost() override;

protected:
    PreviewBuffer* GetComparisonSource() override { return source_; }

private:
    wxRect sourceRect_;
    PreviewBuffer* source_ = nullptr;
    FilterObjectPreview* filter_ = nullptr;
    FilterData* data_ = nullptr;
    wxSize imageSize_;
};
