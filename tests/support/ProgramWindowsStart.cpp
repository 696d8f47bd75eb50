// Window tests of the whole program start its windows as the program does: every painter
// registered, the skins painted once, and the English texts loaded. Linked into each such
// test executable (its CMake list adds this file).
#include "IPMHost/HostPictures.h"
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "filter_host/ControlPointAreaArt.h"
#include "filter_host/PanelPictures.h"
#include "preview/PreviewArt.h"
#include "support/GuiTest.h"

namespace {
const tlv::test::GuiStartHook start([] {
    PreviewArt::Register();
    ControlPointAreaArt::Register();
    PanelPictures::Register();
    RegisterHostPictures();
    SkinArt::Build();
    InitLocalization("en", "us", false);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
});
}
