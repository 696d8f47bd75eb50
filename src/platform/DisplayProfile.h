// The display's colour profile, as the X server announces it (the ICC Profiles in X
// convention: a root-window property holding the profile's bytes).
#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

// The ICC profile of monitor `monitor` (0 = first): the root window's "_ICC_PROFILE"
// property for monitor 0, "_ICC_PROFILE_<n>" for monitor n. Anything but a readable RGB
// profile there (no X display, no property, garbage, a grey or CMYK profile) gives the
// sRGB profile; `fromDisplay`, when given, tells which of the two came back.
std::vector<uint8_t> ReadDisplayProfile(int monitor, bool* fromDisplay = nullptr);

// The property name of monitor `monitor`.
const char* DisplayProfileAtom(int monitor);

}  // namespace imaging
