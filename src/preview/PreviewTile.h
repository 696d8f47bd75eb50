// One tile of the preview: a rectangle of the image at the current zoom, rendered from its
// source, filtered and mask buffers into images and converted into the bitmaps the preview
// draws, one block of at most 256 x 256 display pixels per render event so the window stays
// responsive. While its own buffer is not ready it shows the image buffer set's
// low-resolution counterpart or keeps its previous picture.
//
// GUI thread only. A tile keeps its bitmaps for its whole life and writes into them in place
// (a new bitmap costs a conversion at its first draw). Render events name the tile by its
// serial number, so an event that outlives its tile cannot reach a newcomer at the same address.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>

#include "preview/PreviewBuffer.h"
#include "preview/PreviewGeometry.h"

class BitmapHelper;
class ImageBufferSet;

// What a tile needs from the window that shows it.
class PreviewTileHost {
public:
    virtual ~PreviewTileHost() = default;
    // Queues a buffer fill; answers the estimated wait in cost units (0 without a queue).
    virtual int RequestBuffer(PreviewBuffer* buffer) = 0;
    // Repaints the screen area of an image rectangle.
    virtual void RefreshTileRect(const wxRect& imageRect) = 0;
    // Posts a render event for the tile with this serial number.
    virtual void PostTileRender(long serial) = 0;
};

class PreviewTile : public PreviewBufferLink {
    wxDECLARE_DYNAMIC_CLASS(PreviewTile);

public:
    PreviewTile() = default;
    PreviewTile(PreviewTileHost* host, const wxRect& rect, int num, int den, double factor, PreviewBuffer* source,
                PreviewBuffer* filtered, PreviewBuffer* mask, ImageBufferSet* set, BitmapHelper* converter,
                int channelView, long serial = 0);
    ~PreviewTile() override;
    PreviewTile(const PreviewTile&) = delete;
    PreviewTile& operator=(const PreviewTile&) = delete;

    void BufferChanged(PreviewBuffer* buffer, int kind) override;
    void SetChannelView(int view);
    void UpdateOriginal();
    void UpdateFiltered();
    // One step of the running pass; answers whether another event was posted.
    bool RenderNextBlock();

    long GetSerial() const { return serial_; }
    const wxRect& GetRect() const { return rect_; }
    wxSize GetBitmapSize() const { return bitmapSize_; }
    const PreviewGeometry::RenderBlocks& GetBlocks() const { return blocks_; }
    PreviewBuffer* GetSourceBuffer() const { return source_; }
    PreviewBuffer* GetFilteredBuffer() const { return filtered_; }
    PreviewBuffer* GetMaskBuffer() const { return mask_; }
    // Null until first use.
    wxBitmap* GetOriginalBitmap() { return sourceBitmap_.get(); }
    wxBitmap* GetFilteredBitmap() { return filteredBitmap_.get(); }
    // The free-zoom bitmaps; the plain ones at a factor of 1.
    wxBitmap* GetScaledOriginalBitmap() { return scaledSource_ ? scaledSource_.get() : sourceBitmap_.get(); }
    wxBitmap* GetScaledFilteredBitmap() { return scaledFiltered_ ? scaledFiltered_.get() : filteredBitmap_.get(); }
    bool IsRendering() const { return sourcePass_.Running() || filteredPass_.Running(); }

    const unsigned char* GetMaskAlpha(int* width, int* height) const;
    wxColour GetPixelColour(const wxPoint& imagePoint);
    bool ReadSourcePixel(const wxPoint& imagePoint, std::uint16_t values[4]);

private:
    struct Versions {
        unsigned source = 0, filtered = 0, maskIntoSource = 0, maskIntoFiltered = 0, lowFiltered = 0;
    };
    // The mask into an image's alpha; answers whether it rendered.
    bool UpdateMask(wxImage& image, bool fresh, unsigned& renderedVersion);
    void RenderMask(PreviewBuffer* mask, wxImage& image);
    void EnsureBitmaps(std::unique_ptr<wxBitmap>& bitmap, std::unique_ptr<wxBitmap>& scaled);
    void StartPass(PreviewGeometry::RenderPass& pass);
    bool Step(PreviewGeometry::RenderPass& pass, wxImage& image, wxBitmap& bitmap, std::unique_ptr<wxBitmap>& scaled);
    void DropLowResolution();

    PreviewTileHost* host_ = nullptr;
    wxRect rect_;
    int num_ = 1, den_ = 1;
    double factor_ = 1.0;
    PreviewBuffer* source_ = nullptr;
    PreviewBuffer* filtered_ = nullptr;
    PreviewBuffer* mask_ = nullptr;
    PreviewBuffer* lowSource_ = nullptr;
    PreviewBuffer* lowFiltered_ = nullptr;
    PreviewBuffer* lowMask_ = nullptr;
    bool hasMask_ = false;
    Versions rendered_;
    wxSize bitmapSize_;
    std::unique_ptr<wxImage> sourceImage_, filteredImage_;
    std::unique_ptr<wxBitmap> sourceBitmap_, filteredBitmap_, scaledSource_, scaledFiltered_;
    int channelView_ = 0;
    BitmapHelper* converter_ = nullptr;
    PreviewGeometry::RenderBlocks blocks_;
    PreviewGeometry::RenderPass sourcePass_, filteredPass_;
    long serial_ = 0;
    bool posted_ = false;  // a render event is on its way
};
