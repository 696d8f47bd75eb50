#include "dialogs/SkinnedWindow.h"

#include <dlfcn.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "controls/FontHelper.h"
#include "controls/KeyboardFocus.h"
#include "controls/MouseEvents.h"
#include "controls/SkinArt.h"
#include "controls/TextBitmap.h"
#include "dialogs/WindowGeometry.h"

#include <algorithm>

// Only for the types of the calls looked up at run time below; last, for its macros.
#include <X11/Xlib.h>

namespace {

WindowSkin MakeSkin(bool dialog) {
    namespace frame = pictures::FrameBase;
    namespace box = pictures::DialogBase;
    WindowSkin skin;
    skin.titleLeft = SkinArt::Bitmap(dialog ? box::titleLeft : frame::titleLeft);
    skin.titleRight = SkinArt::Bitmap(dialog ? box::titleRight : frame::titleRight);
    skin.title = SkinArt::Image(dialog ? box::title : frame::title);
    skin.bottom = SkinArt::Image(dialog ? box::bottom : frame::bottom);
    skin.leftStrip = SkinArt::Image(pictures::FrameBase::leftStrip);
    skin.rightStrip = SkinArt::Image(pictures::FrameBase::rightStrip);
    skin.bottomLeft = SkinArt::Bitmap(pictures::FrameBase::bottomLeft);
    skin.bottomRight = SkinArt::Bitmap(pictures::FrameBase::bottomRight);
    skin.maskLeft = SkinArt::Image(pictures::FrameBase::maskLeft);
    skin.maskRight = SkinArt::Image(pictures::FrameBase::maskRight);
    return skin;
}

// The inside (black) pixels of a mask, as one-pixel-high runs.
void AddMask(wxRegion& region, const wxImage& mask, int dx) {
    for (int y = 0; y < mask.GetHeight(); ++y) {
        int start = -1;
        for (int x = 0; x <= mask.GetWidth(); ++x) {
            const bool inside = x < mask.GetWidth() && mask.GetRed(x, y) < 128;
            if (inside && start < 0) start = x;
            if (!inside && start >= 0) {
                region.Union(dx + start, y, x - start, 1);
                start = -1;
            }
        }
    }
}

void FillRow(wxDC& dc, const wxImage& image, int px, int py, const wxRect& rect) {
    dc.SetBrush(wxBrush(wxColour(image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py))));
    dc.DrawRectangle(rect);
}

}  // namespace

const WindowSkin& WindowSkin::Large() {
    static const WindowSkin skin = MakeSkin(false);
    return skin;
}

const WindowSkin& WindowSkin::Dialog() {
    static const WindowSkin skin = MakeSkin(true);
    return skin;
}

namespace window_chrome {

wxRegion Shape(const WindowSkin& skin, int w, int h) {
    const int mw = skin.maskLeft.GetWidth(), mh = skin.maskLeft.GetHeight();
    wxRegion region;
    AddMask(region, skin.maskLeft, 0);
    if (w - 2 * mw > 0) region.Union(mw, 0, w - 2 * mw, mh);
    AddMask(region, skin.maskRight, w - mw);
    if (h - mh > 0) region.Union(0, mh, w, h - mh);
    region.Subtract(wxRect(0, h - 2, 2, 2));
    region.Subtract(wxRect(w - 2, h - 2, 2, 2));
    region.Union(1, h - 2, 1, 1);
    region.Union(w - 2, h - 2, 1, 1);
    return region;
}

std::vector<wxRect> ResizeRefresh(const WindowSkin& skin, const wxSize& old, int width, int height) {
    const bool changed = (width >= 0 && width != old.x) || (height >= 0 && height != old.y);
    if (!changed) return {};
    const int w = width >= 0 ? width : old.x, h = height >= 0 ? height : old.y;
    const int rc = skin.titleRight.GetWidth(), tch = skin.titleRight.GetHeight();
    const int rs = skin.RightWidth(), bs = skin.BottomHeight();
    std::vector<wxRect> rects;
    if (w > old.x) {
        rects.emplace_back(old.x - rc, 0, rc, tch);
        rects.emplace_back(old.x - rs, tch, rs, h - tch);
    } else if (w < old.x) {
        rects.emplace_back(w - rs, 0, rs, h);
    }
    if (h > old.y)
        rects.emplace_back(0, old.y - bs, w, bs);
    else
        rects.emplace_back(0, h - bs, w, bs);
    return rects;
}

wxRect ContentRect(const WindowSkin& skin, const wxSize& size) {
    return wxRect(skin.LeftWidth(), skin.TitleHeight(), size.x - skin.LeftWidth() - skin.RightWidth(),
                  size.y - skin.TitleHeight() - skin.BottomHeight());
}

void Paint(wxDC& dc, const WindowSkin& skin, const wxSize& size, const wxBitmap& title, const wxBitmap& icon,
           bool maskedCorners) {
    const int w = size.x, h = size.y, th = skin.TitleHeight();
    const int lc = skin.titleLeft.GetWidth(), rc = skin.titleRight.GetWidth();
    const int ls = skin.LeftWidth(), rs = skin.RightWidth(), bs = skin.BottomHeight();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawBitmap(skin.titleLeft, 0, 0, maskedCorners);
    for (int i = 0; i < th; ++i) FillRow(dc, skin.title, 0, i, wxRect(lc, i, w - lc - rc, 1));
    dc.DrawBitmap(skin.titleRight, w - rc, 0, maskedCorners);
    if (title.IsOk())
        dc.DrawBitmap(title, 21, 8, true);
    else if (icon.IsOk())
        dc.DrawBitmap(icon, lc, (th - icon.GetHeight()) / 2, true);
    for (int k = 0; k < ls; ++k) FillRow(dc, skin.leftStrip, k, 0, wxRect(k, th, 1, h - th - bs));
    for (int k = 0; k < rs; ++k) FillRow(dc, skin.rightStrip, k, 0, wxRect(w - rs + k, th, 1, h - th - bs));
    dc.DrawBitmap(skin.bottomLeft, 0, h - 3, maskedCorners);
    for (int m = 0; m < bs; ++m) FillRow(dc, skin.bottom, 0, m, wxRect(ls, h - bs + m, w - ls - rs, 1));
    dc.DrawBitmap(skin.bottomRight, w - 3, h - 3, maskedCorners);
}

wxSizer* WrapContent(const WindowSkin& skin, wxSizer* content) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(0, skin.TitleHeight(), 1);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(skin.LeftWidth(), 0, 0, wxEXPAND);
    middle->Add(content, 1, wxEXPAND);
    middle->Add(skin.RightWidth(), 0, 0, wxEXPAND);
    outer->Add(titleRow, 0, wxEXPAND);
    outer->Add(middle, 1, wxEXPAND);
    outer->Add(0, skin.BottomHeight(), 0, wxEXPAND);
    return outer;
}

wxFont WindowFont() { return FontHelper::MakeFont(11, false, "Arial"); }

bool BeginCompositorMove(wxWindow* window, const wxPoint& screenPoint) {
    if (wxGetDisplayInfo().type != wxDisplayWayland || !window->GetHandle()) return false;
    // GTK is loaded with the toolkit; looked up at run time so that no GTK header is needed.
    using MoveDrag = void (*)(void*, int, int, int, unsigned);
    static const auto beginMoveDrag = reinterpret_cast<MoveDrag>(dlsym(RTLD_DEFAULT, "gtk_window_begin_move_drag"));
    if (!beginMoveDrag) return false;
    beginMoveDrag(window->GetHandle(), 1, screenPoint.x, screenPoint.y, 0);
    return true;
}

namespace {

// A shown window's GDK window with its X display and id, through GDK's own calls looked up at
// run time (this library links neither GDK nor X11); none where one of them is missing.
struct XWindowOf {
    void* gdk = nullptr;
    void* display = nullptr;
    unsigned long id = 0;
};

std::optional<XWindowOf> XWindowFor(const wxWindow* window) {
    if (wxGetDisplayInfo().type != wxDisplayX11 || !window->GetHandle()) return std::nullopt;
    struct Calls {
        void* (*widgetWindow)(void*);        // gtk_widget_get_window
        void* (*displayOf)(void*);           // gdk_window_get_display
        void* (*xDisplay)(void*);            // gdk_x11_display_get_xdisplay
        unsigned long (*xid)(void*);         // gdk_x11_window_get_xid
    };
    static const Calls calls{
        reinterpret_cast<decltype(Calls::widgetWindow)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window")),
        reinterpret_cast<decltype(Calls::displayOf)>(dlsym(RTLD_DEFAULT, "gdk_window_get_display")),
        reinterpret_cast<decltype(Calls::xDisplay)>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_xdisplay")),
        reinterpret_cast<decltype(Calls::xid)>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid")),
    };
    if (!calls.widgetWindow || !calls.displayOf || !calls.xDisplay || !calls.xid) return std::nullopt;
    void* gdk = calls.widgetWindow(window->GetHandle());
    void* display = gdk ? calls.xDisplay(calls.displayOf(gdk)) : nullptr;
    if (!display) return std::nullopt;
    return XWindowOf{gdk, display, calls.xid(gdk)};
}

}  // namespace

bool EnlargedOnServer(const wxWindow* window) {
    struct Calls {
        unsigned long (*atom)(void*, const char*, int);  // XInternAtom
        int (*property)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                        unsigned long*, unsigned long*, unsigned char**);  // XGetWindowProperty
        int (*release)(void*);                         // XFree
    };
    static const Calls calls{
        reinterpret_cast<decltype(Calls::atom)>(dlsym(RTLD_DEFAULT, "XInternAtom")),
        reinterpret_cast<decltype(Calls::property)>(dlsym(RTLD_DEFAULT, "XGetWindowProperty")),
        reinterpret_cast<decltype(Calls::release)>(dlsym(RTLD_DEFAULT, "XFree")),
    };
    const std::optional<XWindowOf> x = XWindowFor(window);
    if (!x || !calls.atom || !calls.property || !calls.release) return false;
    void* display = x->display;
    constexpr unsigned long kAtomType = 4;  // XA_ATOM
    const unsigned long state = calls.atom(display, "_NET_WM_STATE", 0);
    const unsigned long fullScreen = calls.atom(display, "_NET_WM_STATE_FULLSCREEN", 0);
    const unsigned long tall = calls.atom(display, "_NET_WM_STATE_MAXIMIZED_VERT", 0);
    const unsigned long wide = calls.atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", 0);
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    if (calls.property(display, x->id, state, 0, 64, 0, kAtomType, &type, &format, &count, &after,
                       &data) != 0 ||
        !data)
        return false;
    bool isFull = false, isTall = false, isWide = false;
    if (format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            isFull = isFull || atoms[i] == fullScreen;
            isTall = isTall || atoms[i] == tall;
            isWide = isWide || atoms[i] == wide;
        }
    }
    calls.release(data);
    return isFull || (isTall && isWide);
}

bool TellLeastSizeAlone(wxWindow* window, const wxSize& least) {
    if (!window->GetHandle()) return false;
    // GdkGeometry, whose layout GTK 3 keeps; looked up at run time so that no GTK header is needed.
    struct Geometry {
        int minWidth, minHeight, maxWidth, maxHeight, baseWidth, baseHeight, widthStep, heightStep;
        double minAspect, maxAspect;
        int gravity;
    };
    using SetHints = void (*)(void*, void*, const Geometry*, unsigned);  // gtk_window_set_geometry_hints
    static const auto setHints = reinterpret_cast<SetHints>(dlsym(RTLD_DEFAULT, "gtk_window_set_geometry_hints"));
    if (!setHints) return false;
    Geometry geometry{};
    geometry.minWidth = std::max(1, least.x);
    geometry.minHeight = std::max(1, least.y);
    constexpr unsigned kMinSize = 1u << 1;  // GDK_HINT_MIN_SIZE
    setHints(window->GetHandle(), nullptr, &geometry, kMinSize);
    return true;
}

namespace {

// The outer top-left corner of the window whose GDK window is `gdk`: the window manager's
// frame, where it has one.
std::optional<wxPoint> RootOrigin(void* gdk) {
    using Call = void (*)(void*, int*, int*);  // gdk_window_get_root_origin
    static const auto rootOrigin = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gdk_window_get_root_origin"));
    if (!rootOrigin) return std::nullopt;
    int x = 0, y = 0;
    rootOrigin(gdk, &x, &y);
    return wxPoint(x, y);
}

}  // namespace

std::optional<wxPoint> PlacedOnServer(const wxWindow* window) {
    if (!window->IsShownOnScreen()) return std::nullopt;
    const std::optional<XWindowOf> x = XWindowFor(window);
    return x ? RootOrigin(x->gdk) : std::nullopt;
}

std::optional<ServerPlace> ShownOnServer(const wxWindow* window) {
    using Origin = int (*)(void*, int*, int*);                           // gdk_window_get_origin
    using Attributes = Status (*)(Display*, Window, XWindowAttributes*);  // XGetWindowAttributes
    static const auto origin = reinterpret_cast<Origin>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    static const auto attributesOf = reinterpret_cast<Attributes>(dlsym(RTLD_DEFAULT, "XGetWindowAttributes"));
    const std::optional<XWindowOf> x = XWindowFor(window);
    if (!x || !origin || !attributesOf) return std::nullopt;
    // Viewable: the window and the frame around it are mapped. Before that the frame may stand
    // anywhere (where it was made, at the screen's top left corner, as openbox makes it).
    XWindowAttributes attributes{};
    if (!attributesOf(static_cast<Display*>(x->display), Window(x->id), &attributes) ||
        attributes.map_state != IsViewable)
        return std::nullopt;
    const std::optional<wxPoint> outer = RootOrigin(x->gdk);
    if (!outer) return std::nullopt;
    ServerPlace place{*outer, {}};
    origin(x->gdk, &place.surface.x, &place.surface.y);
    return place;
}

}  // namespace window_chrome

// ---- SkinnedTopLevel --------------------------------------------------------------------

template <class Base>
void SkinnedTopLevel<Base>::InitChrome(const WindowSkin& windowSkin, const wxBitmap& iconBitmap) {
    skin = &windowSkin;
    icon = iconBitmap;
    this->SetShape(window_chrome::Shape(*skin, this->GetSize().x, this->GetSize().y));
    shapedSize = this->GetSize();
    placement = geometry::KeptRect(this->GetRect());
    controls::BindMouseEvents(this, &SkinnedTopLevel::OnMouse, this);
    this->Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        event.Skip();
        OnMovedOrResized();
    });
    this->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // The window manager's resize (its maximise, its keys, Alt+drag) reaches the window as
        // this event alone: the shape and the frame follow the size as after the window's own.
        Reshape(this->GetSize());
        OnMovedOrResized();
    });
    this->Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent& event) {
        event.Skip();
        OnMaximisedOrFullScreen();
    });
    this->Bind(wxEVT_FULLSCREEN, [this](wxFullScreenEvent& event) {
        event.Skip();
        OnMaximisedOrFullScreen();
    });
    this->Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        event.Skip();
        // Minimised, the window may be moved (a pager, xdotool) or taken off the screen, and
        // shows again where that left it: its place is asked of the server as it shows.
        if (event.IsIconized()) minimised = true;
        placeUnchecked = true;
        CheckPlaceLater();
    });
    this->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging = false; });
    this->Bind(wxEVT_MOUSE_CAPTURE_CHANGED, [this](wxMouseCaptureChangedEvent&) { dragging = false; });
    this->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) placeUnchecked = true;
    });
    this->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    this->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        // The window manager's showing the window paints it: where it was not placed yet as a
        // round of notices ended, it is now.
        if (placeUnchecked) CheckPlaceLater();
        OnPaint(event);
    });
    // Tab and Shift+Tab go from control to control of the window (see KeyboardFocus.h).
    this->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown()) {
            event.Skip();
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        controls::MoveKeyboardFocus(focus && wxGetTopLevelParent(focus) == this ? focus : this, !event.ShiftDown());
    });
}

template <class Base>
void SkinnedTopLevel<Base>::SetContentSizer(wxSizer* content) {
    this->SetSizer(window_chrome::WrapContent(*skin, content), true);
}

template <class Base>
void SkinnedTopLevel<Base>::DrawContent(wxDC&, const wxRect&) {}

template <class Base>
void SkinnedTopLevel<Base>::SaveGeometry(wxConfigBase& config, const wxString& prefix) {
    // A close may come before the round of events of the last move from outside has ended.
    placement.Settle(State(true), window_chrome::PlacedOnServer(this));
    geometry::Write(config, prefix, placement.Kept(), geometry::Measure().primary);
}

template <class Base>
geometry::Shown SkinnedTopLevel<Base>::State(bool askServer) const {
    if (this->IsIconized()) return geometry::Shown::Minimised;
    if (this->IsMaximized() || this->IsFullScreen()) return geometry::Shown::Enlarged;
    if (askServer && window_chrome::EnlargedOnServer(this)) return geometry::Shown::Enlarged;
    return geometry::Shown::Normal;
}

// A move or resize by the window manager reaches the window as these events only, often a move
// and a size for one change, and before or after the state that comes with it: the rectangle
// is taken once the toolkit has handled the events that came with it (geometry::KeptRect).
template <class Base>
void SkinnedTopLevel<Base>::OnMovedOrResized() {
    const bool first = placement.Moved(this->GetRect(), State(false));
    if (!first) return;
    this->CallAfter([this] {
        placement.RoundEnded(State(true));
        placeUnchecked = true;
        CheckPlace();
    });
}

// The toolkit learns where the window stands from the window manager's notices alone, and one
// may be read while the window manager is still placing the window (its frame not yet where it
// puts it), with none after it: the toolkit then keeps a place the window never had, and
// whatever is placed from it (a dialog beside the window, a popup) goes astray. So once a round
// of notices has ended, and as the window shows, the place is asked of the server, and where it
// differs the toolkit is told it as a notice would tell it, without moving the window.
template <class Base>
void SkinnedTopLevel<Base>::CheckPlace() {
    if (!placeUnchecked || !this->IsShownOnScreen()) return;
    if (wxGetDisplayInfo().type != wxDisplayX11) {
        placeUnchecked = false;  // nothing to ask
        return;
    }
    const std::optional<window_chrome::ServerPlace> shown = window_chrome::ShownOnServer(this);
    if (!shown) return;  // not placed yet: the paint as it shows asks again
    placeUnchecked = false;
    if (minimised) {
        // Shown again (the toolkit may hear of it a moment later, and asks again then): normal,
        // it stands where the server shows it; maximised or full screen, the state's rectangle
        // is none to keep.
        const geometry::Shown now = State(true);
        if (now != geometry::Shown::Minimised) minimised = false;
        if (now == geometry::Shown::Normal) placement.ShownAgain(wxRect(shown->outer, this->GetSize()));
    }
    const wxPoint toolkit = this->GetPosition();
    if (askedPlace) {
        // The window's own move is on its way while the server shows it elsewhere and no notice
        // told another place: the window manager's answer comes as a round of its own.
        if (shown->outer != *askedPlace && toolkit == *askedPlace) return;
        askedPlace.reset();
    }
    if (shown->outer == toolkit) return;
#ifdef __WXGTK__
    // Given the surface's corner, the toolkit takes off the frame it knows of, as from a notice.
    this->GTKConfigureEvent(shown->surface.x, shown->surface.y);
#endif
}

template <class Base>
void SkinnedTopLevel<Base>::CheckPlaceLater() {
    if (placeCheckQueued) return;
    placeCheckQueued = true;
    this->CallAfter([this] {
        placeCheckQueued = false;
        CheckPlace();
    });
}

template <class Base>
void SkinnedTopLevel<Base>::OnMaximisedOrFullScreen() {
    if (State(false) != geometry::Shown::Enlarged) return;
    placement.StateEntered();
}

template <class Base>
void SkinnedTopLevel<Base>::RestoreGeometry(wxConfigBase& config, const wxString& prefix, const wxSize& minSize,
                                            double fractionWidth, double fractionHeight, int* x, int* y, int* width,
                                            int* height) const {
    const wxRect r = geometry::Restore(geometry::Read(config, prefix), geometry::Measure(), minSize, fractionWidth,
                                       fractionHeight);
    if (x) *x = r.x;
    if (y) *y = r.y;
    if (width) *width = r.width;
    if (height) *height = r.height;
}

template <class Base>
void SkinnedTopLevel<Base>::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize old = this->GetSize();
    const wxPoint oldPlace = this->GetPosition();
    Base::DoSetSize(x, y, width, height, sizeFlags);
    if (this->IsShownOnScreen() && this->GetPosition() != oldPlace) askedPlace = this->GetPosition();
    if (skin) {
        lastRefresh = window_chrome::ResizeRefresh(*skin, old, width, height);
        if (!lastRefresh.empty()) {
            const wxSize now = this->GetSize();
            this->SetShape(window_chrome::Shape(*skin, now.x, now.y));
            shapedSize = now;
            for (const wxRect& r : lastRefresh) this->RefreshRect(r, false);
        }
    }
    placement.SetByWindow(this->GetRect(), State(false));
}

template <class Base>
void SkinnedTopLevel<Base>::Reshape(const wxSize& size) {
    if (!skin || size == shapedSize) return;
    lastRefresh = window_chrome::ResizeRefresh(*skin, shapedSize, size.x, size.y);
    this->SetShape(window_chrome::Shape(*skin, size.x, size.y));
    shapedSize = size;
    for (const wxRect& r : lastRefresh) this->RefreshRect(r, false);
}

template class SkinnedTopLevel<wxDialog>;
template class SkinnedTopLevel<wxFrame>;

// ---- DialogBase -------------------------------------------------------------------------

DialogBase::DialogBase() = default;
DialogBase::~DialogBase() = default;

bool DialogBase::Create(wxWindow* parent, wxWindowID id, const wxBitmap& iconBitmap, const wxString& title,
                        int style_, const wxPoint& pos, const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, title, pos, size, style | wxBORDER_NONE | wxFRAME_SHAPED, "dialog"))
        return false;
    titleStyle = style_;
    SetFont(window_chrome::WindowFont());
    if (titleStyle == 0) {
        InitChrome(WindowSkin::Large(), iconBitmap);
    } else {
        if (!title.empty())
            titleText = std::make_unique<TextBitmap>(title, skin::colour::kPanel, GetFont(), false, 10.5, 4, 5,
                                                     6, false);
        InitChrome(WindowSkin::Dialog(), wxBitmap());
    }
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        FocusFirstControl();
    });
    return true;
}

void DialogBase::FocusFirstControl() {
    const std::vector<wxWindow*> stops = controls::TabOrder(this);
    for (const int id : {wxID_OK, wxID_YES})
        for (wxWindow* w : stops)
            if (w->GetId() == id) {
                w->SetFocus();
                return;
            }
    if (!stops.empty()) stops.front()->SetFocusFromKbd();
}

void DialogBase::OnMouse(wxMouseEvent& event) {
    const wxPoint screen = ClientToScreen(event.GetPosition());
    if (event.LeftDown() && !dragging) {
        if (window_chrome::BeginCompositorMove(this, screen)) return;
        CaptureMouse();
        dragging = true;
        dragStartMouse = screen;
        dragStartWindow = GetPosition();
    } else if (event.Dragging() && dragging) {
        Move(dragStartWindow + (screen - dragStartMouse), wxSIZE_USE_EXISTING);
    } else if (event.LeftUp() && dragging) {
        if (HasCapture()) ReleaseMouse();
        dragging = false;
    }
}

void DialogBase::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!skin || !skin->title.IsOk() || !skin->titleLeft.IsOk() || !skin->titleRight.IsOk()) return;
    const wxSize size = GetSize();
    DrawContent(dc, window_chrome::ContentRect(*skin, size));
    window_chrome::Paint(dc, *skin, size, titleText ? titleText->GetBitmap() : wxBitmap(), icon, true);
}

// ---- FrameBase --------------------------------------------------------------------------

FrameBase::FrameBase() = default;
FrameBase::~FrameBase() = default;

bool FrameBase::Create(const wxBitmap& iconBitmap, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style) {
    // Resizable: a window the toolkit makes fixed gets a greatest size equal to its least, and
    // the window manager offers neither maximise nor resize.
    if (!wxFrame::Create(nullptr, wxID_ANY, title, pos, size,
                         style | wxBORDER_NONE | wxFRAME_SHAPED | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                         "frame"))
        return false;
#ifdef __WXGTK__
    // The toolkit tells the window manager that a window without a border of its own may be
    // moved, minimised and maximised, never resized, and a window manager offers no maximise
    // where it may not resize: resize is added to what it is told as the window is realized.
    constexpr int kResizeFunction = 1 << 1;  // GDK_FUNC_RESIZE
    m_gdkFunc |= kResizeFunction;
#endif
    SetFont(window_chrome::WindowFont());
    InitChrome(WindowSkin::Large(), iconBitmap);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(true); }, wxID_EXIT);
    return true;
}

void FrameBase::DoSetSizeHints(int minW, int minH, int maxW, int maxH, int incW, int incH) {
    wxFrame::DoSetSizeHints(minW, minH, maxW, maxH, incW, incH);
    if (GetMaxSize() == wxDefaultSize) window_chrome::TellLeastSizeAlone(this, GetMinSize());
}

bool FrameBase::InMoveArea(const wxPoint& p) const {
    if (p.y < 0 || p.y >= skin->TitleHeight()) return false;
    if (icon.IsOk() &&
        wxRect(skin->titleLeft.GetWidth(), 0, icon.GetWidth(), skin->TitleHeight()).Contains(p))
        return false;
    return true;
}

void FrameBase::OnMouse(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    if (event.LeftDClick() && InMoveArea(p)) {
        // As Linux title bars do: a double click maximises and restores.
        Maximize(!IsMaximized());
    } else if (event.LeftDown() && !dragging) {
        if (InMoveArea(p) && window_chrome::BeginCompositorMove(this, ClientToScreen(p))) return;
        CaptureMouse();
        dragging = true;
        dragStart = p;
    } else if (event.Dragging() && dragging) {
        if (InMoveArea(dragStart)) Move(GetPosition() + (p - dragStart), wxSIZE_USE_EXISTING);
    } else if (event.LeftUp() && dragging) {
        if (HasCapture()) ReleaseMouse();
        dragging = false;
    }
}

void FrameBase::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!skin) return;
    const wxSize size = GetSize();
    DrawContent(dc, window_chrome::ContentRect(*skin, size));
    window_chrome::Paint(dc, *skin, size, wxBitmap(), icon, false);
}
