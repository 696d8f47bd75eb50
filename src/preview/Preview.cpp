#include "preview/Preview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "controls/BitmapHelperWin.h"
#include "controls/FontHelper.h"
#include "controls/Localization.h"
#include "core/HostFilterRecord.h"
#include "core/NotificationEvent.h"
#include "preview/FilterObject.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/Navigator.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewBufferPS.h"
#include "preview/PreviewSeparator.h"

namespace G = PreviewGeometry;

namespace {
constexpr int kGap = G::kPaneGap;

// The two-grey checker drawn under images with transparency.
wxBitmap MakeChecker() {
    wxImage image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const unsigned char v = ((x / 8) + (y / 8)) % 2 ? 153 : 204;
            image.SetRGB(x, y, v, v, v);
        }
    return wxBitmap(image, 24);
}

const wxColour kAppearanceBackground[3] = {wxColour(177, 177, 177), wxColour(129, 129, 129), wxColour(48, 46, 52)};
const wxColour kCaptionText[3] = {wxColour(42, 42, 42), wxColour(42, 42, 42), wxColour(198, 198, 198)};
const wxColour kCaptionShadow[3] = {wxColour(208, 208, 208), wxColour(157, 157, 157), wxColour(0, 0, 0)};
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
      viewMode_(viewMode),
      separatorHandle_(separatorHandle),
      captions_(captions),
      caption1_(caption1),
      caption2_(caption2),
      appearance_(std::clamp(appearance, 0, 2)),
      displayMode_(displayMode),
      converter_(converter),
      bitmapConverter_(std::make_unique<BitmapHelperWin>()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (record_) {
        imageRect_ = HostFilterRecord::GetFilterRect(record_);
        imageSize_ = HostFilterRecord::GetImageSize(record_);
    }
    imageOpen_ = imageSize_.x > 0 && imageSize_.y > 0;
    if (!imageOpen_) imageRect_ = wxRect();
    caption1Shown_ = captions_ && !caption1_.empty();
    caption2Shown_ = caption1Shown_ && !caption2_.empty();
    orientation_ = imageSize_.x > imageSize_.y ? 3 : 2;
    if (zoomTable) zoomTable_ = *zoomTable;
    ComputeAvailableSize();
    NormaliseZoom(zoomNum, zoomDen);
    maskScale_ = den_;
    sourceScale_ = std::max(1, filter_ ? filter_->GetBufferScale(den_) : den_);
    hasFilter_ = filter_ != nullptr;
    hasMask_ = maskFilter_ || (record_ && record_->hasTransparency);
    PlaceView(imageRect_.x, imageRect_.y, 0);
    UpdateFilterData(true);
    RebuildBuffers(false);
    checker_ = wxBrush(MakeChecker());
    for (unsigned i = 0; lists && i < listCount; ++i)
        if (lists[i]) {
            watched_.push_back(lists[i]);
            lists[i]->AddListener(this);
        }
    ownList_ = std::make_unique<PreviewChildObjectList>(0, wxString());
    ownList_->AddListener(this);
    if (imageOpen_) CreateSeparator();
    BuildCaptionBitmap();
    separatorActive_ = imageOpen_ && viewMode_ >= 5 && viewMode_ <= 8;
    UpdateSeparatorForMode();

    Bind(wxEVT_PAINT, &Preview::OnPaint, this);
    Bind(wxEVT_SIZE, &Preview::OnSize, this);
    Bind(wxEVT_IDLE, &Preview::OnIdle, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(EVT_NOTIFICATION, &Preview::OnTileRender, this, kNotifyTileRender);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                                   wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                                   wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &Preview::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Preview::OnMouseCaptureLost, this);
}

Preview::~Preview() {
    if (HasCapture()) ReleaseMouse();
    // A navigator that follows this preview forgets it (and its frame on it).
    if (navigator_ && navigator_->GetMainPreview() == this) navigator_->SetMainPreview(nullptr);
    // Unlike a bare teardown, the job queue is always asked: a buffer it is filling is
    // handed over to it, never freed under the worker.
    for (PreviewChildObjectList* l : watched_) l->RemoveListener(this);
    if (ownList_) {
        ownList_->RemoveListener(this);
        delete GetSeparator();
        ownList_.reset();
    }
    DeleteAllBuffers();
}

// ---- Image life cycle ----

void Preview::OpenImage() {
    if (imageOpen_ || !record_) return;
    const wxSize size = HostFilterRecord::GetImageSize(record_);
    if (size.x <= 0 || size.y <= 0) return;
    imageRect_ = HostFilterRecord::GetFilterRect(record_);
    imageSize_ = size;
    imageOpen_ = true;
    hasMask_ = maskFilter_ || record_->hasTransparency;
    orientation_ = imageSize_.x > imageSize_.y ? 3 : 2;
    ComputeAvailableSize();
    if (displayMode_ == G::kFitZoom) NormaliseZoom(0, 0);
    else NormaliseZoom(num_, den_);
    PlaceView(imageRect_.x + imageRect_.width / 2.0, imageRect_.y + imageRect_.height / 2.0,
              G::kAlignCentreH | G::kAlignCentreV);
    RebuildBuffers(true);
    delete GetSeparator();
    CreateSeparator();
    separatorActive_ = viewMode_ >= 5 && viewMode_ <= 8;
    UpdateSeparatorForMode();
    Refresh(false);
}

void Preview::CloseImage() {
    imageOpen_ = false;
    imageRect_ = wxRect();
    imageSize_ = wxSize();
    num_ = den_ = 1;
    PlaceView(0, 0, G::kAlignCentreH | G::kAlignCentreV);
    separatorActive_ = false;
    hasMask_ = false;
    delete GetSeparator();
    DeleteAllBuffers();
    caption1_.clear();
    caption2_.clear();
    caption1Shown_ = caption2Shown_ = false;
    captionBitmap_ = wxBitmap();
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
    if (sameImage && record_ && imageOpen_ && sourceKey_ == ImageBufferSet::KeyOf(record_)) donors.swap(sources_);
    // A job in flight holds its filtered buffer as well as its source: whether the filter
    // data may go now is known from the filtered buffers.
    const bool immediate = DeleteBufferPair(filtered_, sources_, true);
    if (filterData_) {
        if (!immediate && manager_) manager_->DeferDeleteFilterData(filterData_);
        else delete filterData_;
        filterData_ = nullptr;
    }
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
    in.captions = captions_;
    in.caption1 = caption1Shown_;
    in.caption2 = caption2Shown_;
    in.displayMode = displayMode_;
    in.viewMode = viewMode_;
    in.orientation = orientation_;
    return in;
}

void Preview::ComputeAvailableSize() { available_ = G::AvailableSize(CurrentLayoutInput()); }

int Preview::FitDenominator() const {
    if (!imageOpen_) return 1;
    return G::FitDenominator(imageRect_.GetSize(), available_);
}

void Preview::NormaliseZoom(int num, int den) {
    const Zoom z = G::NormaliseZoom({num, den}, imageOpen_, zoomTable_, FitDenominator());
    num_ = z.num;
    den_ = z.den;
    displayFactor_ = G::QuantiseDisplayFactor(displayMode_, displayFactor_, den_);
}

void Preview::PlaceView(double x, double y, int flags) {
    if (!imageOpen_) {
        visibleRect_ = wxRect();
        scrollOffset_ = wxPoint();
    } else {
        const G::ViewPlacement p =
            G::PlaceView(x, y, flags, imageRect_, available_, {num_, den_}, displayMode_, displayFactor_);
        visibleRect_ = p.visible;
        scrollOffset_ = p.scrollOffset;
    }
    LayoutPanes();
}

void Preview::LayoutPanes() {
    const G::PaneLayout l =
        G::LayoutPanes(CurrentLayoutInput(), visibleRect_.GetSize(), available_, {num_, den_}, displayFactor_, wxSize(15, 15));
    pane1_ = l.pane1;
    pane2_ = l.pane2;
    toggle_ = l.toggle;
    if (PreviewSeparator* s = GetSeparator()) {
        s->SetScale(displayFactor_);
        s->SetArea(pane1_, GetClientSize());
    }
    if (navigator_) navigator_->OnMainViewChanged(this, visibleRect_);
}

wxRealPoint Preview::GetViewCentre() const {
    return wxRealPoint(
        G::ViewCentreAxis(visibleRect_.x, scrollOffset_.x, pane1_.width, {num_, den_}, displayMode_, displayFactor_),
        G::ViewCentreAxis(visibleRect_.y, scrollOffset_.y, pane1_.height, {num_, den_}, displayMode_,
                          displayFactor_));
}

bool Preview::IsScrollable() const {
    return visibleRect_.width < imageRect_.width || visibleRect_.height < imageRect_.height;
}

void Preview::SetZoom(int num, int den, double factor) {
    const wxRealPoint centre = GetViewCentre();
    const int oldNum = num_, oldDen = den_;
    const double oldFactor = displayFactor_;
    displayFactor_ = factor;
    NormaliseZoom(num, den);
    if (num_ == oldNum && den_ == oldDen && displayFactor_ == oldFactor) return;
    PlaceView(centre.x, centre.y, G::kAlignCentreH | G::kAlignCentreV);
    RebuildBuffers(true);
    Refresh(false);
}

void Preview::GetZoom(int* num, int* den) const {
    if (num) *num = num_;
    if (den) *den = den_;
}

void Preview::SetDisplayMode(int mode) {
    if (mode == displayMode_) return;
    displayMode_ = mode;
    ComputeAvailableSize();
}

void Preview::ZoomToFit() {
    SetDisplayMode(G::kFitZoom);
    SetZoom(0, 0, 1.0);
    LayoutPanes();
    Refresh(false);
    NotifyZoom();
}

void Preview::ZoomActualPixels(double x, double y) {
    SetDisplayMode(G::kFixedZoom);
    SetZoom(1, 1, 1.0);
    ScrollTo(x, y, G::kAlignCentreH | G::kAlignCentreV);
    Refresh(false);
    NotifyZoom();
}

void Preview::ZoomStep(bool in, double x, double y) {
    const int index = G::ZoomTableIndex(zoomTable_, {num_, den_});
    if (index < 0 || !imageOpen_) return;
    const int next = G::ZoomStepIndex(zoomTable_, index, in);
    const Zoom entry = zoomTable_[static_cast<size_t>(next)];
    SetDisplayMode(G::DisplayModeForEntry(entry));
    SetZoom(entry.num, entry.den, 1.0);
    ScrollTo(x, y, G::kAlignCentreH | G::kAlignCentreV);
    Refresh(false);
    NotifyZoom();
}

void Preview::ScrollTo(double x, double y, int flags) {
    PlaceView(x, y, flags);
    RebuildBuffers(false);
    RepaintImageArea();
}

wxRect Preview::ScrollToRect(const wxRect& rect) {
    ScrollTo(rect.x + rect.width / 2.0, rect.y + rect.height / 2.0, G::kAlignCentreH | G::kAlignCentreV);
    return visibleRect_;
}

void Preview::SetMarker(wxPoint imagePoint, bool centre) {
    if (imagePoint == marker_) return;
    marker_ = imagePoint;
    if (marker_ != wxPoint(-1, -1) && centre) ScrollTo(marker_.x, marker_.y, G::kAlignCentreH | G::kAlignCentreV);
    else RepaintImageArea();
}

// The room for the panes changed: lay the view out again around the same centre, with new
// buffers only where the fit zoom changed.
void Preview::RelayoutAroundCentre() {
    const wxRealPoint centre = GetViewCentre();
    const int oldDen = den_;
    ComputeAvailableSize();
    if (displayMode_ == G::kFitZoom) NormaliseZoom(0, 0);
    PlaceView(centre.x, centre.y, G::kAlignCentreH | G::kAlignCentreV);
    RebuildBuffers(den_ != oldDen);
}

void Preview::OnSize(wxSizeEvent& event) {
    event.Skip();
    RelayoutAroundCentre();
    Refresh(false);
}

// ---- Views ----

void Preview::SetViewMode(int mode) {
    if (mode == viewMode_) return;
    const int old = viewMode_;
    const bool oldSeparator = old >= 5 && old <= 8;
    const bool oldSide = G::PanesSideBySide(old), newSide = G::PanesSideBySide(mode);
    viewMode_ = mode;
    if (oldSide || newSide) RelayoutAroundCentre();
    // Tiles link the filtered buffers only outside view mode 0, which asks for no filter work.
    if ((old == 0) != (mode == 0)) {
        DeleteAllTiles();
        RebuildBuffers(false);
    }
    if (imageOpen_) separatorActive_ = mode >= 5 && mode <= 8;
    UpdateSeparatorForMode();
    UpdateVisibleTiles();
    if (!oldSide && !newSide && !oldSeparator) RepaintImageArea();
    else Refresh(false);
}

void Preview::ToggleSideBySideOrientation() {
    orientation_ = orientation_ == 2 ? 3 : 2;
    // Lay out as the plain side-by-side mode of the new orientation, then show mode 4.
    SetViewMode(orientation_ == 2 ? 2 : 3);
    SetViewMode(4);
}

void Preview::SetChannelView(int view) {
    if (view == channelView_) return;
    channelView_ = view;
    for (auto& t : tiles_) t->SetChannelView(view);
    UpdateVisibleTiles();
    RepaintImageArea();
}

void Preview::SetAppearance(int appearance) {
    appearance_ = std::clamp(appearance, 0, 2);
    BuildCaptionBitmap();
    Refresh(false);
}

void Preview::SetPaneLabels(const wxString& caption1, const wxString& caption2) {
    caption1_ = caption1;
    caption2_ = caption2;
    caption1Shown_ = captions_ && !caption1_.empty();
    caption2Shown_ = caption1Shown_ && !caption2_.empty();
    BuildCaptionBitmap();
    // The caption rows change the room the panes have at fit zoom.
    RelayoutAroundCentre();
    Refresh(false);
}

void Preview::BuildCaptionBitmap() {
    captionBitmap_ = wxBitmap();
    captionBackground_ = wxBitmap();
    if (!caption1Shown_) return;
    const wxFont font1 = FontHelper::MakeFont(11, true), font2 = FontHelper::MakeFont(10, false);
    wxBitmap coverage(1, 1, 24);
    wxMemoryDC dc(coverage);
    dc.SetFont(font1);
    const wxSize s1 = dc.GetTextExtent(caption1_);
    wxSize s2;
    if (caption2Shown_) {
        dc.SetFont(font2);
        s2 = dc.GetTextExtent(caption2_);
    }
    const int width = std::max({s1.x, s2.x, 1});
    const int height = s1.y + 8 + (caption2Shown_ ? 1 + s2.y : 0);
    dc.SelectObject(wxNullBitmap);
    coverage = wxBitmap(width, height, 24);
    dc.SelectObject(coverage);
    // White on black: the red channel is each pixel's coverage by the text.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(font1);
    dc.DrawText(caption1_, width - s1.x, 5);
    if (caption2Shown_) {
        dc.SetFont(font2);
        dc.DrawText(caption2_, width - s2.x, s1.y + 6);
    }
    dc.SelectObject(wxNullBitmap);
    const wxImage cover = coverage.ConvertToImage();
    wxImage out(width, height);
    out.InitAlpha();
    const wxColour text = kCaptionText[appearance_], shadow = kCaptionShadow[appearance_];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int s = cover.GetRed(x, y), b = y > 0 ? cover.GetRed(x, y - 1) : 0;
            const G::CaptionPixel r = G::CaptionShadowPixel(s, b, text.Red(), shadow.Red());
            const G::CaptionPixel g = G::CaptionShadowPixel(s, b, text.Green(), shadow.Green());
            const G::CaptionPixel bl = G::CaptionShadowPixel(s, b, text.Blue(), shadow.Blue());
            // The formula gives colour over nothing (premultiplied); the toolkit reads it straight.
            auto straight = [&](int c) { return r.alpha ? std::min(255, c * 255 / r.alpha) : 0; };
            out.SetRGB(x, y, straight(r.channel), straight(g.channel), straight(bl.channel));
            out.SetAlpha(x, y, static_cast<unsigned char>(r.alpha));
        }
    captionBitmap_ = wxBitmap(out, 32);
}

void Preview::DrawCaptions(wxDC& dc) {
    if (!caption1Shown_ || displayMode_ != G::kFitZoom || !captionBitmap_.IsOk()) return;
    const wxRect f = G::FrameRect({pane1_, pane2_, toggle_}, viewMode_, orientation_);
    if (f.IsEmpty()) return;
    const wxSize c = GetClientSize();
    const wxPoint under(f.GetRight() + 1, f.GetBottom() + 1);
    if (G::FrameDecoration(c - f.GetSize(), false).paneFrame) {
        // On a tab of the frame, as wide as the captions (at most the frame) and as tall as
        // the room under the frame allows.
        constexpr int kEdge = 10, kPad = 6;
        const int room = c.y - under.y - kEdge;
        BuildCaptionBackground(std::min(captionBitmap_.GetWidth() + 2 * kPad, f.width), room);
        if (captionBackground_.IsOk()) {
            const wxPoint at(under.x + kEdge - captionBackground_.GetWidth(), under.y);
            dc.DrawBitmap(captionBackground_, at, false);
            wxDCClipper clip(dc, wxRect(at.x + kEdge, at.y, captionBackground_.GetWidth() - 2 * kEdge,
                                        captionBackground_.GetHeight() - kEdge));
            dc.DrawBitmap(captionBitmap_, under.x - kPad - captionBitmap_.GetWidth(), under.y, true);
            return;
        }
    }
    dc.DrawBitmap(captionBitmap_, under.x - captionBitmap_.GetWidth(), under.y, true);
}

void Preview::BuildCaptionBackground(int width, int height) {
    const wxSize size(std::max(width, 0), std::min(captionBitmap_.IsOk() ? captionBitmap_.GetHeight() : 0, height));
    if (size.x <= 0 || size.y <= 0) {
        captionBackground_ = wxBitmap();
        captionBackgroundKey_ = wxSize();
        return;
    }
    // Built again only when its size changed (or the captions or appearance did: they reset the key).
    if (captionBackground_.IsOk() && size == captionBackgroundKey_) return;
    captionBackgroundKey_ = size;
    const wxImage tab = PreviewArt::CaptionTab(appearance_, size, BackgroundColour());
    captionBackground_ = tab.IsOk() ? wxBitmap(tab, 24) : wxBitmap();
}

void Preview::SetWorking(bool working) {
    working_ = working;
    Refresh(false);
}

void Preview::SetProgress(double value, const wxString& text) {
    progress_ = value;
    workingText_ = text;
    Refresh(false);
}

void Preview::SetMessage(const wxString& message) {
    if (message == message_) return;
    message_ = message;
    SetLabel(message);
    Refresh(false);
}

// ---- Separator ----

PreviewSeparator* Preview::GetSeparator() const {
    return ownList_ ? dynamic_cast<PreviewSeparator*>(ownList_->GetFirst()) : nullptr;
}

void Preview::CreateSeparator() {
    const int w = pane1_.width, h = pane1_.height;
    const wxPoint start = viewMode_ == 6 ? wxPoint(w, h / 2) : wxPoint(w / 2, 0);
    const wxPoint end = viewMode_ == 6 ? wxPoint(0, h / 2) : wxPoint(w / 2, h);
    const int hw = separatorHandle_ ? SeparatorGeometry::kHandleWidth : -1;
    const int hh = separatorHandle_ ? SeparatorGeometry::kHandleHeight : -1;
    new PreviewSeparator(ownList_.get(), imageRect_, GetFont(), pane1_, GetClientSize(), start, end, false, hw, hh);
}

void Preview::UpdateSeparatorForMode() {
    PreviewSeparator* s = GetSeparator();
    if (!s || !separatorActive_) return;
    s->SetArea(pane1_, GetClientSize());
    const int w = pane1_.width, h = pane1_.height;
    if (viewMode_ == 6) s->SetLine(wxPoint(w, h / 2), wxPoint(0, h / 2));
    else if (viewMode_ == 7) s->SetLine(wxPoint(w / 2, 0), wxPoint(w / 2, h));
    s->SetFreeEnds(viewMode_ == 5);
}

// ---- Buffers and tiles ----

int Preview::RequestBuffer(PreviewBuffer* buffer) {
    if (!manager_ || !buffer) return 0;
    const int wait = manager_->Enqueue(buffer);
    manager_->ScheduleNext();
    return wait;
}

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
    const wxRect r = G::DisplayRect(imageRect, visibleRect_, scrollOffset_, {num_, den_}, displayMode_,
                                    displayFactor_);
    if (r.IsEmpty()) return;
    RefreshRect(wxRect(r.GetTopLeft() + pane1_.GetTopLeft(), r.GetSize()), false);
    if (G::PanesSideBySide(viewMode_)) RefreshRect(wxRect(r.GetTopLeft() + pane2_.GetTopLeft(), r.GetSize()), false);
}

wxRect Preview::ImageAreaRect() const {
    if (!G::PanesSideBySide(viewMode_)) return pane1_;
    wxRect r = pane1_;
    if (G::PanesLeftRight(viewMode_, orientation_)) r.width += kGap + pane2_.width;
    else r.height += kGap + pane2_.height;
    return r;
}

void Preview::RepaintImageArea() { RefreshRect(ImageAreaRect(), false); }

void Preview::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // Once the picture is complete, the area a slider move repaints is painted whole once,
    // so the toolkit sets up its buffers for that size now rather than on the first move.
    const wxRect area = ImageAreaRect();
    if (!imageOpen_ || painting_ || area.IsEmpty() || area == wholeAreaPainted_ || !IsShownOnScreen()) return;
    if (area != wholeAreaAsked_) {
        wholeAreaAsked_ = area;
        wholeAreaTries_ = 0;
        wholeAreaPending_ = false;
    }
    // A refresh that merged with another paints a larger box: asked again, a few times at most.
    if (wholeAreaPending_ || wholeAreaTries_ >= 3) return;
    if (manager_ && (manager_->IsBusy() || manager_->GetQueueLength() > 0)) return;
    for (const auto& t : tiles_)
        if (t->IsRendering()) return;
    ++wholeAreaTries_;
    wholeAreaPending_ = true;
    RefreshRect(area, false);
}

void Preview::UpdateVisibleTiles() {
    for (auto& t : tiles_) {
        if (!t->GetRect().Intersects(visibleRect_)) continue;
        t->UpdateOriginal();
        if (viewMode_ >= 1) t->UpdateFiltered();
    }
}

void Preview::InvalidateFilteredBuffers(bool repaint) {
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
    if (filterData_ && filterData_->GetId() != sourceScale_) {
        if (!forced && manager_) manager_->DeferDeleteFilterData(filterData_);
        else delete filterData_;
        filterData_ = nullptr;
    }
    if (!filterData_) filterData_ = filter_->CreateFilterData(sourceScale_);
}

void Preview::RebuildBuffers(bool full) {
    if (!imageOpen_) return;
    const int oldSourceScale = sourceScale_;
    sourceScale_ = std::max(1, filter_ ? filter_->GetBufferScale(den_) : den_);
    wxSize sourceBlock(sourceScale_ * 256, sourceScale_ * 256);
    if (filter_ && filter_->NeedsWholeImage()) sourceBlock = imageRect_.GetSize();
    wxSize tileBlock(std::min(den_ * 256, sourceBlock.x), std::min(den_ * 256, sourceBlock.y));
    int oldMaskScale = maskScale_;
    wxSize maskBlock;
    if (hasMask_) {
        maskScale_ = std::max(1, maskFilter_ ? maskFilter_->GetBufferScale(den_) : den_);
        maskBlock = wxSize(maskScale_ * 256, maskScale_ * 256);
        if (maskFilter_ && maskFilter_->NeedsWholeImage()) maskBlock = imageRect_.GetSize();
        tileBlock.x = std::min(tileBlock.x, maskBlock.x);
        tileBlock.y = std::min(tileBlock.y, maskBlock.y);
    }
    if (!full) {
        wxRect grown = visibleRect_;
        grown.Inflate(tileBlock.x, tileBlock.y);
        DeleteTilesOutside(grown.Intersect(imageRect_));
        DeleteBufferPair(filtered_, sources_, false);
        DeleteBufferPair(masks_, maskSources_, false);
    } else {
        DeleteAllTiles();
        const bool immediate = DeleteBufferPair(filtered_, sources_, true);
        if (hasMask_ && maskScale_ != oldMaskScale) DeleteBufferPair(masks_, maskSources_, true);
        UpdateFilterData(immediate);
    }
    CreateSourceBuffers(sourceBlock, sourceScale_ != den_);
    if (hasMask_) CreateMaskBuffers(maskBlock, maskScale_ != den_);
    CreateTiles(tileBlock);
    if (full && sourceScale_ == oldSourceScale) DeleteBufferPair(filtered_, sources_, false);
    if (full && hasMask_ && maskScale_ == oldMaskScale) DeleteBufferPair(masks_, maskSources_, false);
    UpdateVisibleTiles();
}

namespace {
struct BlockRange {
    int x0, y0, x1, y1;
};
BlockRange RangeOf(const wxRect& visible, const wxRect& image, wxSize block) {
    return {(visible.x - image.x) / block.x, (visible.y - image.y) / block.y,
            (visible.GetRight() - image.x) / block.x, (visible.GetBottom() - image.y) / block.y};
}
}  // namespace

void Preview::CreateSourceBuffers(wxSize block, bool scaleDiffers) {
    if (visibleRect_.IsEmpty() || block.x <= 0 || block.y <= 0) return;
    const BlockRange r = RangeOf(visibleRect_, imageRect_, block);
    const int across = r.x1 - r.x0 + 1, down = r.y1 - r.y0 + 1;
    std::vector<char> covered(static_cast<size_t>(across * down), 0);
    auto span = [&](int i, int size, int length) {
        return scaleDiffers ? G::PulledBackBlockSpan(i, size, den_, length) : G::BlockSpan(i, size, den_, length);
    };
    for (PreviewBuffer* b : filter_ ? filtered_ : sources_) {
        const wxRect br = b->GetRect();
        const int ix = (br.GetRight() - imageRect_.x) / block.x, iy = (br.GetBottom() - imageRect_.y) / block.y;
        if (ix < r.x0 || ix > r.x1 || iy < r.y0 || iy > r.y1) continue;
        const G::Span sx = span(ix, block.x, imageRect_.width), sy = span(iy, block.y, imageRect_.height);
        if (br.x - imageRect_.x <= sx.start && br.GetRight() - imageRect_.x >= sx.end &&
            br.y - imageRect_.y <= sy.start && br.GetBottom() - imageRect_.y >= sy.end)
            covered[static_cast<size_t>((iy - r.y0) * across + ix - r.x0)] = 1;
    }
    const int mode = record_->imageMode;
    for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix) {
            if (covered[static_cast<size_t>((iy - r.y0) * across + ix - r.x0)]) continue;
            const G::Span sx = span(ix, block.x, imageRect_.width), sy = span(iy, block.y, imageRect_.height);
            const wxRect rect(wxPoint(sx.start + imageRect_.x, sy.start + imageRect_.y),
                              wxPoint(sx.end + imageRect_.x, sy.end + imageRect_.y));
            if (filter_) {
                wxRect sourceRect;
                filter_->GetSourceRect(sourceRect, rect, sourceScale_);
                auto* source = new PreviewBufferPS(sourceRect, sourceScale_, filter_->GetKind(), mode, record_, true);
                if (!filter_->IsPixelTypeSupported(mode)) source->SetConvertedMode(filter_->GetPixelType(), converter_);
                FillFromDonor(source);
                sources_.push_back(source);
                PreviewBuffer* out =
                    filter_->CreateFilteredBuffer(rect, sourceScale_, mode, sourceRect, source, filterData_, converter_);
                if (converter_) source->SetDisplayConverter(converter_);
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
    sourceKey_ = ImageBufferSet::KeyOf(record_);
}

// A new source whose pixels an old one holds is filled from it now, while the old one is
// still there; any other is fetched when it is first needed.
void Preview::FillFromDonor(PreviewBufferPS* source) {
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
    if (visibleRect_.IsEmpty() || block.x <= 0 || block.y <= 0) return;
    const BlockRange r = RangeOf(visibleRect_, imageRect_, block);
    auto span = [&](int i, int size, int length) {
        return scaleDiffers ? G::PulledBackBlockSpan(i, size, den_, length) : G::BlockSpan(i, size, den_, length);
    };
    for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix) {
            const G::Span sx = span(ix, block.x, imageRect_.width), sy = span(iy, block.y, imageRect_.height);
            const wxRect rect(wxPoint(sx.start + imageRect_.x, sy.start + imageRect_.y),
                              wxPoint(sx.end + imageRect_.x, sy.end + imageRect_.y));
            if (FindBuffer(masks_, rect)) continue;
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
    for (PreviewBuffer* b : list)
        if (b->GetRect().Contains(rect.GetTopLeft()) && b->GetRect().Contains(rect.GetBottomRight())) return b;
    return nullptr;
}

void Preview::CreateTiles(wxSize block) {
    if (visibleRect_.IsEmpty() || block.x <= 0 || block.y <= 0) return;
    tilesBusy_ = true;
    const BlockRange r = RangeOf(visibleRect_, imageRect_, block);
    for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix) {
            const G::Span bx = G::BlockSpan(ix, block.x, den_, imageRect_.width);
            const G::Span by = G::BlockSpan(iy, block.y, den_, imageRect_.height);
            const int nx = G::TilesPerBlock(bx.end - bx.start + 1, num_, block.x);
            const int ny = G::TilesPerBlock(by.end - by.start + 1, num_, block.y);
            for (int ky = 0; ky < ny; ++ky)
                for (int kx = 0; kx < nx; ++kx) {
                    const G::Span tx = G::TileSpan(bx, kx, nx), ty = G::TileSpan(by, ky, ny);
                    const wxRect rect(wxPoint(tx.start + imageRect_.x, ty.start + imageRect_.y),
                                      wxPoint(tx.end + imageRect_.x, ty.end + imageRect_.y));
                    if (!rect.Intersects(visibleRect_)) continue;
                    const bool exists = std::any_of(tiles_.begin(), tiles_.end(),
                                                    [&](const auto& t) { return t->GetRect() == rect; });
                    if (exists) continue;
                    PreviewBuffer* source = FindBuffer(sources_, rect);
                    PreviewBuffer* out = LinksFiltered() ? FindBuffer(filtered_, rect) : nullptr;
                    PreviewBuffer* mask = hasMask_ ? FindBuffer(masks_, rect) : nullptr;
                    tiles_.push_back(std::make_unique<PreviewTile>(this, rect, num_, den_, displayFactor_, source, out,
                                                                   mask, bufferSet_, bitmapConverter_.get(),
                                                                   channelView_, ++nextTileSerial_));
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
    const bool a = DeleteBuffers(first, all);
    const bool b = DeleteBuffers(second, all);
    return a && b;
}

void Preview::DeleteAllBuffers() {
    DeleteAllTiles();
    bool immediate = DeleteBufferPair(filtered_, sources_, true);
    immediate = DeleteBufferPair(masks_, maskSources_, true) && immediate;
    if (filterData_) {
        if (!immediate && manager_) manager_->DeferDeleteFilterData(filterData_);
        else delete filterData_;
        filterData_ = nullptr;
    }
}

bool Preview::GetPixelValues(const wxPoint& p, std::uint16_t values[4]) {
    if (!visibleRect_.Contains(p)) return false;
    for (auto& t : tiles_)
        if (t->GetRect().Contains(p)) return t->ReadSourcePixel(p, values);
    return false;
}

// ---- Overlay lists ----

void Preview::OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event, PreviewChildObject* child,
                       const wxRect&) {
    switch (event.GetCode()) {
        case PreviewChildEvent::kAdded:
            // A child made while the button is down (a duplicate) takes over the press.
            if (buttonHeld_ && leftDrag_ && !hovered_ && child) {
                hovered_ = child;
                const wxPoint press = pressPoint_ - (pressPane_ == 2 ? pane2_ : pane1_).GetTopLeft();
                const int mods = (pressAlt_ ? 1 : 0) | (pressShift_ ? 2 : 0);
                child->OnLeftDown(press, ViewFor(mods), this, active_ != nullptr);
            }
            break;
        case PreviewChildEvent::kRemoved:
            if (child && child == hovered_) {
                EndDrag();
                hovered_ = nullptr;
                UnsetToolTip();
            }
            if (child && child == active_) active_ = nullptr;
            break;
        case PreviewChildEvent::kSelected: active_ = child == hovered_ ? child : nullptr; break;
        default: break;
    }
    if (event.GetCode() != PreviewChildEvent::kRemoved && child && dynamic_cast<PreviewSeparator*>(child)) {
        Refresh(false);
        return;
    }
    // An object that tells where it draws repaints where it was and where it is now.
    const auto was = drawn_.find(child);
    if (event.GetCode() == PreviewChildEvent::kRemoved || was == drawn_.end() || G::PanesSideBySide(viewMode_)) {
        if (was != drawn_.end()) drawn_.erase(was);
        RepaintImageArea();
        return;
    }
    const wxRect now = child->GetDrawnRect(ViewFor(0));
    if (now.IsEmpty()) {
        RepaintImageArea();
        return;
    }
    wxRect dirty = was->second.Union(now);
    dirty.Inflate(2, 2);
    dirty.Offset(pane1_.GetTopLeft());
    RefreshRect(dirty.Intersect(pane1_), false);
}

PreviewViewInfo Preview::MakeViewInfo(const wxRect&) const {
    PreviewViewInfo v;
    v.imageRect = imageRect_;
    v.visibleRect = visibleRect_;
    v.offset = wxPoint(-scrollOffset_.x, -scrollOffset_.y);
    v.num = num_;
    v.den = den_;
    return v;
}

// ---- Painting ----

wxColour Preview::BackgroundColour() const { return kAppearanceBackground[appearance_]; }

void Preview::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (painting_) {
        // A paint inside a paint (a nested event loop): do it when this one is done.
        paintDropped_ = true;
        return;
    }
    painting_ = true;
    const wxRect box = GetUpdateRegion().GetBox();
    PaintInto(dc, box);
    // The buffers are sized by the update box: only a paint of exactly the area counts.
    wholeAreaPending_ = false;
    if (imageOpen_ && box == ImageAreaRect()) wholeAreaPainted_ = box;
    painting_ = false;
    if (paintDropped_) {
        paintDropped_ = false;
        CallAfter([this] { Refresh(false); });
    }
}

void Preview::PaintInto(wxDC& dc, const wxRect& box) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(BackgroundColour()));
    dc.DrawRectangle(box);
    if (!imageOpen_) {
        if (working_) DrawWorkingIndicator(dc, wxRect(GetClientSize()));
        else if (!message_.empty()) DrawMessage(dc, wxRect(GetClientSize()));
        return;
    }
    if (captions_) {
        DrawFrame(dc);
        DrawCaptions(dc);
    }
    if (separatorActive_ && viewMode_ == 8) DrawSeparatorOutside(dc);
    // Each pane is composed once per paint, over the part the update box needs.
    for (int pane = 0; pane < (G::PanesSideBySide(viewMode_) ? 2 : 1); ++pane) {
        const wxRect rect = pane == 0 ? pane1_ : pane2_;
        const wxRect part = rect.Intersect(box);
        if (part.IsEmpty() || rect.IsEmpty()) continue;
        // Only the part asked for is composed, in a bitmap of its size whose origin is the
        // part's top-left: a small repaint (a dragged control point) stays small.
        const wxRect local(part.GetTopLeft() - rect.GetTopLeft(), part.GetSize());
        wxBitmap& bitmap = paneBitmap_[pane];
        if (!bitmap.IsOk() || bitmap.GetWidth() < local.width || bitmap.GetHeight() < local.height)
            bitmap = wxBitmap(std::max(local.width, bitmap.IsOk() ? bitmap.GetWidth() : 0),
                              std::max(local.height, bitmap.IsOk() ? bitmap.GetHeight() : 0), 24);
        wxMemoryDC mem(bitmap);
        mem.SetDeviceOrigin(-local.x, -local.y);
        mem.SetClippingRegion(local);
        ComposePane(mem, rect, pane == 1);
        mem.DestroyClippingRegion();
        mem.SetDeviceOrigin(0, 0);
        dc.Blit(part.GetTopLeft(), part.GetSize(), &mem, wxPoint(0, 0));
    }
    if (separatorActive_) DrawSeparatorEnds(dc);
    if (viewMode_ == 4 && DrawGap(dc)) return;
    if (G::PanesSideBySide(viewMode_)) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(BackgroundColour()));
        if (G::PanesLeftRight(viewMode_, orientation_))
            dc.DrawRectangle(pane1_.GetRight() + 1, pane1_.y, kGap, pane1_.height);
        else
            dc.DrawRectangle(pane1_.x, pane1_.GetBottom() + 1, pane1_.width, kGap);
    }
}

void Preview::ComposePane(wxDC& dc, const wxRect& pane, bool second) {
    const wxRect local(0, 0, pane.width, pane.height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(hasMask_ ? checker_ : wxBrush(BackgroundColour()));
    dc.DrawRectangle(local);
    if (second) {
        DrawTiles(dc, true);
    } else if (separatorActive_) {
        DrawSeparatorView(dc);
    } else {
        // The hand dragging the image shows the unfiltered: it is there at once.
        const bool handDrag = leftDrag_ && !hovered_ && effectiveTool_ == 1;
        DrawTiles(dc, viewMode_ == 1 && !handDrag);
    }
    DrawZoomLabel(dc, pane.width);
    DrawOverlays(dc, local);
    if (!second && separatorActive_)
        if (PreviewSeparator* s = GetSeparator()) s->Draw(dc, local, MakeViewInfo(pane), false, false, true);
    DrawRubberBandAndMarker(dc, !second);
    if (working_) DrawWorkingIndicator(dc, local);
}

void Preview::DrawTiles(wxDC& dc, bool filtered) {
    if (tilesBusy_) return;
    const bool freeZoom = displayMode_ == G::kFreeZoom;
    for (auto& t : tiles_) {
        if (!t->GetRect().Intersects(visibleRect_)) continue;
        wxBitmap* b = freeZoom ? (filtered ? t->GetScaledFilteredBitmap() : t->GetScaledOriginalBitmap())
                               : (filtered ? t->GetFilteredBitmap() : t->GetOriginalBitmap());
        if (!b || !b->IsOk()) continue;
        const wxPoint at = G::ImageToPane(t->GetRect().GetTopLeft(), visibleRect_, scrollOffset_, {num_, den_},
                                          displayMode_, displayFactor_);
        dc.DrawBitmap(*b, at, true);
    }
}

void Preview::DrawSeparatorView(wxDC& dc) {
    PreviewSeparator* s = GetSeparator();
    if (!s || tilesBusy_) return;
    // Side 0 shows the effect, side 1 the unfiltered image.
    for (int side = 0; side < 2; ++side) {
        wxRegion region = s->GetRegion(side);
        if (region.IsEmpty()) continue;
        region.Offset(dc.LogicalToDeviceX(0), dc.LogicalToDeviceY(0));  // the pane may be drawn in part
        dc.SetDeviceClippingRegion(region);
        DrawTiles(dc, side == 0);
        dc.DestroyClippingRegion();
    }
}

void Preview::DrawOverlays(wxDC& dc, const wxRect& local) {
    const PreviewViewInfo view = MakeViewInfo(local);
    for (PreviewChildObjectList* list : watched_) {
        list->LockList();
        PreviewChildIterator it, end;
        list->Begin(it);
        list->End(end);
        for (; it != end; ++it)
            if ((*it)->IsVisible() && (*it)->IsInView(view)) {
                (*it)->Draw(dc, local, view, *it == active_, *it == hovered_, mouseInside_ || buttonHeld_);
                const wxRect r = (*it)->GetDrawnRect(view);
                if (!r.IsEmpty()) drawn_[*it] = r;
                else drawn_.erase(*it);
            }
        list->UnlockList();
    }
}

void Preview::DrawFrame(wxDC& dc) {
    const std::string set = "Preview." + std::to_string(appearance_) + ".frame.";
    if (!PreviewArt::Bitmap(set + "pane.0").IsOk()) return;
    constexpr int kEdge = 10;
    const wxSize c = GetClientSize();
    const wxRect f = G::FrameRect({pane1_, pane2_, toggle_}, viewMode_, orientation_);
    const G::FramePieces decoration = G::FrameDecoration(c - f.GetSize(), f.IsEmpty());
    // Where the client border may draw; everywhere for the pane frame.
    using Areas = std::vector<wxRect>;
    const Areas everywhere{wxRect(c)};
    const wxRect exclude = decoration.clipToFrame ? f : wxRect();
    auto border = [&](int horizontal, int vertical) { return G::ClientBorderArea(c, exclude, horizontal, vertical); };
    // An edge strip: ten one-pixel lines, each the colour of one pixel of its edge image.
    auto strip = [&](const std::string& name, const wxRect& r, bool rows, const Areas& areas) {
        const wxImage colours = PreviewArt::Bitmap(name).ConvertToImage();
        if (!colours.IsOk() || r.IsEmpty()) return;
        for (int i = 0; i < kEdge; ++i) {
            const int cx = rows ? 0 : i, cy = rows ? i : 0;
            if (cx >= colours.GetWidth() || cy >= colours.GetHeight()) break;
            dc.SetBrush(wxBrush(wxColour(colours.GetRed(cx, cy), colours.GetGreen(cx, cy), colours.GetBlue(cx, cy))));
            const wxRect line = rows ? wxRect(r.x, r.y + i, r.width, 1) : wxRect(r.x + i, r.y, 1, r.height);
            for (const wxRect& area : areas) {
                const wxRect part = line.Intersect(area);
                if (!part.IsEmpty()) dc.DrawRectangle(part);
            }
        }
    };
    // A corner piece, only its part inside the areas.
    auto piece = [&](const std::string& name, wxPoint at, const Areas& areas) {
        const wxBitmap bitmap = PreviewArt::Bitmap(name);
        if (!bitmap.IsOk()) return;
        const wxRect whole(at, bitmap.GetSize());
        for (const wxRect& area : areas) {
            const wxRect part = whole.Intersect(area);
            if (part == whole) dc.DrawBitmap(bitmap, at, false);
            else if (!part.IsEmpty())
                dc.DrawBitmap(bitmap.GetSubBitmap(wxRect(part.GetTopLeft() - at, part.GetSize())), part.GetTopLeft(),
                              false);
        }
    };
    dc.SetPen(*wxTRANSPARENT_PEN);
    // In a client under 20 pixels one way, opposite sides share it half and half.
    strip(set + "client.edge.0", wxRect(kEdge, 0, c.x - 2 * kEdge, kEdge), true, border(0, -1));
    strip(set + "client.edge.1", wxRect(c.x - kEdge, kEdge, kEdge, c.y - 2 * kEdge), false, border(1, 0));
    strip(set + "client.edge.2", wxRect(kEdge, c.y - kEdge, c.x - 2 * kEdge, kEdge), true, border(0, 1));
    strip(set + "client.edge.3", wxRect(0, kEdge, kEdge, c.y - 2 * kEdge), false, border(-1, 0));
    piece(set + "client.0", {0, 0}, border(-1, -1));
    piece(set + "client.1", {c.x - kEdge, 0}, border(1, -1));
    piece(set + "client.2", {c.x - kEdge, c.y - kEdge}, border(1, 1));
    piece(set + "client.3", {0, c.y - kEdge}, border(-1, 1));
    // The pane frame only where there is room for it on every side.
    if (!decoration.paneFrame) return;
    strip(set + "pane.edge.0", wxRect(f.x, f.y - kEdge, f.width, kEdge), true, everywhere);
    strip(set + "pane.edge.1", wxRect(f.GetRight() + 1, f.y, kEdge, f.height), false, everywhere);
    strip(set + "pane.edge.2", wxRect(f.x, f.GetBottom() + 1, f.width, kEdge), true, everywhere);
    strip(set + "pane.edge.3", wxRect(f.x - kEdge, f.y, kEdge, f.height), false, everywhere);
    piece(set + "pane.0", {f.x - kEdge, f.y - kEdge}, everywhere);
    piece(set + "pane.1", {f.GetRight() + 1, f.y - kEdge}, everywhere);
    piece(set + "pane.2", {f.GetRight() + 1, f.GetBottom() + 1}, everywhere);
    piece(set + "pane.3", {f.x - kEdge, f.GetBottom() + 1}, everywhere);
}

void Preview::DrawSeparatorOutside(wxDC& dc) {
    PreviewSeparator* s = GetSeparator();
    if (!s) return;
    // The line runs on from the pane's edges to the window's.
    const std::array<wxPoint, 2> ends = s->GetLineEnds();
    if (ends[0] != wxPoint(-1, -1) && ends[1] != wxPoint(-1, -1)) {
        dc.SetPen(*wxRED_PEN);
        dc.DrawLine(ends[0], ends[1]);
    }
    const wxPoint at = s->GetHandlePosition();
    if (at == wxPoint(-1, -1)) return;
    // On the top border the tab hangs down beside the line; on another border it stands out
    // of the window's side under the line, and is left out where it would run past the client.
    const bool top = s->Geometry().WindowCuts().entry == 0;
    const wxBitmap handle = PreviewArt::Bitmap("Preview." + std::to_string(appearance_) + ".separator.handle." +
                                               (top ? "top." : "side.") + (s->IsHighlighted() ? "1" : "0"));
    if (!handle.IsOk()) return;
    if (!top && !wxRect(GetClientSize()).Contains(wxRect(at, handle.GetSize()))) return;
    dc.DrawBitmap(handle, at, true);
}

void Preview::DrawSeparatorEnds(wxDC& dc) {
    PreviewSeparator* s = GetSeparator();
    if (!s) return;
    const wxPoint at = s->GetHandlePosition();
    if (at == wxPoint(-1, -1)) return;
    // Where the pane reaches the window's edge it hides the handle: the end image over the
    // picture shows where to click.
    const wxRect handle(at, wxSize(SeparatorGeometry::kHandleWidth, SeparatorGeometry::kHandleHeight));
    const std::string state = s->IsHighlighted() ? "1" : "0";
    if (handle.y <= pane1_.y && pane1_.y <= handle.GetBottom())
        dc.DrawBitmap(PreviewArt::Bitmap("Preview.separator.end.top." + state), at, true);
    if (handle.x <= pane1_.GetRight() && pane1_.GetRight() <= handle.GetRight())
        dc.DrawBitmap(PreviewArt::Bitmap("Preview.separator.end.side." + state), at, true);
}

bool Preview::DrawGap(wxDC& dc) {
    const std::string set = "Preview." + std::to_string(appearance_) + ".";
    const bool leftRight = G::PanesLeftRight(viewMode_, orientation_);
    const wxBitmap gradient = PreviewArt::Bitmap(set + (leftRight ? "gap.gradient.2" : "gap.gradient.3"));
    if (!gradient.IsOk()) return false;
    const wxImage colours = gradient.ConvertToImage();
    constexpr int kCap = 10;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (leftRight) {
        wxRect gap(pane1_.GetRight() + 1, pane1_.y, kGap, pane1_.height);
        if (gap.y > 0) {
            dc.DrawBitmap(PreviewArt::Bitmap(set + "gap.cap.2.top"), gap.x - kCap, gap.y - kCap, true);
            dc.DrawBitmap(PreviewArt::Bitmap(set + "gap.cap.2.bottom"), gap.x - kCap, gap.GetBottom() - kCap + 1, true);
            gap.Deflate(0, kCap);
        }
        for (int i = 0; i < gap.width && i < colours.GetWidth(); ++i) {
            dc.SetBrush(wxBrush(wxColour(colours.GetRed(i, 0), colours.GetGreen(i, 0), colours.GetBlue(i, 0))));
            dc.DrawRectangle(gap.x + i, gap.y, 1, gap.height);
        }
    } else {
        wxRect gap(pane1_.x, pane1_.GetBottom() + 1, pane1_.width, kGap);
        if (gap.x > 0) {
            dc.DrawBitmap(PreviewArt::Bitmap(set + "gap.cap.3.left"), gap.x - kCap, gap.y - kCap, true);
            dc.DrawBitmap(PreviewArt::Bitmap(set + "gap.cap.3.right"), gap.GetRight() - kCap + 1, gap.y - kCap, true);
            gap.Deflate(kCap, 0);
        }
        for (int j = 0; j < gap.height && j < colours.GetHeight(); ++j) {
            dc.SetBrush(wxBrush(wxColour(colours.GetRed(0, j), colours.GetGreen(0, j), colours.GetBlue(0, j))));
            dc.DrawRectangle(gap.x, gap.y + j, gap.width, 1);
        }
    }
    const wxBitmap toggle = PreviewArt::Bitmap(set + (toggleHovered_ ? "toggle.1" : "toggle.0"));
    if (toggle.IsOk()) dc.DrawBitmap(toggle, toggle_.GetTopLeft(), true);
    return true;
}

void Preview::DrawZoomLabel(wxDC& dc, int paneWidth) {
    const std::optional<int> percent = G::ZoomLabelPercent(displayMode_, {num_, den_}, displayFactor_, tool_);
    if (!percent) return;
    const wxString text = wxString::Format("%d%%", *percent);
    dc.SetFont(GetFont());
    const wxSize ts = dc.GetTextExtent(text);
    const wxBitmap cap = PreviewArt::Bitmap("Preview.zoomLabel.cap");
    const wxBitmap stretch = PreviewArt::Bitmap("Preview.zoomLabel.stretch");
    if (cap.IsOk() && stretch.IsOk()) {
        dc.DrawBitmap(cap, paneWidth - (cap.GetWidth() + 4 + ts.x), 0, true);
        for (int i = 1; i <= ts.x + 4; ++i) dc.DrawBitmap(stretch, paneWidth - i, 0, false);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(text, paneWidth - ts.x - 4, (cap.GetHeight() - ts.y) / 2);
        return;
    }
    // Before the pictures are painted (a window without skins): the same in plain shapes.
    const int capWidth = 18, height = 15;
    const int x = paneWidth - (capWidth + 4 + ts.x);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
    dc.DrawRectangle(x, 0, paneWidth - x, height);
    // The magnifier of the cap.
    dc.SetPen(wxPen(wxColour(220, 220, 220)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(x + 8, 6, 4);
    dc.DrawLine(x + 11, 9, x + 15, 13);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(text, paneWidth - ts.x - 4, (height - ts.y) / 2);
}

void Preview::DrawMessage(wxDC& dc, const wxRect& area) {
    dc.SetFont(FontHelper::MakeFont(14, true));
    // Wrapped at blanks to two thirds of the pane, a line a row, on the indicator's ground.
    const int wrap = std::max(120, area.width * 2 / 3);
    std::vector<wxString> lines(1);
    wxString word;
    const wxString text = message_ + " ";
    for (const wxUniChar c : text) {
        if (c != ' ' && c != '\n') {
            word += c;
            continue;
        }
        const wxString joined = lines.back().empty() ? word : lines.back() + " " + word;
        if (!lines.back().empty() && dc.GetTextExtent(joined).x > wrap) lines.push_back(word);
        else lines.back() = joined;
        word.clear();
        if (c == '\n') lines.emplace_back();
    }
    const int lineHeight = dc.GetCharHeight() + 2;
    int widest = 0;
    for (const wxString& l : lines) widest = std::max(widest, dc.GetTextExtent(l).x);
    const wxSize size(widest + 30, lineHeight * int(lines.size()) + 16);
    const wxPoint at(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(30, 30, 30)));
    dc.DrawRoundedRectangle(wxRect(at, size), 6);
    dc.SetTextForeground(wxColour(233, 233, 233));
    for (size_t i = 0; i < lines.size(); ++i)
        dc.DrawText(lines[i], at.x + (size.x - dc.GetTextExtent(lines[i]).x) / 2, at.y + 8 + int(i) * lineHeight);
}

void Preview::DrawWorkingIndicator(wxDC& dc, const wxRect& area) {
    const bool custom = !workingText_.empty();
    const wxString text = custom ? workingText_ : Translate("@CommonCtrl.Preview.WorkingIndicator.Label");
    dc.SetFont(FontHelper::MakeFont(custom ? 14 : 18, true));
    const wxSize ts = dc.GetTextExtent(text);
    const wxSize size(ts.x + 30, ts.y + 16);
    const wxPoint at(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(30, 30, 30)));
    dc.DrawRoundedRectangle(wxRect(at, size), 6);
    const std::optional<int> line = G::ProgressLineLength(size.x, progress_);
    dc.SetTextForeground(wxColour(233, 233, 233));
    dc.DrawText(text, at.x + (size.x - ts.x) / 2, at.y + (size.y - ts.y) / 2 - (line ? 2 : 0));
    if (line) {
        dc.SetPen(wxPen(wxColour(255, 168, 29)));
        const int y = at.y + size.y - 6;
        dc.DrawLine(at.x + 10, y, at.x + 10 + *line, y);
    }
}
