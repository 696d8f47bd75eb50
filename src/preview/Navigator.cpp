/*
 * Keeps an inner preview in step with a main one, in one of two modes. In navigator mode the main
 * preview reports its visible part, which moves the frame; a frame moved by the user comes back
 * through OnUpdate and scrolls the main preview, and updating_ keeps the two from chasing each
 * other. In loupe mode there is no frame, and the points passed to FollowPoint either scroll the
 * inner preview or just mark it. SetMainPreview makes the connection and has to be called again
 * when the image changes, so that the frame is rebuilt.
 */
#include "preview/Navigator.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "controls/IconicButton.h"
#include "controls/Localization.h"
#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewChildNavigatorRect.h"
#include "preview/PreviewTools.h"

namespace G = PreviewGeometry;

namespace {
const char* const kLock = "@CommonCtrl.Loupe.LockLoupe";
const char* const kUnlock = "@CommonCtrl.Loupe.UnlockLoupe";
}  // namespace

Navigator::Navigator(wxWindow* parent, wxWindowID id, wxWindowID previewId, const wxPoint& pos, const wxSize& size,
                     HostFilterRecord* record, ColourConverter* converter, FilterObjectPreview* filter,
                     ImageBufferSet* bufferSet, FilterThreadManager* manager, const wxString& name,
                     wxEvtHandler* sink, wxObjectEventFunction clickHandler, ControlIdNames* names, bool effectView)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE, name), effectView_(effectView) {
    list_ = std::make_unique<PreviewChildObjectList>(0, wxString());
    list_->AddListener(this);
    // The array may be local, because Preview copies the list pointers in its constructor.
    PreviewChildObjectList* lists[1] = {list_.get()};
    preview_ = new Preview(this, previewId, 0, 0, effectView ? 1 : 0, record, converter, filter, nullptr, bufferSet,
                           manager, lists, 1, wxDefaultPosition, wxDefaultSize, false, 1, false, -1, nullptr);
    preview_->SetTool(PreviewTools::kNone);
    loupeCentre_ = ImageCentre();
    CentreLoupe(loupeCentre_);

    pin_ =
        new IconicButton(this, wxWindow::NewControlId(), PreviewArt::Bitmap(pictures::Navigator::pin0),
                         PreviewArt::Bitmap(pictures::Navigator::pin1), PreviewArt::Bitmap(pictures::Navigator::pin2),
                         PreviewArt::Bitmap(pictures::Navigator::pin3), Translate(kLock));
    if (names) (*names)[pin_->GetId()] = name + ".Pin";
    if (sink && clickHandler) Connect(pin_->GetId(), wxEVT_BUTTON, clickHandler, nullptr, sink);
    pin_->Show(loupe_);
    pin_->SetToggle(true);
    rectColour_ = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(preview_, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(pin_, 0, wxALL, 2);
    column->Add(row);
    SetSizer(column);
    if (size != wxDefaultSize) SetMinSize(size);
}

Navigator::~Navigator() {
    // The main preview may have been given another navigator meanwhile; that one must stay
    // attached.
    if (main_ && main_->GetNavigator() == this) main_->ClearNavigator();
    list_->RemoveListener(this);
    // The navigator's own preview watches the list: it goes first, or it would leave a
    // list already freed.
    DestroyChildren();
    rect_ = nullptr;
    list_.reset();  // deletes the rectangle
}

wxPoint Navigator::ImageCentre() const {
    // The centre of the image rect: x + width / 2 (not (x + width) / 2, which is the centre only
    // for an image at the origin).
    const wxRect r = preview_ ? preview_->GetImageRect() : wxRect();
    // For an image at x = 100 that is 50 wide this gives 125. Without a preview the rect is empty
    // and the result is (0, 0).
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

void Navigator::DeleteRect() {
    delete rect_;
    rect_ = nullptr;
}

void Navigator::NewRect() {
    DeleteRect();
    if (!main_) return;
    const wxRect visible = main_->GetVisibleRect();
    rect_ = new PreviewChildNavigatorRect(list_.get(), visible, GetFont(), visible, preview_->GetVisibleRect(),
                                          rectColour_);
}

// Passing the current preview again is valid and rebuilds the frame, which OpenImage and
// CloseImage rely on.
void Navigator::SetMainPreview(Preview* preview) {
    DeleteRect();
    main_ = preview;
    if (main_ && !loupe_) NewRect();
}

void Navigator::SetLoupeMode(bool loupe, bool force) {
    if (loupe == loupe_ && !force) return;
    loupe_ = loupe;
    pin_->Show(loupe_);
    Layout();
    if (loupe_) {
        preview_->SetZoom(1, 1, 1.0);
        preview_->SetViewMode(effectView_ ? G::kViewFiltered : G::kViewSplitDown);
        preview_->SetDisplayMode(G::kFixedZoom);
        DeleteRect();
        // A following loupe starts again at the image centre, while a pinned one keeps the place
        // it was put.
        if (following_) loupeCentre_ = ImageCentre();
        CentreLoupe(loupeCentre_);
        // Called with the current value to bring the button and its tooltip into line and to drop
        // the armed state.
        SetFollow(following_);
    } else {
        preview_->SetViewMode(effectView_ ? G::kViewFiltered : G::kViewUnfiltered);
        // The display mode goes first, because setting it recomputes the available room that the
        // 0/0 zoom is then fitted to.
        preview_->SetDisplayMode(G::kFitZoom);
        preview_->SetZoom(0, 0, 1.0);
        if (main_) NewRect();
    }
    preview_->UpdateToolCursor(0);
}

void Navigator::UpdateViewMode() {
    if (loupe_) preview_->SetViewMode(effectView_ ? G::kViewFiltered : G::kViewSplitDown);
    else preview_->SetViewMode(effectView_ ? G::kViewFiltered : G::kViewUnfiltered);
    // Drops the custom tool that SetLoupeCursors may have set, as the view mode above replaces the
    // one it chose.
    preview_->SetTool(PreviewTools::kNone);
}

void Navigator::SetLoupeCursors(const wxString& name, const wxImage& image1, const wxImage& image2, int hotX1,
                                int hotY1, int hotX2, int hotY2) {
    if (!loupe_) return;
    preview_->SetViewMode(effectView_ ? G::kViewFiltered : G::kViewUnfiltered);
    preview_->SetCustomTool(name, image1, image2, hotX1, hotY1, hotX2, hotY2);
}

void Navigator::SetModifierKeys(int bits) { preview_->UpdateToolCursor(bits); }

void Navigator::OnMainViewChanged(Preview* preview, const wxRect& visible) {
    // Reports arrive from the main preview's LayoutPanes, so at scrolls, zooms and resizes alike;
    // without a frame there is nothing to move.
    if (preview != main_ || loupe_ || !rect_) return;
    updating_ = true;
    rect_->SetVisibleRect(visible);
    updating_ = false;
}

void Navigator::MainPreviewGone(Preview* preview) {
    if (preview == main_) SetMainPreview(nullptr);
}

// Scrolls the inner preview to the point. A point equal to the current marker has no effect.
void Navigator::CentreLoupe(wxPoint point) { preview_->SetMarker(point, true); }

void Navigator::FollowPoint(Preview* preview, wxPoint point) {
    if (preview != main_ || !loupe_) return;
    if (following_) {
        // While following, the centre moves with the point. Once pinned, loupeCentre_ keeps its
        // value and the marker moves over a picture that stands still.
        loupeCentre_ = point;
        CentreLoupe(point);
    } else {
        preview_->SetMarker(point, false);
    }
}

void Navigator::SetFollow(bool follow) {
    if (!loupe_) return;
    // The button is down when the loupe does not follow, and the tooltip names what a click would
    // do: lock while following, unlock otherwise.
    pin_->SetValue(!follow);
    pin_->SetToolTip(Translate(follow ? kLock : kUnlock));
    following_ = follow;
    armed_ = false;
}

void Navigator::PinByClick() {
    if (!loupe_) return;
    // Armed means that the button is down but following_ is still true, so the loupe tracks the
    // mouse until the click that places it. IsPinned stays false until SetFollow(false) ends this
    // state.
    following_ = true;
    pin_->SetValue(true);
    pin_->SetToolTip(Translate(kUnlock));
    armed_ = true;
}

void Navigator::InvalidateFiltered() { preview_->InvalidateFilteredBuffers(true); }

void Navigator::SetFilterObject(FilterObjectPreview* filter, ImageBufferSet* bufferSet, bool sameImage) {
    preview_->SetFilterObject(filter, bufferSet, sameImage);
}

void Navigator::OpenImage() {
    preview_->OpenImage();
    SetMainPreview(main_);
    Refresh();
}

void Navigator::CloseImage() {
    preview_->CloseImage();
    SetMainPreview(main_);
    Refresh();
}

bool Navigator::AcceptsFocusFromKeyboard() const { return preview_ && preview_->AcceptsFocusFromKeyboard(); }

void Navigator::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxPanel::DoSetSize(x, y, width, height, sizeFlags);
    if (loupe_ || !preview_) return;
    // The inner preview must have its new size before the fit zoom is worked out, and the frame
    // needs the visible rect that results from that zoom.
    Layout();
    preview_->SetZoom(0, 0, 1.0);
    if (rect_) rect_->SetImageRect(preview_->GetVisibleRect());
}

// Scrolling the main preview makes it report its new view, so the frame ends up on the part that
// was really reached, even if that differs from where it was dropped.
void Navigator::OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event, PreviewChildObject* child,
                         const wxRect&) {
    // The navigator's own moves of the frame (following the main view) never scroll it back.
    if (event.GetCode() == PreviewChildEvent::kChanged && !updating_ && child && child == rect_ && main_)
        main_->ScrollToRect(rect_->GetRect());
}
