// The pixels of one rectangle of the image at one integer down-scale: the host image,
// a filter's output, or a mask plane. Tiles render buffers, the job queue fills them,
// filters read and write their pixels.
//
// Threads: Fill runs on the filter worker for filtered buffers and on the GUI thread
// otherwise; everything else runs on the GUI thread. valid, version and the in-progress
// mark are atomics; while a buffer is in progress (or is the source of the job in flight)
// nobody fills it, and GetData fills only on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/object.h>

#include "preview/FilterObject.h"

class ColourConverter;
class PreviewBuffer;
class wxImage;

// Row layouts of the pixel storage.
enum RowLayout : int { kLayoutInterleaved = 0, kLayoutInterleaved1 = 1, kLayoutRowPlanes = 2, kLayoutPlanar = 5 };

// Channel views of the rendering.
enum ChannelView : int {
    kViewComposite = 0,
    kViewLuminance = 11,
    kViewBlueGreen = 12,
    kViewRedGreen = 13,
    kViewChrominance = 14,
    kViewDifference = 21,
    kViewDifferenceOverSource = 22,
    kViewDifferenceOverResult = 23,
};

// Base of the objects linked to buffers (the tiles).
class PreviewBufferLink : public wxObject {
    wxDECLARE_ABSTRACT_CLASS(PreviewBufferLink);

public:
    enum { kContentChanged = 0, kGoingAway = 1 };
    // kind kGoingAway: the link must remove itself from the buffer.
    virtual void BufferChanged(PreviewBuffer* buffer, int kind) = 0;
};

class PreviewBuffer : public wxObject {
    wxDECLARE_ABSTRACT_CLASS(PreviewBuffer);

public:
    PreviewBuffer();
    PreviewBuffer(const wxRect& rect, int scale, int layout, int imageMode);
    ~PreviewBuffer() override;
    PreviewBuffer(const PreviewBuffer&) = delete;
    PreviewBuffer& operator=(const PreviewBuffer&) = delete;

    // Virtual operations.
    virtual void Invalidate(bool refill);
    virtual void Render(wxImage& image, const wxRect& rect, int zoomNum, int zoomDen, int view);
    virtual void PrepareImage() {}
    virtual void SetInProgress(bool inProgress) { inProgress_.store(inProgress); }
    virtual bool DoFill() = 0;
    virtual void DoPrepare() = 0;
    virtual int EstimateCost() = 0;

    // State.
    void Prepare();
    bool Fill();
    void MarkInProgress(bool inProgress) { SetInProgress(inProgress); }
    void ClearInProgress() { MarkInProgress(false); }
    bool IsValid() const { return valid_.load(); }
    // The last fill failed for want of memory: its storage, or the memory of a fill step
    // (a filter's, its work buffer's), could not be had.
    bool LackedMemory() const { return lackedMemory_.load(); }
    void SetLackedMemory() { lackedMemory_.store(true); }
    unsigned GetVersion() const { return version_.load(); }
    bool IsInProgress() const { return inProgress_.load(); }
    bool IsReady() const { return IsValid() && !IsInProgress(); }
    bool IsPrepared() const { return !dirty_; }
    int GetCost() const { return cost_; }
    // Whether a fill may start here now: on the GUI thread, not in progress, not being
    // filled and not read by the job in flight.
    bool CanFillHere() const;
    // The job queue marks the source of its job in flight: it must not change meanwhile.
    void SetHeldByJob(bool held) { heldByJob_.store(held); }
    bool IsHeldByJob() const { return heldByJob_.load(); }

    // Job-queue bookkeeping, used only by the FilterThreadManager.
    void SetQueueOffset(int offset) { queueOffset_ = offset; }
    int GetQueueOffset() const { return queueOffset_; }
    void SetQueuedCost(int cost) { queuedCost_ = cost; }
    int GetQueuedCost() const { return queuedCost_; }
    void SetQueued(bool queued) { queued_ = queued; }
    bool IsQueued() const { return queued_; }

    // Geometry and format; with second set and a second plane present, its values.
    const wxRect& GetRect() const { return rect_; }
    const wxRect& GetScaledRect() const { return scaledRect_; }
    int GetScale() const { return scale_; }
    int GetLayout() const { return layout_; }
    int GetImageMode(bool second = false) const { return UseSecond(second) ? conv_.mode : imageMode_; }
    int GetColourSpace(bool second = false) const { return UseSecond(second) ? conv_.colourSpace : colourSpace_; }
    int GetChannelCount(bool second = false) const { return UseSecond(second) ? conv_.channels : channels_; }
    int GetBytesPerSample(bool second = false) const { return UseSecond(second) ? conv_.bytes : bytes_; }
    bool HasSecondPlane() const { return conv_.data != nullptr; }
    bool HasDisplayCache() const { return displayCache_ != nullptr; }
    int GetAllocationSize() const { return allocationSize_; }

    // Storage.
    static bool GetModeInfo(int mode, int* colourSpace, int* channels, int* bytesPerSample);
    static bool ComputeLayout(int width, int height, int channels, int bytesPerSample, int layout, int* pixelStride,
                              int* rowStride, int* planeStride, int* allocationSize);
    bool AllocateStorage();
    void SetConvertedMode(int mode, ColourConverter* converter);
    void SetDisplayConverter(ColourConverter* converter);
    void UpdateDisplayCache();
    // On the GUI thread, before the display cache is read: a buffer not filled yet is filled
    // (as GetData fills), and a cache older than the pixels is made anew from them. However
    // the pixels came (a fetch, a copy from another buffer, a fill on this thread), what is
    // shown is them, never the zeroed cache of a buffer filled before its cache was made.
    void FreshenDisplayCache();
    void UpdateConverted();
    void WriteBackConverted();
    // Copies the first plane of a buffer of the same scale, layout and mode that holds a
    // finished fill over this rectangle or one around it whose pixel blocks line up with
    // ours; false, with nothing changed, for any other buffer.
    bool CopyPixelsFrom(const PreviewBuffer& other);
    // Whether CopyPixelsFrom would copy the other buffer's pixels (storage aside).
    bool CanCopyPixelsFrom(const PreviewBuffer& other) const;

    // Pixel access. Data points at the rect's top-left pixel; strides in bytes.
    bool GetData(const wxRect& rect, int scale, unsigned char** data, int* pixelStride, int* rowStride,
                 int* planeStride, bool second = false);
    bool GetDataNoFill(const wxRect& rect, int scale, unsigned char** data, int* pixelStride, int* rowStride,
                       int* planeStride, bool second = false);
    bool GetDisplayData(const wxRect& rect, int scale, unsigned char** data, int* pixelStride, int* rowStride,
                        int* planeStride);
    bool ReadPixel(const wxPoint& point, std::uint16_t values[4], bool second = false);

    // Writes the raw samples of one channel of the first plane.
    void RenderChannel(unsigned char* dest, int expectedBytes, int destRowStride, const wxRect& rect, int channel,
                       int zoomNum, int zoomDen);

    // Links.
    void AddLink(PreviewBufferLink* link);
    void RemoveLink(PreviewBufferLink* link);
    bool IsLinked() const { return linkCount_ != 0; }
    int GetLinkCount() const { return linkCount_; }
    void NotifyLinks(int kind);

protected:
    // The buffer whose pixels the comparison views compare against; none by default.
    virtual PreviewBuffer* GetComparisonSource() { return nullptr; }
    void RenderFromDisplayCache(wxImage& image, const wxRect& rect, int zoomNum, int zoomDen, int view);

private:
    struct Plane {
        int mode = 0, colourSpace = 0, channels = 0, bytes = 0;
        int pixelStride = 0, rowStride = 0, planeStride = 0, size = 0;
        unsigned char* data = nullptr;
        std::unique_ptr<unsigned char[]> allocation;
        bool Allocate(int width, int height, int layout);
    };
    bool UseSecond(bool second) const { return second && conv_.data != nullptr; }
    bool Covers(const wxRect& rect, int scale) const;

    wxRect rect_, scaledRect_;
    int scale_ = 1;
    int channels_ = 0, bytes_ = 0, imageMode_ = 0, colourSpace_ = 0, layout_ = 0;
    int pixelStride_ = 0, rowStride_ = 0, planeStride_ = 0, allocationSize_ = 0;
    unsigned char* data_ = nullptr;
    std::unique_ptr<unsigned char[]> allocation_;
    int linkCount_ = 0;
    std::atomic<bool> valid_{false};
    std::atomic<bool> lackedMemory_{false};
    std::atomic<unsigned> version_{0};
    bool dirty_ = true;
    int cost_ = 0;
    std::atomic<bool> inProgress_{false};
    std::atomic<bool> filling_{false};
    std::atomic<bool> heldByJob_{false};
    std::vector<PreviewBufferLink*> links_;
    std::unique_ptr<unsigned char[]> displayCache_;
    ColourConverter* displayConverter_ = nullptr;
    std::optional<unsigned> displayCacheVersion_;  // the pixels' version the cache was made from
    Plane conv_;
    unsigned convertedVersion_ = 0;
    ColourConverter* conversionConverter_ = nullptr;
    int queueOffset_ = 0, queuedCost_ = 0;
    bool queued_ = false;

protected:
    void SetCost(int cost) { cost_ = cost; }
    unsigned char* GetPlaneData() const { return data_; }
    int GetPixelStride() const { return pixelStride_; }
    int GetRowStride() const { return rowStride_; }
    int GetPlaneStride() const { return planeStride_; }

    friend class PreviewRenderer;
};
