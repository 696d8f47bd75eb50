#include "preview/PreviewLoupeTool.h"

#include "preview/PreviewTools.h"

namespace T = PreviewTools;

void PreviewLoupeTool::Press(wxPoint client, int) {
    mouse_.band.End();
    if (host_.HitArea(client) == T::kHitToggle) host_.ToggleSideBySideOrientation();
}

void PreviewLoupeTool::Drag(wxPoint client, int) {
    if (!mouse_.press.alt) StretchBand(client);
}

void PreviewLoupeTool::Release(wxPoint client, int) {
    const wxPoint p = PanePoint(client);
    mouse_.hovered = nullptr;
    const int hit = host_.HitArea(client);
    const bool band = mouse_.band.IsActive();
    if (hit == T::kHitPane || band) {
        const wxPoint press = PressInPane();
        const wxRealPoint at = band ? wxRealPoint((press.x + p.x) / 2.0, (press.y + p.y) / 2.0) : wxRealPoint(p.x, p.y);
        const wxRealPoint image = View().PaneToImageExact(at);
        mouse_.band.End();
        host_.ZoomStep(band || !mouse_.press.alt, image.x, image.y);
    } else if (hit == T::kHitClient) {
        host_.SetCursorIndex(T::kCursorArrow);
    }
    mouse_.band.End();
    host_.RepaintAll();
}

void PreviewLoupeTool::Hover(wxPoint client, int modifiers) {
    if (mouse_.hovered) mouse_.hovered->OnMouseLeave(PanePoint(client), Info(modifiers), host_.ObjectWindow());
    mouse_.hovered = nullptr;
    const int hit = host_.HitArea(client);
    host_.HoverToggle(hit);
    if (hit == T::kHitPane) host_.SetCursorIndex(modifiers & T::kAlt ? T::kCursorZoomOut : T::kCursorZoomIn);
    else host_.SetCursorIndex(T::kCursorArrow);
}
