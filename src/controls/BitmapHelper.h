// Turning skin pictures into bitmaps with alpha, and the gradient of slider tracks.
//
// Skin pictures are grey artwork anti-aliased against pure blue (#0000FF): red and green
// carry the grey, the blue excess is the uncovered part. The results are computed as
// premultiplied pixels by pure functions (testable without a display); one adapter,
// StorePremultiplied, writes them into a toolkit bitmap in the form the toolkit reads
// (GTK keeps straight alpha in its raw pixel access).
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <cstdint>
#include <vector>

// The colour of the pixel at (x, y) of `image`, its alpha left out: skin edges are drawn as
// lines of their pictures' colours.
inline wxColour PixelColour(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// One pixel with its colours premultiplied by its alpha (colour <= alpha when sound).
struct PremultipliedPixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const PremultipliedPixel&, const PremultipliedPixel&) = default;
};

// A block of premultiplied pixels, rows from the top.
struct PremultipliedImage {
    int width = 0, height = 0;
    std::vector<PremultipliedPixel> pixels;

    PremultipliedImage() = default;
    PremultipliedImage(int w, int h);
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    PremultipliedPixel& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const PremultipliedPixel& At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

class BitmapHelper {
public:
    BitmapHelper() = default;
    virtual ~BitmapHelper() = default;

    // Renders `rect` of `image` into `target`. This plain form converts the whole image
    // at screen depth and ignores the rectangle; colour-managed helpers override it.
    virtual void ImageToBitmap(wxBitmap& target, const wxImage& image, const wxRect& rect);

    // --- Pure pixel rules (premultiplied results) ---

    // The blue-key rule: alpha = clamp(255 + R - B), colour = R, then both scaled by
    // `gain` (truncated) and clamped to 0..255: a gain above 1 saturates, never wraps.
    static PremultipliedPixel BlueKey(std::uint8_t red, std::uint8_t blue, double gain = 1.0);
    // A colour under a mask level m: each channel trunc(c * m / 255), alpha m.
    static PremultipliedPixel Masked(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t m);

    // A whole blue-keyed picture.
    static PremultipliedImage AlphaPixels(const wxImage& picture, double gain = 1.0);
    // `width` pixels as tall as `middle`: left cap, the middle's first column repeated, right
    // cap. A width too small for both caps keeps the left cap's first columns and the right
    // cap's last ones; caps shorter than the middle leave their missing rows transparent.
    static PremultipliedImage ThreePartPixels(int width, const wxImage& left, const wxImage& middle,
                                              const wxImage& right);
    // The image under the mask's red channel; pixels beyond a smaller mask are transparent.
    static PremultipliedImage MaskedPixels(const wxImage& image, const wxImage& mask);

    // --- The one adapter between premultiplied pixels and toolkit bitmaps ---

    // Writes `pixels` into the 32-bit `target` with their top-left at `at`, clipped to the
    // target; answers false when the raw access fails.
    static bool StorePremultiplied(wxBitmap& target, const PremultipliedImage& pixels,
                                   wxPoint at = wxPoint(0, 0));
    // Reads `rect` of `bitmap` (clipped) back as premultiplied pixels; opaque when the
    // bitmap has no alpha. Empty when the access fails.
    static PremultipliedImage ReadPremultiplied(const wxBitmap& bitmap, wxRect rect = wxRect());

    // A new 32-bit bitmap with alpha holding `pixels` (a null bitmap when they are empty).
    static wxBitmap ToBitmap(const PremultipliedImage& pixels);

    // --- The bitmap operations of the controls ---

    static void MakeAlphaBitmap(wxBitmap& target, const wxImage& picture, double gain = 1.0);
    static void MakeThreePartBitmap(wxBitmap& target, int width, const wxImage& left,
                                    const wxImage& middle, const wxImage& right);
    static void ApplyAlphaMask(wxBitmap& target, const wxImage& image, const wxImage& mask);
    // Every pixel's colour and alpha become 0.
    static void ClearBitmap(wxBitmap& bitmap);
    // Puts `alpha` (rows `alphaStride` bytes apart, indexed in image coordinates) into
    // `rect` of the target, premultiplying its colours; without an array the rectangle
    // becomes opaque with its colours unchanged. Clipped to the target.
    static void WriteMaskToAlpha(wxBitmap& target, const unsigned char* alpha, const wxRect& rect,
                                 int alphaStride);
};

// A two-colour horizontal gradient, as slider tracks show it.
class Gradient {
public:
    Gradient(const wxColour& start, const wxColour& end, const wxRect& rect);
    virtual ~Gradient();
    Gradient(const Gradient&) = delete;
    Gradient& operator=(const Gradient&) = delete;

    // The owned bitmap; callers may copy it and must not delete it.
    wxBitmap* GetBitmap() const { return bitmap_; }

    // The colour of column `column` of `width`: start at 0, exactly end at width - 1;
    // a one-column gradient is its start colour.
    static wxColour ColumnColour(const wxColour& start, const wxColour& end, int column, int width);

private:
    wxBitmap* bitmap_ = nullptr;
};
