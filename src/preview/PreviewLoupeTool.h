// The loupe: a click zooms in around the point (with Alt held at the press, out); a rubber
// band zooms in around its middle.
#pragma once

#include "preview/PreviewTool.h"

class PreviewLoupeTool : public PreviewTool {
public:
    using PreviewTool::PreviewTool;

    void Press(wxPoint client, int modifiers) override;
    void Drag(wxPoint client, int modifiers) override;
    void Release(wxPoint client, int modifiers) override;
    void Hover(wxPoint client, int modifiers) override;
    void Draw(wxDC& dc, int pane) const override { DrawBand(dc, pane); }
};
