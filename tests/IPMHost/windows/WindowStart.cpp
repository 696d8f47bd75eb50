// The windows start as in the program: the host's pictures painted with the skins, and
// the English texts loaded.
#include "IPMHost/HostPictures.h"
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "support/GuiTest.h"

namespace {
const tlv::test::GuiStartHook start([] {
    RegisterHostPictures();
    SkinArt::Build();
    InitLocalization("en", "us", false);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
});
}
