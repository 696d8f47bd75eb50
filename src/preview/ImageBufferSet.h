// The buffers of one image for one filter at one down-scale: source and mask fetched
// from the host, and the filter's result over them. Building a set also lets the filter
// prepare itself on the image.
#pragma once

#include <wx/gdicmn.h>

class ColourConverter;
class FilterData;
class FilterObjectPreview;
class FilterThreadManager;
class PreviewBuffer;
class PreviewBufferPS;
struct HostFilterRecord;

class ImageBufferSet {
public:
    // Regions larger than this are prepared in tiles.
    static constexpr long long kTiledPrepareMinPixels = 1000000;
    static constexpr int kPrepareTile = 512;
    // A filter that keeps asking for another tiled pass is cut off after this many.
    static constexpr int kMaxPreparePasses = 8;

    // What the set is for: a preview shows the filtered picture; a full-size render only
    // needs the filter prepared on the scaled source, so it gets no mask and no filtered
    // buffer (nothing is rendered at this scale).
    enum class Use { Preview, PrepareOnly };

    // Builds and fills the buffers at once; with a manager, the job in flight is made
    // stale and waited for before the filter is prepared.
    ImageBufferSet(HostFilterRecord* record, ColourConverter* converter, FilterObjectPreview* filter, int scale,
                   FilterThreadManager* manager, Use use = Use::Preview);
    ~ImageBufferSet();
    ImageBufferSet(const ImageBufferSet&) = delete;
    ImageBufferSet& operator=(const ImageBufferSet&) = delete;

    void SetThreadManager(FilterThreadManager* manager) { manager_ = manager; }
    PreviewBuffer* GetSourceBuffer() const;
    PreviewBuffer* GetFilteredBuffer() const { return filtered_; }
    PreviewBuffer* GetMaskBuffer() const;
    FilterData* GetFilterData() const { return data_; }
    const wxRect& GetImageRect() const { return imageRect_; }
    int GetScale() const { return scale_; }
    void InvalidateFiltered();
    void PrepareFilter();

private:
    PreviewBufferPS* MakeSourceBuffer(const wxRect& rect, int scale);

    wxRect imageRect_;
    FilterObjectPreview* filter_;
    HostFilterRecord* record_;
    PreviewBuffer* filtered_ = nullptr;
    PreviewBufferPS* source_ = nullptr;
    PreviewBufferPS* mask_ = nullptr;
    FilterData* data_ = nullptr;
    FilterThreadManager* manager_;
    int scale_;
    ColourConverter* converter_;
};
