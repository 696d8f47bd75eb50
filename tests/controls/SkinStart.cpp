// Every window test of this executable starts with the skins built, as the application does.
#include "controls/SkinArt.h"
#include "support/GuiTest.h"

namespace {
const tlv::test::GuiStartHook buildSkins([] { SkinArt::Build(); });
}
