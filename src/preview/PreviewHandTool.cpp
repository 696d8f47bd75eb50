// The hand: drags the view (showing the unfiltered picture while it moves in the filtered
// view) and presses and drags overlay objects; its release tells the parent windows.
#include <cmath>

#include "preview/PreviewObjectTool.h"
#include "preview/PreviewTools.h"

namespace T = PreviewTools;

namespace {

class HandTool : public PreviewObjectTool {
public:
    using PreviewObjectTool::PreviewObjectTool;

protected:
    void PressPicture() override;
    void DragPicture(wxPoint client) override;
    void ReleasePicture(wxPoint pane) override;
    void Released() override;
    bool ArrowOnPanes() const override { return false; }
};

void HandTool::PressPicture() {
    // The filtered view shows the unfiltered while the hand drags: it is there at once.
    if (View().viewMode == PreviewGeometry::kViewFiltered) {
        host_.UpdateVisibleTiles();
        host_.Repaint(View().ImageArea());
    }
    host_.SetCursorIndex(View().IsScrollable() ? T::kCursorClosedHand : T::kCursorArrow);
}

void HandTool::DragPicture(wxPoint client) {
    if (mouse_.press.hit != T::kHitPane) return;
    const PreviewViewState& v = View();
    const double dx = client.x - mouse_.press.point.x, dy = client.y - mouse_.press.point.y;
    const wxRealPoint& centre = mouse_.press.centre;
    double x, y;
    if (v.displayMode == PreviewGeometry::kFreeZoom) {
        x = centre.x - std::trunc(dx * v.zoom.den / v.zoom.num / v.factor + 0.5);
        y = centre.y - std::trunc(dy * v.zoom.den / v.zoom.num / v.factor + 0.5);
    } else {
        x = centre.x - dx * v.zoom.den / v.zoom.num;
        y = centre.y - dy * v.zoom.den / v.zoom.num;
    }
    host_.CentreOn(x, y);
}

void HandTool::ReleasePicture(wxPoint) {
    if (View().viewMode == PreviewGeometry::kViewFiltered) host_.Repaint(View().ImageArea());
}

void HandTool::Released() { host_.Notify(T::kNotifyHandUp, 0, nullptr); }

}  // namespace

std::unique_ptr<PreviewTool> MakeHandTool(PreviewToolHost& host, PreviewMouseState& mouse) {
    return std::make_unique<HandTool>(host, mouse);
}
