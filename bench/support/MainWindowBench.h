// The start of the benchmarks that open the main window: the preview's, the control
// points' and the host's pictures painted with the skin, the English texts loaded, and an
// active event loop for the filter jobs' notices.
#pragma once

#include "IPMHost/HostPictures.h"
#include "controls/Localization.h"
#include "filter_host/ControlPointAreaArt.h"
#include "preview/PreviewArt.h"
#include "support/GuiBenchMain.h"

#include <functional>
#include <utility>

namespace tlv::bench {

// `prepare` runs after the texts are loaded (the benchmark's own fixtures).
inline GuiBenchSetup MainWindowBenchSetup(std::function<void()> prepare = {}) {
    GuiBenchSetup setup;
    setup.registerPainters = [] {
        PreviewArt::Register();
        ControlPointAreaArt::Register();
        RegisterHostPictures();
    };
    setup.activeLoop = true;
    setup.prepare = [prepare = std::move(prepare)] {
        InitLocalization("en", "us", false);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
        if (prepare) prepare();
    };
    return setup;
}

}  // namespace tlv::bench
