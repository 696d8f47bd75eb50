// Imitates infrared film. The black-and-white methods turn each pixel into one grey that
// rises with green and falls with blue, so foliage glows and skies go dark; the colour
// methods shift a pixel's brightness the same way and then swap or mix its channels into
// false colours. A fixed contrast curve ends every path. Panel: InfraredFilm.xml.
#include <algorithm>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kInfraredFilmXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; InfraredFilm.xml must agree
    {"slider1val", 0, 100, 50},    // contrast: weight of the channel differences
    {"slider2val", 0, 100, 40},    // brightness: scales the input and shifts the result
    {"slider3val", 0, 100, 33},    // lighten highlights: grows steeply towards white
    {"popup", 0, 10, 1}};          // method, headers counted: 0 header, 1..4 black and white,
                                   // 5 header, 6..10 colour
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
constexpr int kColourHeader = 5;     // the first value of the colour group
constexpr int kSoftMethod = 2;       // mixes a box-blurred copy in: softer and brighter
constexpr double kSoftRadius = 20;   // pixels at full size
constexpr int kBlackWhiteCount = 4, kColourCount = 5;
constexpr int kMinMix = -1000, kMaxMix = 3500;  // intermediate values kept within the curves' inputs
constexpr int kWhiteSum = 7644;      // R + G + B near which lighten highlights grows without bound

constexpr FilterShape kShape{.params = kParams, .uiXml = kInfraredFilmXml, .margin = 100};

struct Settings {
    int contrast = 50, brightness = 40, lighten = 33, method = 1;
    const ToneCurve* protect = nullptr;
    const ToneCurve* output = nullptr;
};

// The lighten-highlights term: h x scale / K with K the distance of R + G + B from kWhiteSum.
int Lift(int h, int scale, int r, int g, int b) { return h * scale / std::max(kWhiteSum - r - g - b, 2); }

template <class Sample>  // one body for 8 and 16 bits; the frame scales in and out
struct Pixel {
    const Settings& s;

    Rgb operator()(Rgb in) const { return Shade(in, in); }
    Rgb operator()(Rgb in, Rgb blurred) const { return Shade(in, blurred); }

    int Out(int v) const { return (*s.output)[std::clamp(v, kMinMix, kMaxMix)]; }

    Rgb Shade(Rgb in, Rgb blurred) const {
        const int k = s.brightness + 200, c = s.contrast + 10, h = s.lighten;
        if (s.method < kColourHeader) {
            int R = in.r * k / 200, G = in.g * k / 200, B = in.b * k / 200;
            if (s.method == kSoftMethod) {  // half the blurred copy, raised by a fifth
                R = (blurred.r / 2 + R / 2) * 6 / 5;
                G = (blurred.g / 2 + G / 2) * 6 / 5;
                B = (blurred.b / 2 + B / 2) * 6 / 5;
            }
            const int M = (R + G + B) / 3;
            int J = M;  // the header value renders the plain mean
            switch (s.method) {
                case 1:
                case 2:
                    J = M + (G - R) * c / 80 - (B - M) * c / 40 + (s.brightness - 50) * 30 + Lift(h, 4000, R, G, B);
                    break;
                case 3: J = s.brightness * 30 - (B - G) * c / 20 - 476 + Lift(h, 8000, R, G, B); break;
                case 4: J = s.brightness * 30 - (B - M) * c / 20 - 476 + Lift(h, 8000, R, G, B); break;
                default: break;
            }
            const int v = Out((*s.protect)[std::clamp(J, kMinMix, kMaxMix)]);
            return {v, v, v};
        }
        const int R = (*s.protect)[in.r] * k / 200, G = (*s.protect)[in.g] * k / 200, B = (*s.protect)[in.b] * k / 200;
        const int M = (R + G + B) / 3;
        const int Y = M + (G - R) * c / 80 - (B - M) * c / 40 + (s.brightness - 50) * 30 + Lift(h, 4000, R, G, B);
        const int D = Y - M, r = R + D, g = G + D, b = B + D;
        switch (s.method) {
            case 6: return {Out(b), Out(2 * std::max(g, b) / 3), Out(b / 2)};
            case 7: return {Out((6 * r + 4 * g) / 10), Out((4 * r + 6 * b) / 10), Out((6 * g + 4 * b) / 10)};
            case 8: return {Out(r + D), Out(Y), Out(2 * M - G)};
            case 9: return {Out(std::max(g, b)), Out(b), Out(b / 2)};
            case 10: {
                const int a = (4 * r + 6 * g) / 10, e = (4 * g + 6 * b) / 10;
                return {Out(a), Out(std::min(a, e)), Out(e)};
            }
            default: return {Out(r), Out(g), Out(b)};  // the colour header: the shift alone
        }
    }
};

}  // namespace

class InfraredFilm final : public FilterBase {
public:
    explicit InfraredFilm(HostInterface* host) : FilterBase(host, kShape),
          blackWhite_(kInfraredBlackWhiteBitmap0, "popupaBW"), colour_(kInfraredColourBitmap0, "popupaC") {
        ShowPopups(blackWhite_, colour_);
        // Doubles the contrast about the middle and softens both ends; the same every time.
        output_.SetLine(1024, 200);
        output_.Clamp();
        output_.Smooth(250);
    }

    void Configure(const int* v) override {
        settings_ = {v[0], v[1], v[2], v[3], &protect_, &output_};
        // Colour methods protect more strongly: the channels are not averaged afterwards.
        const int d = v[3] < kColourHeader ? 5 : 3;
        BuildProtectCurve(protect_, 100 - v[4] / d - v[5] / d, 4 * v[4], /*halfArch=*/true);
    }

    int Process(const ProcessRequest* rq) override {
        if (settings_.method != kSoftMethod) return RunPointKernels<Pixel>(*rq, host_, settings_);
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            BlurredSourceReader blurredIn(host_);
            if (const int st = blurredIn.Open(*rq, BlurredWorkCopy::Blur::kBox, kSoftRadius * rq->scale); st != IPM_OK)
                return st;
            return KernelRows<V>(*rq, host_, Pixel<typename V::Sample>{settings_}, blurredIn.Reader());
        });
    }

private:
    PopupBitmaps<kBlackWhiteCount> blackWhite_;
    PopupBitmaps<kColourCount> colour_;
    ToneCurve protect_;
    ToneCurve output_;
    Settings settings_{50, 40, 33, 1, &protect_, &output_};
};

static const FilterRegistrar kRegistration{{"tlv3::InfraredFilm", "@qelTV.filtername.InfraredFilm"},
                                           Create<InfraredFilm>, kParams};
