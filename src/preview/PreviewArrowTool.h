// The arrow: presses and drags overlay objects like the hand; on the picture a click
// deselects every object and a rubber band selects those inside it.
#pragma once

#include "preview/PreviewObjectTool.h"

class PreviewArrowTool : public PreviewObjectTool {
public:
    using PreviewObjectTool::PreviewObjectTool;

    void Draw(wxDC& dc, int pane) const override { DrawBand(dc, pane); }

protected:
    void PressPicture() override {}
    void DragPicture(wxPoint client) override { StretchBand(client); }
    void ReleasePicture(wxPoint pane) override;
    bool ArrowOnPanes() const override { return true; }
};
