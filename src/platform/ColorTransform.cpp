#include "platform/ColorTransform.h"

#include "platform/ImagingInternal.h"

#include <lcms2.h>

namespace imaging {

ProfileSpace GetProfileSpace(const std::vector<uint8_t>& icc) {
    if (icc.size() < 128) return ProfileSpace::Invalid;
    cmsHPROFILE p = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (!p) return ProfileSpace::Invalid;
    cmsCloseProfile(p);
    // The header's data colour space, read as bytes: a damaged file may hold any value,
    // which lcms2 would hand out as an enumerator that does not exist.
    const uint32_t s = uint32_t(icc[16]) << 24 | uint32_t(icc[17]) << 16 | uint32_t(icc[18]) << 8 | icc[19];
    if (s == uint32_t(cmsSigRgbData)) return ProfileSpace::Rgb;
    if (s == uint32_t(cmsSigGrayData)) return ProfileSpace::Grey;
    if (s == uint32_t(cmsSigCmykData)) return ProfileSpace::Cmyk;
    return ProfileSpace::Other;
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

namespace detail {

bool IsCmykProfile(const std::vector<uint8_t>& icc) { return GetProfileSpace(icc) == ProfileSpace::Cmyk; }

CmykToRgb::CmykToRgb(const std::vector<uint8_t>* cmykProfile, bool sixteenBit, bool inverted)
    : sixteen_(sixteenBit), inverted_(inverted) {
    if (!cmykProfile) return;
    cmsHPROFILE in = cmsOpenProfileFromMem(cmykProfile->data(), cmsUInt32Number(cmykProfile->size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    if (in && out) {
        // Adobe JPEGs store inverted ink values: the _REV formats read them as such.
        const cmsUInt32Number inFmt = sixteen_ ? (inverted_ ? TYPE_CMYK_16_REV : TYPE_CMYK_16)
                                               : (inverted_ ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
        xform_ = cmsCreateTransform(in, inFmt, out, sixteen_ ? TYPE_RGB_16 : TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    }
    if (in) cmsCloseProfile(in);
    if (out) cmsCloseProfile(out);
}

CmykToRgb::~CmykToRgb() {
    if (xform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(xform_));
}

void CmykToRgb::Convert(const uint8_t* in, uint8_t* out, int width) const {
    if (xform_) {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(xform_), in, out, cmsUInt32Number(width));
        return;
    }
    // Without a profile: each colour is what its ink and the black leave of white.
    if (sixteen_) {
        for (int x = 0; x < width; ++x) {
            uint32_t v[4];
            for (int c = 0; c < 4; ++c) {
                const uint32_t s = Load16(in + 2 * (4 * size_t(x) + size_t(c)));
                v[c] = inverted_ ? s : 65535 - s;
            }
            for (int c = 0; c < 3; ++c)
                Store16(out + 2 * (3 * size_t(x) + size_t(c)), uint16_t((v[c] * v[3] + 32767) / 65535));
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        uint32_t v[4];
        for (int c = 0; c < 4; ++c) v[c] = inverted_ ? in[4 * x + c] : 255u - in[4 * x + c];
        for (int c = 0; c < 3; ++c) out[3 * x + c] = uint8_t((v[c] * v[3] + 127) / 255);
    }
}

}  // namespace detail
}  // namespace imaging
