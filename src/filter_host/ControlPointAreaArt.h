// The icons of the control-point panel's add buttons: a control point with a plus, filled
// for points added at 100 % opacity and hollow for 0 %, large (60 x 25) and small (62 x 14),
// each normal and disabled. Painted with the skins once the toolkit runs.
#pragma once

#include <wx/image.h>

namespace ControlPointAreaArt {

// Adds the painter to the skin build; call before SkinArt::Build. Repeated calls add it once.
void Register();

// The picture (BlueKey encoding, for BigIconicButton); an empty image before the build.
wxImage Icon(bool fullOpacity, bool small, bool disabled);

}  // namespace ControlPointAreaArt
