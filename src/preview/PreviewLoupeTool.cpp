// The loupe: a click zooms in around the point (with Alt held at the press, out); a rubber
// band zooms in around its middle.
#include "preview/PreviewTool.h"
#include "preview/PreviewTools.h"

namespace T = PreviewTools;

namespace {

// The press only clears the old band; Drag may stretch a new one, and Release does the zooming, so
// a click and a band part ways there.
class LoupeTool : public PreviewTool {
public:
    using PreviewTool::PreviewTool;

    // Alt counts at the press; the pointer's keys only choose the hover's cursor.
    void Press(wxPoint client, int) override;
    void Release(wxPoint client, int) override;
    void Hover(wxPoint client, int modifiers) override;
    void Drag(wxPoint client, int) override;
    void Draw(wxDC& dc, int pane) const override { DrawBand(dc, pane); }
};

void LoupeTool::Press(wxPoint client, int) {
    mouse_.band.End();
    if (host_.HitArea(client) == T::kHitToggle) host_.ToggleSideBySideOrientation();
}

void LoupeTool::Release(wxPoint client, int) {
    const wxPoint p = PanePoint(client);
    // The band flag is read before End clears it. A band zooms wherever the pointer is let go,
    // while a plain click must end on a pane.
    mouse_.hovered = nullptr;
    const int hit = host_.HitArea(client);
    const bool band = mouse_.band.IsActive();
    mouse_.band.End();
    if (hit == T::kHitPane || band) {
        const wxPoint press = PressInPane();
        // A band from (10, 20) to (31, 50) gives the middle (20.5, 35); dividing by 2.0 keeps the
        // half pixel for PaneToImageExact.
        const wxRealPoint at = band ? wxRealPoint((press.x + p.x) / 2.0, (press.y + p.y) / 2.0) : wxRealPoint(p.x, p.y);
        const wxRealPoint image = View().PaneToImageExact(at);
        host_.ZoomStep(band || !mouse_.press.alt, image.x, image.y);
    } else if (hit == T::kHitClient) {
        host_.SetCursorIndex(T::kCursorArrow);
    }
    host_.RepaintAll();
}

void LoupeTool::Hover(wxPoint client, int modifiers) {
    // The loupe hit-tests no overlay objects, so one still hovered gets its leave call before it
    // is dropped.
    if (mouse_.hovered) mouse_.hovered->OnMouseLeave(PanePoint(client), Info(modifiers), host_.ObjectWindow());
    mouse_.hovered = nullptr;
    const int hit = host_.HitArea(client);
    host_.HoverToggle(hit);
    if (hit == T::kHitPane) host_.SetCursorIndex(modifiers & T::kAlt ? T::kCursorZoomOut : T::kCursorZoomIn);
    else host_.SetCursorIndex(T::kCursorArrow);
}

void LoupeTool::Drag(wxPoint client, int) {
    // With Alt at the press no band starts, so the release counts as a click and zooms out.
    if (!mouse_.press.alt) StretchBand(client);
}

}  // namespace

std::unique_ptr<PreviewTool> MakeLoupeTool(PreviewToolHost& host, PreviewMouseState& mouse) {
    return std::make_unique<LoupeTool>(host, mouse);
}
