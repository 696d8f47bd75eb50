/*
 * Computes premultiplied pixels from skin pictures and moves them in and out of toolkit bitmaps.
 * The pixel functions build a PremultipliedImage, ToBitmap allocates a bitmap for it, and
 * StorePremultiplied converts to the straight alpha that raw access expects. ReadPremultiplied
 * goes the other way, which lets WriteMaskToAlpha change a region by reading, altering and storing
 * it. Unusable pictures travel through as empty images and end as null bitmaps. Gradient stands
 * apart: it paints an opaque picture and owns the resulting bitmap.
 */
#include "controls/BitmapHelper.h"

#include <wx/rawbmp.h>

#include <algorithm>
#include <cmath>

namespace {
// The negated comparison also sends NaN to 0, which a plain `value <= 0.0` would let through to an
// undefined cast.
std::uint8_t Clamp255(double value) {
    // Truncation toward zero, then saturation: a gain above 1 must not wrap to dark.
    if (!(value > 0.0)) return 0;
    if (value >= 255.0) return 255;
    return static_cast<std::uint8_t>(value);
}

bool Usable(const wxImage& image) { return image.IsOk() && image.GetWidth() > 0 && image.GetHeight() > 0; }
}  // namespace

// Negative sizes become 0. `pixels` is sized from the members, which are declared before it and so
// already set, and its elements start as transparent black.
PremultipliedImage::PremultipliedImage(int w, int h)
    : width(std::max(0, w)), height(std::max(0, h)),
      pixels(static_cast<std::size_t>(width) * height) {}

void BitmapHelper::ImageToBitmap(wxBitmap& target, const wxImage& image, const wxRect&) {
    target = image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// Red 100 with blue 180 gives alpha 255 + 100 - 180 = 175 and colour 100; a gain of 2 turns that
// into alpha 255 (350 saturated) and colour 200. Pure blue gives alpha 0. As blue is at most 255,
// red cannot exceed the alpha, so the result is soundly premultiplied without a multiplication.
PremultipliedPixel BitmapHelper::BlueKey(std::uint8_t red, std::uint8_t blue, double gain) {
    const int alpha = std::clamp(255 + int(red) - int(blue), 0, 255);
    if (gain == 1.0) return {red, red, red, static_cast<std::uint8_t>(alpha)};
    const std::uint8_t a = Clamp255(alpha * gain), c = Clamp255(red * gain);
    return {c, c, c, a};
}

// Channel 200 under mask 128 is 100.39, stored as 100.
PremultipliedPixel BitmapHelper::Masked(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t m) {
    const double f = m / 255.0;
    return {static_cast<std::uint8_t>(r * f), static_cast<std::uint8_t>(g * f),
            static_cast<std::uint8_t>(b * f), m};
}

PremultipliedImage BitmapHelper::AlphaPixels(const wxImage& picture, double gain) {
    if (!Usable(picture)) return {};
    PremultipliedImage out(picture.GetWidth(), picture.GetHeight());
    const unsigned char* rgb = picture.GetData();
    // Image data and `pixels` both run row by row without padding, so one pointer keeps step with
    // the loop.
    for (auto& p : out.pixels) {
        p = BlueKey(rgb[0], rgb[2], gain);
        rgb += 3;
    }
    return out;
}

PremultipliedImage BitmapHelper::ThreePartPixels(int width, const wxImage& left, const wxImage& middle,
                                                 const wxImage& right) {
    if (width <= 0 || !Usable(middle)) return {};
    PremultipliedImage out(width, middle.GetHeight());
    // The left cap takes its width first and the right cap gets what remains. For width 10 and two
    // 6-pixel caps, the left keeps 6 columns, the right shows its columns 2 to 5, and no middle is
    // drawn. An unusable cap counts as 0 wide, so the middle runs to that edge.
    const int leftWidth = Usable(left) ? std::min(left.GetWidth(), width) : 0;
    const int rightWidth = Usable(right) ? std::min(right.GetWidth(), width - leftWidth) : 0;
    const int rightStart = width - rightWidth;
    // A cap's column as the bitmap places it; rows a short cap lacks stay transparent.
    auto capRow = [&](const wxImage& cap, int y, int fromColumn, int count, int toColumn) {
        if (y >= cap.GetHeight()) return;
        const unsigned char* rgb = cap.GetData() + (static_cast<std::size_t>(y) * cap.GetWidth() + fromColumn) * 3;
        for (int i = 0; i < count; ++i, rgb += 3) out.At(toColumn + i, y) = BlueKey(rgb[0], rgb[2]);
    };
    for (int y = 0; y < out.height; ++y) {
        if (leftWidth > 0) capRow(left, y, 0, leftWidth, 0);
        const unsigned char* m = middle.GetData() + static_cast<std::size_t>(y) * middle.GetWidth() * 3;
        const PremultipliedPixel band = BlueKey(m[0], m[2]);
        for (int x = leftWidth; x < rightStart; ++x) out.At(x, y) = band;
        // A squeezed right cap keeps its outer columns.
        if (rightWidth > 0) capRow(right, y, right.GetWidth() - rightWidth, rightWidth, rightStart);
    }
    return out;
}

PremultipliedImage BitmapHelper::MaskedPixels(const wxImage& image, const wxImage& mask) {
    if (!Usable(image)) return {};
    PremultipliedImage out(image.GetWidth(), image.GetHeight());
    const bool haveMask = Usable(mask);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Without a usable mask the level is 0 throughout, so the whole result is transparent
            // rather than opaque.
            const std::uint8_t m =
                haveMask && x < mask.GetWidth() && y < mask.GetHeight() ? mask.GetRed(x, y) : 0;
            out.At(x, y) = Masked(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y), m);
        }
    return out;
}

bool BitmapHelper::StorePremultiplied(wxBitmap& target, const PremultipliedImage& pixels, wxPoint at) {
    if (!target.IsOk()) return false;
    const wxRect area = wxRect(at, wxSize(pixels.width, pixels.height))
                            .Intersect(wxRect(0, 0, target.GetWidth(), target.GetHeight()));
    // Nothing to write counts as success; false is kept for a null target or failed raw access.
    if (area.IsEmpty()) return true;
    if (!target.HasAlpha()) target.UseAlpha();
    wxAlphaPixelData data(target, area.GetPosition(), area.GetSize());
    if (!data) return false;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < area.height; ++y) {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < area.width; ++x, ++p) {
            // Clipping may have cut off the block's first columns or rows: with `at.x` = -3 the
            // area starts at 0 and reading starts at source column 3.
            const PremultipliedPixel& q = pixels.At(area.x - at.x + x, area.y - at.y + y);
            // GTK reads straight alpha: divide the colour back out, rounding, so that
            // its own premultiplication lands on the value computed here.
            auto straight = [a = int(q.a)](int c) {
                // Colour 100 at alpha 175 is stored as 146, and ReadPremultiplied turns 146 back
                // into 100. Alpha 0 must be caught before the division, and the minimum holds
                // colours larger than their alpha at 255.
                return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a);
            };
            p.Red() = straight(q.r);
            p.Green() = straight(q.g);
            p.Blue() = straight(q.b);
            p.Alpha() = q.a;
        }
        row.OffsetY(data, 1);
    }
    return true;
}

PremultipliedImage BitmapHelper::ReadPremultiplied(const wxBitmap& bitmap, wxRect rect) {
    if (!bitmap.IsOk()) return {};
    const wxRect whole(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    // The default rectangle, empty at the origin, stands for the whole bitmap; an empty one
    // elsewhere reads nothing.
    rect = rect.IsEmpty() && rect.GetPosition() == wxPoint(0, 0) ? whole : rect.Intersect(whole);
    if (rect.IsEmpty()) return {};
    PremultipliedImage out(rect.width, rect.height);
    wxBitmap& source = const_cast<wxBitmap&>(bitmap);  // raw access wants a non-const bitmap
    if (bitmap.HasAlpha()) {
        wxAlphaPixelData data(source, rect.GetPosition(), rect.GetSize());
        if (!data) return {};
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < rect.height; ++y) {
            wxAlphaPixelData::Iterator p = row;
            for (int x = 0; x < rect.width; ++x, ++p) {
                const int a = p.Alpha();
                auto pre = [a](int c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
                out.At(x, y) = {pre(p.Red()), pre(p.Green()), pre(p.Blue()), static_cast<std::uint8_t>(a)};
            }
            row.OffsetY(data, 1);
        }
        return out;
    }
    wxNativePixelData data(source, rect.GetPosition(), rect.GetSize());
    if (!data) return {};
    wxNativePixelData::Iterator row(data);
    for (int y = 0; y < rect.height; ++y) {
        wxNativePixelData::Iterator p = row;
        // At alpha 255 premultiplied and straight colours are equal, so the channels are taken as
        // they are.
        for (int x = 0; x < rect.width; ++x, ++p) out.At(x, y) = {p.Red(), p.Green(), p.Blue(), 255};
        row.OffsetY(data, 1);
    }
    return out;
}

wxBitmap BitmapHelper::ToBitmap(const PremultipliedImage& pixels) {
    if (pixels.IsEmpty()) return wxBitmap();
    wxBitmap bitmap(pixels.width, pixels.height, 32);
    bitmap.UseAlpha();
    StorePremultiplied(bitmap, pixels);
    return bitmap;
}

// `target` is replaced, not drawn into: an unusable picture leaves it a null bitmap, whatever it
// held before.
void BitmapHelper::MakeAlphaBitmap(wxBitmap& target, const wxImage& picture, double gain) {
    target = ToBitmap(AlphaPixels(picture, gain));
}

void BitmapHelper::MakeThreePartBitmap(wxBitmap& target, int width, const wxImage& left,
                                       const wxImage& middle, const wxImage& right) {
    target = ToBitmap(ThreePartPixels(width, left, middle, right));
}

void BitmapHelper::ApplyAlphaMask(wxBitmap& target, const wxImage& image, const wxImage& mask) {
    target = ToBitmap(MaskedPixels(image, mask));
}

void BitmapHelper::ClearBitmap(wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    // A new PremultipliedImage is zeroed, and storing it adds an alpha channel where there was
    // none, so an opaque bitmap ends up transparent.
    StorePremultiplied(bitmap, PremultipliedImage(bitmap.GetWidth(), bitmap.GetHeight()));
}

void BitmapHelper::WriteMaskToAlpha(wxBitmap& target, const unsigned char* alpha, const wxRect& rect,
                                    int alphaStride) {
    if (!target.IsOk()) return;
    const wxRect area = rect.Intersect(wxRect(0, 0, target.GetWidth(), target.GetHeight()));
    if (area.IsEmpty()) return;
    // Colours of an opaque target come back unchanged here, so Masked below does the one
    // premultiplication.
    PremultipliedImage pixels = ReadPremultiplied(target, area);
    if (pixels.IsEmpty()) return;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            PremultipliedPixel& p = pixels.At(x, y);
            if (alpha) {
                // `alpha` is indexed from the target's origin, not from the rectangle's corner:
                // pixel (5, 2) with a stride of 10 reads entry 25. The array must therefore reach
                // the far corner of the clipped area.
                const std::size_t at = static_cast<std::size_t>(area.y + y) * alphaStride + area.x + x;
                p = Masked(p.r, p.g, p.b, alpha[at]);
            } else {
                p.a = 255;
            }
        }
    StorePremultiplied(target, pixels, area.GetPosition());
}

wxColour Gradient::ColumnColour(const wxColour& start, const wxColour& end, int column, int width) {
    // Also keeps the division below from a zero divisor.
    if (width <= 1) return wxColour(start.Red(), start.Green(), start.Blue());
    const double t = double(column) / (width - 1);
    // From 0 to 100 over 5 columns, column 2 has t = 0.5 and gives 50; column 4 has t = 1 and
    // gives exactly 100.
    auto mix = [t](int s, int e) { return static_cast<unsigned char>(std::trunc(s + (e - s) * t)); };
    return wxColour(mix(start.Red(), end.Red()), mix(start.Green(), end.Green()),
                    mix(start.Blue(), end.Blue()));
}

Gradient::Gradient(const wxColour& start, const wxColour& end, const wxRect& rect) {
    // An empty rectangle still yields a valid bitmap of at least 1 by 1, left black because the
    // loops below do not run.
    const int w = std::max(1, rect.width), h = std::max(1, rect.height);
    wxImage picture(w, h, true);
    // Drawn in the bitmap's own coordinates, as the slider builder expects (it passes 0, 0).
    for (int x = std::max(0, rect.x); x < std::min(w, rect.x + rect.width); ++x) {
        const wxColour c = ColumnColour(start, end, x - rect.x, rect.width);
        for (int y = std::max(0, rect.y); y < std::min(h, rect.y + rect.height); ++y)
            picture.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
    }
    bitmap_ = new wxBitmap(picture);
}

// Pointers handed out by GetBitmap() end with the gradient; the deleted copy operations keep two
// objects from freeing one bitmap.
Gradient::~Gradient() { delete bitmap_; }
