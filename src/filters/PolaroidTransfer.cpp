// The look of an image-transfer print: a wavy border zone along the image's edges shows a
// light, inverted rendering; inside it the colours are smeared with a strongly blurred copy,
// spread about their grey and torn off where dark; a fine embossed noise lies over all.
// Panel: PolaroidTransfer.xml.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelPass.h"
#include "filter_interface/ToneCurve.h"

extern const char kPolaroidTransferXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; PolaroidTransfer.xml must agree
    {"slider1val", 0, 100, 70},    // border: width and waviness of the zone, blur of its boundary
    {"slider2val", 0, 100, 70},    // texture: height of the embossed noise
    {"slider3val", 0, 100, 35},    // outer colour: amount of inverted image in the zone
    {"slider4val", 0, 100, 70},    // saturation: spread about the grey; also in the smear mix
    {"slider5val", 0, 100, 70},    // smear: weight of the blurred copy
    {"slider6val", 0, 100, 0}};    // tear off: brightness limit below which areas are lifted
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Read { kBorder, kTexture, kOuterColor, kSaturation, kSmear, kTearOff, kProtectShadows, kProtectHighlights };

// The fields are made this far around the request, so their blurs see real neighbours.
constexpr int kGrow = 45;
constexpr int kNoiseSize = 16384;  // noise table entries; positions hash into it
constexpr int kMidGrey = 1024;     // working scale: 8-bit 128
// Bounds the edge distance term: beyond it every edge plane is 2047 anyway, and a tiny
// preview scale cannot push the conversion to int out of range.
constexpr double kFarFromEdge = 1 << 24;

// Sums of three draws of the one kernel generator seeded with 0: -300..297, peaked at 0.
const std::array<int, kNoiseSize>& NoiseTable() {
    static const std::array<int, kNoiseSize> table = [] {
        std::array<int, kNoiseSize> t{};
        KernelRandom rng;
        rng.Seed(0);
        for (int& e : t) {
            const int r1 = rng.Next(), r2 = rng.Next(), r3 = rng.Next();
            e = r1 % 200 + r2 % 200 + r3 % 200 - 300;
        }
        return t;
    }();
    return table;
}

// A pixel's noise before scaling: the remainders of the three entries after its hash k,
// summed, kept at k, so the pass looks up one entry a pixel instead of three.
const std::array<int, kNoiseSize>& NoiseSums() {
    static const std::array<int, kNoiseSize> sums = [] {
        const std::array<int, kNoiseSize>& noise = NoiseTable();
        std::array<int, kNoiseSize> t{};
        auto at = [&](int i) { return noise[i % kNoiseSize] % 200; };  // remainders keep their sign
        for (int k = 0; k < kNoiseSize; ++k) t[k] = at(k + 1) + at(k + 2) + at(k + 3) - 300;
        return t;
    }();
    return sums;
}

struct Settings {
    const ToneCurve* protect = nullptr;
    int border = 70, texture = 70, outerColor = 35;
    int b = -20, d = 1, f = 170;        // zone offset, distance added at the edge, distance gain
    int mix = 94, gain = 90, tear = 0;  // weight of the pixel against the smear, colour gain
};

// What the edge field takes from a pixel's distance to the image's edge, for every distance
// 0..last: the wave's sine and the divisions once per distance, not once per pixel.
struct EdgeTerms {
    std::vector<int> wave;      // dist + 100 sin(dist / 50) - 200 - 3b, dist the reach truncated
    std::vector<double> reach;  // f m / (10 scale), bounded; m the distance plus d
    EdgeTerms(const Settings& s, double scale, int last)
        : wave(static_cast<std::size_t>(last) + 1), reach(wave.size()) {
        for (std::size_t i = 0; i < wave.size(); ++i) {
            const int m = static_cast<int>(i) + s.d;
            reach[i] = std::min(s.f * static_cast<double>(m) / (10 * scale), kFarFromEdge);
            const int dist = static_cast<int>(reach[i]);
            wave[i] = dist + static_cast<int>(100 * std::sin(dist / 50.0)) - 200 - 3 * s.b;
        }
    }
};

// First pass: the noise field (position only) and the edge field, over the grown rectangle.
struct FieldPixel {
    const Settings& s;
    const int* noiseSums;  // NoiseSums()
    const int* wave;       // EdgeTerms, by distance
    const double* reach;
    double scale;
    int width, height;

    std::array<Rgb, 2> operator()(int x, int y, Rgb in) const {
        // The hash wraps in 32 bits; only its lowest 14 bits pick entries.
        const std::uint32_t k = 214013u * (static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(y)) +
                                3u * static_cast<std::uint32_t>(x);
        const int v = static_cast<int>(noiseSums[k % kNoiseSize] * scale) + kMidGrey;
        // Distance to the nearest edge (W - x, not W - 1 - x); the terms grow as the preview shrinks.
        const int edge = std::min({x, y, width - x, height - y});
        const int e0 = std::abs(kMidGrey - in.g) + wave[edge];
        const int e2 = static_cast<int>(std::abs(kMidGrey - in.r) + reach[edge]) - 3 * s.b - 350;
        return {Rgb{v, v, v}, Rgb{e0, in.g, e2}};
    }
};

// Second pass: zone and inside mixed by the blurred edge, relief from the blurred noise
// against itself two columns left and one row up.
template <class Sample>
struct TransferPixel {
    const Settings& s;
    Rgb operator()(Rgb src, Rgb edge, Rgb noise, Rgb noiseBefore, Rgb smear) const {
        const ToneCurve& p = *s.protect;
        const int c = std::clamp(3 * (edge.r - kMidGrey), 0, 100);  // inside weight; the zone has 100 - c
        const int zoneDark = std::clamp(10 * (edge.b - kMidGrey), 0, 2048);
        const int v = s.tear - edge.g;
        const int lift = std::clamp(10 * v, 0, 2048);
        const int dark = std::max(std::min(3 * v + 750, 2047) - lift, 0);  // the rim around a lifted area
        const int pr = p[src.r], pg = p[src.g], pb = p[src.b];
        const int grey = ((smear.r + smear.g) * (100 - s.mix) + (pr + pg) * s.mix) / 200;
        const int mean = (pr + pg) / 2;
        auto spread = [&](int u, int q) { return mean + ((u + q - mean - grey) * s.gain) / 140; };
        const int r1 = spread(smear.r, pr), g1 = spread(smear.g, pg), b1 = spread(smear.b, pb);
        auto outer = [&](int q) { return 2047 - (q * s.outerColor) / 200; };
        auto relief = [&](int a, int b) { return ((a - b) * s.texture) / 150; };
        const int zone = 100 - c, darken = 3 * zoneDark;
        // The zone colours of green and blue are crossed on purpose: the transfer's cast.
        return {relief(noise.r, noiseBefore.r) +
                    ((outer(r1) - darken) * zone + ((r1 + lift / 4 - dark) * c * 19) / 20) / 100,
                relief(noise.g, noiseBefore.g) + ((outer(b1) - darken) * zone + (g1 + lift / 3 - dark) * c) / 100,
                relief(noise.b, noiseBefore.b) +
                    ((outer(g1) - darken) * zone + ((b1 + lift / 3 - dark) * c * 16) / 20) / 100};
    }
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kPolaroidTransferXml, .margin = 150};

}  // namespace

class PolaroidTransfer final : public FilterBase {
public:
    explicit PolaroidTransfer(HostInterface* host) : FilterBase(host, kShape) {}

    void Configure(const int* v) override {
        const int sh = v[kProtectShadows], hi = v[kProtectHighlights];
        BuildProtectCurve(protect_, 100 - hi / 2 - sh / 4, 5 * sh, /*halfArch=*/true);
        Settings& s = settings_;
        s.border = v[kBorder];
        s.texture = v[kTexture];
        s.outerColor = v[kOuterColor];
        s.b = 4 * v[kBorder] - 300;
        s.d = (50 - s.b) / 60;  // truncates toward zero: 0 for the widest border
        s.f = 150 - s.b;
        s.mix = 2 * v[kSmear] - (2 * v[kSaturation]) / 3;  // may leave 0..100: nothing limits it
        s.gain = v[kSaturation] + 20;
        s.tear = 10 * v[kTearOff];
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) { return Render<decltype(variant)>(*rq); });
    }

private:
    template <class V>
    int Render(const ProcessRequest& rq) const {
        using Sample = typename V::Sample;
        const TileRect r = rq.rect;
        if (r.w <= 0 || r.h <= 0) return IPM_OK;  // nothing asked
        if (!(rq.scale > 0)) return IPM_OUT_OF_BOUNDS;  // every distance divides by the scale
        ImageBuffer* src = rq.source;
        TileRect grown{r.x - kGrow, r.y - kGrow, r.w + 2 * kGrow, r.h + 2 * kGrow};
        ClipRectToSize(grown, src->width, src->height);
        if (grown.w <= 0 || grown.h <= 0) return IPM_OUT_OF_BOUNDS;  // a request beside the image

        // Declared in reverse, so they go back to the host in the order they are made.
        // The edge field is blurred in place, over the request: it is read only there. The
        // noise is also read beside the request, where its blurred copy repeats its edge.
        ScopedWorkBuffer noiseBlur(host_), smeared(host_), edge(host_), noise(host_);
        const std::pair<ScopedWorkBuffer*, TileRect> made[] = {
            {&noise, grown}, {&edge, grown}, {&smeared, r}, {&noiseBlur, r}};
        for (auto [buffer, rect] : made)
            if (const int st = buffer->Make(src, rect); st != IPM_OK) return st;

        {   // the source reader is opened on the request and repeats its edges beyond it
            KernelRowReader in;
            if (const int st = in.Open(src, r); st != IPM_OK) return st;
            // No pixel of the grown rectangle lies farther from the edge than this.
            const int farthest = std::min({grown.x + grown.w - 1, grown.y + grown.h - 1, src->width - grown.x,
                                           src->height - grown.y});
            const EdgeTerms terms(settings_, rq.scale, farthest);
            const FieldPixel px{settings_, NoiseSums().data(), terms.wave.data(), terms.reach.data(),
                                rq.scale,  src->width,         src->height};
            const std::array<ImageBuffer*, 2> fields{noise.Buffer(), edge.Buffer()};
            if (const int st = KernelPass<V>(host_, grown, fields, px, in); st != IPM_OK) return st;
        }
        // An abort that ended the first pass still lets the blurs run: the second pass asks
        // again before its first row.
        const float sigmaEdge = static_cast<float>(settings_.border / 50.0 + 0.5);  // held in single precision
        if (const int st = host_.GaussianBlur(noise.Buffer(), noiseBlur.Buffer(), rq.scale, &r); st != IPM_OK)
            return st;
        if (const int st = host_.GaussianBlur(edge.Buffer(), edge.Buffer(), sigmaEdge * rq.scale, &r); st != IPM_OK)
            return st;
        if (const int st = host_.GaussianBlur(src, smeared.Buffer(), 40 * rq.scale, &r); st != IPM_OK) return st;

        KernelRowReader edgeIn, noiseIn, smearIn;
        KernelOffsetReader noiseBefore(-2, -1);  // repeats the request's first row and column
        const std::pair<KernelRowReader*, ImageBuffer*> readers[] = {
            {&edgeIn, edge.Buffer()}, {&noiseIn, noiseBlur.Buffer()}, {&smearIn, smeared.Buffer()}};
        for (auto [reader, buffer] : readers)
            if (const int st = reader->Open(buffer, r); st != IPM_OK) return st;
        if (const int st = noiseBefore.Open(noiseBlur.Buffer(), r); st != IPM_OK) return st;
        return KernelRows<V>(rq, host_, TransferPixel<Sample>{settings_}, edgeIn, noiseIn, noiseBefore, smearIn);
    }

    ToneCurve protect_;  // rebuilt by every Prepare; read at 0..2047
    Settings settings_{&protect_};
};

static const FilterRegistrar kRegistration{{"tlv3::PolaroidTransfer", "@qelTV.filtername.PolaroidTransfer"},
                                           Create<PolaroidTransfer>, kParams};
