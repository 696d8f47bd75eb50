#include "controls/SkinSource.h"

namespace controls {

// Until the painted skin art is part of this library there are no pictures.
wxBitmap SkinBitmap(const std::string&, double) { return wxNullBitmap; }
wxImage SkinImage(const std::string&) { return wxImage(); }
bool HasSkin(const std::string&) { return false; }

}  // namespace controls
