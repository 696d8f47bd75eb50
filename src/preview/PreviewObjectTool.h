// What the hand and the arrow share: overlay objects (control points, the separator) pressed,
// dragged, released, hovered and right-clicked; an Alt-drag duplicates the object first, a
// Shift-press selects it and a Shift-drag moves every selected one. What a press on the
// picture itself does is each tool's own.
#pragma once

#include "preview/PreviewTool.h"

class PreviewObjectTool : public PreviewTool {
public:
    using PreviewTool::PreviewTool;

    void Press(wxPoint client, int modifiers) override;
    void Release(wxPoint client, int modifiers) override;
    void RightPress(wxPoint client, int modifiers) override;
    void Hover(wxPoint client, int modifiers) override;
    void Drag(wxPoint client, int modifiers) override;

protected:
    // The press, drag and release with no object under the pointer.
    virtual void PressPicture() = 0;
    virtual void DragPicture(wxPoint client) = 0;
    virtual void ReleasePicture(wxPoint pane) = 0;
    // After every release.
    virtual void Released() {}
    // The arrow cursor over the panes too (not the open hand).
    virtual bool ArrowOnPanes() const = 0;

private:
    void DragObject(wxPoint client, const PreviewViewInfo& view);

    bool duplicatePending_ = false;  // an Alt-press on an object: the first drag copies it
    bool shiftMove_ = false;         // a Shift-press on an object: the drag moves every selected one
};
