// An aged print: every pixel gets a brightness gain that grows where its surroundings (a
// box-blurred copy) are dark, a random grain, and then a protect curve, a contrast curve and
// one tone curve per channel. Six black-and-white styles drive all channels from one grey;
// six colour styles keep a little of each pixel's colour. Panel: OldPhoto.xml.
#include <algorithm>
#include <cstdint>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kOldPhotoXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; OldPhoto.xml must agree
    {"slider1val", 0, 100, 40},    // brightness: lowers the contrast pivot by 15 per percent
    {"slider2val", 0, 100, 50},    // grain amplitude
    // style, in the combobox's numbering: 0 the "Black and White" header, 1..6 its items,
    // 7 the "Color" header, 8..13 its items
    {"popup", 0, 13, 1}};
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/20, /*highlights=*/20);
enum Param { kBrightness, kGrain, kStyle, kProtectShadows, kProtectHighlights, kReadCount };
constexpr int kColourHeader = 7;  // popup values from here on take the colour path

struct Style {
    int contrastSlope;
    int pivot[3], slope[3];  // red, green, blue curves
    int smoothing;
    int noiseBase;     // grain spread at "Grain" 50
    int gainCap;       // percent: the most a dark surround may brighten
    int colourShare;   // percent of each pixel's own colour kept; 0 for black and white
};
// Rows by popup value; the headers use the curves of the group's last style with their own
// grain and gain. A stored value off the list renders as its group's header: below 0 the
// black-and-white one, above 13 the colour one.
constexpr Style kStyles[14] = {
    {550, {1100, 1100, 1100}, {90, 85, 80}, 80, 30, 600, 0},   // 0: black-and-white header
    {290, {2048, 1530, 0}, {70, 85, 88}, 200, 50, 350, 0},     // Black and White 1
    {320, {2048, 1530, 0}, {70, 75, 80}, 200, 50, 250, 0},
    {150, {1800, 1300, 800}, {80, 80, 80}, 200, 100, 200, 0},
    {310, {0, 0, 0}, {90, 91, 92}, 200, 100, 200, 0},
    {350, {1600, 1100, 800}, {80, 80, 80}, 80, 200, 200, 0},
    {550, {1100, 1100, 1100}, {90, 85, 80}, 80, 80, 100, 0},   // Black and White 6
    {550, {1100, 1100, 1100}, {90, 85, 80}, 80, 30, 350, 15},  // 7: colour header
    {290, {2048, 1530, 0}, {70, 85, 88}, 200, 50, 250, 25},    // Color 1
    {320, {1400, 1400, 1400}, {80, 90, 95}, 200, 50, 100, 30},
    {200, {1200, 1000, 800}, {80, 80, 80}, 200, 50, 400, 15},
    {350, {1600, 1100, 800}, {80, 80, 80}, 80, 200, 200, 15},
    {200, {0, 0, 0}, {95, 100, 108}, 200, 50, 250, 15},
    {550, {1100, 1100, 1100}, {90, 85, 80}, 80, 80, 160, 40}};  // Color 6

constexpr FilterShape kShape{.params = kParams, .uiXml = kOldPhotoXml, .margin = 100, .storedRows = RowsAsStored({kStyle})};

struct Settings {
    const ToneCurve* protect = nullptr;
    const ToneCurve* contrast = nullptr;
    const ToneCurve* channel[3] = {};
    int style = 1, grain = 50;
};

template <class Sample>
struct Pixel {
    const Settings& s;
    int gainCap, colourShare;
    int spread, centre;  // grain: three draws modulo spread, less three times the centre
    KernelRandom rng;    // seeded by the rectangle's origin; runs on over the whole call

    Rgb operator()(Rgb in, Rgb blurred) {
        const int l = (in.r + 2 * in.g + in.b) / 4;
        const int m = std::max((blurred.g + blurred.b) / 2, 1);  // the surround; red is not read
        // The darker the surround against the pixel, the larger the gain, from 100 % up to the cap.
        const int k = std::min(std::max(l * 2048 / m * 100 / (l + 4), 100), gainCap);
        const int gain = (l * 100 + (2048 - l) * k) / 2048;  // fades toward 100 % in the highlights
        const int d1 = rng.Next(), d2 = rng.Next(), d3 = rng.Next();
        const int n = d1 % spread + d2 % spread + d3 % spread - 3 * centre;  // its mean is not 0: intended
        const int r = gain * in.r / 100 + n, g = gain * in.g / 100 + n, b = gain * in.b / 100 + n;
        const int y = (r + 2 * g + b) / 4;  // may be negative
        auto tone = [&](int c, int v) {
            v = (v * colourShare + (100 - colourShare) * y) / 100;
            v = v > 3000 ? 2000 : v < -1000 ? -10 : v;  // far out of range: pulled back inside, as it always was
            return (*s.channel[c])[(*s.contrast)[(*s.protect)[v]]];
        };
        return {tone(0, r), tone(1, g), tone(2, b)};
    }
};

}  // namespace

class OldPhoto final : public FilterBase {
public:
    explicit OldPhoto(HostInterface* host) : FilterBase(host, kShape),
          blackWhite_(kOldPhotoBlackWhiteBitmaps, "popupaBW"), colour_(kOldPhotoColorBitmaps, "popupaC") {
        ShowPopups(blackWhite_, colour_);
    }

    void Configure(const int* v) override {
        // the style as stored: beyond 13 it still moves the pivot
        Build(v);
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to blur or to write
            BlurredSourceReader work(host_);
            // 20 x scale, read three times over: inside the margin of 100.
            if (const int st = work.Open(*rq, BlurredWorkCopy::Blur::kBox, 20 * rq->scale); st != IPM_OK) return st;
            const Style& style = kStyles[settings_.style];
            Pixel<typename V::Sample> px{settings_, style.gainCap, style.colourShare, 2, 2, {}};
            GrainOf(style.noiseBase, rq->scale, px.spread, px.centre);
            // The grain follows the rectangle: the same request always gets the same grain.
            px.rng.Seed(static_cast<std::uint32_t>(rq->rect.x) + static_cast<std::uint32_t>(rq->rect.y));
            return KernelRows<V>(*rq, host_, px, work.Reader());
        });
    }

private:
    // Black and white keeps a floor of grain even at "Grain" 0; the colour styles have none
    // beyond the smallest spread. Both shrink with the preview scale.
    void GrainOf(int base, double scale, int& spread, int& centre) const {
        const int gr = settings_.grain;
        if (settings_.style < kColourHeader) {
            const int u = static_cast<int>(base * scale) * gr / 50 + 6;
            spread = std::max(2, 2 * u);
            centre = std::max(2, u);
        } else {
            spread = std::max(2, static_cast<int>(std::max(2, 2 * base) * gr / 50.0 * scale));
            centre = std::max(2, static_cast<int>(std::max(2, base) * gr / 50 * scale));
        }
    }

    void Build(const int* v) {
        const int ps = v[kProtectShadows], ph = v[kProtectHighlights];
        const int style = v[kStyle] < 0 ? 0 : v[kStyle] > 13 ? kColourHeader : v[kStyle];  // the table's row
        const Style& st = kStyles[style];
        BuildProtectCurve(protect_, 100 - ps / 4 - ph / 4, 5 * ps, /*halfArch=*/true);
        // The colour styles step the pivot down by 90 each, so later ones print darker.
        std::int64_t pivot = 2048 - 15 * v[kBrightness];
        if (style >= kColourHeader) pivot -= 90 * (static_cast<std::int64_t>(v[kStyle]) - 8);
        // Far below 0 the line is 2048 at every input already; the floor keeps its products in range.
        pivot = std::max<std::int64_t>(pivot, -100000);
        contrast_.SetIdentity();
        contrast_.SetLine(static_cast<int>(pivot), st.contrastSlope);
        contrast_.Clamp();
        contrast_.Smooth(st.smoothing);
        for (int c = 0; c < 3; ++c) {
            channel_[c].SetIdentity();
            channel_[c].SetLine(st.pivot[c], st.slope[c]);
            channel_[c].Clamp();
            channel_[c].Smooth(st.smoothing);
        }
        settings_ = {&protect_, &contrast_, {&channel_[0], &channel_[1], &channel_[2]}, style, v[kGrain]};
    }

    PopupBitmaps<6> blackWhite_, colour_;
    ToneCurve protect_, contrast_, channel_[3];
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::OldPhoto", "@qelTV.filtername.OldPhoto"}, Create<OldPhoto>,
                                           kParams};
