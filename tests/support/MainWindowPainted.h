// Whether the main window shows what it is to show, for window tests and the test build's
// driver alike: the preview's jobs are done, the main preview's and the loupe's tiles are
// made and have each rendered their filtered picture (not the 1/8 one shown meanwhile), and
// the filter browser's last paint shows its current list and selection.
#pragma once

#include "IPMHost/FilterBrowser.h"
#include "IPMHost/IPMHostDialog.h"
#include "preview/FilterThreadManager.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewBuffer.h"
#include "preview/PreviewTile.h"

namespace tlv::test {

inline bool PreviewTilesDone(const Preview* preview) {
    if (!preview) return true;
    // A filter switch replaces the tiles: the next paint makes them and asks for jobs.
    if (preview->IsImageOpen() && preview->GetTiles().empty()) return false;
    for (const auto& tile : preview->GetTiles()) {
        if (tile->IsRendering()) return false;
        if (const PreviewBuffer* filtered = tile->GetFilteredBuffer(); filtered && !filtered->IsReady()) return false;
    }
    return true;
}

inline bool MainWindowPainted(IPMHostDialog* w) {
    if (w->GetJobManager()->IsBusy() || !PreviewTilesDone(w->GetPreview())) return false;
    if (w->GetNavigator() && w->GetNavigator()->IsShownOnScreen() && !PreviewTilesDone(w->GetNavigator()->GetPreview()))
        return false;
    const IPMHostFilterbrowser* browser = w->GetBrowser();
    return !browser || !browser->IsShownOnScreen() || browser->IsPaintedAsIs();
}

}  // namespace tlv::test
