/*
 * Draws a thin horizontal or vertical line by filling one-pixel-wide strips or dots in a paint
 * handler. Both constructors create the control without its size, settle the background colour and
 * pass a thickness to Init, which sets the size limits and binds the painting. The scheme number
 * stored at construction then picks the branch OnPaint takes.
 */
#include "controls/Separator.h"

#include <wx/dcclient.h>

#include "controls/Palette.h"

namespace {
struct SchemeColours {
    wxColour background, first, second;
};
// Scheme 2 falls to the default and gets invalid colours, so the constructor's IsOk test leaves
// its background alone.
SchemeColours Scheme(int scheme) {
    switch (scheme) {
    case 0: return {skin::colour::kLineDark, skin::colour::kLineDark, skin::colour::kLineLight};
    case 1: return {skin::colour::kLightSeparator, skin::colour::kLightSeparator, skin::colour::kLightSeparatorLower};
    case 3: return {skin::colour::kPaleSeparator, skin::colour::kPaleSeparator, skin::colour::kWhite};
    default: return {};
    }
}
}  // namespace

Separator::Separator(wxWindow* parent, wxWindowID id, int orientation, int scheme, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : m_orientation(orientation), m_scheme(scheme) {
    wxControl::Create(parent, id, pos, wxDefaultSize, style | wxBORDER_NONE, wxDefaultValidator, name);
    const SchemeColours colours = Scheme(scheme);
    if (colours.background.IsOk()) SetBackgroundColour(colours.background);
    Init(size, Thickness(scheme));
}

// The unnamed int is ignored. A valid colour wins and the image is then not stored; otherwise the
// image's own height or width replaces the thickness taken from `size`.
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

// The thickness is stored first because DoGetBestSize reads it when SetInitialSize fills in a -1
// component. The -1 in the maximum leaves the length free: a horizontal line of thickness 2 may
// grow to any width, but not in height.
void Separator::Init(const wxSize& size, int thickness) {
    m_thickness = thickness;
    if (m_orientation == wxHORIZONTAL)
        SetSizeHints(wxSize(1, thickness), wxSize(-1, thickness));
    else
        SetSizeHints(wxSize(thickness, 1), wxSize(thickness, -1));
    if (size != wxDefaultSize) SetInitialSize(size);
    Bind(wxEVT_PAINT, &Separator::OnPaint, this);
}

// The search includes the top-level window and stops there; with no coloured ancestor the
// separator's own background is the answer.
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
        dc.SetBrush(wxBrush(GetParentColour()));
        dc.DrawRectangle(0, 0, W, H);
        // Dots one pixel on, one off, set as pixels: a dotted pen is smeared across two
        // columns by the antialiasing drawing context.
        dc.SetBrush(wxBrush(skin::colour::kLineLight));
        // A length of 5 gives dots at 0, 2 and 4; the gaps keep the parent's colour filled in
        // above.
        for (int i = 0; i < (horizontal ? W : H); i += 2) dc.DrawRectangle(horizontal ? i : 0, horizontal ? 0 : i, 1, 1);
    } else {
        if (UseBgCol()) {
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            dc.DrawRectangle(0, 0, W, H);
        }
        // Only the image's top row is read: each of its pixels becomes a full-height column, so an
        // image 3 pixels wide gives three stripes.
        if (!horizontal && m_image.IsOk()) {
            for (int c = 0; c < m_image.GetWidth(); ++c) {
                dc.SetBrush(wxBrush(wxColour(m_image.GetRed(c, 0), m_image.GetGreen(c, 0), m_image.GetBlue(c, 0))));
                dc.DrawRectangle(c, 0, 1, H);
            }
        }
    }
}
