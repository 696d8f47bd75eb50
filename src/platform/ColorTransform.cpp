#include "platform/ColorTransform.h"

#include "platform/CodecSupport.h"

#include <lcms2.h>

namespace imaging {

ProfileSpace GetProfileSpace(const std::vector<uint8_t>& icc) {
    switch (detail::KindOfProfile(icc)) {
    case detail::ProfileKind::Invalid: return ProfileSpace::Invalid;
    case detail::ProfileKind::Rgb: return ProfileSpace::Rgb;
    case detail::ProfileKind::Grey: return ProfileSpace::Grey;
    case detail::ProfileKind::Cmyk: return ProfileSpace::Cmyk;
    case detail::ProfileKind::Other: return ProfileSpace::Other;
    }
    return ProfileSpace::Invalid;
}

std::vector<uint8_t> SrgbProfile() {
    std::vector<uint8_t> out;
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    if (!p) return out;
    cmsUInt32Number n = 0;
    if (cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
        out.resize(n);
        if (!cmsSaveProfileToMem(p, out.data(), &n)) out.clear();
    }
    cmsCloseProfile(p);
    return out;
}

namespace {

// The lcms2 pixel type of a format, and the profile colour space it needs.
bool LcmsFormat(PixelFormat f, cmsUInt32Number* type, ProfileSpace* space) {
    switch (f) {
    case PixelFormat::Gray8: *type = TYPE_GRAY_8, *space = ProfileSpace::Grey; return true;
    case PixelFormat::Gray16: *type = TYPE_GRAY_16, *space = ProfileSpace::Grey; return true;
    case PixelFormat::Rgb24: *type = TYPE_RGB_8, *space = ProfileSpace::Rgb; return true;
    case PixelFormat::Rgb48: *type = TYPE_RGB_16, *space = ProfileSpace::Rgb; return true;
    default: return false;
    }
}

cmsHPROFILE OpenOrSrgb(const std::vector<uint8_t>& icc) {
    return icc.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
}

}  // namespace

std::unique_ptr<ColorTransform> ColorTransform::Create(const std::vector<uint8_t>& from, PixelFormat fromFormat,
                                                       const std::vector<uint8_t>& to, PixelFormat toFormat) {
    cmsUInt32Number inType = 0, outType = 0;
    ProfileSpace inSpace{}, outSpace{};
    if (!LcmsFormat(fromFormat, &inType, &inSpace) || !LcmsFormat(toFormat, &outType, &outSpace)) return nullptr;
    // An empty profile stands for sRGB, which only RGB pixels can have.
    auto fits = [](const std::vector<uint8_t>& icc, ProfileSpace need) {
        return icc.empty() ? need == ProfileSpace::Rgb : GetProfileSpace(icc) == need;
    };
    if (!fits(from, inSpace) || !fits(to, outSpace)) return nullptr;
    cmsHPROFILE in = OpenOrSrgb(from), out = OpenOrSrgb(to);
    cmsHTRANSFORM x = in && out ? cmsCreateTransform(in, inType, out, outType, INTENT_PERCEPTUAL, 0) : nullptr;
    if (in) cmsCloseProfile(in);
    if (out) cmsCloseProfile(out);
    if (!x) return nullptr;
    return std::unique_ptr<ColorTransform>(new ColorTransform(x));
}

ColorTransform::~ColorTransform() { cmsDeleteTransform(static_cast<cmsHTRANSFORM>(xform_)); }

void ColorTransform::Convert(const uint8_t* in, uint8_t* out, int width) const {
    cmsDoTransform(static_cast<cmsHTRANSFORM>(xform_), in, out, cmsUInt32Number(width));
}

}  // namespace imaging
