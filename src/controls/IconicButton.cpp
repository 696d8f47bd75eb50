/*
 * Draws a button entirely from bitmaps, one for each visual state. Both constructors end in Init,
 * which fills the gaps in the given set and fixes the window's size to the normal image. Painting
 * then only looks up the image for the current state and draws it over the background colour.
 */
#include "controls/IconicButton.h"

IconicButton::IconicButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                           const char* const* on, const char* const* pressed, const wxString& tooltip,
                           const wxPoint& pos)
    : BaseButton(parent, id, wxString(), pos, wxDefaultSize, wxNO_BORDER, "button") {
    // A null optional XPM becomes an invalid bitmap, which Init replaces; `normal` has no such
    // check.
    Init(wxBitmap(normal), hover ? wxBitmap(hover) : wxBitmap(), on ? wxBitmap(on) : wxBitmap(),
         pressed ? wxBitmap(pressed) : wxBitmap(), tooltip);
}

IconicButton::IconicButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& hover,
                           const wxBitmap& on, const wxBitmap& pressed, const wxString& tooltip, const wxPoint& pos)
    : BaseButton(parent, id, wxString(), pos, wxDefaultSize, wxNO_BORDER, "button") {
    Init(normal, hover, on, pressed, tooltip);
}

void IconicButton::Init(const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& on, const wxBitmap& pressed,
                        const wxString& tooltip) {
    const wxBitmap h = hover.IsOk() ? hover : normal;
    const wxBitmap o = on.IsOk() ? on : normal;
    // Tests `on` itself, not `o`, which may already have fallen back to normal and would hide a
    // hover image.
    const wxBitmap p = pressed.IsOk() ? pressed : (on.IsOk() ? on : h);
    // Indexed by GetVisualState(): the same five images twice, so slots 1 and 6 both show hover.
    m_images = {normal, h, o, p, normal, normal, h, o, p, normal};
    const wxSize size = normal.IsOk() ? normal.GetSize() : wxSize(10, 10);
    SetSizeHints(size, size);
    SetSize(size);
    SetToolTip(tooltip);
}

wxSize IconicButton::DoGetBestSize() const {
    const wxSize size = m_images[0].IsOk() ? m_images[0].GetSize() : wxSize(10, 10);
    CacheBestSize(size);
    return size;
}

void IconicButton::PaintButton(wxDC& dc) {
    controls::PaintOffscreen(this, dc, [this](wxDC& mem, int w, int h) {
        const wxColour background = GetEffectiveBackgroundColour();
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(background));
        mem.DrawRectangle(0, 0, w, h);
        const wxBitmap& image = m_images[GetVisualState()];
        if (!image.IsOk()) return;
        mem.DrawBitmap(image, 0, 0, true);
        const int bw = image.GetWidth(), bh = image.GetHeight();
        controls::FillCorners(mem, background, bw, bh);
        // A 20x20 image in a 24x22 window leaves strips of 4x22 and 24x2 to fill.
        if (w > bw) mem.DrawRectangle(bw, 0, w - bw, h);
        if (h > bh) mem.DrawRectangle(0, bh, w, h - bh);
    });
}
