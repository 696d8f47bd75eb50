// The skins, with the preview's own pictures, are painted once the toolkit runs.
#include "controls/SkinArt.h"
#include "preview/PreviewArt.h"
#include "support/GuiTest.h"

namespace {
const tlv::test::GuiStartHook buildSkins([] {
    PreviewArt::Register();
    SkinArt::Build();
});
}  // namespace
