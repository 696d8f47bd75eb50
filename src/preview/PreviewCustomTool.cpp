#include "preview/PreviewCustomTool.h"

#include "preview/PreviewTools.h"

namespace T = PreviewTools;

void PreviewCustomTool::LeaveHovered(wxPoint pane, int modifiers) {
    if (mouse_.hovered) mouse_.hovered->OnMouseLeave(pane, Info(modifiers), host_.ObjectWindow());
    mouse_.hovered = nullptr;
}

void PreviewCustomTool::Press(wxPoint client, int modifiers) {
    const wxPoint p = PanePoint(client);
    const int hit = host_.HitArea(client);
    LeaveHovered(p, modifiers);
    if (hit == T::kHitToggle) host_.ToggleSideBySideOrientation();
    Report(T::kNotifyCustomDown, hit, p);
}

void PreviewCustomTool::Drag(wxPoint client, int modifiers) {
    const wxPoint p = PanePoint(client);
    const int hit = host_.HitArea(client);
    // An object the host made at the press follows the drag.
    if (mouse_.hovered) mouse_.hovered->OnDrag(p, Info(modifiers), host_.ObjectWindow());
    Report(T::kNotifyCustomDrag, hit, p);
}

void PreviewCustomTool::Release(wxPoint client, int modifiers) {
    const wxPoint p = PanePoint(client);
    const int hit = host_.HitArea(client);
    if (mouse_.hovered) mouse_.hovered->OnLeftUp(p, Info(modifiers), host_.ObjectWindow(), true);
    Report(T::kNotifyCustomUp, hit, p);
}

void PreviewCustomTool::Hover(wxPoint client, int modifiers) {
    const int hit = host_.HitArea(client);
    LeaveHovered(PanePoint(client), modifiers);
    host_.HoverToggle(hit);
    if (hit == T::kHitPane) host_.SetCursorIndex(T::kCursorCustomImage);
    else if (hit != T::kHitOutside) host_.SetCursorIndex(T::kCursorCustomElsewhere);
}

void PreviewCustomTool::Report(int code, int hit, wxPoint pane) {
    wxPoint image = View().PaneToImageScaled(pane);
    mouse_.band.End();
    host_.Notify(code, hit == T::kHitPane, &image, name_);
}
