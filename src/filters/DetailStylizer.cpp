// Four graphic stylisations of a box-blurred copy of the photograph, one per page of the
// style tab: Pop Art (posterised, folded colour curves with a green ramp band), Stairs
// (terraced tones), Weird Dreams (channels mixed bitwise) and Weird Lines (sine contours of
// the blurred brightness). Panel: DetailStylizer.xml.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kDetailStylizerXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults and read order
    {"TLVTab", 0, 3, 0},           // style: the page shown; 0 Pop Art, 1 Stairs, 2 Weird Dreams, else Weird Lines
    {"slider1valPA", 0, 100, 50},  // Pop Art size: blur radius size / 4 + 4, at most 30
    {"slider2valPA", 0, 100, 15},  // Pop Art brightness: grey added with the colour deviation
    {"slider3valPA", 0, 100, 40},  // Pop Art saturation: gain of the colour deviations
    {"slider5valPA", 0, 100, 0},   // Pop Art band position: centre of the ramp band 2148 - 20 x value
    {"popupPA", 0, 6, 0},          // Pop Art colour set; any other value is set 6
    {"slider1valS", 0, 100, 50},   // Stairs saturation: deviation gain value / 64
    {"slider2valS", 0, 100, 50},   // Stairs effect size: blur radius value / 10 + 2
    {"slider3valS", 0, 100, 50},   // Stairs contrast: stair height value + 1
    {"slider1valWD", 0, 100, 60},  // Weird Dreams size: blur radius value / 7 + 2 and the mixing offset
    {"popupWD", 0, 5, 0},          // Weird Dreams colour set; any other value passes the blur through
    {"slider1valWL", 0, 100, 50},  // Weird Lines contrast: amplitude 4 x value + 2
    {"slider2valWL", 0, 100, 50},  // Weird Lines size: blur radius value / 4 + 4
    {"popupWL", 0, 3, 0}};         // Weird Lines style
enum Param { kStyle, kSizePA, kBrightPA, kSatPA, kBandPA, kSetPA, kSatS, kSizeS, kContrastS, kSizeWD, kSetWD,
             kContrastWL, kSizeWL, kStyleWL, kParamCount };

// Slopes (percent) of the red, green and blue Pop Art curves about mid-grey, per colour set;
// a negative slope inverts the channel, 0 holds it at mid-grey.
constexpr int kPopArtSlopes[7][3] = {{0, 100, -200}, {-80, 100, -100}, {100, 100, 100}, {100, 50, -50},
                                     {-80, 100, 120}, {200, 50, -60},  {50, 100, -10}};
constexpr int kMidGrey = 1024;

enum class Style { kPopArt, kStairs, kWeirdDreams, kWeirdLines };

// Weird Lines: the contour offset n for each blurred brightness Y = (R + G) / 2.
using WeirdLinesTable = std::array<int, 2048>;

struct StyleSettings {
    Style style = Style::kPopArt;
    double radius = 16;  // box blur radius at full size
    const ToneCurve* curves[3] = {};
    int brightness = 15, saturation = 40, bandCentre = 2148;  // Pop Art
    int stairSaturation = 50, stairHeight = 51;                // Stairs
    int colourSet = 0, mixOffset = 2;                          // Weird Dreams
    const WeirdLinesTable* lines = nullptr;                    // Weird Lines
    int linesStyle = 0;
};

// Stairs and Weird Dreams work at 8-bit precision: the high byte of a 16-bit sample.
inline int Coarse(int working) { return working >> 3; }
inline int Fine(int coarse) { return 8 * coarse; }

// Stairs: the sum of the blurred channels brought down to a grid of stairs; within a stair
// the brightness climbs, and it drops back over the stair's last six steps.
constexpr FilterShape kShape{.params = kParams, .uiXml = kDetailStylizerXml, .margin = 150, .storedRows = RowsAsStored({kStyle, kSetPA, kSetWD})};

template <class Sample>
struct Stairs {
    const StyleSettings& s;
    Rgb operator()(Rgb, Rgb blurred) const {
        const int p[3] = {Coarse(blurred.r), Coarse(blurred.g), Coarse(blurred.b)};
        const int sum = p[0] + p[1] + p[2], n = s.stairHeight;
        // The grid averaged over the offsets 0, 2, 4 and 6 softens each stair's edge into a
        // short slope; n x (...) is taken before the division by 4.
        const int onGrid = n * ((sum + 6) / n + (sum + 4) / n + (sum + 2) / n + sum / n) / 4;
        const int lift = 2 * (sum - onGrid);
        const int v[3] = {p[0] + lift, p[1] + lift, p[2] + lift};
        const int mean = (v[0] + v[1] + v[2]) / 3;
        auto out = [&](int c) { return Fine(mean + (c - mean) * s.stairSaturation / 64); };
        return {out(v[0]), out(v[1]), out(v[2])};
    }
};

// Offset of the bitwise mixing from the Weird Dreams blur radius: the wider the blur, the
// closer the two mixed terms.
inline int WeirdDreamsOffset(int radius) { return radius >= 7 ? 2 : radius >= 5 ? 3 : radius >= 3 ? 4 : 5; }

// Weird Dreams: each channel from two blurred channels combined by OR, AND or XOR, once
// shifted by the offset and twice as they are.
template <class Sample>
struct WeirdDreams {
    const StyleSettings& s;
    Rgb operator()(Rgb, Rgb blurred) const {
        const int r = Coarse(blurred.r), g = Coarse(blurred.g), b = Coarse(blurred.b), L = s.mixOffset;
        auto cl = [](int v) { return std::clamp(v, 0, 255); };
        auto mixOr = [&](int x, int y) { return cl((((x + L) | (y + L)) + 2 * (x | y)) / 3); };
        auto mixAnd = [&](int x, int y) { return cl((((x + L) & (y + L)) + 2 * (x & y)) / 3); };
        auto mixXor = [&](int x, int y) { return cl((((x + L) ^ (y + L)) + 2 * (x ^ y)) / 3); };
        auto lifted = [&](int x) { return cl((((x + L) | 50) + 2 * (x | 50)) / 3); };
        int v[3];
        switch (s.colourSet) {
            case 0: v[0] = mixOr(r, b), v[1] = mixXor(g, b), v[2] = mixAnd(r, g); break;
            case 1: v[0] = 255 - mixOr(r, g), v[1] = 255 - mixXor(g, b), v[2] = 255 - mixAnd(r, g); break;
            case 2:  // blue: the XOR mix halved, on a floor of 100
                v[0] = mixOr(r, g), v[1] = mixAnd(r, g), v[2] = cl((((g + L) ^ (b + L)) + 2 * (g ^ b)) / 6 + 100);
                break;
            case 3: v[0] = 255 - mixOr(r, g), v[1] = 255 - mixAnd(r, g), v[2] = 255 - mixXor(g, b); break;
            case 4: v[0] = lifted(r), v[1] = mixAnd(r, g), v[2] = mixXor(g, b); break;
            case 5:  // green and blue: the red result reflected about the AND and XOR mixes
                v[0] = lifted(r), v[1] = cl(2 * v[0] - mixAnd(r, g)), v[2] = cl(2 * v[0] - mixXor(g, b));
                break;
            default: v[0] = r, v[1] = g, v[2] = b;  // a saved set beyond the items: the blur itself
        }
        return {Fine(v[0]), Fine(v[1]), Fine(v[2])};
    }
};

// Nearest integer, halfway cases to the even neighbour.
inline int NearestEven(double x) {
    const double below = std::floor(x), rest = x - below;
    const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0);
    return static_cast<int>(up ? below + 1 : below);
}

// The contour offsets of every brightness: a sine of Y / 10 radians with amplitude 5 A,
// A = 4 x contrast + 2, scaled by the style (style 0 holds it to +-A).
inline void BuildWeirdLines(WeirdLinesTable& table, int contrast, int style) {
    const double a = 4 * contrast + 2;
    for (int y = 0; y < static_cast<int>(table.size()); ++y) {
        const double g = std::sin(y / 10.0) * a * 5.0;
        table[y] = style == 0 ? NearestEven(std::clamp(g, -a, a)) : style == 1 ? NearestEven(g * 0.5)
                 : style == 2 ? NearestEven(g * 3.0) : NearestEven(g);
    }
}

// Weird Lines: contour lines over the source (0) or the blur (1), alone on mid-grey (2), or
// the blurred colour rescaled to the contour brightness (3).
template <class Sample>
struct WeirdLines {
    const StyleSettings& s;
    Rgb operator()(Rgb src, Rgb blurred) const {
        const int y = (blurred.r + blurred.g) / 2;  // blue takes no part
        const int n = (*s.lines)[y];
        switch (s.linesStyle) {
            case 0: return {src.r + n, src.g + n, src.b + n};
            case 1: return {blurred.r + n, blurred.g + n, blurred.b + n};
            case 2: return {kMidGrey + n, kMidGrey + n, kMidGrey + n};
            default: break;
        }
        auto scale = [&](int c) { return (c + 10) * (kMidGrey + n) / (y + 10); };
        return {scale(blurred.r), scale(blurred.g), scale(blurred.b)};
    }
};

// Pop Art: each blurred channel through its colour set's straight curve, posterised to steps
// of 100 and folded about mid-grey; the colour is built from the folded channels'
// deviations from their mean. Inside a band of tones a steep ramp of the green channel is
// blended in.
template <class Sample>
struct PopArt {
    const StyleSettings& s;
    Rgb operator()(Rgb src, Rgb blurred) const {
        auto fold = [](int v) { return kMidGrey - std::abs(v / 100 * 100 - kMidGrey); };
        const int r[3] = {fold((*s.curves[0])[blurred.r]), fold((*s.curves[1])[blurred.g]),
                          fold((*s.curves[2])[blurred.b])};
        const int mean = (4 * r[0] + 2 * r[1] + 2 * r[2]) / 4;  // red counts twice
        const int d[3] = {2 * r[0] - mean, 2 * r[1] - mean, 2 * r[2] - mean};
        const int grey = s.brightness * (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2])) / 20;

        const int tone = (src.g + blurred.g) / 2;  // only green places the band
        const int w = std::max(0, 100 - std::abs(tone - s.bandCentre) / 4);
        const int ramp = 5 * (src.g - s.bandCentre) + kMidGrey;
        int out[3];
        for (int k = 0; k < 3; ++k) out[k] = ((100 - w) * (grey + s.saturation * d[k] / 25) + w * ramp) / 100;
        return {out[0], out[1], out[2]};
    }
};

}  // namespace

class DetailStylizer final : public FilterBase {
public:
    explicit DetailStylizer(HostInterface* host) : FilterBase(host, kShape),
          popArt_(kPopArtColorSetBitmaps), weirdDreams_(kWeirdDreamsColorSetBitmaps, "popupaWD"),
          weirdLines_(kWeirdLinesStyleBitmaps, "popupaWL") {
        for (int k = 0; k < 3; ++k) settings_.curves[k] = &curves_[k];
        settings_.lines = &lines_;
        ShowPopups(popArt_, weirdDreams_, weirdLines_);
    }

    void Configure(const int* v) override {
        // The style tab and the two colour sets keep their own answer for values beyond the items.
        StyleSettings s;
        s.style = v[kStyle] == 0 ? Style::kPopArt : v[kStyle] == 1 ? Style::kStairs
                : v[kStyle] == 2 ? Style::kWeirdDreams : Style::kWeirdLines;

        const int* slopes = kPopArtSlopes[v[kSetPA] >= 0 && v[kSetPA] < 6 ? v[kSetPA] : 6];
        for (int k = 0; k < 3; ++k) {
            curves_[k].SetIdentity();
            curves_[k].SetLine(kMidGrey, slopes[k]);
            curves_[k].Clamp();
            s.curves[k] = &curves_[k];
        }
        s.brightness = v[kBrightPA];
        s.saturation = v[kSatPA];
        s.bandCentre = 2148 - 20 * v[kBandPA];  // 2148 at 0: just above white, no band
        s.stairSaturation = v[kSatS];
        s.stairHeight = v[kContrastS] + 1;
        s.colourSet = v[kSetWD];
        s.mixOffset = WeirdDreamsOffset(v[kSizeWD] / 7 + 2);
        BuildWeirdLines(lines_, v[kContrastWL], v[kStyleWL]);
        s.lines = &lines_;
        s.linesStyle = v[kStyleWL];

        switch (s.style) {  // blur radius at full size
            case Style::kPopArt: s.radius = std::clamp(v[kSizePA] / 4 + 4, 4, 30); break;
            case Style::kStairs: s.radius = v[kSizeS] / 10 + 2; break;
            case Style::kWeirdDreams: s.radius = v[kSizeWD] / 7 + 2; break;
            case Style::kWeirdLines: s.radius = v[kSizeWL] / 4 + 4; break;
        }
        settings_ = s;
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            using S = typename V::Sample;
            switch (settings_.style) {
                case Style::kPopArt: return Run<V>(*rq, PopArt<S>{settings_});
                case Style::kStairs: return Run<V>(*rq, Stairs<S>{settings_});
                case Style::kWeirdDreams: return Run<V>(*rq, WeirdDreams<S>{settings_});
                case Style::kWeirdLines: break;
            }
            return Run<V>(*rq, WeirdLines<S>{settings_});
        });
    }

private:
    // Every style reads the source and its blurred copy side by side; Stairs and Weird
    // Dreams look only at the copy.
    template <class V, class Px>
    int Run(const ProcessRequest& rq, Px px) const {
        if (rq.rect.w <= 0 || rq.rect.h <= 0) return IPM_OK;  // nothing to blur or to write
        BlurredSourceReader work(host_);
        const double radius = settings_.radius * rq.scale;  // at most 90 x scale read beside: margin 150
        if (const int st = work.Open(rq, BlurredWorkCopy::Blur::kBox, radius); st != IPM_OK) return st;
        return KernelRows<V>(rq, host_, px, work.Reader());
    }

    // Combobox pictures: Pop Art colour sets, Weird Dreams colour sets, Weird Lines styles.
    PopupBitmaps<7> popArt_;
    PopupBitmaps<6> weirdDreams_;
    PopupBitmaps<4> weirdLines_;
    ToneCurve curves_[3];  // Pop Art red, green, blue
    WeirdLinesTable lines_{};
    StyleSettings settings_{};
};

static const FilterRegistrar kRegistration{{"tlv3::DetailStylizer", "@qelTV.filtername.DetailStylizer"},
                                           Create<DetailStylizer>, kParams};
