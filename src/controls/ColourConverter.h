// Conversions of preview-buffer pixels between layouts: grey to displayable RGB, grey
// to three channels and back. Every buffer is described by one group of values: colour
// space (the colour model's number, kColorModelRgb or kColorModelGray, as the preview's
// ColourSpace holds it), bytes per sample (1, or 2 for 16-bit samples in machine order),
// pixel step, row step and channel offset in bytes, and the data pointer. Display RGB
// output is packed: three bytes per pixel, rows following each other without a gap.
#pragma once

#include <wx/gdicmn.h>

class ColourConverter {
public:
    virtual ~ColourConverter() = default;

    virtual void ConvertToDisplay(const wxSize& size, int colourSpace, int bytes, int pixelStep, int rowStep,
                                  int channelOffset, const unsigned char* data, unsigned char* out) = 0;
    virtual void ConvertGreyToDisplay(const wxSize& size, int colourSpace, int bytes, int pixelStep, int rowStep,
                                      int channelOffset, const unsigned char* data, unsigned char* out) = 0;
    // Grey into the three channels of the target.
    virtual void ExpandGrey(const wxSize& size, int colourSpace, int bytes, int pixelStep, int rowStep,
                            int channelOffset, const unsigned char* data, int targetBytes, int targetPixelStep,
                            int targetRowStep, int targetChannelOffset, unsigned char* target) = 0;
    // Three channels back into grey; greyColourSpace is that of the grey target.
    virtual void ReduceToGrey(const wxSize& size, int greyColourSpace, int bytes, int pixelStep, int rowStep,
                              int channelOffset, const unsigned char* data, int targetBytes, int targetPixelStep,
                              int targetRowStep, int targetChannelOffset, unsigned char* target) = 0;
};

class ColourConverterSimple : public ColourConverter {
public:
    void ConvertToDisplay(const wxSize& size, int colourSpace, int bytes, int pixelStep, int rowStep,
                          int channelOffset, const unsigned char* data, unsigned char* out) override;
    void ConvertGreyToDisplay(const wxSize& size, int colourSpace, int bytes, int pixelStep, int rowStep,
                              int channelOffset, const unsigned char* data, unsigned char* out) override;
    void ExpandGrey(const wxSize& size, int colourSpace, int bytes, int pixelStep, int rowStep, int channelOffset,
                    const unsigned char* data, int targetBytes, int targetPixelStep, int targetRowStep,
                    int targetChannelOffset, unsigned char* target) override;
    void ReduceToGrey(const wxSize& size, int greyColourSpace, int bytes, int pixelStep, int rowStep,
                      int channelOffset, const unsigned char* data, int targetBytes, int targetPixelStep,
                      int targetRowStep, int targetChannelOffset, unsigned char* target) override;
};
