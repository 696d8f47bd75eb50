/*
 * Turns image buffers into drawable bitmaps in two stages. UpdateOriginal and UpdateFiltered copy
 * changed buffers into images, take the mask into their alpha and start a pass; RenderNextBlock
 * then converts a block per call and asks the host for the next event until both passes are done.
 * BufferChanged feeds later changes into the first stage. The versions in rendered_ tell which
 * buffer content an image already holds, and a missing image forces a fresh render.
 */
#include "preview/PreviewTile.h"

#include <cmath>

#include "controls/BitmapHelper.h"
#include "preview/ImageBufferSet.h"

wxIMPLEMENT_DYNAMIC_CLASS(PreviewTile, PreviewBufferLink);

using PreviewGeometry::RenderPass;

// A low-resolution buffer is linked only beside its full counterpart. The two updates come last
// because they need hasMask_ and bitmapSize_; they may already call the host, before the caller
// holds the finished tile.
PreviewTile::PreviewTile(PreviewTileHost* host, const wxRect& rect, int num, int den, double factor,
                         PreviewBuffer* source, PreviewBuffer* filtered, PreviewBuffer* mask, ImageBufferSet* set,
                         BitmapHelper* converter, int channelView, long serial)
    : host_(host),
      rect_(rect),
      num_(std::max(1, num)),
      den_(std::max(1, den)),
      factor_(factor > 0 ? factor : 1.0),
      source_(source),
      filtered_(filtered),
      mask_(mask),
      channelView_(channelView),
      converter_(converter),
      serial_(serial) {
    if (source_) {
        source_->AddLink(this);
        if (set && (lowSource_ = set->GetSourceBuffer()) != nullptr) lowSource_->AddLink(this);
    }
    if (filtered_) {
        filtered_->AddLink(this);
        if (set && (lowFiltered_ = set->GetFilteredBuffer()) != nullptr) {
            lowFiltered_->AddLink(this);
            // The version present now counts as seen, so only a later one is taken as a change.
            rendered_.lowFiltered = lowFiltered_->GetVersion();
        }
    }
    if (mask_) {
        mask_->AddLink(this);
        hasMask_ = true;
        // Counted on the set's mask, not told about it: its content follows the set's source.
        if (set && (lowMask_ = set->GetMaskBuffer()) != nullptr) lowMask_->AddLink(nullptr);
    }
    bitmapSize_ = PreviewGeometry::TileBitmapSize(rect_.GetSize(), {num_, den_});
    blocks_ = PreviewGeometry::TileRenderBlocks(bitmapSize_);
    UpdateOriginal();
    UpdateFiltered();
}

PreviewTile::~PreviewTile() {
    if (source_) source_->RemoveLink(this);
    if (filtered_) filtered_->RemoveLink(this);
    if (mask_) mask_->RemoveLink(this);
    DropLowResolution();
}

void PreviewTile::DropLowResolution() {
    if (lowSource_) lowSource_->RemoveLink(this);
    if (lowFiltered_) lowFiltered_->RemoveLink(this);
    if (lowMask_) lowMask_->RemoveLink(nullptr);
    lowSource_ = lowFiltered_ = lowMask_ = nullptr;
}

// Only discards the images: the caller must follow with UpdateOriginal and UpdateFiltered. A pass
// still running without its image is ended by RenderNextBlock.
void PreviewTile::SetChannelView(int view) {
    if (view == channelView_) return;
    channelView_ = view;
    // The next update renders both pictures anew; the bitmaps show the old ones until then.
    sourceImage_.reset();
    filteredImage_.reset();
}

namespace {
std::unique_ptr<wxImage> MakeImage(wxSize size, bool alpha) {
    auto image = std::make_unique<wxImage>(std::max(1, size.x), std::max(1, size.y), true);
    if (alpha) image->InitAlpha();
    return image;
}

// Whether a buffer with no low-resolution stand-in may be rendered now: never while the
// worker fills it; an invalid one is filled on the spot only where that is allowed.
bool CanRenderDirect(PreviewBuffer* b) { return !b->IsInProgress() && (b->IsValid() || b->CanFillHere()); }
}  // namespace

void PreviewTile::RenderMask(PreviewBuffer* mask, wxImage& image) {
    if (!image.HasAlpha()) image.InitAlpha();
    mask->RenderChannel(image.GetAlpha(), 1, image.GetWidth(), rect_, 0, num_, den_);
}

// Each image passes its own renderedVersion, so bringing the mask into one does not mark the other
// as current. The low-resolution mask is used only for a fresh image and leaves renderedVersion
// alone, which keeps naming the full mask last rendered.
bool PreviewTile::UpdateMask(wxImage& image, bool fresh, unsigned& renderedVersion) {
    if (!hasMask_ || !mask_) return false;
    bool changed = false;
    if (lowMask_) {
        if (mask_->IsReady() && (mask_->GetVersion() != renderedVersion || fresh)) {
            RenderMask(mask_, image);
            renderedVersion = mask_->GetVersion();
            changed = true;
        }
        if (!mask_->IsPrepared()) {
            if (host_) host_->RequestBuffer(mask_);
            if (fresh && lowMask_->IsReady()) {
                RenderMask(lowMask_, image);
                changed = true;
            }
        }
    } else if (mask_->GetVersion() != renderedVersion || !mask_->IsPrepared() || fresh) {
        if (CanRenderDirect(mask_)) {
            RenderMask(mask_, image);
            renderedVersion = mask_->GetVersion();
            changed = true;
        } else if (host_ && !mask_->IsInProgress()) {
            host_->RequestBuffer(mask_);
        }
    }
    return changed;
}

void PreviewTile::EnsureBitmaps(std::unique_ptr<wxBitmap>& bitmap, std::unique_ptr<wxBitmap>&) {
    if (bitmap || bitmapSize_.x <= 0 || bitmapSize_.y <= 0) return;
    bitmap = std::make_unique<wxBitmap>(bitmapSize_.x, bitmapSize_.y, 32);
    BitmapHelper::ClearBitmap(*bitmap);
}

// One event serves both passes: when the original and then the filtered picture change, the second
// call finds posted_ set and only starts its pass.
void PreviewTile::StartPass(RenderPass& pass) {
    pass.Start();
    if (!posted_ && host_) {
        posted_ = true;
        host_->PostTileRender(serial_);
    }
}

void PreviewTile::UpdateOriginal() {
    if (!source_) return;
    bool changed = false, fresh = false;
    if (!sourceImage_) {
        sourceImage_ = MakeImage(bitmapSize_, hasMask_);
        changed = fresh = true;
    }
    wxImage& image = *sourceImage_;
    if (lowSource_) {
        const bool prepared = source_->IsPrepared(), ready = source_->IsReady();
        if (ready && (source_->GetVersion() != rendered_.source || fresh)) {
            source_->Render(image, rect_, num_, den_, channelView_);
            rendered_.source = source_->GetVersion();
            changed = true;
        }
        if (!prepared && host_) host_->RequestBuffer(source_);
        if (fresh && (!prepared || !ready) && lowSource_->IsReady()) {
            lowSource_->Render(image, rect_, num_, den_, channelView_);
            changed = true;
        }
    } else if (source_->GetVersion() != rendered_.source || !source_->IsPrepared() || fresh) {
        if (CanRenderDirect(source_)) {
            source_->Render(image, rect_, num_, den_, channelView_);
            rendered_.source = source_->GetVersion();
            changed = true;
        } else if (host_ && !source_->IsInProgress()) {
            host_->RequestBuffer(source_);
        }
    }
    if (UpdateMask(image, fresh, rendered_.maskIntoSource)) changed = true;
    if (changed) {
        EnsureBitmaps(sourceBitmap_, scaledSource_);
        StartPass(sourcePass_);
    }
}

void PreviewTile::UpdateFiltered() {
    if (!filtered_) return;
    bool changed = false, fresh = false;
    if (!filteredImage_) {
        filteredImage_ = MakeImage(bitmapSize_, hasMask_);
        changed = fresh = true;
    }
    wxImage& image = *filteredImage_;
    if (lowFiltered_) {
        const bool ready = filtered_->IsReady();
        if (ready && (filtered_->GetVersion() != rendered_.filtered || fresh)) {
            filtered_->Render(image, rect_, num_, den_, channelView_);
            rendered_.filtered = filtered_->GetVersion();
            changed = true;
        }
        if (!filtered_->IsPrepared() || !ready) {
            const int wait = host_ ? host_->RequestBuffer(filtered_) : 0;
            const bool lowChanged = lowFiltered_->GetVersion() != rendered_.lowFiltered;
            if (PreviewGeometry::ShowLowResolutionFiltered(lowFiltered_->IsReady(), lowChanged, fresh, wait,
                                                           channelView_)) {
                lowFiltered_->Render(image, rect_, num_, den_, channelView_);
                rendered_.lowFiltered = lowFiltered_->GetVersion();
                changed = true;
            }
        }
    } else if (filtered_->GetVersion() != rendered_.filtered || !filtered_->IsPrepared() || fresh) {
        if (CanRenderDirect(filtered_)) {
            filtered_->Render(image, rect_, num_, den_, channelView_);
            rendered_.filtered = filtered_->GetVersion();
            changed = true;
        } else if (host_ && !filtered_->IsInProgress()) {
            host_->RequestBuffer(filtered_);
        }
    }
    if (UpdateMask(image, fresh, rendered_.maskIntoFiltered)) changed = true;
    if (changed) {
        EnsureBitmaps(filteredBitmap_, scaledFiltered_);
        StartPass(filteredPass_);
    }
}

bool PreviewTile::Step(RenderPass& pass, wxImage& image, wxBitmap& bitmap, std::unique_ptr<wxBitmap>& scaled) {
    const int index = pass.Advance(blocks_.Total());
    const wxRect block = blocks_.Block(index, bitmapSize_);
    // Without a converter the earlier steps only count blocks, and the last one converts the whole
    // image at once.
    if (converter_)
        converter_->ImageToBitmap(bitmap, image, block);
    else if (!pass.Running())
        bitmap = wxBitmap(image, 32);
    // The free zoom's copy is rescaled once, when the pass is complete.
    if (!pass.Running() && factor_ != 1.0) {
        // For example, 101 pixels at a factor of 1.5 give 151.5, rounded to 152, while 1 pixel at
        // 0.3 rounds to 0 and is raised to 1.
        const int w = std::max(1, static_cast<int>(std::lround(bitmapSize_.x * factor_)));
        const int h = std::max(1, static_cast<int>(std::lround(bitmapSize_.y * factor_)));
        scaled = std::make_unique<wxBitmap>(bitmap.ConvertToImage().Scale(w, h, wxIMAGE_QUALITY_HIGH), 32);
    }
    return pass.Running();
}

// The original's pass is finished before the filtered one advances, and the screen is refreshed
// once per finished picture. With two blocks and both passes pending, the second call refreshes
// and posts for the filtered pass, and the fourth refreshes and answers false.
bool PreviewTile::RenderNextBlock() {
    posted_ = false;
    if (blocks_.Total() == 0) {
        sourcePass_.stop = filteredPass_.stop = -1;
        return false;
    }
    auto post = [this] {
        if (!host_) return false;
        posted_ = true;
        host_->PostTileRender(serial_);
        return true;
    };
    if (sourcePass_.Running() && sourceImage_ && sourceBitmap_) {
        if (Step(sourcePass_, *sourceImage_, *sourceBitmap_, scaledSource_)) return post();
        if (host_) host_->RefreshTileRect(rect_);
        return filteredPass_.Running() ? post() : false;
    }
    // Reached with the pass done or with its image or bitmap missing; stopping it keeps
    // IsRendering from reporting a pass that cannot go on.
    sourcePass_.stop = -1;
    if (filteredPass_.Running() && filteredImage_ && filteredBitmap_) {
        if (Step(filteredPass_, *filteredImage_, *filteredBitmap_, scaledFiltered_)) return post();
        if (host_) host_->RefreshTileRect(rect_);
        return false;
    }
    filteredPass_.stop = -1;
    return false;
}

void PreviewTile::BufferChanged(PreviewBuffer* buffer, int kind) {
    if (kind == kGoingAway) {
        if (buffer && (buffer == lowSource_ || buffer == lowFiltered_)) DropLowResolution();
        return;
    }
    if (!buffer) return;
    if (buffer == lowFiltered_ || buffer == filtered_) {
        UpdateFiltered();
    } else if (buffer == mask_ || buffer == lowMask_) {
        // Both images carry their own copy of the mask in their alpha, so both are renewed.
        UpdateFiltered();
        UpdateOriginal();
    } else if (buffer == source_ || buffer == lowSource_) {
        UpdateOriginal();
    }
}

// The pointer belongs to the image, so it lasts only until SetChannelView discards that image or
// the tile is destroyed. On a null answer, width and height are left unset.
const unsigned char* PreviewTile::GetMaskAlpha(int* width, int* height) const {
    if (!hasMask_) return nullptr;
    const wxImage* image = sourceImage_ ? sourceImage_.get() : filteredImage_.get();
    if (!image || !image->HasAlpha()) return nullptr;
    if (width) *width = image->GetWidth();
    if (height) *height = image->GetHeight();
    return image->GetAlpha();
}

// Renders a single image pixel into a small image and reads its top left display pixel. The
// composite view is used whatever channel the tile shows, and black stands for a source that
// cannot be rendered now.
wxColour PreviewTile::GetPixelColour(const wxPoint& p) {
    if (!source_ || !CanRenderDirect(source_)) return *wxBLACK;
    const wxSize size = PreviewGeometry::TileBitmapSize({1, 1}, {num_, den_});
    wxImage image(size.x, size.y, true);
    source_->Render(image, wxRect(p.x, p.y, 1, 1), num_, den_, kViewComposite);
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0), 255);
}

bool PreviewTile::ReadSourcePixel(const wxPoint& p, std::uint16_t values[4]) {
    return source_ && !source_->IsInProgress() && source_->ReadPixel(p, values);
}
