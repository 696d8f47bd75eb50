// A dark, moody low-key look with a soft glow. Each pixel is multiplied with the blurred
// neighbourhood (the glow) and darkened through a gamma curve; its colours spread around the
// luminance, which a darkening S-curve remaps, and "Effect Strength" blends the result with
// the protected source. Panel: LowKey.xml.
#include "filter_interface/FilterRegistry.h"
#include "filters/KeyTone.h"

extern const char kLowKeyXml[];

namespace {

constexpr std::array<ParamInfo, 8> kParams = KeyToneParams(/*strength=*/50, /*shadows=*/25, /*highlights=*/25);
constexpr int kFullScale = 2048;

constexpr FilterShape kShape{.params = kParams, .uiXml = kLowKeyXml, .margin = 100};

template <class Sample>
struct Pixel {
    const KeyTone& k;
    Rgb operator()(Rgb s, Rgb w) const {
        const int c[3] = {k.protection[s.r], k.protection[s.g], k.protection[s.b]};
        const int blurred[3] = {k.protection[w.r], k.protection[w.g], k.protection[w.b]};
        int m[3];
        for (int i = 0; i < 3; ++i)  // multiply blend with the neighbourhood, then the gamma
            m[i] = k.glowCurve[(k.glow * (blurred[i] * c[i] / kFullScale) + (100 - k.glow) * c[i]) / 100];
        int lum = (2 * m[0] + m[1] + m[2]) / 4;  // red counts twice
        lum = lum < -1000 ? -1000 : lum > 3000 ? 3000 : lum;
        // Rescale the channels so their luminance lands on the S-curve, darkened to 140/155.
        const int t = k.contrast[lum] * 140 / 155;
        const int n = lum >= 3 ? lum : 3;
        int o[3];
        for (int i = 0; i < 3; ++i) {
            const int spread = lum + (m[i] - lum) * (k.saturation + 35) / 30;
            o[i] = (k.strength * (t * spread / n) + (100 - k.strength) * c[i]) / 100;
        }
        return {o[0], o[1], o[2]};
    }
};

struct Look {
    template <class Sample>
    using Kernel = Pixel<Sample>;
};

}  // namespace

class LowKey final : public KeyToneFilter<Look> {
public:
    explicit LowKey(HostInterface* host) : KeyToneFilter(host, kShape, kParams) {}
};

static const FilterRegistrar kRegistration{{"tlv3::LowKey", "@qelTV.filtername.LowKey"}, Create<LowKey>, kParams};
