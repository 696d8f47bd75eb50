// The host's own tool (a picker, placing control points): its press, drag and release go to
// the parent windows with the image point and the tool's name; the host gives its cursors.
#include "preview/PreviewTool.h"
#include "preview/PreviewTools.h"

namespace T = PreviewTools;

namespace {

class CustomTool : public PreviewTool {
public:
    CustomTool(PreviewToolHost& host, PreviewMouseState& mouse, const wxString& name)
        : PreviewTool(host, mouse), name_(name) {}

    void Press(wxPoint client, int modifiers) override;
    void Release(wxPoint client, int modifiers) override;
    void Hover(wxPoint client, int modifiers) override;
    void Drag(wxPoint client, int modifiers) override;

private:
    // Notification 4, 5 or 6 with the image point of `pane` (through the free zoom's factor).
    void Report(int code, int hit, wxPoint pane);
    void LeaveHovered(wxPoint pane, int modifiers);

    const wxString& name_;  // the helper's: the host renames the tool while it is selected
};

void CustomTool::LeaveHovered(wxPoint pane, int modifiers) {
    if (mouse_.hovered) mouse_.hovered->OnMouseLeave(pane, Info(modifiers), host_.ObjectWindow());
    mouse_.hovered = nullptr;
}

void CustomTool::Press(wxPoint client, int modifiers) {
    const wxPoint p = PanePoint(client);
    const int hit = host_.HitArea(client);
    LeaveHovered(p, modifiers);
    if (hit == T::kHitToggle) host_.ToggleSideBySideOrientation();
    Report(T::kNotifyCustomDown, hit, p);
}

void CustomTool::Drag(wxPoint client, int modifiers) {
    const wxPoint p = PanePoint(client);
    const int hit = host_.HitArea(client);
    // An object the host made at the press follows the drag.
    if (mouse_.hovered) mouse_.hovered->OnDrag(p, Info(modifiers), host_.ObjectWindow());
    Report(T::kNotifyCustomDrag, hit, p);
}

void CustomTool::Release(wxPoint client, int modifiers) {
    const wxPoint p = PanePoint(client);
    const int hit = host_.HitArea(client);
    if (mouse_.hovered) mouse_.hovered->OnLeftUp(p, Info(modifiers), host_.ObjectWindow(), true);
    Report(T::kNotifyCustomUp, hit, p);
}

void CustomTool::Hover(wxPoint client, int modifiers) {
    const int hit = host_.HitArea(client);
    LeaveHovered(PanePoint(client), modifiers);
    host_.HoverToggle(hit);
    if (hit == T::kHitPane) host_.SetCursorIndex(T::kCursorCustomImage);
    else if (hit != T::kHitOutside) host_.SetCursorIndex(T::kCursorCustomElsewhere);
}

void CustomTool::Report(int code, int hit, wxPoint pane) {
    wxPoint image = View().PaneToImageScaled(pane);
    mouse_.band.End();
    host_.Notify(code, hit == T::kHitPane, &image, name_);
}

}  // namespace

std::unique_ptr<PreviewTool> MakeCustomTool(PreviewToolHost& host, PreviewMouseState& mouse, const wxString& name) {
    return std::make_unique<CustomTool>(host, mouse, name);
}
