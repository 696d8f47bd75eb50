/*
 * Shows one of three pictures over an optional shared background, chosen by the button's visual
 * state. The constructor turns the XPM data into bitmaps and spreads them over the ten states, and
 * the size follows the normal picture.
 */
#include "controls/TitleBarButton.h"

#include "controls/BitmapHelper.h"
#include "controls/SkinArt.h"
#include "controls/SkinSets.h"

TitleBarButton::TitleBarButton(wxWindow* parent, wxWindowID id, const char* const* normal, const char* const* hover,
                               const char* const* pressed, const wxString& tooltip)
    : BaseButton(parent, id, tooltip, wxDefaultPosition, wxDefaultSize, 0, "button") {
    wxBitmap n, hv, p;
    BitmapHelper::MakeAlphaBitmap(n, wxImage(normal), 1.0);
    BitmapHelper::MakeAlphaBitmap(hv, wxImage(hover), 1.0);
    BitmapHelper::MakeAlphaBitmap(p, wxImage(pressed), 1.0);
    // States 0 to 4 and 5 to 9 repeat the same five pictures, so state 6 looks like state 1. The
    // last of each five shows the normal picture again.
    m_images = {n, hv, p, p, n, n, hv, p, p, n};
    if (SkinArt::IsBuilt()) m_background = SkinSets::Get().titleBarButton;
    const wxSize size = n.IsOk() ? n.GetSize() : wxSize(15, 15);
    // Equal minimum and maximum pin the button to its picture, or to 15 x 15 if that could not be
    // made.
    SetSizeHints(size, size);
    SetSize(size);
    SetToolTip(tooltip);
}

wxSize TitleBarButton::DoGetBestSize() const {
    return m_images[0].IsOk() ? m_images[0].GetSize() : wxSize(15, 15);
}

void TitleBarButton::PaintButton(wxDC& dc) {
    controls::PaintOffscreen(this, dc, [this](wxDC& mem, int w, int h) {
        mem.SetPen(*wxTRANSPARENT_PEN);
        mem.SetBrush(wxBrush(GetEffectiveBackgroundColour()));
        mem.DrawRectangle(0, 0, w, h);
        // Drawn without transparency as the base layer; the picture goes over it with its own.
        if (m_background.IsOk()) mem.DrawBitmap(m_background, 0, 0, false);
        const wxBitmap& image = m_images[GetVisualState()];
        if (image.IsOk()) mem.DrawBitmap(image, 0, 0, true);
    });
}
