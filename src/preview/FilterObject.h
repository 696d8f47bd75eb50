// The abstract filter object the preview drives. It is bound to one image: it carries
// the parameter set, the image size, the region the filter works on and the pixel type
// the filter processes, and declares the operations that compute output.
#pragma once

#include "core/ColorExt.h"

#include <wx/gdicmn.h>
#include <wx/object.h>

class ColourConverter;
class DynamicParameters;
class PreviewBuffer;
class PreviewBufferFiltered;

// Image modes of the preview framework and their colour spaces.
enum ImageMode : int {
    kModeGrey = 1,
    kModeRGB = 3,
    kModeCMYK = 4,
    kModeLab = 9,
    kModeGrey16 = 10,
    kModeRGB16 = 11,
    kModeLab16 = 12,
    kModeCMYK16 = 13,
};
// The colour model's own numbers: a colour space is stored where a colour model is read
// (a control point's colour, the preview mode the buffers are made in).
enum ColourSpace : int {
    kSpaceRGB = kColorModelRgb,
    kSpaceCMYK = kColorModelCmyk,
    kSpaceGrey = kColorModelGray,
    kSpaceLab = kColorModelLab,
};
inline ColorModel ColorModelOf(ColourSpace space) { return ColorModel(space); }

// What an image mode holds, one question each: the whole rule lives in FilterObject.cpp. A
// number that is no mode reads as 8-bit RGB; IsImageMode tells the two apart.
bool IsImageMode(int mode);
ColourSpace ColourSpaceOf(int mode);
int ChannelsOf(int mode);         // 1 grey, 3 RGB and Lab, 4 CMYK
int BytesPerSampleOf(int mode);   // 2 for the 16-bit modes, else 1
// The mode of a colour space at 1 or 2 bytes per sample (any other count reads as 1).
ImageMode ImageModeFor(ColourSpace space, int bytesPerSample);

// A small per-scale record a filter object hands out and gets back with every buffer of
// that scale. Whoever asked for it owns it.
class FilterData : public wxObject {
    wxDECLARE_DYNAMIC_CLASS(FilterData);

public:
    explicit FilterData(int id = 1) : id_(id) {}
    int GetId() const { return id_; }

private:
    int id_;
};

class FilterObject : public wxObject {
    wxDECLARE_ABSTRACT_CLASS(FilterObject);

public:
    // The region (-1, -1, -1, -1) means the whole image.
    FilterObject(DynamicParameters* parameters, int imageWidth, int imageHeight, int x, int y, int width,
                 int height, int pixelType);

    void SetImageSize(const wxSize& size) { imageWidth_ = size.x, imageHeight_ = size.y; }
    void SetRegion(const wxRect& rect) { region_ = rect; }
    void SetParameters(DynamicParameters* parameters) { parameters_ = parameters; }
    DynamicParameters* GetParameters() const { return parameters_; }
    int GetPixelType() const { return pixelType_; }
    wxSize GetImageSize() const { return wxSize(imageWidth_, imageHeight_); }
    wxRect GetRegion() const { return region_; }
    int GetBytesPerSample() const { return bytesPerSample_; }
    int GetChannels() const { return channels_; }
    int GetColourSpace() const { return colourSpace_; }
    // The kind field: the row layout of the buffers the filter reads and writes.
    int GetKindField() const { return kind_; }

    virtual int SetPixelType(int mode);
    virtual int CheckKind(int kind);
    virtual int GetBufferScale(int zoomDenominator);
    virtual wxRect& GetSourceRect(wxRect& out, const wxRect& rect, int scale);
    virtual int GetKind();
    virtual bool IsKind(int kind);
    virtual bool Reserved10();
    virtual bool NeedsWholeImage();
    virtual bool IsPixelTypeSupported(int mode);
    virtual int SelectPixelType(int imageMode);
    // Rectangles in buffer pixels of the scale; strides in bytes. Answers 0 on success.
    virtual int ProcessRect(int scale, const wxRect& sourceRect, int sourcePixelStride, int sourceRowStride,
                            int sourcePlaneStride, const void* source, const wxRect& destRect, int destPixelStride,
                            int destRowStride, int destPlaneStride, void* dest, FilterData* data) = 0;
    virtual FilterData* CreateFilterData(int scale);
    virtual void PrepareBuffer(FilterData* data);
    virtual void Reserved17();

protected:
    void UpdateDerivedFields();

    DynamicParameters* parameters_;
    int imageWidth_, imageHeight_;
    wxRect region_;
    int pixelType_;
    int bytesPerSample_ = 1;
    int channels_ = 1;
    int kind_ = 0;
    int colourSpace_ = 0;
};

class FilterObjectPreview : public FilterObject {
    wxDECLARE_ABSTRACT_CLASS(FilterObjectPreview);

public:
    using FilterObject::FilterObject;

    // Computes the buffer's pixels; runs on the filter worker or the GUI thread and must
    // not change state another fill reads. Answers 0 on success.
    virtual int FillBuffer(PreviewBufferFiltered* buffer, FilterData* data) = 0;
    // The region array is allocated with new[]; the caller frees it.
    virtual int GetRequiredRegions(int scale, int flag, wxRect** regions, int* regionScale, int* count,
                                   bool* tileable);
    virtual int PrepareImage(PreviewBuffer* source, int flag);
    virtual int PrepareRegion(PreviewBuffer** buffers, int count, int flag1, int flag2);
    virtual int PrepareTile(PreviewBuffer* tile, int flag, int tileCount, int tileIndex, bool* done);
    virtual int UpdateHistogram(PreviewBuffer* buffer);
    virtual PreviewBuffer* CreateFilteredBuffer(const wxRect& rect, int scale, int imageMode, const wxRect& sourceRect,
                                                PreviewBuffer* source, FilterData* data, ColourConverter* converter);
    virtual int EstimateCost(FilterData* data) = 0;
};
