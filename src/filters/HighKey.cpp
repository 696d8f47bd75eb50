// A bright, airy high-key look. The pixel is inverted, multiplied with the inverted blurred
// neighbourhood (the glow) and lifted through a gamma curve; its colours spread around the
// luminance, which an S-curve remaps, and the result is inverted back, so dark parts of the
// inverted picture become its highlights. Panel: HighKey.xml.
#include "filter_interface/FilterRegistry.h"
#include "filters/KeyTone.h"

extern const char kHighKeyXml[];

namespace {

constexpr std::array<ParamInfo, 8> kParams = KeyToneParams(/*strength=*/33, /*shadows=*/0, /*highlights=*/25);
constexpr int kWhite = 2047;

constexpr FilterShape kShape{.params = kParams, .uiXml = kHighKeyXml, .margin = 100};

template <class Sample>
struct Pixel {
    const KeyTone& k;
    Rgb operator()(Rgb s, Rgb w) const {
        const int a[3] = {k.protection[s.r], k.protection[s.g], k.protection[s.b]};
        const int blurred[3] = {k.protection[w.r], k.protection[w.g], k.protection[w.b]};
        // Blue is inverted a quarter stronger, so the result leans cool; it goes negative
        // above 1638 and stays in the glow curve's inputs.
        const int inv[3] = {kWhite - a[0], kWhite - a[1], kWhite - (5 * a[2]) / 4};
        int c[3];
        for (int i = 0; i < 3; ++i) {
            const int v = kWhite - blurred[i];
            c[i] = k.glowCurve[(k.glow * (v * inv[i] / 2048) + (100 - k.glow) * inv[i]) / 100];  // multiply blend
        }
        const int lum = (2 * c[0] + c[1] + c[2]) / 4;  // red counts twice
        const int spread = k.saturation + 35;
        const int o[3] = {lum + (c[0] - lum) * spread / 22, lum + (c[1] - lum) * spread / 30,
                          lum + (c[2] - lum) * spread / 30};
        // Rescale the channels so their luminance lands on the S-curve: low inverted values,
        // the bright parts, go to 0 and so to white.
        const int f = k.contrast[lum] * 140 / 155;
        const int n = lum >= 3 ? lum : 3;
        int r[3];
        for (int i = 0; i < 3; ++i) {
            const int q = f * o[i] / n;
            r[i] = ((kWhite - a[i]) * (100 - k.strength) + k.strength * q) / 100;  // plain inverse for blue
        }
        return {kWhite - r[0], kWhite - r[1], kWhite - r[2]};
    }
};

struct Look {
    template <class Sample>
    using Kernel = Pixel<Sample>;
};

}  // namespace

class HighKey final : public KeyToneFilter<Look> {
public:
    explicit HighKey(HostInterface* host) : KeyToneFilter(host, kShape, kParams) {}
};

static const FilterRegistrar kRegistration{{"tlv3::HighKey", "@qelTV.filtername.HighKey"}, Create<HighKey>,
                                           kParams};
