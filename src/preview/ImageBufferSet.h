// The buffers of one image for one filter at one down-scale: source and mask fetched
// from the host, and the filter's result over them. Building a set also lets the filter
// prepare itself on the image.
#pragma once

#include <wx/gdicmn.h>

#include "preview/PreviewBufferPS.h"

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
    // stale and waited for before the filter is prepared. With `previous`, a set built on
    // the same host image (the caller's to know: pass none after the image changed), its
    // source and mask pixels are copied instead of fetched again when the host's delivery
    // and the image's geometry and format are unchanged and its buffers were not
    // invalidated since: they do not depend on the filter. Down-scaled fetches average in
    // `bands`.
    ImageBufferSet(HostFilterRecord* record, ColourConverter* converter, FilterObjectPreview* filter, int scale,
                   FilterThreadManager* manager, const ImageBufferSet* previous = nullptr,
                   Use use = Use::Preview, const FetchBands& bands = {});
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

    // What a fetch of the host image depends on besides the image's content (the preview
    // window keeps its own sources by it too).
    struct ImageKey {
        const HostFilterRecord* record = nullptr;
        const void* advanceState = nullptr;
        const void* setFetchState = nullptr;
        const void* hostData = nullptr;
        wxSize imageSize;
        wxRect filterRect;
        int imageMode = 0, channels = 0, depth = 0, hasTransparency = 0, transparencyKind = 0;
        bool operator==(const ImageKey&) const = default;
    };
    static ImageKey KeyOf(const HostFilterRecord* record);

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
    FetchBands bands_;
    ImageKey key_;
};
