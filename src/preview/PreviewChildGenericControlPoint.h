// A control point on the preview: a round marker at its image position and, once selected, a
// bracket of sliders beside it (the size, then one per slider of the point's type). Dragging
// the marker moves the point, dragging a knob or clicking a track sets a value, and the radius
// of influence shows as a circle while the button is down.
//
// The object is at once the overlay and the control point the filter reads: position, size and
// values live in the ControlPoint base. Every change goes through the owning list: code 1 while
// dragging, 2 on release, 7 per changed value, 5 on selection.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/font.h>

#include "core/ControlPoint.h"
#include "preview/ControlPointGeometry.h"
#include "preview/ControlPointType.h"
#include "preview/PreviewChildObject.h"

class PreviewChildGenericControlPoint : public PreviewChildObject, public ControlPoint {
    wxDECLARE_DYNAMIC_CLASS(PreviewChildGenericControlPoint);

public:
    // A point without a list or a type (for creation by class name).
    PreviewChildGenericControlPoint();
    // `rect` is the area SetPosition keeps the point in. Looks the type up by name (a missing
    // name gets a null entry and the point no type), then joins the list (code 3).
    PreviewChildGenericControlPoint(PreviewChildObjectList* list, const wxRect& rect, const wxFont& font,
                                    wxPoint position, ControlPointTypeMap& typeMap, const wxString& typeName);

    void Draw(wxDC& dc, const wxRect& area, const PreviewViewInfo& view, bool selectedChild, bool hoveredChild,
              bool drawAll) override;
    bool HitTest(wxPoint p, const PreviewViewInfo& view, bool selectedChild) override;
    void OnLeftDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnRightDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnLeftUp(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnMouseEnter(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnMouseLeave(wxPoint p, const PreviewViewInfo& view, wxWindow* window) override;
    void OnMouseMove(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) override;
    void OnDrag(wxPoint p, const PreviewViewInfo& view, wxWindow* window) override;
    bool IsInView(const PreviewViewInfo& view) override { return view.visibleRect.Contains(GetPosition()); }
    wxRect GetRect() override;
    wxPoint GetPosition() override { return ControlPoint::GetPosition(); }
    void SetPosition(wxPoint p) override;
    PreviewChildObject* Clone() override;
    // "size" sets the size within [0, maximum size]; another name the first slider of that name
    // within its range; an unknown name nothing. No notification, no snapping.
    void SetValue(const wxString& name, double value) override;
    // The size, the first slider of that name, or -1.
    double GetValue(const wxString& name) const;
    using ControlPoint::GetValue;
    using ControlPoint::SetValue;

    // The radius of influence, image pixels, unrounded; its maximum.
    double GetSizeValue() const { return GetSizeExact(); }
    double GetMaximumSize() const { return GetSizeScale(); }
    const ControlPointType* GetPointType() const { return type_; }
    const wxString& GetTypeName() const { return typeName_; }
    const ControlPointGeometry::Metrics& GetMetrics() const { return metrics_; }
    // The bracket as drawn for `view`, and what `p` hits there.
    ControlPointGeometry::Layout LayoutFor(const PreviewViewInfo& view);
    ControlPointGeometry::Hit HitPart(wxPoint p, const PreviewViewInfo& view);
    bool IsPressed() const { return pressed_; }
    int GetCurrentPart() const { return part_; }
    int GetCursorKind() const { return cursorKind_; }
    int GetTooltipKind() const { return tooltipKind_; }
    // The end label of a value slider as the bracket shows it ("0% (none)").
    wxString ValueText(int slider, double value, bool withDescription) const;

private:
    void Init(ControlPointType* type);
    void MakeImages();
    std::vector<ControlPointGeometry::Slider> Sliders() const;
    void UpdateHover(wxWindow* window, int part, bool active, int modifiers);
    bool DrawLabelBox(wxDC& dc, wxPoint anchor, int align, wxSize area, const wxString& text);
    void DrawLabelBackground(wxDC& dc, int x, int y, int width);
    void DrawGlowRow(wxDC& dc, const ControlPointGeometry::Layout& l, int y, int from, int to);

    bool pressed_ = false;
    wxPoint dragStartMouse_;
    wxPoint dragStartPosition_;
    double dragStartValue_ = 0;
    int part_ = -1;
    int sliderIndex_ = -1;
    int cursorKind_ = 0;
    int tooltipKind_ = 0;
    wxBitmap marker_, sizeKnob_, valueKnob_, armGlow_, barGlow_, barEndLeft_, barEndRight_, trackGlow_, labelLeft_,
        labelMiddle_, labelRight_, iconFrame_;
    // The track glow and the label's middle column repeated, drawn clipped to the span needed.
    wxBitmap trackStrip_, labelStrip_;
    std::vector<wxBitmap> icons_;
    ControlPointGeometry::Metrics metrics_;
    wxFont labelFont_;
    wxString typeName_;
    ControlPointTypeMap* typeMap_ = nullptr;
    ControlPointType* type_ = nullptr;
};
