/*
 * Stateless drawing helpers for skinned buttons: the rectangle of a focus ring, the four corner
 * pixels, and a face built from two fixed caps around a middle that is stretched row by row. The
 * two drawing functions change the DC's pen and brush without restoring them.
 */
#include "controls/ButtonFace.h"

#include <algorithm>

namespace controls {

// Both corners of the result are inclusive. For an 80 x 24 button with inset 4 and a 40 x 14 label
// at (20, 5), the ring runs from (4, 3) to (75, 20): only its top and bottom had to move out.
wxRect FocusRing(const wxSize& size, int inset, const wxRect& label) {
    int left = inset, top = inset, right = size.x - 1 - inset, bottom = size.y - 1 - inset;
    if (!label.IsEmpty()) {
        left = std::min(left, label.x - 2);
        top = std::min(top, label.y - 2);
        right = std::max(right, label.GetRight() + 2);
        bottom = std::max(bottom, label.GetBottom() + 2);
    }
    left = std::max(left, 1), top = std::max(top, 1);
    right = std::min(right, size.x - 2), bottom = std::min(bottom, size.y - 2);
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

void FillCorners(wxDC& dc, const wxColour& colour, int w, int h) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(0, 0, 1, 1);
    dc.DrawRectangle(0, h - 1, 1, 1);
    dc.DrawRectangle(w - 1, 0, 1, 1);
    dc.DrawRectangle(w - 1, h - 1, 1, 1);
}

}  // namespace controls

void DrawThreePart(wxDC& dc, const ThreePartSkin& skin, int s, int width, int y, bool capsMasked,
                   const wxColour& skip) {
    const wxBitmap& left = skin.left[s];
    const wxBitmap& right = skin.right[s];
    const wxImage& middle = skin.middle[s];
    const int lw = left.IsOk() ? left.GetWidth() : 0;
    const int rw = right.IsOk() ? right.GetWidth() : 0;
    if (middle.IsOk()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int i = 0; i < middle.GetHeight(); ++i) {
            const wxColour c(middle.GetRed(0, i), middle.GetGreen(0, i), middle.GetBlue(0, i));
            // A skipped row keeps whatever the DC already showed there.
            if (skip.IsOk() && c == skip) continue;
            dc.SetBrush(wxBrush(c));
            dc.DrawRectangle(lw, y + i, width - lw - rw, 1);
        }
    }
    if (left.IsOk()) dc.DrawBitmap(left, 0, y, capsMasked);
    if (right.IsOk()) dc.DrawBitmap(right, width - rw, y, capsMasked);
}
