#include "IPMHost/HostPictures.h"

#include "controls/SkinArt.h"

#include <cmath>

namespace {

using namespace skin;

// A five-pointed star filling the 11 x 11 box, point up.
Shape Star() {
    std::vector<std::pair<float, float>> points;
    const float cx = 5.5f, cy = 5.9f, outer = 5.6f, inner = 2.3f;
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(M_PI) * (-0.5f + i / 5.0f);
        const float r = i % 2 ? inner : outer;
        points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return Polygon(points);
}

void PaintBrowserStars() {
    // The plain star is a quiet grey; under the pointer it lightens.
    for (const auto& [name, level] :
         {std::pair{pictures::Filterbrowser::star, 110.0f}, {pictures::Filterbrowser::starHover, 205.0f}}) {
        Canvas c(11, 11);
        c.Paint(Star(), Grey(level));
        SkinArt::Add(name, c.BlueKeyed(), SkinKey::BlueKey);
    }
    // The favourite: a red star, its colour apart from its coverage.
    Canvas colour(11, 11);
    colour.Paint(Box(0, 0, 11, 11), [](int, int y) { return Rgb{236.0f - 6 * y, 52.0f, 44.0f}; });
    SkinArt::Add(pictures::Filterbrowser::starFavorite, colour.Opaque(Grey(0)), SkinKey::Opaque);
    Canvas cover(11, 11);
    cover.Paint(Star(), Grey(255));
    SkinArt::Add(pictures::Filterbrowser::starFavoriteMask, cover.Opaque(Grey(0)), SkinKey::Level);
}

}  // namespace

void RegisterHostPictures() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    SkinArt::AddPainter(PaintBrowserStars);
}
