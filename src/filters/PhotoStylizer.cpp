// Tones a photograph in one of five styles: Varitone (desaturated, cross-toned in one of
// seven ways), Cool Ice, Cool Silver, Copper and Russet. Each style shapes its own tone
// curves; only the chosen style's are built. Panel: PhotoStylizer.xml.
#include <array>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kPhotoStylizerXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; PhotoStylizer.xml must agree
    {"TLVTab", 0, 4, 0},           // style: Varitone, Cool Ice, Cool Silver, Copper, Russet
    {"slider1valV", 0, 100, 90},   // Varitone strength
    {"popupV", 0, 6, 0},           // Varitone cross-toning
    {"slider1valCI", 0, 100, 50},  // Cool Ice brightness
    {"popupCI", 0, 3, 0},          // Cool Ice variant; the panel offers 0..2
    {"slider1valCS", 0, 100, 50},  // Cool Silver strength
    {"popupCS", 0, 4, 0},          // Cool Silver variant; the panel offers 0..2
    {"slider1valC", 0, 100, 80},   // Copper strength
    {"slider2valC", 0, 100, 80},   // Copper warmth
    {"slider1valR", 0, 100, 80},   // Russet strength
    {"popupR", 0, 3, 0}};          // Russet variant
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Read { kStyle, kVaritoneStrength, kVaritoneVariant, kCoolIceBrightness, kCoolIceVariant,
            kCoolSilverStrength, kCoolSilverVariant, kCopperStrength, kCopperWarmth, kRussetStrength,
            kRussetVariant, kProtectShadows, kProtectHighlights };
enum Style { kVaritone, kCoolIce, kCoolSilver, kCopper, kRusset };

// Cool Ice: slope factors of the three contrast curves per variant (percent of the
// brightness-scaled slope about 300).
constexpr int kCoolIceSlopes[4][3] = {{200, 250, 400}, {200, 200, 400}, {150, 180, 400}, {300, 300, 450}};
// Cool Silver: chroma kept, then arch and offset of each toning curve per variant.
struct SilverTone {
    int chroma, arch[3], offset[3];
};
constexpr SilverTone kCoolSilverTones[5] = {{40, {-130, 80, 340}, {-115, -10, 120}},
                                            {50, {-150, 40, 180}, {-75, 20, 90}},
                                            {25, {-330, -120, 40}, {-115, -10, 70}},
                                            {130, {-330, 80, 240}, {-115, 90, 170}},
                                            {80, {-330, 80, 540}, {-115, 90, 320}}};
// Russet: chroma kept, then the arch of each toning curve per variant.
struct RussetTone {
    int chroma, arch[3];
};
constexpr RussetTone kRussetTones[4] = {{25, {-20, -90, -200}}, {50, {40, -120, -330}}, {40, {120, 0, 20}},
                                        {40, {150, -300, -300}}};

// Curve 0 is the protect curve; 1..3 the channel curves, 4..6 the toning (Cool Ice:
// contrast) curves of the planes; Varitone uses 0 and 1 only.
constexpr FilterShape kShape{.params = kParams, .uiXml = kPhotoStylizerXml};

struct Settings {
    int style = kVaritone;
    int strength = 90;   // percent: Varitone resaturation, the blend of Silver, Copper, Russet
    int variant = 0;     // Varitone's cross-toning
    int chroma = 100;    // Silver and Russet: chroma kept; Copper: warmth as chroma kept
    std::array<const ToneCurve*, 7> curve{};
};

// Varitone: desaturate to 60 %, cross-tone through the arch curve T, then resaturate by
// the strength. Where one plane's result feeds another, the order below matters.
template <class Sample>
struct VaritonePixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const ToneCurve &p = *s.curve[0], &t = *s.curve[1];
        const int c0 = p[in.r], c1 = p[in.g], c2 = p[in.b];
        const int lum = (c0 + 2 * c1 + c2) >> 2;
        auto desaturate = [&](int c) { return lum + 60 * (c - lum) / 100; };
        const int d = desaturate(c0), e = desaturate(c1), f = desaturate(c2);
        int r0, r1, r2;
        switch (s.variant) {
            case 0: r1 = t[e]; r2 = t[t[e] + (f - t[d]) / 3]; r0 = t[d] + r1 / 8 - r2 / 8; break;
            case 1: r0 = t[2 * d - e / 8 - lum + f / 8]; r1 = t[e + r0 / 8 - f / 8]; r2 = t[f]; break;
            case 2: r1 = t[(f + 2 * e) / 3]; r0 = t[d] + r1 / 4 - r1 / 3; r2 = t[f]; break;
            case 3: r0 = t[d]; r1 = t[e]; r2 = t[(t[e] + 2 * f) / 3]; break;
            case 4: r0 = t[d]; r2 = t[f + f / 8 - t[d] / 5]; r1 = t[e] - r2 / 8 + r0 / 8; break;
            case 5: r1 = t[e + (e - t[d]) / 3]; r2 = t[f]; r0 = t[d] + r1 / 8 - r2 / 8; break;
            default: r0 = t[d + (e - f) / 3]; r2 = t[8 * f / 10]; r1 = t[9 * e / 10] - r2 / 8 + r0 / 8; break;
        }
        const int k = 2 * s.strength / 3 + 80;  // 80..146: k / 50 is the colour gain
        const int y = (r0 + 2 * r1 + r2) >> 2;
        auto resaturate = [&](int r) { return y + (r - y) * k / 50; };
        return {resaturate(r0), resaturate(r1), resaturate(r2)};
    }
};

// Cool Ice: a nearly grey copy (15 % of the colour) through channel and contrast curves,
// mixed 5:1 with the pixel's own colour about its mean.
template <class Sample>
struct CoolIcePixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const ToneCurve& p = *s.curve[0];
        const int a[3] = {p[in.r], p[in.g], p[in.b]};
        const int mean = (a[0] + a[1] + a[2]) / 3;
        int out[3];
        for (int i = 0; i < 3; ++i) {
            const int toned = (*s.curve[4 + i])[(*s.curve[1 + i])[mean + 15 * (a[i] - mean) / 100]];
            out[i] = (3 * a[i] - 2 * mean + 5 * toned) / 6;
        }
        return {out[0], out[1], out[2]};
    }
};

// Cool Silver, Russet and Copper: channel curves, chroma scaled about the luminance, toning
// curves, then blended with the untouched sample by the strength. Copper sends the blend
// through its toning curve once more, so even strength 0 keeps the copper contrast.
template <class Sample, bool kRetoneBlend>
struct ToningPixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const ToneCurve& p = *s.curve[0];
        const int x[3] = {in.r, in.g, in.b};
        int b[3];
        for (int i = 0; i < 3; ++i) b[i] = (*s.curve[1 + i])[p[x[i]]];
        const int y = (b[0] + 2 * b[1] + b[2]) >> 2;
        int out[3];
        for (int i = 0; i < 3; ++i) {
            const ToneCurve& g = *s.curve[4 + i];
            const int toned = g[y + (b[i] - y) * s.chroma / 100];
            const int blend = (toned * s.strength + (100 - s.strength) * x[i]) / 100;
            out[i] = kRetoneBlend ? g[blend] : blend;
        }
        return {out[0], out[1], out[2]};
    }
};
template <class Sample>
using SilverPixel = ToningPixel<Sample, false>;
template <class Sample>
using CopperPixel = ToningPixel<Sample, true>;

}  // namespace

class PhotoStylizer final : public FilterBase {
public:
    explicit PhotoStylizer(HostInterface* host)
        : FilterBase(host, kShape),
          varitone_(kVaritoneSwatchBitmaps, "popupaV"),
          coolIce_(kCoolIceSwatchBitmaps, "popupaCI"),
          coolSilver_(kCoolSilverSwatchBitmaps, "popupaCS"),
          russet_(kRussetSwatchBitmaps, "popupaR") {
        ShowPopups(varitone_, coolIce_, coolSilver_, russet_);
        for (int i = 0; i < 7; ++i) settings_.curve[i] = &curves_[i];
    }

    // With the variant swatches, one set per style that has variants.

    void Configure(const int* v) override {
        settings_.style = v[kStyle];
        switch (v[kStyle]) {
            case kVaritone: BuildVaritone(v); break;
            case kCoolIce: BuildCoolIce(v); break;
            case kCoolSilver: BuildCoolSilver(v); break;
            case kCopper: BuildCopper(v); break;
            default: BuildRusset(v); break;
        }
    }

    // The style is fixed for the whole request: one kernel family per style.
    int Process(const ProcessRequest* rq) override {
        switch (settings_.style) {
            case kVaritone: return RunPointKernels<VaritonePixel>(*rq, host_, settings_);
            case kCoolIce: return RunPointKernels<CoolIcePixel>(*rq, host_, settings_);
            case kCopper: return RunPointKernels<CopperPixel>(*rq, host_, settings_);
            default: return RunPointKernels<SilverPixel>(*rq, host_, settings_);  // Cool Silver, Russet
        }
    }

private:
    // The protect curve of every style: slope and offset from the protect sliders; the
    // arch moves mid-grey half way back to 1024.
    void BuildProtect(int slope, int offset) { BuildProtectCurve(curves_[0], slope, offset, /*halfArch=*/true); }
    void BuildPlainProtect(const int* v) {  // Cool Ice, Copper, Russet: the identity at 0, 0
        BuildProtect(100 - v[kProtectShadows] / 3 - v[kProtectHighlights] / 3, 8 * v[kProtectShadows]);
    }
    // Channel curves of Silver, Copper and Russet: red lifted (the second arch after the
    // clamp), green lowered, blue flattened about mid-grey by blueSlope %.
    void BuildToningChannels(int blueSlope) {
        curves_[1].SetIdentity();
        curves_[1].AddArch(150);
        curves_[1].Clamp();
        curves_[1].AddArch(80);
        curves_[2].SetIdentity();
        curves_[2].AddArch(-150);
        curves_[2].Clamp();
        curves_[3].SetLine(1024, blueSlope);
        curves_[3].Clamp();
    }
    // Toning curve of one plane for Silver, Copper and Russet: an arch and an offset, then
    // contrast about mid-grey, rounded off.
    void BuildToningCurve(int plane, int arch, int offset, int contrast) {
        ToneCurve& c = curves_[4 + plane];
        c.SetIdentity();
        c.AddArch(arch);
        c.Offset(offset);
        c.AddSCurve(contrast, 1024);
        c.Clamp();
        c.Smooth(80);
    }

    void BuildVaritone(const int* v) {
        // At protect 0, 0 the slope is still 114 % with an offset of -90: a firmer base.
        const int s = v[kProtectShadows], h = v[kProtectHighlights];
        BuildProtect(100 - (s - 30) / 4 - (h - 30) / 4, 3 * (s - 30));
        curves_[1].SetIdentity();
        curves_[1].AddArch(150);
        curves_[1].Clamp();
        curves_[1].Smooth(30);
        settings_.strength = v[kVaritoneStrength];
        settings_.variant = v[kVaritoneVariant];
    }

    void BuildCoolIce(const int* v) {
        BuildPlainProtect(v);
        curves_[1].SetIdentity();
        curves_[1].AddArch(-72);
        curves_[2].SetIdentity();
        curves_[2].AddArch(-114);  // two arches, each rounded by itself
        curves_[2].AddArch(90);
        curves_[3].SetIdentity();
        const int* slopes = kCoolIceSlopes[v[kCoolIceVariant]];
        for (int i = 0; i < 3; ++i) {
            ToneCurve& c = curves_[4 + i];
            c.SetLine(300, slopes[i] * (v[kCoolIceBrightness] + 50) / 100);
            if (i == 2) c.AddSCurve(300, 1024);
            c.Clamp();
            c.Smooth(200);
            c.Smooth(100);
        }
    }

    void BuildCoolSilver(const int* v) {
        const int s = v[kProtectShadows], h = v[kProtectHighlights];
        BuildProtect(100 - (s - 20) / 8 - (h - 20) / 8, 3 * (s - 20) / 2);
        BuildToningChannels(80);
        const SilverTone& tone = kCoolSilverTones[v[kCoolSilverVariant]];
        for (int i = 0; i < 3; ++i) BuildToningCurve(i, tone.arch[i], tone.offset[i], 150);
        settings_.strength = v[kCoolSilverStrength];
        settings_.chroma = tone.chroma;
    }

    void BuildCopper(const int* v) {
        BuildPlainProtect(v);
        BuildToningChannels(50);
        BuildToningCurve(0, 0, 0, 250);
        BuildToningCurve(1, 0, 0, 250);
        BuildToningCurve(2, -200, -100, 250);  // blue sinks: the warm cast
        settings_.strength = v[kCopperStrength];
        settings_.chroma = 4 * v[kCopperWarmth] / 10 + 20;  // 20..60 % of the colour kept
    }

    void BuildRusset(const int* v) {
        BuildPlainProtect(v);
        BuildToningChannels(80);
        const RussetTone& tone = kRussetTones[v[kRussetVariant]];
        for (int i = 0; i < 3; ++i) BuildToningCurve(i, tone.arch[i], 0, 250);
        settings_.strength = v[kRussetStrength];
        settings_.chroma = tone.chroma;
    }

    PopupBitmaps<7> varitone_;
    PopupBitmaps<3> coolIce_, coolSilver_;
    PopupBitmaps<4> russet_;
    ToneCurve curves_[7];  // the chosen style's; rebuilt by every Prepare
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::PhotoStylizer", "@qelTV.filtername.PhotoStylizer"},
                                           Create<PhotoStylizer>, kParams};
