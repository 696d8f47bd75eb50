// The line of the split views: the effect on one side, the unfiltered image on the other.
// An overlay object in the preview's own list; the arithmetic is SeparatorGeometry's, this
// class adds drawing, cursors and the notifications that make the preview repaint.
#pragma once

#include <array>

#include <wx/region.h>

#include "preview/PreviewChildObject.h"
#include "preview/SeparatorGeometry.h"

class PreviewSeparator : public PreviewChildObject {
    wxDECLARE_DYNAMIC_CLASS(PreviewSeparator);

public:
    PreviewSeparator() = default;
    // handleWidth/Height -1: the preview shows no handle. Joins the list (code 3).
    PreviewSeparator(PreviewChildObjectList* list, const wxRect& rect, const wxFont& font, const wxRect& area,
                     wxSize window, wxPoint start, wxPoint end, bool freeEnds, int handleWidth, int handleHeight);

    void SetArea(const wxRect& area, wxSize window);
    void SetLine(wxPoint start, wxPoint end);
    void SetFreeEnds(bool freeEnds) { freeEnds_ = freeEnds; }
    bool GetFreeEnds() const { return freeEnds_; }
    void SetScale(double scale) {
        if (scale > 0) scale_ = scale;
    }
    bool IsValid() const { return geometry_.IsValid(); }
    bool IsHighlighted() const { return highlighted_; }
    // The clipping region of one half in area coordinates: side 0 shows the effect.
    wxRegion GetRegion(int side) const;
    wxPoint GetHandlePosition() const { return geometry_.HandlePosition(); }
    std::array<wxPoint, 2> GetLineEnds() const { return geometry_.LineEnds(); }
    const SeparatorGeometry& Geometry() const { return geometry_; }

    void Draw(wxDC& dc, const wxRect& area, const PreviewViewInfo& view, bool selectedChild, bool hoveredChild,
              bool drawAll) override;
    bool HitTest(wxPoint p, const PreviewViewInfo& view, bool selectedChild) override;
    void OnLeftDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnRightDown(wxPoint, const PreviewViewInfo&, wxWindow*, bool) override {}
    void OnLeftUp(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnMouseEnter(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnMouseLeave(wxPoint p, const PreviewViewInfo& view, wxWindow* window) override;
    void OnMouseMove(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnDrag(wxPoint p, const PreviewViewInfo& view, wxWindow* window) override;
    bool IsInView(const PreviewViewInfo&) override { return true; }
    wxRect GetRect() override { return wxRect(0, 0, 0, 0); }
    wxPoint GetPosition() override { return geometry_.Position(); }
    void SetPosition(wxPoint) override {}
    PreviewChildObject* Clone() override { return nullptr; }

private:
    void UpdateCursor(wxWindow* window, int part);
    void Highlight();

    SeparatorGeometry geometry_;
    double scale_ = 1.0;
    bool highlighted_ = false;
    bool freeEnds_ = false;
    int hitPart_ = -1;
    int cursorPart_ = -1;
};
