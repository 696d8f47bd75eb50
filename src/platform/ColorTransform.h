// Colour profiles: what colour space an ICC profile describes, and the sRGB profile.
#pragma once

#include "platform/Imaging.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace imaging {

enum class ProfileSpace { Invalid, Rgb, Grey, Cmyk, Other };

// Reads the data colour space of an ICC profile (lcms2 parses it; a damaged profile is Invalid).
ProfileSpace GetProfileSpace(const std::vector<uint8_t>& icc);

// The program's sRGB ICC profile: made by lcms2 once, dated 2000-01-01, so that it is the
// same bytes at every call and in every run.
const std::vector<uint8_t>& SrgbProfile();
// The same profile made anew (what SrgbProfile keeps); empty where lcms2 fails.
std::vector<uint8_t> MakeSrgbProfile();

// Converts rows from one colour profile to another (an empty profile means sRGB), for
// pixels in Gray8, Gray16, Rgb24 or Rgb48 on both sides.
class ColorTransform {
public:
    // Null when a profile cannot be read or does not fit its pixel format.
    static std::unique_ptr<ColorTransform> Create(const std::vector<uint8_t>& from, PixelFormat fromFormat,
                                                  const std::vector<uint8_t>& to, PixelFormat toFormat);
    ~ColorTransform();
    ColorTransform(const ColorTransform&) = delete;
    ColorTransform& operator=(const ColorTransform&) = delete;
    void Convert(const uint8_t* in, uint8_t* out, int width) const;

private:
    explicit ColorTransform(void* xform) : xform_(xform) {}
    void* xform_;
};

}  // namespace imaging
