// The dotted rectangle the arrow and the loupe stretch from the press to the pointer, in the
// pane of the press.
#pragma once

#include <wx/gdicmn.h>

class wxDC;

class PreviewRubberBand {
public:
    bool IsActive() const { return active_; }
    const wxRect& Rect() const { return rect_; }  // pane coordinates
    void Start() {
        active_ = true;
        rect_ = wxRect();
    }
    void End() { active_ = false; }

    // Spans the press and the pointer, both in pane coordinates, the pointer held inside the
    // pane. Answers the pane area to repaint (the old and the new rectangle, and their
    // one-pixel lines) and, in `cursor`, the double arrow that points along the band.
    wxRect StretchTo(wxPoint press, wxPoint pointer, wxSize pane, int* cursor);

    void Draw(wxDC& dc) const;

private:
    bool active_ = false;
    wxRect rect_;
};
