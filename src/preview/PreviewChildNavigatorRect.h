// The frame on the navigator that marks what the main preview shows: the rest of the image is
// shaded, dragging the frame pans, a click elsewhere centres the view there. It lives in a view
// that shows the whole image with its top-left at drawing (0, 0), as the navigator's does.
#pragma once

#include <wx/colour.h>

#include "preview/PreviewChildObject.h"

class PreviewChildNavigatorRect : public PreviewChildObject {
    wxDECLARE_DYNAMIC_CLASS(PreviewChildNavigatorRect);

public:
    PreviewChildNavigatorRect() = default;
    // Joins the list (code 3).
    PreviewChildNavigatorRect(PreviewChildObjectList* list, const wxRect& rect, const wxFont& font,
                              const wxRect& visible, const wxRect& image, const wxColour& colour);

    // The navigator's visible rectangle; a change sends code 1 with update flag 1.
    void SetImageRect(const wxRect& image);
    // The main preview's visible rectangle; a change sends code 1 with the union of old and new.
    void SetVisibleRect(const wxRect& visible);
    const wxRect& GetVisibleRect() const { return visible_; }
    const wxRect& GetImageRect() const { return image_; }
    int GetHitPart() const { return hitPart_; }
    // 1 inside the frame (grown by a pixel), 2 anywhere else.
    int HitPart(wxPoint p, const PreviewViewInfo& view) const;
    // Drawing corners of an image rectangle: its top-left and its last pixel's far corner.
    static wxPoint DrawingTopLeft(const wxRect& r, const PreviewViewInfo& view);
    static wxPoint DrawingBottomRight(const wxRect& r, const PreviewViewInfo& view);

    void Draw(wxDC& dc, const wxRect& area, const PreviewViewInfo& view, bool selectedChild, bool hoveredChild,
              bool drawAll) override;
    bool HitTest(wxPoint, const PreviewViewInfo&, bool) override { return true; }
    void OnLeftDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnRightDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnLeftUp(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnMouseEnter(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnMouseLeave(wxPoint p, const PreviewViewInfo& view, wxWindow* window) override;
    void OnMouseMove(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnDrag(wxPoint p, const PreviewViewInfo& view, wxWindow* window) override;
    bool IsInView(const PreviewViewInfo&) override { return true; }
    wxRect GetRect() override { return visible_; }
    wxPoint GetPosition() override { return visible_.GetTopLeft(); }
    void SetPosition(wxPoint p) override { visible_.SetPosition(p); }
    PreviewChildObject* Clone() override { return nullptr; }

private:
    void UpdateCursor(wxWindow* window, int part);
    wxPoint Clamped(wxPoint topLeft, const wxRect& image) const;

    wxRect visible_;
    wxRect image_;
    wxPoint press_;
    wxRect start_;
    int hitPart_ = -1;
    int cursorPart_ = -1;
    wxColour colour_;
};
