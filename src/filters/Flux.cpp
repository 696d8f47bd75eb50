// Bends the photograph along a flow field taken from a blurred copy of itself: each
// blurred channel's distance from mid-grey becomes a diagonal displacement, and the
// pixel is drawn from the displaced places by one of five methods. Panel: Flux.xml.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/PositionedKernel.h"

extern const char kFluxXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; Flux.xml must agree
    {"slider1val", 0, 100, 25},    // size: width of the blur that makes the flow field
    {"slider2val", 0, 100, 50},    // strength: gain from blurred tone to displacement
    {"popup", 0, 4, 0}};           // method, below
constexpr int kMethodRow = 2;  // the popup's row: read as stored
enum Method { kBlurredMoved, kSharpMoved, kSpreadHalf, kSpreadInverted, kSpreadColour, kMethodCount };
constexpr int kMidGrey = 1024;
constexpr int kReach = 50;       // largest displacement, pixels
constexpr int kMaxGain = 1 << 24;  // any gain past 51 x 65536 already reaches kReach

// Sigma of the flow-field blur: 2 to 12 pixels by size at full size, held as a float.
float BlurSigma(int size, double scale) { return static_cast<float>((size / 10 + 2) * scale + 0.5); }

// Taps on one side of the host's Gaussian: the weights above 1/256 of the centre's.
int GaussianReach(double sigma) {
    int r = 0;
    for (int i = 1; i <= 600 && static_cast<float>(std::exp(-0.5 * (i / sigma) * (i / sigma))) > 1.0f / 256.0f; ++i)
        r = i;
    return r;
}

constexpr FilterShape kShape{.params = kParams, .uiXml = kFluxXml, .hasHistogram = false, .storedRows = RowsAsStored({kMethodRow})};

struct Settings {
    int size = 25, strength = 50, method = 0;
};

// Displaced reads of one kernel run: the blurred copy over the grown rectangle, and the
// sharp source for the method that moves it.
struct Fetches {
    KernelRowReader blurred;
    KernelPixelAccessor sharp;
    TileRect window;
    int status = IPM_OK;

    template <class Sample>
    Rgb Blurred(int x, int y) {
        if (const int st = blurred.BeginRow(y, x); st != IPM_OK) status = st;
        return blurred.Working<Sample>();
    }
    template <class Sample>
    Rgb Sharp(int x, int y) {
        sharp.MoveTo<Sample>(x, y, window);
        if (sharp.Failed()) status = IPM_OUT_OF_BOUNDS;
        return sharp.Working<Sample>();
    }
};

template <class Sample>
struct Pixel {
    int method, gain;
    Fetches& at;
    Rgb operator()(int x, int y, Rgb flow) const {
        // Below mid-grey moves up and left, above it down and right; floor, not truncation.
        const auto shift = [&](int b) {
            const int d = static_cast<int>((static_cast<std::int64_t>(b - kMidGrey) * gain) >> 16);
            return d < -kReach ? -kReach : d > kReach ? kReach : d;
        };
        const int dr = shift(flow.r);
        if (method == kBlurredMoved) return at.Blurred<Sample>(x + dr, y + dr);
        if (method == kSharpMoved) return at.Sharp<Sample>(x + dr, y + dr);
        // Each channel on its own diagonal; the output follows how far they spread apart.
        const int dg = shift(flow.g), db = shift(flow.b);
        const Rgb q{at.Blurred<Sample>(x + dr, y + dr).r, at.Blurred<Sample>(x - dg, y + dg).g,
                    at.Blurred<Sample>(x + db, y - db).b};
        const int m = (q.r + q.g + q.b) / 3;
        const int spread = std::abs(q.r - m) + std::abs(q.g - m) + std::abs(q.b - m);
        const auto tint = [&](int c) { return spread * c / (m + 3); };
        switch (method) {
            case kSpreadHalf: return {(spread + tint(q.r)) / 2, (spread + tint(q.g)) / 2, (spread + tint(q.b)) / 2};
            case kSpreadInverted: return {2048 - spread, 2048 - spread, 2048 - spread};  // agreement is white
            default: return {tint(q.r), tint(q.g), tint(q.b)};
        }
    }
};

template <class Sample>
struct PassThrough {
    Rgb operator()(Rgb in) const { return in; }
};

}  // namespace

class Flux final : public FilterBase {
public:
    explicit Flux(HostInterface* host) : FilterBase(host, kShape), popups_(kFluxPopupBitmaps) { ShowPopups(popups_); }

    // The displacement's reach plus the blur's. At tiny preview scales the blur of the
    // largest size reaches further than 52 x scale; the margin then covers its taps.
    int GetMargin(int out[2], double scale) override {
        int m = static_cast<int>(52 * scale);
        if (const int taps = GaussianReach(BlurSigma(100, scale)); taps > m) m = taps;
        out[0] = out[1] = kReach + m;
        return out[0];
    }

    void Configure(const int* v) override {
        settings_ = {v[0], v[1], v[kMethodRow]};  // a method past the list passes the source through
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            if (settings_.method < 0 || settings_.method >= kMethodCount)
                return KernelRows<V>(*rq, host_, PassThrough<typename V::Sample>{});
            return Render<V>(*rq);
        });
    }

private:
    template <class V>
    int Render(const ProcessRequest& rq) const {
        const float sigma = BlurSigma(settings_.size, rq.scale);
        // The scale enters twice: through the blur width and as a factor of its own.
        const int amount = static_cast<int>(sigma) * settings_.strength / 10;
        const double g = amount * 65536.0 / 2000.0 * rq.scale + 0.5;
        const int gain = !(g >= 1) ? 1 : g > kMaxGain ? kMaxGain : static_cast<int>(g);

        TileRect grown = rq.rect;
        InflateRect(grown, kReach, kReach);
        ClipRectToSize(grown, rq.source->width, rq.source->height);
        BlurredWorkCopy work(host_);
        if (const int st = work.Make(rq.source, grown, BlurredWorkCopy::Blur::kGaussian, sigma); st != IPM_OK)
            return st;
        Fetches at;
        at.window = grown;
        if (const int st = at.sharp.Open(rq.source, grown); st != IPM_OK) return st;
        if (const int st = at.blurred.Open(work.Buffer(), grown); st != IPM_OK) return st;
        // The blurred copy is the flow map: it takes the source's place in the row loop.
        ProcessRequest flow = rq;
        flow.source = work.Buffer();
        const int st = KernelRowsAt<V>(flow, host_, Pixel<typename V::Sample>{settings_.method, gain, at});
        return st != IPM_OK ? st : at.status;
    }

    PopupBitmaps<5> popups_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{{"tlv3::Flux", "@qelTV.filtername.Flux"}, Create<Flux>, kParams};
