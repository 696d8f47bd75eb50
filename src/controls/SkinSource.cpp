#include "controls/SkinSource.h"

#include <map>
#include <utility>

#include "controls/DesktopSettings.h"
#include "controls/FontHelper.h"
#include "controls/SkinArt.h"

namespace controls {

namespace {
// Bitmaps made from the pictures, kept so that a panel of sixty controls converts each
// picture once. An entry remembers its picture: a rebuilt skin art makes new ones.
struct CachedBitmap {
    const SkinPicture* picture;
    wxBitmap bitmap;
};
std::map<std::pair<std::string, double>, CachedBitmap>& BitmapCache() {
    static std::map<std::pair<std::string, double>, CachedBitmap> cache;
    return cache;
}
}  // namespace

wxBitmap SkinBitmap(PictureName name, double gain) {
    if (!SkinArt::IsBuilt()) return wxNullBitmap;
    const SkinPicture* picture = SkinArt::Find(name);
    if (!picture) return wxNullBitmap;
    auto& entry = BitmapCache()[{name.String(), gain}];
    if (entry.picture != picture || !entry.bitmap.IsOk()) {
        entry.picture = picture;
        entry.bitmap = SkinArt::Bitmap(name, gain);
    }
    return entry.bitmap;
}

wxImage SkinImage(PictureName name) {
    if (!SkinArt::IsBuilt() || !SkinArt::Find(name)) return wxImage();
    return SkinArt::Image(name);
}

bool HasSkin(PictureName name) { return SkinArt::IsBuilt() && SkinArt::Find(name); }

const wxFont& ControlFont() {
    // Made anew only when the desktop's text size changed since.
    static wxFont font;
    static double madeAt = 0;
    const double resolution = DesktopSettings::TextResolution();
    if (!font.IsOk() || resolution != madeAt) {
        font = FontHelper::DefaultControlFont();
        madeAt = resolution;
    }
    return font;
}

}  // namespace controls
