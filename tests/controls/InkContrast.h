// How legible drawn text is: WCAG's relative luminance and contrast ratio, read from the
// pixels of a screenshot, and the ink a label leaves against what lies beneath it.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tlv::test {

// WCAG's relative luminance of a colour and of a pixel, and the contrast ratio of two
// luminances.
inline double Luminance(int r, int g, int b) {
    const auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
inline double Luminance(const wxImage& image, int x, int y) {
    return Luminance(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
inline double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Where a label leaves ink inside `box`: a pixel is ink where it stands out from its ground
// (1.5:1), and solid where it meets WCAG's 4.5:1 for text against it; `peak` is the
// strongest contrast found.
struct Ink {
    int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
    int pixels = 0, solid = 0;
    double peak = 1.0;
    int Height() const { return bottom - top + 1; }
    wxRect Box() const { return pixels ? wxRect(left, top, right - left + 1, bottom - top + 1) : wxRect(); }
};
// `ground(x, y)` is the luminance under the label at that pixel.
inline Ink InkOver(const wxImage& shot, const wxRect& box, const std::function<double(int, int)>& ground) {
    Ink ink;
    for (int y = box.y; y <= box.GetBottom(); ++y)
        for (int x = box.x; x <= box.GetRight(); ++x) {
            const double contrast = Contrast(Luminance(shot, x, y), ground(x, y));
            if (contrast < 1.5) continue;
            ++ink.pixels;
            ink.solid += contrast >= 4.5;
            ink.peak = std::max(ink.peak, contrast);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        }
    return ink;
}
// The ground is the face beside the label on each row, at column `groundX` (a face's
// middle is one colour across).
inline Ink InkIn(const wxImage& shot, const wxRect& box, int groundX) {
    return InkOver(shot, box, [&](int x, int y) { return (void)x, Luminance(shot, groundX, y); });
}
// The ground is `bare`, the same window drawn without its label.
inline Ink InkAgainst(const wxImage& shot, const wxImage& bare, const wxRect& box) {
    return InkOver(shot, box, [&](int x, int y) { return Luminance(bare, x, y); });
}

}  // namespace tlv::test
