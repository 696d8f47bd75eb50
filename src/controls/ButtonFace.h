// What the skinned buttons paint with: a picture per visual state, three-part faces, and
// the off-screen step every button paints through.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include <array>

// Ten pictures, one per visual state.
using StateBitmaps = std::array<wxBitmap, 10>;
using StateImages = std::array<wxImage, 10>;

// Caps and a stretched middle whose first column is a vertical colour ramp.
struct ThreePartSkin {
    StateBitmaps left, right;
    StateImages middle;
};

// Draws one three-part skin of state `s` across `width`; rows of the middle whose colour is
// `skip` (when valid) are left alone.
void DrawThreePart(wxDC& dc, const ThreePartSkin& skin, int s, int width, int y, bool capsMasked = true,
                   const wxColour& skip = wxNullColour);

namespace controls {

// Draws `paint` into an off-screen bitmap of the client size, then copies it in one step.
template <class Paint>
void PaintOffscreen(wxWindow* window, wxDC& dc, Paint paint) {
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    wxBitmap buffer(size.x, size.y);
    wxMemoryDC mem(buffer);
    paint(mem, size.x, size.y);
    mem.SelectObject(wxNullBitmap);
    dc.DrawBitmap(buffer, 0, 0, false);
}

// The keyboard's dotted ring on a button of `size`: `inset` inside its edges, moved out where
// it would cross or touch the label's box so that it runs round the label, a pixel clear of it
// where the button leaves the room, and never onto the button's outermost pixels.
wxRect FocusRing(const wxSize& size, int inset, const wxRect& label);

// Paints the four corner pixels of a w x h face in `colour` (the background it stands on).
void FillCorners(wxDC& dc, const wxColour& colour, int w, int h);

}  // namespace controls
