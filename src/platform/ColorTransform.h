// Colour profiles: what colour space an ICC profile describes, and the sRGB profile.
#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

enum class ProfileSpace { Invalid, Rgb, Grey, Cmyk, Other };

// Reads the data colour space of an ICC profile (lcms2 parses it; a damaged profile is Invalid).
ProfileSpace GetProfileSpace(const std::vector<uint8_t>& icc);

// An sRGB ICC profile, made by lcms2.
std::vector<uint8_t> SrgbProfile();

}  // namespace imaging
