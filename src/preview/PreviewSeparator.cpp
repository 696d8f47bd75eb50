/*
 * Draws the separator as a red line and lets the mouse move it, while geometry_ does the hit
 * tests, the dragging and the split into halves. The mouse methods translate calls from the tools
 * into geometry_ calls, keep the part under the pointer in hitPart_, and report changes through
 * NotifyChanged. A drag runs as OnLeftDown, OnDrag, OnLeftUp, matching Press, Drag and Release of
 * the geometry; OnMouseLeave resets the part, cursor and highlight state for the next visit.
 */
#include "preview/PreviewSeparator.h"

#include <wx/dc.h>
#include <wx/window.h>

#include "preview/PreviewArt.h"

wxIMPLEMENT_DYNAMIC_CLASS(PreviewSeparator, PreviewChildObject);

namespace {
// The 16 x 16 move cursors of the art: left-right over a vertical line, up-down over any
// other; the toolkit's sizing arrows before the pictures are painted.
wxCursor MoveCursor(bool leftRight) {
    // The left-right picture is asked for on behalf of both cursors.
    if (!PreviewArt::Bitmap(pictures::Separator::cursorLeftRight).IsOk())
        return wxCursor(leftRight ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS);
    return leftRight ? PreviewArt::Cursor(pictures::Separator::cursorLeftRight, 7, 6)
                     : PreviewArt::Cursor(pictures::Separator::cursorUpDown, 6, 7);
}
}  // namespace

PreviewSeparator::PreviewSeparator(PreviewChildObjectList* list, const wxRect& rect, const wxFont& font,
                                   const wxRect& area, wxSize window, wxPoint start, wxPoint end, bool freeEnds,
                                   int handleWidth, int handleHeight)
    : PreviewChildObject(list, rect, font),
      geometry_(area, window, start, end, wxSize(handleWidth, handleHeight)),
      freeEnds_(freeEnds) {
    AttachToList();
}

void PreviewSeparator::SetArea(const wxRect& area, wxSize window) {
    // Reports a change only when the geometry says there was one; SetLine reports each call.
    if (geometry_.SetArea(area, window)) NotifyChanged(geometry_.Area(), true, false, 0);
}

void PreviewSeparator::SetLine(wxPoint start, wxPoint end) {
    geometry_.SetLine(start, end);
    NotifyChanged(geometry_.Area(), true, false, 0);
}

wxRegion PreviewSeparator::GetRegion(int side) const {
    // A half may be empty, a plain rectangle or a polygon; the empty one must return before the
    // polygon's points are used.
    const SeparatorGeometry::Half half = geometry_.GetHalf(side, scale_);
    if (half.empty) return wxRegion();
    if (half.isRect) return wxRegion(half.rect);
    return wxRegion(half.polygon.size(), half.polygon.data());
}

void PreviewSeparator::Draw(wxDC& dc, const wxRect&, const PreviewViewInfo&, bool, bool, bool) {
    if (!IsValid()) return;
    const auto& cuts = geometry_.WindowCuts();
    // A negative index means the line has no such cut with the window; the test also guards the
    // array access below.
    if (cuts.entry < 0 || cuts.exit < 0) return;
    dc.SetPen(*wxRED_PEN);
    dc.DrawLine(cuts.cut[cuts.entry], cuts.cut[cuts.exit]);
}

bool PreviewSeparator::HitTest(wxPoint p, const PreviewViewInfo&, bool) {
    return geometry_.HitPart(p, freeEnds_) != SeparatorGeometry::kNone;
}

void PreviewSeparator::UpdateCursor(wxWindow* window, int part) {
    // The cursor is set only when the part changes, not on each motion. This relies on
    // OnMouseLeave storing kNone, so that coming back to the same part sets it again after others
    // have changed it.
    if (part == cursorPart_) return;
    cursorPart_ = part;
    if (!window) return;
    switch (part) {
        case SeparatorGeometry::kLine:
            // With free ends the line can move either way and gets the general sizing cursor.
            // Otherwise equal x at both ends, as in (50, 0) to (50, 80), means a vertical line
            // that moves left and right.
            if (freeEnds_)
                window->SetCursor(wxCursor(wxCURSOR_SIZING));
            else if (geometry_.Start().x == geometry_.End().x)
                window->SetCursor(MoveCursor(true));
            else
                window->SetCursor(MoveCursor(false));
            break;
        case SeparatorGeometry::kEntryEnd:
        case SeparatorGeometry::kExitEnd:
            window->SetCursor(wxCursor(wxCURSOR_HAND));
            break;
        case SeparatorGeometry::kHandle:
            window->SetCursor(*wxSTANDARD_CURSOR);
            break;
        default:
            break;
    }
}

void PreviewSeparator::Highlight() {
    // The flag limits this to one notification per visit, and only the handle's rectangle is
    // reported, since the line has not moved.
    if (hitPart_ == SeparatorGeometry::kHandle && !highlighted_) {
        highlighted_ = true;
        NotifyChanged(geometry_.HandleRect(), false, false, 0);
    }
}

void PreviewSeparator::OnMouseEnter(wxPoint p, const PreviewViewInfo&, wxWindow* window, bool) {
    hitPart_ = geometry_.HitPart(p, freeEnds_);
    UpdateCursor(window, hitPart_);
    Highlight();
}

void PreviewSeparator::OnMouseMove(wxPoint p, const PreviewViewInfo&, wxWindow* window, bool) {
    const int part = geometry_.HitPart(p, freeEnds_);
    if (part == hitPart_) return;
    hitPart_ = part;
    UpdateCursor(window, part);
    Highlight();
}

void PreviewSeparator::OnMouseLeave(wxPoint, const PreviewViewInfo&, wxWindow* window) {
    hitPart_ = SeparatorGeometry::kNone;
    // kNone sets no cursor; it only clears the remembered part.
    UpdateCursor(window, SeparatorGeometry::kNone);
    if (highlighted_ && geometry_.HandleRect().width > 0) {
        highlighted_ = false;
        NotifyChanged(geometry_.HandleRect(), false, false, 0);
    }
}

void PreviewSeparator::OnLeftDown(wxPoint p, const PreviewViewInfo&, wxWindow* window, bool) {
    // Press, unlike HitPart, also starts the drag in the geometry, so it has to come before any
    // OnDrag.
    hitPart_ = geometry_.Press(p, freeEnds_);
    UpdateCursor(window, hitPart_);
}

void PreviewSeparator::OnDrag(wxPoint p, const PreviewViewInfo& view, wxWindow*) {
    geometry_.Drag(p);
    // The halves given by GetRegion change with the line, so the whole visible area is reported,
    // not just the line.
    NotifyChanged(view.visibleRect, true, false, 0);
}

void PreviewSeparator::OnLeftUp(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool) {
    // No OnMouseMove comes during a drag, so the part and cursor are brought up to date here for
    // where the pointer was let go.
    hitPart_ = geometry_.HitPart(p, freeEnds_);
    UpdateCursor(window, hitPart_);
    geometry_.Release();
    NotifyChanged(view.visibleRect, true, false, 0);
}
