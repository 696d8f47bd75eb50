// Small ICC profiles made by lcms2 for the colour tests and benchmarks.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace tlv::test {

inline std::vector<uint8_t> SaveProfile(cmsHPROFILE p) {
    std::vector<uint8_t> out;
    cmsUInt32Number n = 0;
    if (p && cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
        out.resize(n);
        if (!cmsSaveProfileToMem(p, out.data(), &n)) out.clear();
    }
    if (p) cmsCloseProfile(p);
    return out;
}

// An RGB profile with D65 white, the given primaries and one pure gamma for all channels.
inline std::vector<uint8_t> RgbProfile(cmsCIExyYTRIPLE primaries, double gamma) {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    std::vector<uint8_t> icc = SaveProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return icc;
}

inline constexpr cmsCIExyYTRIPLE kSrgbPrimaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
inline constexpr cmsCIExyYTRIPLE kAdobeRgbPrimaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};

// sRGB's primaries with linear curves: a display that shows values as light.
inline std::vector<uint8_t> LinearSrgbProfile() { return RgbProfile(kSrgbPrimaries, 1.0); }
// A wide-gamut display (Adobe RGB primaries, gamma 2.2).
inline std::vector<uint8_t> WideGamutProfile() { return RgbProfile(kAdobeRgbPrimaries, 563.0 / 256); }

// A grey profile: D50 white, gamma 2.2.
inline std::vector<uint8_t> GreyProfile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    std::vector<uint8_t> icc = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return icc;
}

}  // namespace tlv::test
