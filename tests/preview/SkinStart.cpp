// The skins, with the preview's own pictures, are painted once the toolkit runs, and the
// windows show their English texts, as the application does after start-up.
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "preview/PreviewArt.h"
#include "support/GuiTest.h"

namespace {
const tlv::test::GuiStartHook start([] {
    PreviewArt::Register();
    SkinArt::Build();
    InitLocalization("en", "us", false);
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
});
}  // namespace
