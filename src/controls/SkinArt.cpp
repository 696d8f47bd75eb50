/*
 * Turns shapes into anti-aliased pictures and keeps them in a store under their names. Shapes are
 * inside tests that Canvas samples and blends into premultiplied pixels, which its export methods
 * convert to the encoding a control reads. SkinArt::Build runs the painters, which fill the store
 * through Add; afterwards Image, Find and Bitmap read from it. The store is one shared object
 * without locking, so building and resetting must not overlap with other use.
 */
#include "controls/SkinArt.h"

#include <wx/app.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "controls/BitmapHelper.h"

namespace skin {

FaceLook Look(Tone tone, State state, bool highlighted) {
    FaceLook look{};
    if (tone == Tone::Dark) {
        switch (state) {
            case State::Idle: look = {24, 82, 62, 104, 55}; break;
            case State::Hover: look = {26, 96, 74, 120, 64}; break;
            case State::On: look = {20, 44, 56, 34, 68}; break;
            case State::Pressed: look = {18, 38, 50, 29, 62}; break;
            case State::Disabled: look = {42, 61, 57, 66, 55}; break;
        }
        // Applied after the switch, since each case assigns the whole look; a disabled face keeps
        // its faint outline.
        if (highlighted && state != State::Disabled) look.outline = 100;
    } else {
        switch (state) {
            case State::Idle: look = {128, 238, 208, 252, 196}; break;
            case State::Hover: look = {120, 248, 222, 255, 206}; break;
            case State::On: look = {104, 186, 204, 168, 218}; break;
            case State::Pressed: look = {98, 176, 196, 158, 212}; break;
            case State::Disabled: look = {176, 226, 222, 230, 220}; break;
        }
        if (highlighted && state != State::Disabled) look.outline = 64;
    }
    return look;
}

float Background(Tone tone) { return tone == Tone::Dark ? palette::kPanel : palette::kLightPanel; }

Shape Box(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

// The nearest point of the box shrunk by the radius serves as corner centre. With box 0 to 10 and
// radius 3, sample (0.5, 0.5) is measured from (3, 3): 6.25 + 6.25 = 12.5 exceeds 9, so it lies
// outside. Both sides must be at least twice the radius, because std::clamp needs ordered bounds.
Shape RoundBox(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        if (radius <= 0) return true;
        const float cx = std::clamp(x, x0 + radius, x1 - radius);
        const float cy = std::clamp(y, y0 + radius, y1 - radius);
        const float dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
}

Shape Disc(float cx, float cy, float radius) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Shape Polygon(std::vector<std::pair<float, float>> points) {
    return [points = std::move(points)](float x, float y) {
        bool inside = false;
        // With no points, j wraps round but the loop never runs, so the shape is empty.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            // The first test passes only when the edge's ends lie on different sides of y, which
            // also keeps yj - yi from being zero in the division.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
}

Shape Minus(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && !b(x, y); };
}

Shape Both(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && b(x, y); };
}

// Sizes below 1 become 1. The pixel buffer relies on width_ and height_ being declared, and so
// initialised, before it.
Canvas::Canvas(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      px_(static_cast<std::size_t>(width_) * height_) {}

void Canvas::Paint(const Shape& shape, const std::function<Rgb(int, int)>& colour) {
    constexpr int kSamples = 4;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // The four outer samples first: where they agree the pixel is taken as wholly
            // in or out (every shape here is at least a pixel across), which spares most
            // of the samples away from edges.
            constexpr float lo = 0.5f / kSamples, hi = 1 - lo;
            const int corners = shape(x + lo, y + lo) + shape(x + hi, y + lo) + shape(x + lo, y + hi) +
                                shape(x + hi, y + hi);
            int hits = corners == 4 ? kSamples * kSamples : 0;
            // A mixed pixel is counted afresh over all 16 samples. A box edge through the middle
            // of a pixel gives 8 hits and a coverage of 0.5.
            if (corners != 0 && corners != 4)
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += shape(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
            if (hits == 0) continue;
            const float c = float(hits) / (kSamples * kSamples);
            const Rgb s = colour(x, y);
            Px& d = px_[Index(x, y)];
            // Source-over blending on premultiplied values: grey 100 at coverage 0.5 on an empty
            // pixel stores 50 with alpha 0.5. Later shapes therefore cover earlier ones.
            d.r = s.r * c + d.r * (1 - c);
            d.g = s.g * c + d.g * (1 - c);
            d.b = s.b * c + d.b * (1 - c);
            d.a = c + d.a * (1 - c);
        }
}

void Canvas::Paint(const Shape& shape, Rgb colour) {
    Paint(shape, [colour](int, int) { return colour; });
}

// Replaces the pixel instead of blending, and multiplies the colour by the coverage to keep the
// buffer premultiplied. Points outside the canvas are ignored.
void Canvas::Set(int x, int y, Rgb colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    px_[Index(x, y)] = {colour.r * coverage, colour.g * coverage, colour.b * coverage, coverage};
}

namespace {
unsigned char Byte(float v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

wxImage Canvas::Opaque(Rgb background) const {
    wxImage image(width_, height_, false);
    unsigned char* out = image.GetData();
    // Pixels are stored row by row like the image's RGB data, so one running pointer fills every
    // byte that the constructor left uninitialised.
    for (const Px& p : px_) {
        *out++ = Byte(p.r + background.r * (1 - p.a));
        *out++ = Byte(p.g + background.g * (1 - p.a));
        *out++ = Byte(p.b + background.b * (1 - p.a));
    }
    return image;
}

wxImage Canvas::Masked(Rgb background, const std::vector<wxPoint>& transparent) const {
    wxImage image = Opaque(background);
    // Magenta serves as the mask colour, so a painted pixel of exactly 255, 0, 255 would turn
    // transparent too.
    for (const wxPoint& p : transparent) image.SetRGB(p.x, p.y, 255, 0, 255);
    image.SetMaskColour(255, 0, 255);
    return image;
}

wxImage Canvas::BlueCorners(Rgb background, const std::vector<wxPoint>& corners) const {
    wxImage image = Opaque(background);
    for (const wxPoint& p : corners) image.SetRGB(p.x, p.y, 0, 0, 255);
    return image;
}

wxImage Canvas::BlueKeyed() const {
    wxImage image(width_, height_, false);
    unsigned char* out = image.GetData();
    for (const Px& p : px_) {
        // Greys only: the red level stands for all three.
        const unsigned char level = Byte(std::min(p.r, p.a * 255));
        // Grey 200 at coverage 0.5 gives level 100 and alpha 128, hence blue 100 + 255 - 128 =
        // 227. An unpainted pixel comes out pure blue, a fully covered one plain grey.
        const unsigned char alpha = Byte(p.a * 255);
        *out++ = level;
        *out++ = level;
        *out++ = static_cast<unsigned char>(std::min(255, level + 255 - alpha));
    }
    return image;
}

// Paints in layers, so the order matters: the outline fills the whole box, the ramp covers all but
// a 1-px rim, and the bevel rows replace the ramp's first and last rows.
void PaintFace(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, const FaceLook& look) {
    canvas.Paint(RoundBox(x0, y0, x1, y1, radius), Grey(look.outline));
    const Shape inner = RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0f, radius - 1));
    // For a face 18 high the ramp runs from row 1 (t = 0) to row 16 (t = 1), a span of 15. The
    // minimum of 1 avoids dividing by zero on very low faces.
    const float first = y0 + 1, span = std::max(1.0f, y1 - y0 - 3);
    canvas.Paint(inner, [&](int, int y) {
        const float t = std::clamp((y - first) / span, 0.0f, 1.0f);
        return Grey(look.top + (look.bottom - look.top) * t);
    });
    // Intersecting with the inner shape keeps the bevel from spilling over the rounded corners.
    canvas.Paint(Both(inner, Box(x0, y0 + 1, x1, y0 + 2)), Grey(look.bevelTop));
    canvas.Paint(Both(inner, Box(x0, y1 - 2, x1, y1 - 1)), Grey(look.bevelBottom));
}

wxImage Columns(const wxImage& image, int x, int width) {
    return image.GetSubImage(wxRect(x, 0, width, image.GetHeight()));
}

wxImage Rows(const wxImage& image, int y, int height) {
    return image.GetSubImage(wxRect(0, y, image.GetWidth(), height));
}

wxImage FromRows(int width, const std::vector<std::vector<Rgb>>& rows) {
    wxImage image(width, static_cast<int>(rows.size()), false);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < width; ++x) {
            // A row shorter than the width repeats its last colour, so a single entry fills the
            // row. Rows must not be empty.
            const Rgb& c = rows[y][std::min<std::size_t>(x, rows[y].size() - 1)];
            image.SetRGB(x, y, Byte(c.r), Byte(c.g), Byte(c.b));
        }
    return image;
}

std::vector<wxPoint> LeftCorners(int height) { return {wxPoint(0, 0), wxPoint(0, height - 1)}; }
std::vector<wxPoint> RightCorners(int width, int height) {
    return {wxPoint(width - 1, 0), wxPoint(width - 1, height - 1)};
}

}  // namespace skin

namespace {
// The index maps a name to its position in the deque, so the two must be filled and cleared
// together.
struct Store {
    bool built = false;
    bool building = false;
    std::deque<SkinPicture> pictures;  // references stay valid as it grows
    std::map<std::string, std::size_t, std::less<>> index;
    std::vector<SkinArt::Painter> painters;
};
// Created on first use, so a painter can be registered even during static initialisation.
Store& TheStore() {
    static Store store;
    return store;
}
const wxImage& NoImage() {
    static const wxImage none;
    return none;
}
}  // namespace

// The built-in painters (SkinPictures.cpp) and the shared sets made from them (SkinSets.cpp).
void PaintControlPictures();
void BuildSkinSets();

// Add is meant to run only while building is set. The flags change over before BuildSkinSets, so
// that step can read finished pictures but no longer add any. A repeated call does nothing until
// Reset.
void SkinArt::Build() {
    Store& store = TheStore();
    wxASSERT_MSG(wxTheApp, "skins are painted after the toolkit starts");
    if (store.built || store.building) return;
    store.building = true;
    PaintControlPictures();
    for (Painter painter : store.painters) painter();
    store.building = false;
    store.built = true;
    BuildSkinSets();
}

bool SkinArt::IsBuilt() { return TheStore().built; }

// Painters stay registered, so the next Build runs them again. References and pointers obtained
// from Image, Find or Pictures become invalid here.
void SkinArt::Reset() {
    Store& store = TheStore();
    store.built = false;
    store.pictures.clear();
    store.index.clear();
}

void SkinArt::AddPainter(Painter painter) {
    wxASSERT_MSG(!TheStore().built, "painters are added before the skins are built");
    TheStore().painters.push_back(painter);
}

const wxImage& SkinArt::Add(PictureName name, const wxImage& image, SkinKey key) {
    Store& store = TheStore();
    wxASSERT_MSG(store.building, "pictures are added while the skins are built");
    wxASSERT_MSG(!store.index.count(name.View()), "a picture name is used twice");
    // Takes the size before the push, which is the position the new picture will get.
    store.index[name.String()] = store.pictures.size();
    store.pictures.push_back({name.String(), image, key});
    return store.pictures.back().image;
}

// Unlike Image, reports an unknown name with null and without an assertion, and does not check
// whether the build has run.
const SkinPicture* SkinArt::Find(PictureName name) {
    const Store& store = TheStore();
    const auto at = store.index.find(name.View());
    return at == store.index.end() ? nullptr : &store.pictures[at->second];
}

const wxImage& SkinArt::Image(PictureName name) {
    // Reading during the build is allowed, so a painter can use a picture added before it.
    if (!TheStore().built && !TheStore().building) {
        wxFAIL_MSG("skins are used before SkinArt::Build");
        return NoImage();
    }
    const SkinPicture* picture = Find(name);
    wxASSERT_MSG(picture, wxString::FromUTF8("no skin picture " + name.String()));
    return picture ? picture->image : NoImage();
}

wxBitmap SkinArt::Bitmap(PictureName name, double gain) {
    const wxImage& image = Image(name);
    // Also covers an unknown name, for which Image answers the empty image; past this point Find
    // cannot return null.
    if (!image.IsOk()) return wxBitmap();
    const SkinPicture* picture = Find(name);
    if (picture->key == SkinKey::BlueKey) {
        wxBitmap bitmap;
        BitmapHelper::MakeAlphaBitmap(bitmap, image, gain);
        return bitmap;
    }
    // The gain has no effect on pictures with other keys.
    return wxBitmap(image);
}

const std::deque<SkinPicture>& SkinArt::Pictures() {
    wxASSERT_MSG(TheStore().built, "skins are used before SkinArt::Build");
    return TheStore().pictures;
}
