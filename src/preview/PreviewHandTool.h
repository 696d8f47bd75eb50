// The hand: drags the view (showing the unfiltered picture while it moves in the filtered
// view) and presses and drags overlay objects; its release tells the parent windows.
#pragma once

#include "preview/PreviewObjectTool.h"

class PreviewHandTool : public PreviewObjectTool {
public:
    using PreviewObjectTool::PreviewObjectTool;

protected:
    void PressPicture() override;
    void DragPicture(wxPoint client) override;
    void ReleasePicture(wxPoint pane) override;
    void Released() override;
    bool ArrowOnPanes() const override { return false; }
};
