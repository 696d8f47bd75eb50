/*
 * Draws and runs a set of small wxWidgets controls: separator lines, a sizer marker, a resize
 * grip, a two-bitmap panel, a progress bar, an LED with a clickable variant, a shadowed label and
 * static text. Constructors create the window in their body, fix its size limits and bind a paint
 * handler; setters then change the state that handler reads and ask for a refresh. The LED builds
 * both of its lamp images ahead of painting, the shadowed label keeps one bitmap from its first
 * paint, and the progress bar renders afresh for each paint. Mouse presses become wxEVT_BUTTON
 * events or, for the grip, a new size of the target window.
 */
#include "controls/SmallControls.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

#include "controls/BaseButton.h"
#include "controls/BitmapHelper.h"
#include "controls/ControlLogic.h"
#include "controls/FontHelper.h"
#include "controls/MouseEvents.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"
#include "controls/SkinSource.h"
#include "controls/TextBitmap.h"

// --- Separator ---

namespace {
// A window background and two one-pixel line colours. A set built without values holds invalid
// colours, which the Separator constructor tests with IsOk.
struct SchemeColours {
    wxColour background, first, second;
};
// Schemes without an entry, 2 and 4 among them, give invalid colours, so the window's own
// background is left alone.
SchemeColours Scheme(int scheme) {
    switch (scheme) {
    case 0: return {wxColour(10, 10, 10), wxColour(10, 10, 10), wxColour(71, 71, 71)};
    case 1: return {wxColour(200, 200, 200), wxColour(200, 200, 200), wxColour(233, 233, 233)};
    case 3: return {wxColour(215, 215, 215), wxColour(215, 215, 215), wxColour(255, 255, 255)};
    default: return {};
    }
}
}  // namespace

Separator::Separator(wxWindow* parent, wxWindowID id, int orientation, int scheme, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : m_orientation(orientation), m_scheme(scheme) {
    // The window starts at the default size; Init applies the requested one after it has set the
    // size hints.
    wxControl::Create(parent, id, pos, wxDefaultSize, style | wxBORDER_NONE, wxDefaultValidator, name);
    const SchemeColours colours = Scheme(scheme);
    if (colours.background.IsOk()) SetBackgroundColour(colours.background);
    Init(size, Thickness(scheme));
}

// The scheme is fixed at 4, which leads OnPaint to its last branch. A valid colour wins over the
// image; without one, a valid image sets the thickness and otherwise the size across the line
// does.
Separator::Separator(wxWindow* parent, wxWindowID id, int, int orientation, const wxPoint& pos, const wxSize& size,
                     const wxColour& colour, const wxImage& image, const wxString& name)
    : m_orientation(orientation), m_scheme(4) {
    wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, name);
    int thickness = orientation == wxHORIZONTAL ? size.y : size.x;
    if (colour.IsOk()) {
        SetBackgroundColour(colour);
    } else {
        m_image = image;
        if (image.IsOk()) thickness = orientation == wxHORIZONTAL ? image.GetHeight() : image.GetWidth();
    }
    Init(size, thickness);
}

void Separator::Init(const wxSize& size, int thickness) {
    m_thickness = thickness;
    if (m_orientation == wxHORIZONTAL)
        SetSizeHints(wxSize(1, thickness), wxSize(-1, thickness));
    else
        SetSizeHints(wxSize(thickness, 1), wxSize(thickness, -1));
    // SetInitialSize also makes this size the minimum, replacing the one set just above; the
    // maximum thickness stays in force.
    if (size != wxDefaultSize) SetInitialSize(size);
    Bind(wxEVT_PAINT, &Separator::OnPaint, this);
}

// Walks up to the nearest ancestor that has a background colour of its own. The top-level window
// is still asked before the walk ends there; if nobody has one, the separator's own background is
// the answer.
wxColour Separator::GetParentColour() const {
    for (const wxWindow* w = GetParent(); w; w = w->GetParent()) {
        if (w->UseBgCol()) return w->GetBackgroundColour();
        if (w->IsTopLevel()) break;
    }
    return GetBackgroundColour();
}

void Separator::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetSize();
    const int W = size.x, H = size.y;
    dc.SetPen(*wxTRANSPARENT_PEN);
    const bool horizontal = m_orientation == wxHORIZONTAL;
    // These schemes draw two touching lines along the length, the first at offset 0 and the second
    // at offset 1, so they need a thickness of 2 to show both.
    if (m_scheme == 0 || m_scheme == 1 || m_scheme == 3) {
        const SchemeColours c = Scheme(m_scheme);
        dc.SetBrush(wxBrush(c.first));
        dc.DrawRectangle(0, 0, horizontal ? W : 1, horizontal ? 1 : H);
        dc.SetBrush(wxBrush(c.second));
        if (horizontal)
            dc.DrawRectangle(0, 1, W, 1);
        else
            dc.DrawRectangle(1, 0, 1, H);
    } else if (m_scheme == 2) {
        // The fill comes first so that the gaps between the dots take the ancestor's colour.
        dc.SetBrush(wxBrush(GetParentColour()));
        dc.DrawRectangle(0, 0, W, H);
        // Dots one pixel on, one off, set as pixels: a dotted pen is smeared across two
        // columns by the antialiasing drawing context.
        dc.SetBrush(wxBrush(wxColour(71, 71, 71)));
        // A length of 5 sets pixels 0, 2 and 4.
        for (int i = 0; i < (horizontal ? W : H); i += 2) dc.DrawRectangle(horizontal ? i : 0, horizontal ? 0 : i, 1, 1);
    } else {
        // Without a background colour set on this window, nothing is filled here.
        if (UseBgCol()) {
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            dc.DrawRectangle(0, 0, W, H);
        }
        // Only the top row of the image is read: each of its pixels becomes a full-height column,
        // so an image 3 wide gives three solid vertical lines at any height.
        if (!horizontal && m_image.IsOk()) {
            for (int c = 0; c < m_image.GetWidth(); ++c) {
                dc.SetBrush(wxBrush(wxColour(m_image.GetRed(c, 0), m_image.GetGreen(c, 0), m_image.GetBlue(c, 0))));
                dc.DrawRectangle(c, 0, 1, H);
            }
        }
    }
}

// --- SizerPosition ---

SizerPosition::SizerPosition(wxWindow* parent, const wxSize& size, bool vertical)
    : m_markerSize(size), m_vertical(vertical) {
    // SetSize below already runs the DoSetSize override, which reads m_markerSize and m_vertical;
    // both are therefore set in the initialiser list.
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxBORDER_NONE, wxDefaultValidator,
                      "control");
    // The marker has no extent across its line, so it takes no room there: a size of 4 x 20
    // becomes 0 x 20 when vertical and 4 x 0 when horizontal. The full size lives on in
    // m_markerSize.
    SetSize(vertical ? wxSize(0, size.y) : wxSize(size.x, 0));
    SetMinSize(GetSize());
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(GetClientRect());
    });
}

// The position is read before and after the base call because the arguments may hold -1 for
// "unchanged". The refreshed band spans both places: a vertical marker 4 wide moving from x = 10
// to 30 refreshes 24 pixels from x = 10. A negative old coordinate along the move causes no
// refresh.
void SizerPosition::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxPoint old = GetPosition();
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    const wxPoint now = GetPosition();
    wxWindow* parent = GetParent();
    if (!parent) return;
    // The marker draws nothing: the parent repaints the band it moved across.
    if (m_vertical && old.x >= 0 && now.x != old.x)
        parent->RefreshRect(wxRect(std::min(old.x, now.x), now.y, m_markerSize.x + std::abs(now.x - old.x),
                                   m_markerSize.y),
                            true);
    else if (!m_vertical && old.y >= 0 && now.y != old.y)
        parent->RefreshRect(wxRect(now.x, std::min(old.y, now.y), m_markerSize.x,
                                   m_markerSize.y + std::abs(now.y - old.y)),
                            true);
}

// --- SizeButton ---

SizeButton::SizeButton(wxWindow* parent, wxWindowID id, wxWindow* target, int skin, const wxPoint& pos,
                       const wxSize& size, const wxString& name)
    : m_target(target) {
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, name);
    if (skin == 0 || skin == 1) m_grip = controls::SkinBitmap("SizeButton.grip." + std::to_string(skin));
    // Without a grip bitmap the size falls back to 14 x 13 for skin 1 and 20 x 20 for the others.
    const wxSize grip = m_grip.IsOk() ? m_grip.GetSize() : (skin == 1 ? wxSize(14, 13) : wxSize(20, 20));
    // Minimum and maximum are both the grip's size, and SetSize follows, so the size passed to the
    // constructor does not last.
    SetSizeHints(grip, grip);
    SetSize(grip);
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    controls::BindMouseEvents(this, &SizeButton::OnMouse, this);
    // The capture is already gone when this arrives, so only the pressed state is dropped and
    // nothing is released.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_pressed = false; });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        if (m_grip.IsOk()) dc.DrawBitmap(m_grip, 0, 0, false);
    });
}

wxSize SizeButton::DoGetBestSize() const { return GetMinSize(); }

// Resizes the target by the pointer's distance from the press point, in the button's own
// coordinates: pressed at (5, 5) and dragged to (8, 6), a 200 x 100 target becomes 203 x 101. The
// press point stays fixed during the drag, which suits a button that moves along with the target's
// corner: the pointer then returns to that point after a step and the next distance holds only new
// movement.
void SizeButton::OnMouse(wxMouseEvent& event) {
    if (event.LeftDown() && !m_pressed) {
        // With the capture held, drags and the release still arrive when the pointer leaves the
        // small button.
        if (!HasCapture()) CaptureMouse();
        m_pressed = true;
        m_pressPoint = event.GetPosition();
    } else if (event.LeftUp() && m_pressed) {
        if (HasCapture()) ReleaseMouse();
        m_pressed = false;
    } else if (event.Dragging() && m_pressed && m_target) {
        const wxPoint delta = event.GetPosition() - m_pressPoint;
        const wxSize size = m_target->GetSize();
        m_target->SetSize(size.x + delta.x, size.y + delta.y);
    }
}

// --- ImagePanel ---

ImagePanel::ImagePanel(wxWindow* parent, wxWindowID id, const wxBitmap& first, const wxBitmap& second,
                       const wxPoint& pos, const wxSize& size, long style)
    : m_first(first), m_bitmapSecond(second) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    Init(size);
}

// Invalid images become empty bitmaps, because making a wxBitmap from an invalid wxImage asserts.
ImagePanel::ImagePanel(wxWindow* parent, wxWindowID id, const wxImage& first, const wxImage& second,
                       const wxPoint& pos, const wxSize& size, long style)
    : m_first(first.IsOk() ? wxBitmap(first) : wxBitmap()), m_bitmapSecond(second.IsOk() ? wxBitmap(second) : wxBitmap()) {
    wxPanel::Create(parent, id, pos, size, style, "panel");
    Init(size);
}

void ImagePanel::Init(const wxSize& size) {
    // OnPaint fills the client area itself; this style and the empty erase handler keep the system
    // from clearing it first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (size != wxDefaultSize) SetMinSize(size);
    Bind(wxEVT_PAINT, &ImagePanel::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    for (const auto& type : controls::AllMouseEvents())
        Bind(type, [this](wxMouseEvent& e) {
            // The click is sent on the press, not the release. The other mouse events end here
            // too, since the handler never calls Skip.
            if (e.GetEventType() != wxEVT_LEFT_DOWN) return;
            wxCommandEvent click(wxEVT_BUTTON, GetId());
            click.SetEventObject(this);
            // The event goes straight to the parent's handler, so a wxEVT_BUTTON binding on the
            // panel itself does not see it; the event object tells the parent which panel was
            // pressed.
            if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(click);
        });
    // wxWidgets asserts when a capture loss goes unhandled; there is no pressed state to reset
    // here.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

wxSize ImagePanel::DoGetBestSize() const {
    const wxBitmap& b = m_second ? m_bitmapSecond : m_first;
    return b.IsOk() ? b.GetSize() : wxSize(10, 10);
}

// Setting the same state again costs no repaint and is not counted in m_repaints.
void ImagePanel::SetAlternate(bool second) {
    if (second == m_second) return;
    m_second = second;
    ++m_repaints;
    Refresh(false);
}

void ImagePanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    const wxBitmap& b = m_second ? m_bitmapSecond : m_first;
    const int bw = b.IsOk() ? b.GetWidth() : 0, bh = b.IsOk() ? b.GetHeight() : 0;
    dc.SetPen(wxPen(GetBackgroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // Fills only what the bitmap leaves free: for 30 x 20 in a 100 x 50 client, a 30 x 30 block
    // below it and then a 70 x 50 block to its right. Without a valid bitmap both extents are 0
    // and the second rectangle covers the whole client area.
    dc.DrawRectangle(0, bh, bw, client.y - bh);
    dc.DrawRectangle(bw, 0, client.x - bw, client.y);
    if (b.IsOk()) dc.DrawBitmap(b, 0, 0, true);
}

// --- ProgressBar ---

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control");
    m_font = controls::ControlFont();
    // The skin sets are read only once the art is built; otherwise the images stay invalid and the
    // fallback sizes here and in Render apply.
    if (SkinArt::IsBuilt()) {
        m_gradient = SkinSets::Get().progressBar.fill;
        m_end = SkinSets::Get().progressBar.end;
    }
    // The extra row is the dark line Render draws along the top, so the fallback height is 19.
    const int H = (m_gradient.IsOk() ? m_gradient.GetHeight() : 18) + 1;
    if (size != wxDefaultSize) SetInitialSize(size);
    // This must follow SetInitialSize, which sets a minimum of its own. Together with the maximum
    // it pins the height to H and leaves the width free from 10 up.
    SetMinSize(wxSize(10, H));
    SetMaxSize(wxSize(-1, H));
    Bind(wxEVT_PAINT, &ProgressBar::OnPaint, this);
}

void ProgressBar::Repaint() {
    ++m_repaints;
    Refresh(false);
}

// The fraction is stored as given; Render deals with values at or below zero and cuts the fill at
// the bar's width.
void ProgressBar::SetValue(double fraction) {
    if (fraction == m_value) return;
    m_value = fraction;
    Repaint();
}

void ProgressBar::SetValue(int done, int total) { SetValue(controls::ProgressFraction(done, total)); }

void ProgressBar::SetLabel(const wxString& label) {
    if (label == m_label) return;
    m_label = label;
    Repaint();
}

// Text and colour are compared together, so changing both causes one repaint instead of two.
void ProgressBar::SetLabel(const wxString& text, const wxColour& colour) {
    if (text == m_label && colour == m_labelColour) return;
    m_label = text;
    m_labelColour = colour;
    Repaint();
}

void ProgressBar::SetLabelColour(const wxColour& colour) {
    if (colour == m_labelColour) return;
    m_labelColour = colour;
    Repaint();
}

// Draws the whole bar into a new bitmap from the stored state and the given size, independent of
// the window's size. The order matters: top line, track, fill, end piece, then the label over
// them. The bitmap is at least 1 x 1, since an empty one could not be drawn into.
wxBitmap ProgressBar::Render(int w, int h) const {
    wxBitmap buffer(std::max(w, 1), std::max(h, 1));
    wxMemoryDC dc(buffer);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(10, 10, 10)));
    dc.DrawRectangle(0, 0, w, 1);
    const wxColour track(34, 34, 34);
    // At or below zero there is only track; the end piece is left out as well.
    if (m_value <= 0) {
        dc.SetBrush(wxBrush(track));
        dc.DrawRectangle(0, 1, w, h - 1);
    } else {
        const int E = m_end.IsOk() ? m_end.GetWidth() : 7;
        const int c = controls::ProgressFilledWidth(w, m_value);
        // The track starts behind the end piece: with w = 200, c = 100 and E = 7 the fill covers
        // columns 0 to 99, the end piece 100 to 106 and the track the remaining 93. When nothing
        // remains, the track is skipped.
        if (c + E < w) {
            dc.SetBrush(wxBrush(track));
            dc.DrawRectangle(c + E, 1, w - c - E, h - 1);
        }
        if (m_gradient.IsOk()) {
            // The gradient's first column is stretched sideways, one colour per row, moved down by
            // one to keep the top line visible.
            for (int r = 0; r < m_gradient.GetHeight(); ++r) {
                dc.SetBrush(wxBrush(wxColour(m_gradient.GetRed(0, r), m_gradient.GetGreen(0, r), m_gradient.GetBlue(0, r))));
                dc.DrawRectangle(0, r + 1, std::min(c, w), 1);
            }
        }
        // Near the right edge the end piece is cut off by the bitmap, and a full bar has none.
        if (m_end.IsOk() && c < w) dc.DrawBitmap(m_end, c, 1, false);
    }
    if (!m_label.empty()) {
        dc.SetFont(m_font);
        dc.SetTextForeground(m_labelColour.IsOk() ? m_labelColour : *wxWHITE);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(m_label, &tw, &th);
        // Starts 11 pixels from the left and is centred vertically: a text 13 high in a bar 19
        // high starts at y = 3.
        dc.DrawText(m_label, 11, (h - th) / 2);
    }
    // The bitmap has to leave the memory DC before another DC may draw it.
    dc.SelectObject(wxNullBitmap);
    return buffer;
}

void ProgressBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    dc.DrawBitmap(Render(size.x, size.y), 0, 0, false);
}

// --- LED ---

LED::LED(wxWindow* parent, wxWindowID id, bool on, const wxPoint& pos, const wxSize& size) : m_on(on) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control");
    // With black, only the shine adds colour to the body, which gives the unlit lamp.
    BuildImage(m_offImage, *wxBLACK);
    BuildImage(m_onImage, GetForegroundColour());
    Bind(wxEVT_PAINT, &LED::OnPaint, this);
}

void LED::LightPixel(int body, int shine, const wxColour& colour, unsigned char out[4]) {
    out[0] = static_cast<unsigned char>(0.6 * body + 0.2 * shine);
    out[1] = static_cast<unsigned char>(0.6 * body * colour.Red() / 255 + 0.2 * shine);
    out[2] = static_cast<unsigned char>(0.6 * body * colour.Green() / 255 + 0.2 * shine);
    out[3] = static_cast<unsigned char>(0.6 * body * colour.Blue() / 255 + 0.2 * shine);
}

void LED::BuildImage(wxBitmap& target, const wxColour& colour) {
    const wxImage body = controls::SkinImage("LED.body");
    const wxImage shine = controls::SkinImage("LED.shine");
    // When either image is missing the target keeps what it had; painting and the best size both
    // cope with an invalid bitmap.
    if (!body.IsOk() || !shine.IsOk()) return;
    PremultipliedImage pixels(body.GetWidth(), body.GetHeight());
    for (int y = 0; y < body.GetHeight(); ++y)
        for (int x = 0; x < body.GetWidth(); ++x) {
            // Body pixels that the shine image does not reach count as having no shine. Only the
            // red channel of either image is read.
            const int s = (x < shine.GetWidth() && y < shine.GetHeight()) ? shine.GetRed(x, y) : 0;
            unsigned char px[4];
            LightPixel(body.GetRed(x, y), s, colour, px);
            // LightPixel puts alpha first, while the pixel takes it last.
            pixels.At(x, y) = PremultipliedPixel{px[1], px[2], px[3], px[0]};
        }
    target = BitmapHelper::ToBitmap(pixels);
}

void LED::SetOn(bool on) {
    m_on = on;
    Refresh(false);
}

bool LED::SetForegroundColour(const wxColour& colour) {
    // The base class answers false when the colour does not change, which spares the rebuild. The
    // off image is made from black and does not depend on this colour.
    if (!wxControl::SetForegroundColour(colour)) return false;
    BuildImage(m_onImage, colour);
    return true;
}

bool LED::SetBackgroundColour(const wxColour& colour) {
    if (!wxControl::SetBackgroundColour(colour)) return false;
    BuildImage(m_offImage, *wxBLACK);
    BuildImage(m_onImage, GetForegroundColour());
    return true;
}

// Takes the larger extent of both images, so switching the lamp does not change the room it needs.
// A missing image counts as 15 x 15.
wxSize LED::DoGetBestSize() const {
    const wxSize a = m_onImage.IsOk() ? m_onImage.GetSize() : wxSize(15, 15);
    const wxSize b = m_offImage.IsOk() ? m_offImage.GetSize() : wxSize(15, 15);
    return wxSize(std::max(a.x, b.x), std::max(a.y, b.y));
}

void LED::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The lamp images are translucent, so the background has to be painted under them on each
    // paint.
    dc.SetBrush(wxBrush(EffectiveBackgroundColour(this)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxBitmap& image = m_on ? m_onImage : m_offImage;
    if (image.IsOk()) dc.DrawBitmap(image, (size.x - image.GetWidth()) / 2, (size.y - image.GetHeight()) / 2, true);
}

// The flag is the lamp's initial on state; a press sends an event but does not switch the lamp.
ColorButton::ColorButton(wxWindow* parent, wxWindowID id, const wxColour& colour, bool flag, const wxPoint& pos,
                         const wxSize& size)
    : LED(parent, id, flag, pos, size) {
    // Runs LED's override, which rebuilds the on image in this colour.
    SetForegroundColour(colour);
    SetBackgroundColour(*wxWHITE);
    for (const auto& type : controls::AllMouseEvents())
        Bind(type, [this](wxMouseEvent& e) {
            if (e.GetEventType() != wxEVT_LEFT_DOWN) return;
            wxCommandEvent click(wxEVT_BUTTON, GetId());
            // Unlike ImagePanel, this starts at the control's own handler; as a command event it
            // then travels up to the parents if nobody handles it.
            GetEventHandler()->ProcessEvent(click);
        });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

// --- ShadowLabel ---

ShadowLabel::ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& secondText,
                         const wxColour& background, const wxColour& text, const wxColour& shadow,
                         const wxPoint& offset, int)
    : m_shadowOffset(offset), m_label(label), m_secondText(secondText), m_text(text), m_shadow(shadow),
      m_background(background) {
    wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    Init();
}

// The second string and the last int are ignored, and the background comes from an image instead
// of a colour.
ShadowLabel::ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString&,
                         const wxImage& background, const wxColour& text, const wxColour& shadow,
                         const wxPoint& offset, const wxSize& size, int)
    : m_shadowOffset(offset), m_label(label), m_text(text), m_shadow(shadow), m_backgroundImage(background) {
    wxPanel::Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    Init();
}

ShadowLabel::ShadowLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxString&,
                         const wxImage& background, const wxBitmap& icon, const wxColour& text,
                         const wxColour& shadow, const wxPoint& offset, const wxSize& size, int)
    : m_shadowOffset(offset), m_label(label), m_text(text), m_shadow(shadow), m_backgroundImage(background),
      m_icon(icon) {
    wxPanel::Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    Init();
}

void ShadowLabel::Init() {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ShadowLabel::OnPaint, this);
    controls::BindMouseEvents(this, &ShadowLabel::OnMouse, this);
    // Losing the capture cancels the press, so a later release is not taken for a click on the
    // icon.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_iconPressed = false; });
}

void ShadowLabel::SetLabel(const wxString& text) {
    m_label = text;
    // Before the first paint there is no bitmap and Render returns at once; the stored text is
    // then picked up when OnPaint creates it.
    Render();
    Refresh(false);
}

void ShadowLabel::SetBorders(int sides, const wxColour& top, const wxColour& bottom, const wxColour& left,
                             const wxColour& right) {
    // A mask of wxLEFT, wxTOP and wxBOTTOM bits, tested in Render.
    m_borders = sides;
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    Render();
    Refresh(false);
}

// Redraws the existing label bitmap in place: background and borders, then the icon, then the
// texts. The icon comes before the font choice because its width limits the room for the label.
void ShadowLabel::Render() {
    if (!m_labelBitmap.IsOk()) return;
    const int W = m_labelBitmap.GetWidth(), H = m_labelBitmap.GetHeight();
    wxMemoryDC dc(m_labelBitmap);
    if (m_background.IsOk()) {
        dc.SetPen(wxPen(m_background));
        dc.SetBrush(wxBrush(m_background));
        dc.DrawRectangle(1, 1, W - 2, H - 2);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // A side that is switched off, or has an invalid colour, is painted in the background
        // colour, which wipes a border drawn earlier. The later calls win the shared corners.
        auto edge = [&](int bit, const wxColour& colour, int x, int y, int w, int h) {
            const wxColour c = (m_borders & bit) && colour.IsOk() ? colour : m_background;
            dc.SetPen(wxPen(c));
            dc.SetBrush(wxBrush(c));
            dc.DrawRectangle(x, y, w, h);
        };
        edge(wxLEFT, m_left, 0, 0, 1, H);
        edge(wxTOP, m_top, 0, 0, W, 1);
        // The image is used only when its height equals the bitmap's, because its rows map one to
        // one; the first pixel of a row colours the full width.
        edge(wxBOTTOM, m_bottom, 0, H - 1, W, 1);
    } else if (m_backgroundImage.IsOk() && m_backgroundImage.GetHeight() == H) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int y = 0; y < H; ++y) {
            dc.SetBrush(wxBrush(wxColour(m_backgroundImage.GetRed(0, y), m_backgroundImage.GetGreen(0, y),
                                         m_backgroundImage.GetBlue(0, y))));
            dc.DrawRectangle(0, y, W, 1);
        }
    }
    int iconWidth = 0;
    if (m_icon.IsOk()) {
        // Includes the margin to the right of the icon, so W - iconWidth is the icon's left edge.
        // IconRect repeats this placement and must change along with it.
        iconWidth = m_icon.GetWidth() + m_iconMargin;
        dc.DrawBitmap(m_icon, W - iconWidth, (H - m_icon.GetHeight()) / 2, true);
    }
    wxFont font = FontHelper::MakeFont(15);
    dc.SetFont(font);
    m_labelHeight = 15;
    // The text starts at x = 20, so the 25 keeps 5 pixels free behind it. With W = 300 and no
    // icon, a label 260 wide keeps size 15 (285), while one 280 wide (305) drops to 12.
    if (dc.GetTextExtent(m_label).x + 25 + iconWidth > W) {
        font = FontHelper::MakeFont(12);
        dc.SetFont(font);
        m_labelHeight = 12;
    }
    const int x = 20;
    // Whole-number arithmetic: for H = 60 the label starts at y = 34, or at 35 in the smaller
    // font, and the second text above it at y = 22.
    const int labelY = H * 3 / 5 - 2 - (m_labelHeight == 12 ? -1 : 0);
    const int secondY = H * 2 / 3 - 18;
    const wxFont small = FontHelper::MakeFont(9);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    auto texts = [&](const wxColour& colour, int dx, int dy) {
        dc.SetTextForeground(colour);
        dc.SetFont(font);
        dc.DrawText(m_label, x + dx, labelY + dy);
        dc.SetFont(small);
        dc.DrawText(m_secondText, x + dx, secondY + dy);
    };
    // The shadow goes first so that the text lies over it. At a zero offset the text would cover
    // it, so it is skipped.
    if (m_shadowOffset != wxPoint(0, 0)) texts(m_shadow, m_shadowOffset.x, m_shadowOffset.y);
    texts(m_text, 0, 0);
}

void ShadowLabel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The bitmap is made at the first paint that finds a non-empty client area; later paints only
    // copy it.
    if (!m_labelBitmap.IsOk()) {
        const wxSize size = GetClientSize();
        if (size.x <= 0 || size.y <= 0) return;
        m_labelBitmap = wxBitmap(size.x, size.y, 24);
        Render();
    }
    dc.DrawBitmap(m_labelBitmap, 0, 0, false);
}

// The icon's place as Render draws it, grown by 3 pixels on each side to make it easier to hit: a
// 24 x 24 icon with a margin of 10 in a 200 x 60 client gives 30 x 30 at (163, 15).
wxRect ShadowLabel::IconRect() const {
    const wxSize size = GetClientSize();
    return wxRect(size.x - m_icon.GetWidth() - m_iconMargin, (size.y - m_icon.GetHeight()) / 2, m_icon.GetWidth(),
                  m_icon.GetHeight())
        .Inflate(3);
}

void ShadowLabel::OnMouse(wxMouseEvent& event) {
    // Skipped first, so default handling and other handlers still receive the event whatever
    // happens below.
    event.Skip();
    if (!m_icon.IsOk()) return;
    if (event.LeftDown() && !m_iconPressed) {
        if (!HasCapture()) CaptureMouse();
        m_iconPressed = true;
        m_pressPoint = event.GetPosition();
    } else if (event.LeftUp() && m_iconPressed) {
        if (HasCapture()) ReleaseMouse();
        m_iconPressed = false;
        const wxRect icon = IconRect();
        // Both the press and the release must lie on the icon, so dragging off it cancels the
        // click. The event carries wxID_ABOUT rather than the window's own id, and it is queued,
        // so its handlers run after this mouse event is finished; the queue takes ownership of it.
        if (icon.Contains(m_pressPoint) && icon.Contains(event.GetPosition()))
            wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, wxID_ABOUT));
    }
}

// --- StaticLayoutText ---

StaticLayoutText::StaticLayoutText(wxWindow* parent, wxWindowID id, const wxString& label, const wxColour& colour,
                                   const wxPoint& pos, const wxSize& size, bool extraDescent) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    // Built after Create because GetFont needs the window, and before anything can ask for the
    // best size or a paint, since both dereference m_text.
    m_text = std::make_unique<TextBitmap>(label, colour, GetFont(), false, 10.5, 4, 5, 6, extraDescent);
    if (size != wxDefaultSize) SetSize(size);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        const wxSize client = GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        // The text bitmap is drawn with transparency, so the effective background goes under it
        // first.
        dc.SetBrush(wxBrush(EffectiveBackgroundColour(this)));
        dc.DrawRectangle(0, 0, client.x, client.y);
        const wxBitmap text = m_text->GetBitmap();
        if (text.IsOk()) dc.DrawBitmap(text, 0, 0, true);
    });
}

// Defined here, where TextBitmap is a complete type, as unique_ptr needs that to delete it.
StaticLayoutText::~StaticLayoutText() = default;

wxBitmap StaticLayoutText::GetTextBitmap() const { return m_text->GetBitmap(); }

wxSize StaticLayoutText::DoGetBestSize() const {
    const wxBitmap text = m_text->GetBitmap();
    const wxSize best = text.IsOk() ? text.GetSize() : wxSize(1, 1);
    // The cached size is reused until it is invalidated, so code that changes the text must call
    // InvalidateBestSize.
    CacheBestSize(best);
    return best;
}
