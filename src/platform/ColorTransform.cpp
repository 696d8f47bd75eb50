#include "platform/ColorTransform.h"

#include "platform/CodecSupport.h"

#include <lcms2.h>

#include <algorithm>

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

namespace {

// The moment our sRGB profile says it was made. lcms2 stamps the current second into a profile
// it creates, so without a fixed date the same photo written twice would differ by the clock.
constexpr uint16_t kSrgbMade[6] = {2000, 1, 1, 0, 0, 0};
constexpr size_t kHeaderDate = 24;  // year, month, day, hours, minutes, seconds: big-endian 16-bit
constexpr size_t kHeaderId = 84;    // the profile ID (an MD5 of the profile), 16 bytes

std::vector<uint8_t> SavedProfile(cmsHPROFILE p) {
    std::vector<uint8_t> out;
    cmsUInt32Number n = 0;
    if (cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
        out.resize(n);
        if (!cmsSaveProfileToMem(p, out.data(), &n)) out.clear();
    }
    return out;
}

}  // namespace

std::vector<uint8_t> MakeSrgbProfile() {
    cmsHPROFILE made = cmsCreate_sRGBProfile();
    if (!made) return {};
    std::vector<uint8_t> out = SavedProfile(made);
    cmsCloseProfile(made);
    if (out.size() < kHeaderId + 16) return {};
    for (size_t i = 0; i < 6; ++i) {
        out[kHeaderDate + 2 * i] = uint8_t(kSrgbMade[i] >> 8);
        out[kHeaderDate + 2 * i + 1] = uint8_t(kSrgbMade[i] & 0xff);
    }
    // A profile ID sums the header's date too: where lcms2 gave one, it is summed anew.
    const bool hasId = std::any_of(out.begin() + kHeaderId, out.begin() + kHeaderId + 16, [](uint8_t b) { return b; });
    if (!hasId) return out;
    cmsHPROFILE dated = cmsOpenProfileFromMem(out.data(), cmsUInt32Number(out.size()));
    if (!dated) return {};
    std::vector<uint8_t> summed = cmsMD5computeID(dated) ? SavedProfile(dated) : std::vector<uint8_t>();
    cmsCloseProfile(dated);
    return summed;
}

const std::vector<uint8_t>& SrgbProfile() {
    static const std::vector<uint8_t> profile = MakeSrgbProfile();
    return profile;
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
