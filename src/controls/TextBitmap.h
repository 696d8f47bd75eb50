// A one-line caption with smooth edges of our own making: the text is drawn white on
// black several times too large, cropped to its ink and reduced block by block. The
// result's alpha is the average ink of each block and its colour the text colour
// premultiplied by it (stored straight in the bitmap, as GTK reads alpha). GUI thread only.
#pragma once

#include "controls/BitmapHelper.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <cstdint>

class wxDC;

class TextBitmap {
public:
    // `size` is the nominal text size: the canvas character height is six times it.
    // Spacing is in canvas pixels; the factors are canvas pixels per output pixel.
    TextBitmap(const wxString& text, const wxColour& colour, const wxFont& font, bool bold, double size,
               int spacing, int horizontalFactor, int verticalFactor, bool extraDescent);

    wxBitmap GetBitmap() const { return bitmap_; }
    void SetText(const wxString& text);
    // Recolours the rendered pixels; every alpha stays as it is.
    void SetColour(const wxColour& colour);
    void SetSpacing(int spacing);
    void SetSampling(int horizontalFactor, int verticalFactor);

    // Turns `bitmap` a quarter turn counter-clockwise, alpha included.
    static void RotateLeft(wxBitmap& bitmap);

    // The canvas character height of a nominal size: 63 for 10.5, 57 for 9.5, 54 for 9.
    static int CharacterHeight(double size) { return int(size * 6 + 0.5); }

    // The rendered result as premultiplied pixels.
    const PremultipliedImage& Pixels() const { return pixels_; }

    // The reduction on its own: `ink` is a canvas of `width` x `height` coverage values
    // (0 = no ink), reduced to the inked box's blocks in `colour`.
    static PremultipliedImage Reduce(const uint8_t* ink, int width, int height, int horizontalFactor,
                                     int verticalFactor, const wxColour& colour);

private:
    void Render();
    void DrawCharacters(wxDC& dc) const;
    void Store();
    void Marker(bool innerBlue);

    int spacing_;
    int horizontalFactor_;
    int verticalFactor_;
    wxColour colour_;
    wxString text_;
    bool bold_;
    double size_;
    bool extraDescent_;
    wxBitmap bitmap_;
    wxFont font_;
    PremultipliedImage pixels_;
};
