// The arrow: presses and drags overlay objects like the hand; on the picture a click
// deselects every object and a rubber band selects those inside it.
#include "preview/PreviewObjectTool.h"
#include "preview/PreviewTools.h"

namespace T = PreviewTools;

namespace {

class ArrowTool : public PreviewObjectTool {
public:
    using PreviewObjectTool::PreviewObjectTool;

    void Draw(wxDC& dc, int pane) const override { DrawBand(dc, pane); }

protected:
    void PressPicture() override {}
    void DragPicture(wxPoint client) override { StretchBand(client); }
    void ReleasePicture(wxPoint pane) override;
    bool ArrowOnPanes() const override { return true; }
};

void ArrowTool::ReleasePicture(wxPoint pane) {
    mouse_.active = nullptr;
    if (mouse_.band.IsActive()) {
        wxRect rect(View().PaneToImage(PressInPane()), View().PaneToImage(pane));
        host_.Notify(T::kNotifyRectSelect, (mouse_.press.alt ? 1 : 0) | (mouse_.press.shift ? 2 : 0), &rect);
    } else {
        host_.Notify(T::kNotifyDeselectAll, 0, nullptr);
    }
    mouse_.band.End();
    host_.RepaintAll();
}

}  // namespace

std::unique_ptr<PreviewTool> MakeArrowTool(PreviewToolHost& host, PreviewMouseState& mouse) {
    return std::make_unique<ArrowTool>(host, mouse);
}
