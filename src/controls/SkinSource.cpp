#include "controls/SkinSource.h"

#include "controls/SkinArt.h"

namespace controls {

wxBitmap SkinBitmap(const std::string& name, double gain) {
    if (!SkinArt::IsBuilt() || !SkinArt::Find(name)) return wxNullBitmap;
    return SkinArt::Bitmap(name, gain);
}

wxImage SkinImage(const std::string& name) {
    if (!SkinArt::IsBuilt() || !SkinArt::Find(name)) return wxImage();
    return SkinArt::Image(name);
}

bool HasSkin(const std::string& name) { return SkinArt::IsBuilt() && SkinArt::Find(name); }

}  // namespace controls
