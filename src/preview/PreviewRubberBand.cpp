/*
 * Keeps the band's rectangle and works out the area each stretch must repaint.
 */
#include "preview/PreviewRubberBand.h"

#include <algorithm>

#include <wx/dc.h>

#include "preview/PreviewTools.h"

wxRect PreviewRubberBand::StretchTo(wxPoint a, wxPoint b, wxSize pane, int* cursor) {
    // The inner max keeps the bounds in order for an empty pane.
    b.x = std::clamp(b.x, 0, std::max(0, pane.x - 1));
    b.y = std::clamp(b.y, 0, std::max(0, pane.y - 1));
    if (cursor) *cursor = PreviewTools::RubberBandCursor(a, b);
    const wxRect old = rect_;
    rect_ = wxRect(a, b);
    // After Start the old rectangle is empty and adds nothing.
    wxRect dirty = old.IsEmpty() ? rect_ : old.Union(rect_);
    dirty.Inflate(1, 1);
    return dirty;
}

void PreviewRubberBand::Draw(wxDC& dc) const {
    if (!active_ || rect_.IsEmpty()) return;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_DOT));
    dc.DrawRectangle(rect_);
}
