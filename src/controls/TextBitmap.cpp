#include "controls/TextBitmap.h"

#include "controls/FontHelper.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include <algorithm>

TextBitmap::TextBitmap(const wxString& text, const wxColour& colour, const wxFont& font, bool bold, double size,
                       int spacing, int horizontalFactor, int verticalFactor, bool extraDescent)
    : spacing_(spacing),
      horizontalFactor_(std::max(1, horizontalFactor)),
      verticalFactor_(std::max(1, verticalFactor)),
      colour_(colour),
      text_(text),
      bold_(bold),
      size_(size),
      extraDescent_(extraDescent),
      font_(font) {
    Render();
}

void TextBitmap::SetText(const wxString& text) {
    text_ = text;
    Render();
}

void TextBitmap::SetSpacing(int spacing) {
    spacing_ = spacing;
    Render();
}

void TextBitmap::SetSampling(int horizontalFactor, int verticalFactor) {
    horizontalFactor_ = std::max(1, horizontalFactor);
    verticalFactor_ = std::max(1, verticalFactor);
    Render();
}

void TextBitmap::SetColour(const wxColour& colour) {
    colour_ = colour;
    for (PremultipliedPixel& p : pixels_.pixels) {
        p.r = uint8_t(unsigned(colour.Red()) * p.a / 255);
        p.g = uint8_t(unsigned(colour.Green()) * p.a / 255);
        p.b = uint8_t(unsigned(colour.Blue()) * p.a / 255);
    }
    Store();
}

PremultipliedImage TextBitmap::Reduce(const uint8_t* ink, int width, int height, int hf, int vf,
                                      const wxColour& colour) {
    hf = std::max(1, hf), vf = std::max(1, vf);
    int left = width, right = 0, top = height, bottom = 0;
    bool inked = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink[size_t(y) * width + x]) {
                inked = true;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (!inked) return PremultipliedImage(1, 1);
    // Centre the ink on the reduction grid, so a glyph's edges fall alike on both sides.
    left -= ((right - left + 1) % hf) / 2;
    top -= ((bottom - top + 1) % vf) / 2;
    if (left < 1) left = 0;
    if (top < 1) top = 0;
    const int outW = std::max(1, (right + hf - left) / hf), outH = std::max(1, (bottom + vf - top) / vf);
    PremultipliedImage out(outW, outH);
    std::vector<unsigned> sums(outW);
    const double rgb[3] = {double(colour.Red()), double(colour.Green()), double(colour.Blue())};
    for (int oy = 0; oy < outH; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int k = 0; k < vf; ++k) {
            const int cy = top + oy * vf + k;
            if (cy > bottom) break;
            const uint8_t* row = ink + size_t(cy) * width;
            for (int cx = left; cx <= right; ++cx) sums[(cx - left) / hf] += row[cx];
        }
        for (int ox = 0; ox < outW; ++ox) {
            // Always over the full block, even where it runs past the ink: edges fade alike.
            const double coverage = double(sums[ox]) / hf / vf;
            PremultipliedPixel& o = out.At(ox, oy);
            o.r = uint8_t(rgb[0] * coverage / 255);
            o.g = uint8_t(rgb[1] * coverage / 255);
            o.b = uint8_t(rgb[2] * coverage / 255);
            o.a = uint8_t(coverage);
        }
    }
    return out;
}

void TextBitmap::DrawCharacters(wxDC& dc) const {
    // Each character at the prefix's width less its own: the font's advances and kerning
    // hold, and the spacing adds a fixed gap after each character. Each stands on the
    // line's baseline: a character the font lacks comes from another font (a Japanese or
    // Korean word in a Latin label), whose line on its own is taller.
    wxCoord lineHeight = 0, lineDescent = 0;
    dc.GetTextExtent(text_, nullptr, &lineHeight, &lineDescent);
    const wxCoord baseline = lineHeight - lineDescent;
    for (size_t i = 0; i < text_.length(); ++i) {
        const wxString one(text_[i]);
        const int prefix = dc.GetTextExtent(text_.Left(i + 1)).GetWidth();
        wxCoord own = 0, height = 0, descent = 0;
        dc.GetTextExtent(one, &own, &height, &descent);
        dc.DrawText(one, prefix - own + int(i) * spacing_, baseline - (height - descent));
    }
}

void TextBitmap::Render() {
    wxBitmap probe(1, 1, 24);
    wxMemoryDC dc(probe);
    const int characterHeight = CharacterHeight(size_);
    // A character height without the internal leading, as the layouts were measured.
    const bool italic = font_.IsOk() && font_.GetStyle() != wxFONTSTYLE_NORMAL;
    dc.SetFont(FontHelper::MakeFont(characterHeight, bold_, "Arial", italic));

    wxCoord width = 1, height = 1, descent = 0;
    if (!text_.empty()) {
        dc.GetTextExtent(text_, &width, &height, &descent);
        if (extraDescent_) height += descent;
        width += wxCoord(text_.length() - 1) * spacing_;
        width = std::max<wxCoord>(1, width), height = std::max<wxCoord>(1, height);
    }
    wxBitmap canvas(width, height, 24);
    dc.SelectObject(canvas);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawCharacters(dc);
    dc.SelectObject(wxNullBitmap);

    std::vector<uint8_t> ink(size_t(width) * height);
    {
        wxNativePixelData data(canvas);
        if (!data) return Marker(false);
        wxNativePixelData::Iterator row(data);
        for (int y = 0; y < height; ++y, row.OffsetY(data, 1)) {
            wxNativePixelData::Iterator p = row;
            for (int x = 0; x < width; ++x, ++p) ink[size_t(y) * width + x] = p.Red();
        }
    }
    pixels_ = Reduce(ink.data(), width, height, horizontalFactor_, verticalFactor_, colour_);
    Store();
}

void TextBitmap::Store() {
    wxBitmap bitmap(pixels_.width, pixels_.height, 32);
    bitmap.UseAlpha();
    if (!BitmapHelper::StorePremultiplied(bitmap, pixels_)) return Marker(true);
    bitmap_ = bitmap;
}

// Bitmaps that show at a glance that drawing failed: red when the canvas could not be
// read, red around blue when the result could not be written.
void TextBitmap::Marker(bool innerBlue) {
    wxImage marker(50, 20);
    marker.SetRGB(wxRect(0, 0, 50, 20), 255, 0, 0);
    if (innerBlue) marker.SetRGB(wxRect(7, 4, 50 - 7 - 8, 20 - 4 - 3), 18, 0, 255);
    pixels_ = PremultipliedImage(50, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            pixels_.At(x, y) = {marker.GetRed(x, y), marker.GetGreen(x, y), marker.GetBlue(x, y), 255};
    bitmap_ = wxBitmap(marker);
}

void TextBitmap::RotateLeft(wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    bitmap = wxBitmap(bitmap.ConvertToImage().Rotate90(false), 32);
}
