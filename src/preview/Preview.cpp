/*
 * Shows an image, plain or filtered, in one or two panes. Changes of zoom, size or position run
 * through PlaceView, which settles the visible rect, and RebuildBuffers, which then makes the
 * blocks for it: sources, filtered buffers that read them, masks, and tiles that link to these.
 * Tiles render in steps through posted events, and painting draws whatever bitmaps they have so
 * far. Tiles go before the buffers they link to, and buffers or filter data that a job still uses
 * are handed to the thread manager instead of being deleted.
 */
#include "preview/Preview.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "controls/BitmapHelperWin.h"
#include "controls/MouseEvents.h"
#include "core/HostFilterRecord.h"
#include "core/NotificationEvent.h"
#include "preview/FilterObject.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/PreviewBufferPS.h"
#include "preview/PreviewFollower.h"
#include "preview/PreviewSeparator.h"

namespace G = PreviewGeometry;

namespace {
constexpr int kGap = G::kPaneGap;

// The two-grey checker drawn under images with transparency.
wxBitmap MakeChecker() {
    wxImage image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Squares of 8 pixels: (8, 0) gives 1 and the dark grey, (8, 8) gives 2 and the light
            // one. Two squares each way make the bitmap repeat without a seam as a brush.
            const unsigned char v = ((x / 8) + (y / 8)) % 2 ? 153 : 204;
            image.SetRGB(x, y, v, v, v);
        }
    return wxBitmap(image, 24);
}
}  // namespace

Preview::Preview(wxWindow* parent, wxWindowID id, int zoomNum, int zoomDen, int viewMode, HostFilterRecord* record,
                 ColourConverter* converter, FilterObjectPreview* filter, FilterObjectPreview* maskFilter,
                 ImageBufferSet* bufferSet, FilterThreadManager* manager, PreviewChildObjectList** lists,
                 unsigned listCount, const wxPoint& pos, const wxSize& size, bool captions, int displayMode,
                 bool separatorHandle, int appearance, const std::vector<Zoom>* zoomTable, const wxString& caption1,
                 const wxString& caption2)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, "preview"),
      filter_(filter),
      maskFilter_(maskFilter),
      record_(record),
      bufferSet_(bufferSet),
      manager_(manager),
      separatorHandle_(separatorHandle),
      deco_(appearance),
      converter_(converter),
      bitmapConverter_(std::make_unique<BitmapHelperWin>()),
      tools_(*this) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    view_.viewMode = viewMode;
    view_.captions = captions;
    view_.displayMode = displayMode;
    // A preview without a record is valid: the image size stays zero, so it counts as closed, and
    // OpenImage then does nothing.
    if (record_) {
        view_.imageRect = HostFilterRecord::GetFilterRect(record_);
        imageSize_ = HostFilterRecord::GetImageSize(record_);
    }
    imageOpen_ = imageSize_.x > 0 && imageSize_.y > 0;
    if (!imageOpen_) view_.imageRect = wxRect();
    deco_.SetCaptions(caption1, caption2, captions);
    // Wide images are stacked and tall ones set side by side, which leaves each pane more room. A
    // square image counts as tall.
    view_.orientation = imageSize_.x > imageSize_.y ? G::kPanesAboveBelow : G::kPanesLeftRight;
    if (zoomTable) zoomTable_ = *zoomTable;
    // The order counts: the zoom is fitted to the available size, the buffer scales come from the
    // zoom, and PlaceView needs the zoom to find the visible rect.
    ComputeAvailableSize();
    NormaliseZoom(zoomNum, zoomDen);
    maskScale_ = view_.zoom.den;
    sourceScale_ = std::max(1, filter_ ? filter_->GetBufferScale(view_.zoom.den) : view_.zoom.den);
    hasFilter_ = filter_ != nullptr;
    hasMask_ = maskFilter_ || (record_ && record_->hasTransparency);
    PlaceView(view_.imageRect.x, view_.imageRect.y, 0);
    // The partial rebuild on the next line does not create filter data itself but passes
    // filterData_ to new filtered buffers, so it has to exist by now.
    UpdateFilterData(true);
    RebuildBuffers(false);
    checker_ = wxBrush(MakeChecker());
    for (unsigned i = 0; lists && i < listCount; ++i)
        if (lists[i]) {
            watched_.push_back(lists[i]);
            lists[i]->AddListener(this);
        }
    // Holds nothing but the separator. It is kept apart from the watched lists, which belong to
    // the callers and are drawn by DrawOverlays.
    ownList_ = std::make_unique<PreviewChildObjectList>(0, wxString());
    ownList_->AddListener(this);
    if (imageOpen_) CreateSeparator();
    separatorActive_ = imageOpen_ && G::SplitView(view_.viewMode);
    UpdateSeparatorForMode();

    Bind(wxEVT_PAINT, &Preview::OnPaint, this);
    Bind(wxEVT_SIZE, &Preview::OnSize, this);
    Bind(wxEVT_IDLE, &Preview::OnIdle, this);
    // OnPaint fills the whole update box itself; erasing the background first would only make it
    // flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(EVT_NOTIFICATION, &Preview::OnTileRender, this, kNotifyTileRender);
    controls::BindMouseEvents(this, &Preview::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Preview::OnMouseCaptureLost, this);
    for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type, [this](wxFocusEvent& event) {
            RefreshFocusRing(event.GetEventType() == wxEVT_SET_FOCUS);
            event.Skip();
        });
}

Preview::~Preview() {
    // A window must not be destroyed while it holds the mouse capture.
    if (HasCapture()) ReleaseMouse();
    // A navigator that follows this preview forgets it (and its frame on it).
    if (navigator_) navigator_->MainPreviewGone(this);
    // Unlike a bare teardown, the job queue is always asked: a buffer it is filling is
    // handed over to it, never freed under the worker.
    for (PreviewChildObjectList* l : watched_) l->RemoveListener(this);
    if (ownList_) {
        // The listener goes first, so that deleting the separator does not call back into OnUpdate
        // of a preview being torn down.
        ownList_->RemoveListener(this);
        delete GetSeparator();
        ownList_.reset();
    }
    DeleteAllBuffers();
}

// ---- Image life cycle ----

void Preview::OpenImage() {
    // Does nothing while an image is open, so CloseImage has to come first when the image is
    // replaced.
    if (imageOpen_ || !record_) return;
    const wxSize size = HostFilterRecord::GetImageSize(record_);
    if (size.x <= 0 || size.y <= 0) return;
    view_.imageRect = HostFilterRecord::GetFilterRect(record_);
    imageSize_ = size;
    imageOpen_ = true;
    hasMask_ = maskFilter_ || record_->hasTransparency;
    view_.orientation = imageSize_.x > imageSize_.y ? G::kPanesAboveBelow : G::kPanesLeftRight;
    ComputeAvailableSize();
    // At fit zoom 0/0 asks for a newly computed value; in the other modes the present zoom is kept
    // as far as it is valid. After CloseImage that is 1/1.
    if (view_.displayMode == G::kFitZoom) NormaliseZoom(0, 0);
    else NormaliseZoom(view_.zoom.num, view_.zoom.den);
    PlaceView(view_.imageRect.x + view_.imageRect.width / 2.0, view_.imageRect.y + view_.imageRect.height / 2.0,
              G::kAlignCentreH | G::kAlignCentreV);
    RebuildBuffers(true);
    // The old separator was made for the former image rect and pane, so a new one replaces it.
    // Deleting null is fine when there was none.
    delete GetSeparator();
    CreateSeparator();
    separatorActive_ = G::SplitView(view_.viewMode);
    UpdateSeparatorForMode();
    Refresh(false);
}

void Preview::CloseImage() {
    // Cleared before the placement below, so that the view is laid out as an empty one.
    // RebuildBuffers does nothing from here until OpenImage.
    imageOpen_ = false;
    view_.imageRect = wxRect();
    imageSize_ = wxSize();
    view_.zoom.num = view_.zoom.den = 1;
    PlaceView(0, 0, G::kAlignCentreH | G::kAlignCentreV);
    separatorActive_ = false;
    hasMask_ = false;
    delete GetSeparator();
    DeleteAllBuffers();
    deco_.ClearCaptions();
    Refresh(false);
}

void Preview::SetFilterObject(FilterObjectPreview* filter, ImageBufferSet* bufferSet, bool sameImage) {
    filter_ = filter;
    bufferSet_ = bufferSet;
    hasFilter_ = filter != nullptr;
    // A new filter's data and buffers replace the old ones whatever their scale.
    DeleteAllTiles();
    // The image's pixels do not depend on the filter: the old sources stay until the new ones
    // have copied what they need. A copy, not shared buffers: a job may still read the old.
    std::vector<PreviewBuffer*> donors;
    // Swapping the sources out keeps the deletion below from freeing them. sourceKey_ was noted
    // when they were built, so a changed record, size or mode leaves the donors empty and the
    // pixels are fetched anew.
    if (sameImage && record_ && imageOpen_ && sourceKey_ == ImageBufferSet::KeyOf(record_)) donors.swap(sources_);
    // A job in flight holds its filtered buffer as well as its source: whether the filter
    // data may go now is known from the filtered buffers.
    const bool immediate = DeleteBufferPair(filtered_, sources_, true);
    if (filterData_) {
        if (!immediate && manager_) manager_->DeferDeleteFilterData(filterData_);
        else delete filterData_;
        filterData_ = nullptr;
    }
    // donors_ is filled just for the length of this rebuild, where FillFromDonor looks for it.
    // Afterwards the old sources come back here and are freed, or left to the manager if a job
    // still reads them.
    donors_.swap(donors);
    RebuildBuffers(true);
    donors.swap(donors_);
    DeleteBuffers(donors, true);
    Refresh(false);
}

// ---- Zoom, placement, layout ----

PreviewGeometry::LayoutInput Preview::CurrentLayoutInput() const {
    G::LayoutInput in;
    in.client = GetClientSize();
    in.captions = view_.captions;
    in.caption1 = deco_.IsCaption1Shown();
    in.caption2 = deco_.IsCaption2Shown();
    in.captionHeight = deco_.CaptionHeight();
    in.displayMode = view_.displayMode;
    in.viewMode = view_.viewMode;
    in.orientation = view_.orientation;
    return in;
}

void Preview::ComputeAvailableSize() { view_.available = G::AvailableSize(CurrentLayoutInput()); }

void Preview::NormaliseZoom(int num, int den) { view_.NormaliseZoom({num, den}, imageOpen_, zoomTable_); }

void Preview::PlaceView(double x, double y, int flags) {
    view_.Place(x, y, flags, imageOpen_);
    LayoutPanes();
}

// Passes the new geometry on to whoever depends on it: the separator lives in pane coordinates,
// and the navigator's frame shows the visible rect. PlaceView ends here, so scrolling keeps both
// up to date.
void Preview::LayoutPanes() {
    view_.LayoutPanes(CurrentLayoutInput());
    if (PreviewSeparator* s = GetSeparator()) {
        s->SetScale(view_.factor);
        s->SetArea(view_.pane1, GetClientSize());
    }
    if (navigator_) navigator_->OnMainViewChanged(this, view_.visibleRect);
}

void Preview::SetZoom(int num, int den, double factor) {
    // Read before the zoom changes, because the centre is derived from the present view and has to
    // be the same image point afterwards.
    const wxRealPoint centre = GetViewCentre();
    const Zoom oldZoom = view_.zoom;
    const double oldFactor = view_.factor;
    view_.factor = factor;
    NormaliseZoom(num, den);
    // Compared after normalising, so a request for 0/0 that comes out at the current fit zoom
    // costs no rebuild.
    if (view_.zoom == oldZoom && view_.factor == oldFactor) return;
    PlaceView(centre.x, centre.y, G::kAlignCentreH | G::kAlignCentreV);
    RebuildBuffers(true);
    Refresh(false);
}

void Preview::GetZoom(int* num, int* den) const {
    if (num) *num = view_.zoom.num;
    if (den) *den = view_.zoom.den;
}

// Changes just the mode and the available room. The zoom stays as it is until the caller follows
// up with SetZoom.
void Preview::SetDisplayMode(int mode) {
    if (mode == view_.displayMode) return;
    view_.displayMode = mode;
    ComputeAvailableSize();
}

void Preview::ZoomToFit() {
    SetDisplayMode(G::kFitZoom);
    SetZoom(0, 0, 1.0);
    // SetZoom returns early when the zoom did not change, yet the new display mode may still place
    // the panes differently, so they are laid out in either case.
    LayoutPanes();
    Refresh(false);
    NotifyZoom();
}

void Preview::ZoomActualPixels(double x, double y) {
    SetDisplayMode(G::kFixedZoom);
    SetZoom(1, 1, 1.0);
    // SetZoom keeps the old centre, so the requested point is brought to the middle in a second
    // step.
    ScrollTo(x, y, G::kAlignCentreH | G::kAlignCentreV);
    Refresh(false);
    NotifyZoom();
}

void Preview::ZoomStep(bool in, double x, double y) {
    const int index = G::ZoomTableIndex(zoomTable_, view_.zoom);
    // A zoom that is not in the table, such as one from fitting, may have no index; the step is
    // then ignored.
    if (index < 0 || !imageOpen_) return;
    const int next = G::ZoomStepIndex(zoomTable_, index, in);
    const Zoom entry = zoomTable_[static_cast<size_t>(next)];
    // The table entry decides the mode. It is set first so that the available size is right when
    // SetZoom normalises the zoom.
    SetDisplayMode(G::DisplayModeForEntry(entry));
    SetZoom(entry.num, entry.den, 1.0);
    ScrollTo(x, y, G::kAlignCentreH | G::kAlignCentreV);
    Refresh(false);
    NotifyZoom();
}

void Preview::ScrollTo(double x, double y, int flags) {
    PlaceView(x, y, flags);
    // A partial rebuild: tiles near the new position survive, so a short scroll makes only the
    // missing blocks.
    RebuildBuffers(false);
    RepaintImageArea();
}

wxRect Preview::ScrollToRect(const wxRect& rect) {
    // Half pixels are kept: x = 10 with a width of 5 gives 12.5. The rect returned is the part
    // really shown, which can differ from the one asked for.
    ScrollTo(rect.x + rect.width / 2.0, rect.y + rect.height / 2.0, G::kAlignCentreH | G::kAlignCentreV);
    return view_.visibleRect;
}

void Preview::SetMarker(wxPoint imagePoint, bool centre) {
    if (imagePoint == marker_) return;
    marker_ = imagePoint;
    // The point (-1, -1) stands for no marker, so setting it repaints but does not scroll.
    if (marker_ != wxPoint(-1, -1) && centre) ScrollTo(marker_.x, marker_.y, G::kAlignCentreH | G::kAlignCentreV);
    else RepaintImageArea();
}

// The room for the panes changed: lay the view out again around the same centre, with new
// buffers only where the fit zoom changed.
void Preview::RelayoutAroundCentre() {
    const wxRealPoint centre = GetViewCentre();
    const int oldDen = view_.zoom.den;
    ComputeAvailableSize();
    if (view_.displayMode == G::kFitZoom) NormaliseZoom(0, 0);
    PlaceView(centre.x, centre.y, G::kAlignCentreH | G::kAlignCentreV);
    RebuildBuffers(view_.zoom.den != oldDen);
}

void Preview::OnSize(wxSizeEvent& event) {
    event.Skip();
    RelayoutAroundCentre();
    Refresh(false);
}

// ---- Views ----

void Preview::SetViewMode(int mode) {
    if (mode == view_.viewMode) return;
    const int old = view_.viewMode;
    const bool oldSeparator = G::SplitView(old);
    const bool oldSide = G::PanesSideBySide(old), newSide = G::PanesSideBySide(mode);
    view_.viewMode = mode;
    // Two panes leave less room than one, so entering or leaving such a mode calls for a new
    // layout; other changes keep the present one.
    if (oldSide || newSide) RelayoutAroundCentre();
    // Tiles link the filtered buffers only outside the unfiltered view, which asks for no filter work.
    if ((old == G::kViewUnfiltered) != (mode == G::kViewUnfiltered)) {
        DeleteAllTiles();
        RebuildBuffers(false);
    }
    if (imageOpen_) separatorActive_ = G::SplitView(mode);
    UpdateSeparatorForMode();
    UpdateVisibleTiles();
    if (!oldSide && !newSide && !oldSeparator) RepaintImageArea();
    else Refresh(false);
}

void Preview::ToggleSideBySideOrientation() {
    const bool leftRight = view_.orientation != G::kPanesLeftRight;
    view_.orientation = leftRight ? G::kPanesLeftRight : G::kPanesAboveBelow;
    // Lay out as the plain side-by-side mode of the new orientation, then show the toggled one.
    SetViewMode(leftRight ? G::kViewLeftRight : G::kViewAboveBelow);
    // The detour through the plain mode is needed: from kViewSideBySide, asking for the same mode
    // would return early and leave the panes in the old orientation.
    SetViewMode(G::kViewSideBySide);
}

void Preview::SetChannelView(int view) {
    if (view == channelView_) return;
    channelView_ = view;
    // Existing tiles are told directly; tiles made later get channelView_ when they are
    // constructed.
    for (auto& t : tiles_) t->SetChannelView(view);
    UpdateVisibleTiles();
    RepaintImageArea();
}

void Preview::SetAppearance(int appearance) {
    deco_.SetAppearance(appearance);
    Refresh(false);
}

void Preview::SetPaneLabels(const wxString& caption1, const wxString& caption2) {
    deco_.SetCaptions(caption1, caption2, view_.captions);
    // The caption rows change the room the panes have at fit zoom.
    RelayoutAroundCentre();
    Refresh(false);
}

void Preview::SetWorking(bool working) {
    deco_.SetWorking(working);
    Refresh(false);
}

void Preview::SetProgress(double value, const wxString& text) {
    deco_.SetProgress(value, text);
    Refresh(false);
}

void Preview::SetMessage(const wxString& message) {
    if (message == deco_.Message()) return;
    deco_.SetMessage(message);
    SetLabel(message);
    Refresh(false);
}

// ---- Separator ----

PreviewSeparator* Preview::GetSeparator() const {
    // The separator is the sole object in ownList_ and so the first. Null while no image is open
    // and during teardown, so callers have to test the result.
    return ownList_ ? dynamic_cast<PreviewSeparator*>(ownList_->GetFirst()) : nullptr;
}

// The new object is not stored here: it joins the list it is given, and GetSeparator finds it
// there. In a pane of 300 by 200 the line runs from (150, 0) to (150, 200), or across from (300,
// 100) to (0, 100). A handle size of -1 stands for no handle.
void Preview::CreateSeparator() {
    const int w = view_.pane1.width, h = view_.pane1.height;
    const bool across = view_.viewMode == G::kViewSplitAcross;
    const wxPoint start = across ? wxPoint(w, h / 2) : wxPoint(w / 2, 0);
    const wxPoint end = across ? wxPoint(0, h / 2) : wxPoint(w / 2, h);
    const int hw = separatorHandle_ ? SeparatorGeometry::kHandleWidth : -1;
    const int hh = separatorHandle_ ? SeparatorGeometry::kHandleHeight : -1;
    new PreviewSeparator(ownList_.get(), view_.imageRect, GetFont(), view_.pane1, GetClientSize(), start, end, false,
                         hw, hh);
}

void Preview::UpdateSeparatorForMode() {
    PreviewSeparator* s = GetSeparator();
    if (!s || !separatorActive_) return;
    s->SetArea(view_.pane1, GetClientSize());
    const int w = view_.pane1.width, h = view_.pane1.height;
    // The two straight split modes put the line back in the middle. In the other split modes it
    // stays where it was, and its ends are free only in kViewSplitFree.
    if (view_.viewMode == G::kViewSplitAcross) s->SetLine(wxPoint(w, h / 2), wxPoint(0, h / 2));
    else if (view_.viewMode == G::kViewSplitDown) s->SetLine(wxPoint(w / 2, 0), wxPoint(w / 2, h));
    s->SetFreeEnds(view_.viewMode == G::kViewSplitFree);
}

// ---- Buffers and tiles ----

int Preview::RequestBuffer(PreviewBuffer* buffer) {
    // Returns 0 without a manager or a buffer, otherwise whatever Enqueue reports. ScheduleNext
    // follows at once so that an idle queue gets going.
    if (!manager_ || !buffer) return 0;
    const int wait = manager_->Enqueue(buffer);
    manager_->ScheduleNext();
    return wait;
}

// Queued instead of called directly, so that paints and input get their turn between the blocks of
// a tile. The event carries a serial and not a pointer, because the tile may be gone by the time
// it arrives. QueueEvent takes ownership of the event.
void Preview::PostTileRender(long serial) {
    auto* event = new NotificationEvent(EVT_NOTIFICATION, kNotifyTileRender);
    event->SetExtraLong(serial);
    event->SetEventObject(this);
    GetEventHandler()->QueueEvent(event);
}

void Preview::OnTileRender(wxCommandEvent& event) {
    const long serial = event.GetExtraLong();
    // A tile deleted meanwhile has no serial in the list: its events do nothing.
    for (auto& t : tiles_)
        if (t->GetSerial() == serial) {
            t->RenderNextBlock();
            return;
        }
}

void Preview::RefreshTileRect(const wxRect& imageRect) {
    // The result is relative to a pane and is moved by the corner of pane 1, and of pane 2 as well
    // when both show the same part. An empty result means the rect is out of view.
    const wxRect r = view_.DisplayRect(imageRect);
    if (r.IsEmpty()) return;
    RefreshRect(wxRect(r.GetTopLeft() + view_.pane1.GetTopLeft(), r.GetSize()), false);
    if (view_.SideBySide()) RefreshRect(wxRect(r.GetTopLeft() + view_.pane2.GetTopLeft(), r.GetSize()), false);
}

void Preview::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // Once the picture is complete, the area a slider move repaints is painted whole once,
    // so the toolkit sets up its buffers for that size now rather than on the first move.
    const wxRect area = view_.ImageArea();
    if (!imageOpen_ || painting_ || area.IsEmpty() || area == wholeAreaPainted_ || !IsShownOnScreen()) return;
    // A new area, for instance after a resize, starts the count again.
    if (area != wholeAreaAsked_) {
        wholeAreaAsked_ = area;
        wholeAreaTries_ = 0;
        wholeAreaPending_ = false;
    }
    // A refresh that merged with another paints a larger box: asked again, a few times at most.
    if (wholeAreaPending_ || wholeAreaTries_ >= 3) return;
    // Work still queued, or a tile still rendering, means the picture is not complete; a later
    // idle event tries again.
    if (manager_ && (manager_->IsBusy() || manager_->GetQueueLength() > 0)) return;
    for (const auto& t : tiles_)
        if (t->IsRendering()) return;
    // OnPaint clears the pending flag at any paint but notes the area as painted only when the
    // update box equals it. If the refresh was merged into a larger box, the next idle event asks
    // again, up to three times for one area.
    ++wholeAreaTries_;
    wholeAreaPending_ = true;
    RefreshRect(area, false);
}

void Preview::UpdateVisibleTiles() {
    for (auto& t : tiles_) {
        if (!t->GetRect().Intersects(view_.visibleRect)) continue;
        // The original is updated before the filtered picture. Out-of-sight tiles are passed over,
        // so they cause no work until they are scrolled into view.
        t->UpdateOriginal();
        if (view_.viewMode != G::kViewUnfiltered) t->UpdateFiltered();
    }
}

void Preview::InvalidateFilteredBuffers(bool repaint) {
    // Marks the results as stale but keeps the buffers and their links, so the tiles can ask for
    // the same buffers again.
    for (PreviewBuffer* b : filtered_) b->Invalidate(false);
    UpdateVisibleTiles();
    if (repaint) RepaintImageArea();
}

void Preview::InvalidateMaskFilteredBuffers() {
    for (PreviewBuffer* b : masks_) b->Invalidate(false);
    UpdateVisibleTiles();
    RepaintImageArea();
}

void Preview::UpdateFilterData(bool forced) {
    if (!filter_ || !imageOpen_) return;
    // The id of filter data is the scale it was made for, so another id means it does not fit the
    // present buffers.
    if (filterData_ && filterData_->GetId() != sourceScale_) {
        // forced tells that no job can still be using the data. Otherwise it is left to the
        // manager, which deletes it when the job is done.
        if (!forced && manager_) manager_->DeferDeleteFilterData(filterData_);
        else delete filterData_;
        filterData_ = nullptr;
    }
    if (!filterData_) filterData_ = filter_->CreateFilterData(sourceScale_);
}

void Preview::RebuildBuffers(bool full) {
    if (!imageOpen_) return;
    const int oldSourceScale = sourceScale_;
    // Kept at 1 or more, because the block sizes are multiples of it and a block of size 0 would
    // yield no buffers.
    sourceScale_ = std::max(1, filter_ ? filter_->GetBufferScale(view_.zoom.den) : view_.zoom.den);
    wxSize sourceBlock(sourceScale_ * 256, sourceScale_ * 256);
    if (filter_ && filter_->NeedsWholeImage()) sourceBlock = view_.imageRect.GetSize();
    // A tile block is no larger than the buffer blocks. At 1:4 with a filter scale of 2, the
    // source block is 512 image pixels and the tile block min(1024, 512) = 512, so that a tile can
    // find a single buffer covering it. The mask block limits it in the same way below.
    wxSize tileBlock(std::min(view_.zoom.den * 256, sourceBlock.x), std::min(view_.zoom.den * 256, sourceBlock.y));
    int oldMaskScale = maskScale_;
    wxSize maskBlock;
    if (hasMask_) {
        maskScale_ = std::max(1, maskFilter_ ? maskFilter_->GetBufferScale(view_.zoom.den) : view_.zoom.den);
        maskBlock = wxSize(maskScale_ * 256, maskScale_ * 256);
        if (maskFilter_ && maskFilter_->NeedsWholeImage()) maskBlock = view_.imageRect.GetSize();
        tileBlock.x = std::min(tileBlock.x, maskBlock.x);
        tileBlock.y = std::min(tileBlock.y, maskBlock.y);
    }
    if (!full) {
        // Tiles up to one block outside the visible part are kept, so that scrolling back a little
        // costs nothing. Tiles go first: a buffer can be dropped only once no tile links to it.
        wxRect grown = view_.visibleRect;
        grown.Inflate(tileBlock.x, tileBlock.y);
        DeleteTilesOutside(grown.Intersect(view_.imageRect));
        DeleteBufferPair(filtered_, sources_, false);
        DeleteBufferPair(masks_, maskSources_, false);
    } else {
        DeleteAllTiles();
        const bool immediate = DeleteBufferPair(filtered_, sources_, true);
        // Masks do not depend on the main filter, so they outlive a full rebuild unless their
        // scale changed.
        if (hasMask_ && maskScale_ != oldMaskScale) DeleteBufferPair(masks_, maskSources_, true);
        // If a job kept one of the buffers it may also be reading the filter data, so the data may
        // be deleted at once only when every buffer above was.
        UpdateFilterData(immediate);
    }
    CreateSourceBuffers(sourceBlock, sourceScale_ != view_.zoom.den);
    if (hasMask_) CreateMaskBuffers(maskBlock, maskScale_ != view_.zoom.den);
    CreateTiles(tileBlock);
    if (full && sourceScale_ == oldSourceScale) DeleteBufferPair(filtered_, sources_, false);
    // Drops the kept masks that no new tile uses. This has to wait for CreateTiles, because before
    // it no mask is linked and all of them would go.
    if (full && hasMask_ && maskScale_ == oldMaskScale) DeleteBufferPair(masks_, maskSources_, false);
    UpdateVisibleTiles();
}

namespace {
// First and last block indices, both inclusive.
struct BlockRange {
    int x0, y0, x1, y1;
};
BlockRange RangeOf(const wxRect& visible, const wxRect& image, wxSize block) {
    // For an image at x = 100, a visible part from 400 to 899 and blocks of 256, the columns run
    // from 300 / 256 = 1 to 799 / 256 = 3. Callers must rule out an empty rect and a block size of
    // 0 first.
    return {(visible.x - image.x) / block.x, (visible.y - image.y) / block.y,
            (visible.GetRight() - image.x) / block.x, (visible.GetBottom() - image.y) / block.y};
}
}  // namespace

void Preview::CreateSourceBuffers(wxSize block, bool scaleDiffers) {
    if (view_.visibleRect.IsEmpty() || block.x <= 0 || block.y <= 0) return;
    const BlockRange r = RangeOf(view_.visibleRect, view_.imageRect, block);
    const int across = r.x1 - r.x0 + 1, down = r.y1 - r.y0 + 1;
    // One cell per block of the range, row by row. With columns 1 to 3 and rows 0 to 1, block (2,
    // 1) is cell 1 * 3 + 1 = 4.
    std::vector<char> covered(static_cast<size_t>(across * down), 0);
    // The check for covered blocks and the creation further down share this span. If they
    // differed, existing blocks would look uncovered and be made again.
    auto span = [&](int i, int size, int length) {
        return scaleDiffers ? G::PulledBackBlockSpan(i, size, view_.zoom.den, length)
                            : G::BlockSpan(i, size, view_.zoom.den, length);
    };
    // With a filter, the source rects are of the filter's choosing and need not match the blocks,
    // so the filtered buffers tell which blocks exist.
    for (PreviewBuffer* b : filter_ ? filtered_ : sources_) {
        const wxRect br = b->GetRect();
        // A buffer is assigned to the block that holds its bottom right pixel and counts only if
        // it spans that block completely. One that covers it in part leaves the cell at 0, and a
        // new buffer is made.
        const int ix = (br.GetRight() - view_.imageRect.x) / block.x;
        const int iy = (br.GetBottom() - view_.imageRect.y) / block.y;
        if (ix < r.x0 || ix > r.x1 || iy < r.y0 || iy > r.y1) continue;
        const G::Span sx = span(ix, block.x, view_.imageRect.width), sy = span(iy, block.y, view_.imageRect.height);
        if (br.x - view_.imageRect.x <= sx.start && br.GetRight() - view_.imageRect.x >= sx.end &&
            br.y - view_.imageRect.y <= sy.start && br.GetBottom() - view_.imageRect.y >= sy.end)
            covered[static_cast<size_t>((iy - r.y0) * across + ix - r.x0)] = 1;
    }
    // record_ cannot be null here: an image is open only when its size came from a record.
    const int mode = record_->imageMode;
    for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix) {
            if (covered[static_cast<size_t>((iy - r.y0) * across + ix - r.x0)]) continue;
            const G::Span sx = span(ix, block.x, view_.imageRect.width), sy = span(iy, block.y, view_.imageRect.height);
            // Both corners belong to the rect, as the span ends are inclusive: a span of 0 to 255
            // gives a width of 256.
            const wxRect rect(wxPoint(sx.start + view_.imageRect.x, sy.start + view_.imageRect.y),
                              wxPoint(sx.end + view_.imageRect.x, sy.end + view_.imageRect.y));
            if (filter_) {
                wxRect sourceRect;
                // The filter may need a different area than the block it renders, so the source
                // gets its own rect while the filtered buffer keeps the block's.
                filter_->GetSourceRect(sourceRect, rect, sourceScale_);
                auto* source = new PreviewBufferPS(sourceRect, sourceScale_, filter_->GetKind(), mode, record_, true);
                if (!filter_->IsPixelTypeSupported(mode)) source->SetConvertedMode(filter_->GetPixelType(), converter_);
                FillFromDonor(source);
                sources_.push_back(source);
                PreviewBuffer* out =
                    filter_->CreateFilteredBuffer(rect, sourceScale_, mode, sourceRect, source, filterData_, converter_);
                if (converter_) source->SetDisplayConverter(converter_);
                // A filter may decline to give a buffer. The source stays in the list, and tiles
                // there get no filtered link.
                if (out) {
                    if (converter_) out->SetDisplayConverter(converter_);
                    filtered_.push_back(out);
                }
            } else {
                auto* source = new PreviewBufferPS(rect, sourceScale_, 0, mode, record_, false);
                if (converter_) source->SetDisplayConverter(converter_);
                FillFromDonor(source);
                sources_.push_back(source);
            }
        }
    // Noted with the buffers, so that SetFilterObject can later tell whether these sources still
    // match the host's image.
    sourceKey_ = ImageBufferSet::KeyOf(record_);
}

// A new source whose pixels an old one holds is filled from it now, while the old one is
// still there; any other is fetched when it is first needed.
void Preview::FillFromDonor(PreviewBufferPS* source) {
    // donors_ has entries only while SetFilterObject rebuilds, so at other times the loop does
    // nothing and the source is left unfetched.
    for (PreviewBuffer* b : donors_) {
        const auto* donor = dynamic_cast<const PreviewBufferPS*>(b);
        if (!donor || !source->CanFillFrom(*donor)) continue;
        source->FillNextFrom(donor);
        source->Prepare();
        source->Fill();
        return;
    }
}

void Preview::CreateMaskBuffers(wxSize block, bool scaleDiffers) {
    if (view_.visibleRect.IsEmpty() || block.x <= 0 || block.y <= 0) return;
    const BlockRange r = RangeOf(view_.visibleRect, view_.imageRect, block);
    auto span = [&](int i, int size, int length) {
        return scaleDiffers ? G::PulledBackBlockSpan(i, size, view_.zoom.den, length)
                            : G::BlockSpan(i, size, view_.zoom.den, length);
    };
    for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix) {
            const G::Span sx = span(ix, block.x, view_.imageRect.width), sy = span(iy, block.y, view_.imageRect.height);
            const wxRect rect(wxPoint(sx.start + view_.imageRect.x, sy.start + view_.imageRect.y),
                              wxPoint(sx.end + view_.imageRect.x, sy.end + view_.imageRect.y));
            // Masks that survived a rebuild are found here and not made twice.
            if (FindBuffer(masks_, rect)) continue;
            // Tiles link to masks_ in both cases. With a mask filter that list holds its output
            // and maskSources_ the input; without one the fetched mask is used directly.
            if (maskFilter_) {
                wxRect sourceRect;
                maskFilter_->GetSourceRect(sourceRect, rect, maskScale_);
                auto* source = new PreviewBufferPS(sourceRect, maskScale_, record_, false);
                maskSources_.push_back(source);
                if (PreviewBuffer* out =
                        maskFilter_->CreateFilteredBuffer(rect, maskScale_, 1, sourceRect, source, nullptr, converter_))
                    masks_.push_back(out);
            } else {
                masks_.push_back(new PreviewBufferPS(rect, maskScale_, record_, true));
            }
        }
}

PreviewBuffer* Preview::FindBuffer(const std::vector<PreviewBuffer*>& list, const wxRect& rect) const {
    // Two corners are enough, because a rect that contains both contains everything between them.
    // The first match wins, and null means that no single buffer covers the rect.
    for (PreviewBuffer* b : list)
        if (b->GetRect().Contains(rect.GetTopLeft()) && b->GetRect().Contains(rect.GetBottomRight())) return b;
    return nullptr;
}

void Preview::CreateTiles(wxSize block) {
    if (view_.visibleRect.IsEmpty() || block.x <= 0 || block.y <= 0) return;
    // While this is set, DrawTiles and DrawSeparatorView draw nothing, so a paint that gets in
    // between does not walk the list as it changes.
    tilesBusy_ = true;
    const BlockRange r = RangeOf(view_.visibleRect, view_.imageRect, block);
    for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix) {
            const G::Span bx = G::BlockSpan(ix, block.x, view_.zoom.den, view_.imageRect.width);
            const G::Span by = G::BlockSpan(iy, block.y, view_.zoom.den, view_.imageRect.height);
            // The zoom numerator decides into how many tiles a block is cut, so enlarged views can
            // use several smaller tiles over the same buffers.
            const int nx = G::TilesPerBlock(bx.end - bx.start + 1, view_.zoom.num, block.x);
            const int ny = G::TilesPerBlock(by.end - by.start + 1, view_.zoom.num, block.y);
            for (int ky = 0; ky < ny; ++ky)
                for (int kx = 0; kx < nx; ++kx) {
                    const G::Span tx = G::TileSpan(bx, kx, nx), ty = G::TileSpan(by, ky, ny);
                    const wxRect rect(wxPoint(tx.start + view_.imageRect.x, ty.start + view_.imageRect.y),
                                      wxPoint(tx.end + view_.imageRect.x, ty.end + view_.imageRect.y));
                    if (!rect.Intersects(view_.visibleRect)) continue;
                    // Tiles kept by a partial rebuild are recognised by their exact rect and stay
                    // as they are, with their finished bitmaps.
                    const bool exists = std::any_of(tiles_.begin(), tiles_.end(),
                                                    [&](const auto& t) { return t->GetRect() == rect; });
                    if (exists) continue;
                    PreviewBuffer* source = FindBuffer(sources_, rect);
                    PreviewBuffer* out = LinksFiltered() ? FindBuffer(filtered_, rect) : nullptr;
                    PreviewBuffer* mask = hasMask_ ? FindBuffer(masks_, rect) : nullptr;
                    // Serials only count up, so a render event still queued for a deleted tile
                    // cannot hit a newer one.
                    tiles_.push_back(std::make_unique<PreviewTile>(
                        this, rect, view_.zoom.num, view_.zoom.den, view_.factor, source, out, mask, bufferSet_,
                        bitmapConverter_.get(), channelView_, ++nextTileSerial_));
                }
        }
    tilesBusy_ = false;
}

void Preview::DeleteAllTiles() {
    tilesBusy_ = true;
    tiles_.clear();
    tilesBusy_ = false;
}

void Preview::DeleteTilesOutside(const wxRect& rect) {
    tilesBusy_ = true;
    std::erase_if(tiles_, [&](const auto& t) { return !t->GetRect().Intersects(rect); });
    tilesBusy_ = false;
}

// Returns true when nothing was left to the manager, which tells the caller whether the filter
// data may be deleted at once. Unless all is set, buffers that a tile links to stay in the list.
// Buffers handed over leave the list too, as they no longer belong to the preview.
bool Preview::DeleteBuffers(std::vector<PreviewBuffer*>& list, bool all) {
    bool immediate = true;
    std::vector<PreviewBuffer*> keep;
    for (PreviewBuffer* b : list) {
        if (!all && b->IsLinked()) {
            keep.push_back(b);
            continue;
        }
        // The queue keeps a buffer it is filling (or whose source it reads) and deletes it later.
        if (manager_ && !manager_->CancelBuffer(b)) {
            immediate = false;
            continue;
        }
        delete b;
    }
    list.swap(keep);
    return immediate;
}

bool Preview::DeleteBufferPair(std::vector<PreviewBuffer*>& first, std::vector<PreviewBuffer*>& second, bool all) {
    // Two separate calls, because joining them with && would skip the second list whenever the
    // first had a buffer in use. Filtered buffers come first, before the sources they read.
    const bool a = DeleteBuffers(first, all);
    const bool b = DeleteBuffers(second, all);
    return a && b;
}

void Preview::DeleteAllBuffers() {
    DeleteAllTiles();
    bool immediate = DeleteBufferPair(filtered_, sources_, true);
    // The call stands on the left so that it runs even when immediate is already false.
    immediate = DeleteBufferPair(masks_, maskSources_, true) && immediate;
    if (filterData_) {
        if (!immediate && manager_) manager_->DeferDeleteFilterData(filterData_);
        else delete filterData_;
        filterData_ = nullptr;
    }
}

bool Preview::GetPixelValues(const wxPoint& p, std::uint16_t values[4]) {
    // The point is in image coordinates. The result is false outside the visible part and where no
    // tile lies yet.
    if (!view_.visibleRect.Contains(p)) return false;
    for (auto& t : tiles_)
        if (t->GetRect().Contains(p)) return t->ReadSourcePixel(p, values);
    return false;
}

// ---- Overlay lists ----

void Preview::OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event, PreviewChildObject* child,
                       const wxRect&) {
    // The tools hear of the change before anything is repainted, so that the active and hovered
    // objects are right by then. A tooltip goes when the object it belonged to is removed.
    switch (event.GetCode()) {
        case PreviewChildEvent::kAdded: tools_.ObjectAdded(child); break;
        case PreviewChildEvent::kRemoved:
            if (tools_.ObjectRemoved(child)) UnsetToolTip();
            break;
        case PreviewChildEvent::kSelected: tools_.ObjectSelected(child); break;
        default: break;
    }
    // The separator can draw outside the panes as well, so its changes repaint the whole window. A
    // removed child is neither cast nor asked where it draws, since it may be in the middle of its
    // destruction; below it serves just as a key.
    if (event.GetCode() != PreviewChildEvent::kRemoved && child && dynamic_cast<PreviewSeparator*>(child)) {
        Refresh(false);
        return;
    }
    // An object that tells where it draws repaints where it was and where it is now.
    if (event.GetCode() == PreviewChildEvent::kRemoved || !overlays_.Knows(child) || view_.SideBySide()) {
        overlays_.Forget(child);
        RepaintImageArea();
        return;
    }
    const std::optional<wxRect> dirty = overlays_.Dirty(child, child->GetDrawnRect(view_.MouseInfo(0)));
    if (!dirty) {
        RepaintImageArea();
        return;
    }
    // Overlay rects are relative to the pane, so they are moved to window coordinates and cut to
    // the pane.
    const wxRect client(dirty->GetTopLeft() + view_.pane1.GetTopLeft(), dirty->GetSize());
    RefreshRect(client.Intersect(view_.pane1), false);
}

// ---- Painting ----

void Preview::OnPaint(wxPaintEvent&) {
    // Created even when the paint is dropped below: without it the update region would stay
    // invalid and the system would keep sending paint events.
    wxPaintDC dc(this);
    if (painting_) {
        // A paint inside a paint (a nested event loop): do it when this one is done.
        paintDropped_ = true;
        return;
    }
    painting_ = true;
    const wxRect box = GetUpdateRegion().GetBox();
    PaintInto(dc, box);
    // Remembers what is on the screen, so that RefreshFocusRing can tell whether a focus change
    // alters it.
    focusRingShown_ = ShowsFocusRing();
    if (focusRingShown_) deco_.DrawFocusRing(dc, GetClientSize());
    // The buffers are sized by the update box: only a paint of exactly the area counts.
    wholeAreaPending_ = false;
    if (imageOpen_ && box == view_.ImageArea()) wholeAreaPainted_ = box;
    painting_ = false;
    if (paintDropped_) {
        paintDropped_ = false;
        // However many paints were dropped, one refresh makes up for them. It runs after this
        // handler has returned.
        CallAfter([this] { Refresh(false); });
    }
}

bool Preview::ShowsFocusRing() const { return HasFocus() && AcceptsFocusFromKeyboard(); }

void Preview::RefreshFocusRing(bool focused) {
    // Only the border is painted again, and only when the ring comes or goes.
    if ((focused && AcceptsFocusFromKeyboard()) == focusRingShown_) return;
    const wxSize c = GetClientSize();
    RefreshRect(wxRect(0, 0, c.x, 1), false);
    RefreshRect(wxRect(0, c.y - 1, c.x, 1), false);
    RefreshRect(wxRect(0, 0, 1, c.y), false);
    RefreshRect(wxRect(c.x - 1, 0, 1, c.y), false);
}

void Preview::PaintInto(wxDC& dc, const wxRect& box) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(deco_.BackgroundColour()));
    dc.DrawRectangle(box);
    if (!imageOpen_) {
        // Without an image the window shows one thing at most, and the working indicator comes
        // before the message.
        if (deco_.IsWorking()) deco_.DrawWorkingIndicator(dc, wxRect(GetClientSize()));
        else if (!deco_.Message().empty()) deco_.DrawMessage(dc, wxRect(GetClientSize()));
        return;
    }
    if (view_.captions) {
        deco_.DrawFrame(dc, GetClientSize(), view_);
        deco_.DrawCaptions(dc, GetClientSize(), view_);
    }
    if (separatorActive_ && view_.viewMode == G::kViewSplitOutside) deco_.DrawSeparatorOutside(dc, GetClientSize(), GetSeparator());
    // Each pane is drawn straight onto the window, in its own coordinates and clipped to the
    // part the update box needs: the toolkit already buffers the paint, and composing in a
    // bitmap of our own first cost a copy through the toolkit's bitmap of 10-30 ms for a pane
    // at fit zoom at every paint, the largest part of the wait after a slider change.
    for (int pane = 0; pane < (view_.SideBySide() ? 2 : 1); ++pane) {
        const wxRect rect = pane == 0 ? view_.pane1 : view_.pane2;
        const wxRect part = rect.Intersect(box);
        if (part.IsEmpty() || rect.IsEmpty()) continue;
        // Moves the origin to the pane's corner, so ComposePane can draw from (0, 0). With a pane
        // at x = 310 and an update box that starts at 350, the clip starts at 40.
        dc.SetDeviceOrigin(rect.x, rect.y);
        {
            const wxDCClipper clip(dc, wxRect(part.GetTopLeft() - rect.GetTopLeft(), part.GetSize()));
            ComposePane(dc, rect, pane == 1);
        }
        // The clipper's block has ended by now, so the clip is gone before the origin moves back.
        dc.SetDeviceOrigin(0, 0);
    }
    if (separatorActive_) deco_.DrawSeparatorEnds(dc, GetSeparator(), view_.pane1);
    // When DrawGap reports that it has drawn the space between the panes, the plain fill below
    // must not cover it.
    if (view_.viewMode == G::kViewSideBySide && deco_.DrawGap(dc, view_)) return;
    if (view_.SideBySide()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(deco_.BackgroundColour()));
        // GetRight and GetBottom give the last pixel inside the pane: one at x = 0 that is 200
        // wide ends at 199, so the gap starts at 200.
        if (view_.LeftRight())
            dc.DrawRectangle(view_.pane1.GetRight() + 1, view_.pane1.y, kGap, view_.pane1.height);
        else
            dc.DrawRectangle(view_.pane1.x, view_.pane1.GetBottom() + 1, view_.pane1.width, kGap);
    }
}

void Preview::ComposePane(wxDC& dc, const wxRect& pane, bool second) {
    const wxRect local(0, 0, pane.width, pane.height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The background shows through wherever a tile has no bitmap yet, and the checker also through
    // transparent parts.
    dc.SetBrush(hasMask_ ? checker_ : wxBrush(deco_.BackgroundColour()));
    dc.DrawRectangle(local);
    // With two panes the second shows the effect. The first then falls through to the last case
    // and shows the original, because the view mode is not kViewFiltered.
    if (second) {
        DrawTiles(dc, true);
    } else if (separatorActive_) {
        DrawSeparatorView(dc);
    } else {
        // The hand dragging the image shows the unfiltered: it is there at once.
        const PreviewMouseState& mouse = tools_.GetState();
        const bool handDrag = mouse.leftDrag && !mouse.hovered && tools_.GetEffectiveTool() == PreviewTools::kHand;
        DrawTiles(dc, view_.viewMode == G::kViewFiltered && !handDrag);
    }
    deco_.DrawZoomLabel(dc, GetFont(), pane.width, view_, tools_.GetTool());
    DrawOverlays(dc, local);
    // Drawn after the tiles and overlays so that it lies on top of them, and in the first pane
    // alone, whose coordinates it uses.
    if (!second && separatorActive_)
        if (PreviewSeparator* s = GetSeparator()) s->Draw(dc, local, view_.DrawingInfo(), false, false, true);
    tools_.Draw(dc, second ? 2 : 1);
    if (!second) DrawMarker(dc);
    if (deco_.IsWorking()) deco_.DrawWorkingIndicator(dc, local);
}

void Preview::DrawTiles(wxDC& dc, bool filtered) {
    if (tilesBusy_) return;
    const bool freeZoom = view_.displayMode == G::kFreeZoom;
    for (auto& t : tiles_) {
        if (!t->GetRect().Intersects(view_.visibleRect)) continue;
        // Free zoom needs bitmaps scaled by the extra factor; the other modes draw the tile's
        // bitmap as it is. A missing bitmap is skipped, so a paint does not wait for rendering.
        wxBitmap* b = freeZoom ? (filtered ? t->GetScaledFilteredBitmap() : t->GetScaledOriginalBitmap())
                               : (filtered ? t->GetFilteredBitmap() : t->GetOriginalBitmap());
        if (!b || !b->IsOk()) continue;
        dc.DrawBitmap(*b, view_.ImageToPane(t->GetRect().GetTopLeft()), true);
    }
}

void Preview::DrawSeparatorView(wxDC& dc) {
    PreviewSeparator* s = GetSeparator();
    if (!s || tilesBusy_) return;
    // Side 0 shows the effect, side 1 the unfiltered image.
    for (int side = 0; side < 2; ++side) {
        // The region is in pane coordinates, while the device clipping takes window ones, hence
        // the offset by the current origin.
        wxRegion region = s->GetRegion(side);
        if (region.IsEmpty()) continue;
        region.Offset(dc.LogicalToDeviceX(0), dc.LogicalToDeviceY(0));  // the pane may be drawn in part
        // Within the part being painted, which stays clipped for what is drawn after.
        wxRect part;
        const bool clipped = dc.GetClippingBox(part);
        dc.SetDeviceClippingRegion(region);
        DrawTiles(dc, side == 0);
        // This removes the pane's own clip along with the region. Without putting it back, the
        // other side and the overlays could draw outside the part being painted.
        dc.DestroyClippingRegion();
        if (clipped) dc.SetClippingRegion(part);
    }
}

void Preview::DrawOverlays(wxDC& dc, const wxRect& local) {
    const PreviewViewInfo view = view_.DrawingInfo();
    const PreviewMouseState& mouse = tools_.GetState();
    for (PreviewChildObjectList* list : watched_) {
        // The list stays locked for the whole walk. The loop has no early exit, so the unlock
        // below is reached.
        list->LockList();
        PreviewChildIterator it, end;
        list->Begin(it);
        list->End(end);
        for (; it != end; ++it)
            if ((*it)->IsVisible() && (*it)->IsInView(view)) {
                (*it)->Draw(dc, local, view, *it == mouse.active, *it == mouse.hovered, mouseInside_ || mouse.held);
                // Notes where the object was drawn, so that OnUpdate can later repaint its old and
                // new place instead of the whole image area.
                overlays_.Drawn(*it, (*it)->GetDrawnRect(view));
            }
        list->UnlockList();
    }
}

