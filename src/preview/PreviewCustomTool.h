// The host's own tool (a picker, placing control points): its press, drag and release go to
// the parent windows with the image point and the tool's name; the host gives its cursors.
#pragma once

#include "preview/PreviewTool.h"

class PreviewCustomTool : public PreviewTool {
public:
    using PreviewTool::PreviewTool;

    void SetName(const wxString& name) { name_ = name; }
    const wxString& GetName() const { return name_; }

    void Press(wxPoint client, int modifiers) override;
    void Drag(wxPoint client, int modifiers) override;
    void Release(wxPoint client, int modifiers) override;
    void Hover(wxPoint client, int modifiers) override;

private:
    // Notification 4, 5 or 6 with the image point of `pane` (through the free zoom's factor).
    void Report(int code, int hit, wxPoint pane);
    void LeaveHovered(wxPoint pane, int modifiers);

    wxString name_;
};
