// The filtered buffer of the filter adapter: beside its displayed pixels it keeps the
// filter's unblended output and the control-point mask of its rectangle, each with the
// adapter generation it was computed at, and it draws the mask for the mask views.
#pragma once

#include "core/ImageBuffer.h"
#include "preview/PreviewBufferFiltered.h"

// Mask views of the adapter's buffers: 15-17 a mask plane in grey, 18-20 the composite
// with a mask plane laid over it in red. The mask has one plane, so 16, 17, 19 and 20
// show none of it.
enum MaskView : int { kViewMaskGrey = 15, kViewMaskGreyLast = 17, kViewMaskRed = 18, kViewMaskRedLast = 20 };

class IPMFilterBuffer : public PreviewBufferFiltered {
    wxDECLARE_DYNAMIC_CLASS(IPMFilterBuffer);

public:
    IPMFilterBuffer() = default;
    IPMFilterBuffer(const wxRect& rect, int scale, int layout, int imageMode, const wxRect& sourceRect,
                    PreviewBuffer* source, FilterObjectPreview* filter, FilterData* data, const wxSize& imageSize);
    ~IPMFilterBuffer() override;

    void Render(wxImage& image, const wxRect& rect, int zoomNum, int zoomDen, int view) override;

    // Filled by the adapter during a fill (on the worker, while this buffer is the job).
    ImageBuffer* GetMaskImage() const { return mask_; }
    ImageBuffer* GetWorkImage() const { return work_; }
    void SetMaskImage(ImageBuffer* image) { mask_ = image; }
    void SetWorkImage(ImageBuffer* image) { work_ = image; }
    int GetMaskGeneration() const { return maskGeneration_; }
    int GetProcessGeneration() const { return processGeneration_; }
    void SetMaskGeneration(int generation) { maskGeneration_ = generation; }
    void SetProcessGeneration(int generation) { processGeneration_ = generation; }

private:
    // Plane p of the mask over the whole image; red lays it over what the image holds.
    void DrawMaskPlane(wxImage& image, const wxRect& rect, int zoomNum, int zoomDen, int plane, bool red);

    ImageBuffer* mask_ = nullptr;
    ImageBuffer* work_ = nullptr;
    int maskGeneration_ = 0;
    int processGeneration_ = 0;
};

// A one-tile ImageBuffer over `rect` (full-resolution image coordinates, usually the
// filter region) that borrows the buffer's pixel memory at its scale, of the converted
// plane when it has one. With fill, a buffer that is not valid yet is filled first (GUI
// thread). Null data when the buffer has no memory; free with FreeImageBuffer.
ImageBuffer* WrapPreviewBufferRect(const wxRect& rect, PreviewBuffer* buffer, bool fill);
