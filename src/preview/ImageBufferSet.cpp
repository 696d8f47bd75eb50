/*
 * Builds the pixels of one image in a single run through the constructor: work out the source
 * area, copy or fetch source and mask, let the filter prepare on the source, then render its
 * result. The order matters, because later steps read what earlier ones filled. PrepareFilter can
 * repeat the preparation afterwards, on the held source or on regions the filter asks for. The
 * destructor leaves buffers that a job still uses to the thread manager, and the filter data then
 * goes the same way.
 */
#include "preview/ImageBufferSet.h"

#include <memory>
#include <vector>

#include "core/HostFilterRecord.h"
#include "preview/FilterObject.h"
#include "preview/FilterThreadManager.h"
#include "preview/PreviewBufferFiltered.h"
#include "preview/PreviewBufferPS.h"

ImageBufferSet::ImageBufferSet(HostFilterRecord* record, ColourConverter* converter, FilterObjectPreview* filter,
                               int scale, FilterThreadManager* manager, const ImageBufferSet* previous,
                               Use use, const FetchBands& bands)
    : imageRect_(HostFilterRecord::GetFilterRect(record)),
      filter_(filter),
      record_(record),
      manager_(manager),
      scale_(scale < 1 ? 1 : scale),
      converter_(converter),
      bands_(bands),
      key_(KeyOf(record)) {
    // Without a filter the source covers exactly the image rect in interleaved layout; a filter
    // may ask for another area and brings its own layout.
    wxRect sourceRect = imageRect_;
    int layout = kLayoutInterleaved;
    if (filter_) {
        filter_->GetSourceRect(sourceRect, imageRect_, scale_);
        layout = filter_->GetKind();
    }
    source_ = new PreviewBufferPS(sourceRect, scale_, layout, record_->imageMode, record_, true);
    if (converter_) source_->SetDisplayConverter(converter_);
    source_->SetFetchBands(bands_);
    // With no filter there is nothing to prepare, so the set counts as a preview whatever use says
    // and gets its mask.
    const bool preview = use == Use::Preview || !filter_;
    if (preview) mask_ = new PreviewBufferPS(sourceRect, scale_, record_, true);
    if (previous && previous->key_ == key_) {
        // A buffer the job in flight reads is only read here as well.
        source_->FillNextFrom(previous->source_);
        if (mask_ && previous->mask_) mask_->FillNextFrom(previous->mask_);
    }
    source_->Prepare();
    source_->Fill();
    if (preview) {
        source_->UpdateDisplayCache();
        mask_->Prepare();
        mask_->Fill();
    }
    if (!filter_) return;

    // What the job in flight reads must not change under it.
    if (manager_) manager_->SettleJobInFlight(filter_);
    if (!filter_->IsPixelTypeSupported(record_->imageMode))
        source_->SetConvertedMode(filter_->GetPixelType(), converter_);
    // The filter has to see filled pixels of a type it supports, so this comes after Fill and
    // after the converted mode is set.
    filter_->PrepareImage(source_, 0);
    if (!preview) return;
    data_ = filter_->CreateFilterData(scale_);
    filtered_ = filter_->CreateFilteredBuffer(imageRect_, scale_, record_->imageMode, sourceRect, source_, data_,
                                              converter_);
    // A filter may give no buffer. Source, mask and filter data stay valid, and GetFilteredBuffer
    // returns null.
    if (!filtered_) return;
    if (converter_) filtered_->SetDisplayConverter(converter_);
    filtered_->Prepare();
    filtered_->Fill();
    if (auto* f = dynamic_cast<PreviewBufferFiltered*>(filtered_)) f->CopyBackConvertedPlane();
    else filtered_->WriteBackConverted();
    filtered_->UpdateDisplayCache();
}

ImageBufferSet::~ImageBufferSet() {
    // The links are told while all three buffers still exist; the deletions start only afterwards.
    if (filtered_) filtered_->NotifyLinks(PreviewBufferLink::kGoingAway);
    source_->NotifyLinks(PreviewBufferLink::kGoingAway);
    if (mask_) mask_->NotifyLinks(PreviewBufferLink::kGoingAway);
    bool handedOver = false;
    if (filtered_) {
        // A false answer from CancelBuffer means a job still uses the buffer and the manager
        // deletes it later, so it must not be freed here.
        if (!manager_ || manager_->CancelBuffer(filtered_)) delete filtered_;
        else handedOver = true;
    }
    if (!manager_ || manager_->CancelBuffer(source_)) delete source_;
    else handedOver = true;
    delete mask_;
    // The filtered buffer was created with this data, so the data has to outlive a buffer that was
    // handed over. handedOver is set only when there is a manager, hence no null test.
    if (handedOver) manager_->DeferDeleteFilterData(data_);
    else delete data_;
}

ImageBufferSet::ImageKey ImageBufferSet::KeyOf(const HostFilterRecord* r) {
    ImageKey key;
    key.record = r;
    key.advanceState = reinterpret_cast<const void*>(r->advanceState);
    key.setFetchState = reinterpret_cast<const void*>(r->setFetchState);
    key.hostData = r->hostData;
    key.imageSize = HostFilterRecord::GetImageSize(r);
    key.filterRect = HostFilterRecord::GetFilterRect(r);
    key.imageMode = r->imageMode;
    key.channels = r->channels;
    key.depth = r->depth;
    key.hasTransparency = r->hasTransparency;
    key.transparencyKind = r->transparencyKind;
    return key;
}

PreviewBuffer* ImageBufferSet::GetSourceBuffer() const {
    return source_;
}
PreviewBuffer* ImageBufferSet::GetMaskBuffer() const {
    return mask_;
}

void ImageBufferSet::InvalidateFiltered() {
    if (filtered_) filtered_->Invalidate(false);
}

// Returns a filled buffer that the caller owns. It dereferences filter_, so it may be called only
// with a filter set.
PreviewBufferPS* ImageBufferSet::MakeSourceBuffer(const wxRect& rect, int scale) {
    auto* buffer = new PreviewBufferPS(rect, scale, filter_->GetKindField(), record_->imageMode, record_, true);
    buffer->SetFetchBands(bands_);
    buffer->Prepare();
    buffer->Fill();
    if (!filter_->IsPixelTypeSupported(record_->imageMode)) buffer->SetConvertedMode(filter_->GetPixelType(), converter_);
    return buffer;
}

void ImageBufferSet::PrepareFilter() {
    if (!filter_) return;
    if (manager_) manager_->SettleJobInFlight();
    // The regions are asked for again on each pass, because the filter may answer differently
    // after a tiled one.
    for (int pass = 0; pass < kMaxPreparePasses; ++pass) {
        wxRect* regions = nullptr;
        int regionScale = scale_, count = 1;
        bool tileable = false;
        const int status = filter_->GetRequiredRegions(scale_, 1, &regions, &regionScale, &count, &tileable);
        // Takes ownership of the array at once, so that each way out below frees it.
        std::unique_ptr<wxRect[]> owned(regions);
        if (status != 0) return;
        if (regionScale == scale_ && count == 1) {
            filter_->PrepareImage(source_, 0);
            return;
        }
        // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion, too much for an int. A
        // region of exactly 1000 by 1000 is not above the limit and is prepared in one piece.
        if (tileable && count == 1 && regionScale == 1 && regions &&
            (long long)regions[0].width * regions[0].height > kTiledPrepareMinPixels) {
            const wxRect region = regions[0];
            // Rounds up, so a partial tile counts: a width of 1300 gives 1811 / 512 = 3 columns,
            // while 1024 gives 1535 / 512 = 2.
            const int columns = (region.width + kPrepareTile - 1) / kPrepareTile;
            const int rows = (region.height + kPrepareTile - 1) / kPrepareTile;
            bool done = true;
            int index = 0;
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column) {
                    const wxRect tile =
                        wxRect(column * kPrepareTile, row * kPrepareTile, kPrepareTile, kPrepareTile).Intersect(imageRect_);
                    std::unique_ptr<PreviewBufferPS> buffer(MakeSourceBuffer(tile, 1));
                    // Tiles are numbered row by row from 0, and each buffer is freed before the
                    // next is made. done starts as true in each pass; a filter that clears it gets
                    // another.
                    filter_->PrepareTile(buffer.get(), 0, columns * rows, index++, &done);
                }
            }
            if (done) return;
            continue;  // the filter asked for another pass
        }
        // buffers owns the pixels and pointers lists them for the call, so both must live until
        // PrepareRegion returns. Without regions the filter gets null and a count of 0.
        std::vector<std::unique_ptr<PreviewBufferPS>> buffers;
        std::vector<PreviewBuffer*> pointers;
        for (int i = 0; i < count && regions; ++i) {
            buffers.emplace_back(MakeSourceBuffer(regions[i], regionScale));
            pointers.push_back(buffers.back().get());
        }
        filter_->PrepareRegion(pointers.empty() ? nullptr : pointers.data(), int(pointers.size()), 0, 1);
        return;
    }
}
