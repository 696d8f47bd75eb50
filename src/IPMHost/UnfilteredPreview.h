// The preview's filter when no filter is available: it hands the photo through unchanged,
// so the user still sees the image.
#pragma once

#include "preview/FilterObject.h"

class UnfilteredPreview : public FilterObjectPreview {
public:
    UnfilteredPreview(const wxSize& imageSize, const wxRect& region, int imageMode);

    // Any mode is taken as it is: nothing is computed on the pixels.
    bool IsPixelTypeSupported(int mode) override;
    int SelectPixelType(int imageMode) override;
    int FillBuffer(PreviewBufferFiltered* buffer, FilterData* data) override;
    int ProcessRect(int scale, const wxRect& sourceRect, int sourcePixelStride, int sourceRowStride,
                    int sourcePlaneStride, const void* source, const wxRect& destRect, int destPixelStride,
                    int destRowStride, int destPlaneStride, void* dest, FilterData* data) override;
    FilterData* CreateFilterData(int scale) override;
    int EstimateCost(FilterData* data) override;
};
