// Pixels in and out of 32-bit bitmaps for the colour tests.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include "controls/BitmapHelperWin.h"

namespace tlv::test {

// A 32-bit bitmap filled with one straight RGBA colour.
inline wxBitmap Filled(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    wxBitmap bitmap(w, h, 32);
    bitmap.UseAlpha();
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < h; ++y, row.OffsetY(data, 1)) {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < w; ++x, ++p) p.Red() = r, p.Green() = g, p.Blue() = b, p.Alpha() = a;
    }
    return bitmap;
}

struct Rgba {
    int r, g, b, a;
};

inline Rgba PixelAt(wxBitmap& bitmap, int x, int y) {
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator p(data);
    p.Offset(data, x, y);
    return {p.Red(), p.Green(), p.Blue(), p.Alpha()};
}

inline wxImage Uniform(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h, false);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return image;
}

// Draws one pixel of the given colour through the current colour state.
inline Rgba Through(BitmapHelperWin& helper, unsigned char r, unsigned char g, unsigned char b) {
    wxBitmap target = Filled(1, 1, 0, 0, 0, 0);
    helper.ImageToBitmap(target, Uniform(1, 1, r, g, b), wxRect(0, 0, 1, 1));
    return PixelAt(target, 0, 0);
}

}  // namespace tlv::test
