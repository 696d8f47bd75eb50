// Where the controls of this folder take their skin pictures: the painted skin art, by
// picture name. A missing picture answers a null bitmap or an empty image, and the
// controls draw without it.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/image.h>

#include "controls/PictureNames.h"

namespace controls {

// The picture as its control draws it (blue-keyed pictures with alpha at `gain`).
wxBitmap SkinBitmap(PictureName name, double gain = 1.0);
// The picture's pixels (middle columns and gradients are read, not drawn).
wxImage SkinImage(PictureName name);
bool HasSkin(PictureName name);

// The controls' own text font (11 px at the desktop's text scale), made once for each text
// size: panels create many controls at a time.
const wxFont& ControlFont();

}  // namespace controls
