#include "preview/PreviewArrowTool.h"

#include "preview/PreviewTools.h"

namespace T = PreviewTools;

void PreviewArrowTool::ReleasePicture(wxPoint pane) {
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
