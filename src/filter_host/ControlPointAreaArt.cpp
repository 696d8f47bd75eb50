/*
 * Draws the eight add-button icons, one for each mix of opacity, size and state, and looks them up
 * again. Register hands the skin build a painter that stores every icon under its picture name,
 * and Icon asks for that name later. Both sides get the name from IconName, so the flags that
 * painted a picture also find it.
 */
#include "filter_host/ControlPointAreaArt.h"

#include "controls/SkinArt.h"

namespace {

using skin::Box;
using skin::Canvas;
using skin::Disc;
using skin::Grey;
using skin::Minus;

ComposedName IconName(bool full, bool small, bool disabled) {
    namespace p = pictures::ControlPointArea;
    const PicturePart& look = small ? (disabled ? p::smallDisabled : p::smallNormal)
                                    : (disabled ? p::largeDisabled : p::largeNormal);
    return look.OfSkin(full ? p::kFullOpacity : p::kNoOpacity);
}

// The point sits left of centre with a plus to its right, both centred vertically.
void PaintAddIcon(bool full, bool small, bool disabled) {
    const int w = small ? 62 : 60, h = small ? 14 : 25;
    Canvas c(w, h);
    const skin::Rgb g = Grey(disabled ? skin::palette::kMark * 0.6f : skin::palette::kText);
    // The marker's right edge falls on the middle of the picture: at the large size cx is 30 - 8 =
    // 22, and 22 + 8 = 30.
    const float cy = h / 2.0f, r = small ? 5.0f : 8.0f, cx = w / 2.0f - r;
    const float ring = small ? 1.4f : 2.0f;
    // The marker: an outer ring, and for a full-opacity point a filled centre.
    c.Paint(Minus(Disc(cx, cy, r), Disc(cx, cy, r - ring)), g);
    // Two ring widths less in radius leaves a hollow band one ring wide: large, a disc of radius 4
    // inside a ring from 6 to 8.
    if (full) c.Paint(Disc(cx, cy, r - 2 * ring), g);
    const float px = cx + r + (small ? 7.0f : 10.0f), arm = small ? 3.5f : 5.0f, bar = small ? 0.75f : 1.0f;
    c.Paint(Box(px - arm, cy - bar, px + arm, cy + bar), g);
    c.Paint(Box(px - bar, cy - arm, px + bar, cy + arm), g);
    SkinArt::Add(IconName(full, small, disabled), c.BlueKeyed(), SkinKey::BlueKey);
}

void PaintControlPointAreaPictures() {
    for (bool full : {true, false})
        for (bool small : {false, true})
            for (bool disabled : {false, true}) PaintAddIcon(full, small, disabled);
}

}  // namespace

namespace ControlPointAreaArt {

void Register() {
    // The static's initialiser runs once per process, so a second call adds no second painter.
    static const bool registered = [] {
        SkinArt::AddPainter(&PaintControlPointAreaPictures);
        return true;
    }();
    (void)registered;
}

wxImage Icon(bool fullOpacity, bool small, bool disabled) {
    const SkinPicture* picture = SkinArt::IsBuilt() ? SkinArt::Find(IconName(fullOpacity, small, disabled)) : nullptr;
    return picture != nullptr ? picture->image : wxImage();
}

}  // namespace ControlPointAreaArt
