/*
 * Paints the small button pictures of the filter panels and turns the filters' module bitmaps into
 * toolkit bitmaps. The painter is registered during static initialisation; when the skins are
 * painted it adds each icon in three states to SkinArt, and Icons later fetches and caches them.
 * Separately, Convert makes one toolkit bitmap per module bitmap id and keeps it in a process-wide
 * map. RefreshConvertedBitmaps repaints those objects in place, so pointers given out earlier stay
 * valid.
 */
#include "filter_host/PanelPictures.h"

#include <wx/image.h>

#include <functional>
#include <map>
#include <memory>

#include "controls/SkinArt.h"
#include "filter_host/IPMHost.h"
#include "filter_interface/BitmapResources.h"

using namespace skin;
namespace P = pictures::FilterPanel;

namespace {

// A button's looks by its state: normal, hovered, on.
constexpr PicturePart kLooks[3] = {P::normal, P::hover, P::on};

// The face behind an icon: the button's state decides its greys.
Rgb FaceGrey(int state) { return Grey(state == 0 ? 58 : state == 1 ? 72 : 40); }
// State numbers follow kLooks: 0 normal, 1 hovered, 2 on. The mark gets lighter with each state,
// while the face is darkest when on, so that state has the widest contrast: 235 on 40.
Rgb MarkGrey(int state) { return Grey(state == 0 ? 170 : state == 1 ? 215 : 235); }

void PaintArrows() {
    for (int previous = 0; previous < 2; ++previous)
        for (int s = 0; s < 3; ++s) {
            Canvas c(18, 27);
            c.Paint(Box(0, 0, 18, 27), Grey(palette::kPanel));
            c.Paint(RoundBox(1, 1, 17, 26, 2.5f), Grey(palette::kOutline));
            c.Paint(RoundBox(2, 2, 16, 25, 2), FaceGrey(s));
            // Half of the height 27. The two arrows mirror each other about x = 9, the middle of
            // the width 18: base 11.5 and tip 6 for previous, base 6.5 and tip 12 for next.
            const float y = 13.5f;
            const Shape arrow = previous ? Polygon({{11.5f, y - 4.5f}, {11.5f, y + 4.5f}, {6.0f, y}})
                                         : Polygon({{6.5f, y - 4.5f}, {6.5f, y + 4.5f}, {12.0f, y}});
            c.Paint(arrow, MarkGrey(s));
            SkinArt::Add(kLooks[s].OfSkin(previous ? P::kPrevious : P::kNext), c.Opaque(Grey(palette::kPanel)),
                         SkinKey::Opaque);
        }
}

// 19 x 17 icons on a rounded face.
void PaintIcon(int icon, int s, const std::function<void(Canvas&, Rgb)>& mark) {
    Canvas c(19, 17);
    c.Paint(Box(0, 0, 19, 17), Grey(palette::kPanel));
    // Later shapes cover earlier ones. The outline starts at 0.5 and the face at 1.5, which leaves
    // a one-pixel rim; the mark has to come last or the face would hide it.
    c.Paint(RoundBox(0.5f, 0.5f, 18.5f, 16.5f, 2.5f), Grey(palette::kOutline));
    c.Paint(RoundBox(1.5f, 1.5f, 17.5f, 15.5f, 2), FaceGrey(s));
    mark(c, MarkGrey(s));
    SkinArt::Add(kLooks[s].OfSkin(icon), c.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
}

void PaintIcons() {
    for (int s = 0; s < 3; ++s) {
        // A control point: a ring with a dot, as the preview draws one.
        PaintIcon(P::kControlPoint, s, [](Canvas& c, Rgb m) {
            // Taking radius 3.6 from radius 5 leaves a ring 1.4 wide around (9.5, 8.5), the centre
            // of the 19 x 17 picture.
            c.Paint(Minus(Disc(9.5f, 8.5f, 5.0f), Disc(9.5f, 8.5f, 3.6f)), m);
            c.Paint(Disc(9.5f, 8.5f, 1.5f), m);
        });
        // An eyedropper: a slanted tube with a bulb.
        PaintIcon(P::kColourPicker, s, [](Canvas& c, Rgb m) {
            c.Paint(Polygon({{4.0f, 13.5f}, {5.5f, 13.5f}, {12.5f, 6.5f}, {11.0f, 5.0f}, {4.0f, 12.0f}}), m);
            c.Paint(Disc(13.5f, 4.5f, 2.3f), m);
        });
        // Cross hairs for picking a position.
        PaintIcon(P::kCoordinatePicker, s, [](Canvas& c, Rgb m) {
            c.Paint(Box(9, 2.5f, 10, 14.5f), m);
            c.Paint(Box(3.5f, 8, 15.5f, 9), m);
            c.Paint(Minus(Disc(9.5f, 8.5f, 4.0f), Disc(9.5f, 8.5f, 3.0f)), m);
        });
    }
}

void PaintPanelPictures() {
    PaintArrows();
    PaintIcons();
}

// Registered with the skins at start-up, so the pictures exist once the toolkit runs.
const bool gRegistered = (PanelPictures::Register(), true);

// The first request for an icon asks SkinArt for its three looks and keeps them for the rest of
// the process, so it must come after the skins are built. Map entries do not move when others are
// added, so the returned reference stays good.
const PanelIcons& Icons(int icon) {
    static std::map<int, PanelIcons> made;
    auto at = made.find(icon);
    if (at == made.end()) {
        PanelIcons icons;
        icons.normal = SkinArt::Bitmap(P::normal.OfSkin(icon));
        icons.hover = SkinArt::Bitmap(P::hover.OfSkin(icon));
        icons.on = SkinArt::Bitmap(P::on.OfSkin(icon));
        at = made.emplace(icon, icons).first;
    }
    return at->second;
}

// ---- Module bitmaps ----

wxBitmap ToBitmap(const ResourceBitmap& r) {
    wxImage image(r.width, r.height);
    // The image needs an alpha plane before SetAlpha may be used on it.
    image.InitAlpha();
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            // A pixel holds alpha, red, green and blue from the top byte down: 0x80FF4000 gives
            // alpha 128, red 255, green 64, blue 0.
            const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
            image.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            image.SetAlpha(x, y, (p >> 24) & 0xff);
        }
    return wxBitmap(image);
}

// One shared toolkit bitmap per module bitmap; the parameters point at these.
std::map<int, std::unique_ptr<wxBitmap>>& Converted() {
    static std::map<int, std::unique_ptr<wxBitmap>> converted;
    return converted;
}

// The cache goes by id, not by address: a second module bitmap with a known id gets the picture
// already made. The map keeps ownership, so callers must not delete the result. Null, missing
// pixels or a size of zero or less give null and add no entry.
const wxBitmap* Convert(HBITMAP bitmap) {
    if (bitmap == nullptr || bitmap->pixels == nullptr || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    std::unique_ptr<wxBitmap>& slot = Converted()[bitmap->id];
    if (!slot) slot = std::make_unique<wxBitmap>(ToBitmap(*bitmap));
    return slot.get();
}

}  // namespace

void PanelPictures::Register() {
    // The static's initialiser runs on the first call alone, which is what keeps repeated calls
    // from adding the painter again.
    static const bool registered = [] {
        SkinArt::AddPainter(&PaintPanelPictures);
        return true;
    }();
    (void)registered;
}

const PanelIcons& PanelPictures::PreviousArrow() { return Icons(P::kPrevious); }
const PanelIcons& PanelPictures::NextArrow() { return Icons(P::kNext); }
const PanelIcons& PanelPictures::ControlPointButton() { return Icons(P::kControlPoint); }
const PanelIcons& PanelPictures::ColourPicker() { return Icons(P::kColourPicker); }
const PanelIcons& PanelPictures::CoordinatePicker() { return Icons(P::kCoordinatePicker); }

void InstallPanelBitmapConverter() {
    (void)gRegistered;
    SetResourceBitmapConverter(&Convert);
}

void RefreshConvertedBitmaps() {
    // Assigning through the pointer changes the existing wxBitmap object instead of replacing it,
    // so parameters that point at it see the new picture. An id that no longer loads keeps its old
    // one.
    for (auto& [id, bitmap] : Converted())
        if (HBITMAP source = LoadBitmapResource(id)) *bitmap = ToBitmap(*source);
}
