// The dialogs show English texts in their tests, as the application does after start-up.
#include "controls/Localization.h"
#include "support/GuiTest.h"

namespace {
const tlv::test::GuiStartHook loadTexts([] {
    InitLocalization("en", "us", false);
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
});
}
