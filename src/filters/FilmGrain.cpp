// The grain of film: a fine and a coarse noise layer, fixed by each pixel's place in the
// image, are blurred by the chosen grain size and added to a softened copy of the
// photograph, strongest in the tones the three grain sliders pick and fading toward black
// and white; the same strength lifts the colour. Panel: FilmGrain.xml.
#include <cstdlib>
#include <memory>

#include "core/BlurArithmetic.h"
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFill.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

extern const char kFilmGrainXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order; FilmGrain.xml must agree
    {"slider1val", 0, 100, 10},    // grain in the highlights
    {"slider2val", 0, 100, 12},    // grain in the midtones; also softens
    {"slider3val", 0, 100, 15},    // grain in the shadows; also softens
    {"slider4val", 0, 100, 0},     // grain saturation: weight of the per-channel noise
    {"popup", 0, 4, 0},            // grain size, ultra fine to extra coarse
    {"slider1adv", 0, 100, 0},     // protect shadows
    {"slider2adv", 0, 100, 0},     // protect highlights
    {"slider1adv_2", 0, 100, 0},   // twins of the protect sliders; never read
    {"slider2adv_2", 0, 100, 0}};
constexpr int kReadCount = 7;
constexpr int kTableSize = 16384;  // grain table entries; positions wrap at 14 bits
constexpr int kLayerMargin = 8;    // noise is laid out this far around the request for the blurs
constexpr int kMid = 1024;         // the noise layers' zero

struct GrainSize {
    int amplitude;
    double fineSigma, coarseSigma;  // at full size, before halving
    bool doubled;                   // the mixed grain counts twice
};
constexpr GrainSize kGrainSizes[] = {
    {180, 0.2, 0.6, false}, {300, 0.4, 0.9, false}, {380, 0.65, 1.3, false},
    {540, 0.7, 1.5, true},  {640, 0.9, 1.7, true}};

struct Settings {
    const ToneCurve* protect = nullptr;
    int highlights = 1024, midtones = 1228, shadows = 1536;  // 2048 x slider / 20
    bool doubled = false;
};

// One noise layer at (x, y): a component shared by the channels plus each channel's own,
// all fixed by the position, so every tile and every run sees the same grain.
struct NoiseLayer {
    const int* table;
    double scale;
    int amplitude, colourPct;  // colourPct: 2 x grain saturation
    bool coarse;
    Rgb operator()(int x, int y) const {
        const auto uy = static_cast<std::uint32_t>(y);
        const auto at = [&](std::uint32_t i) { return table[i & (kTableSize - 1)]; };
        // 32-bit wrap-around; only the low 14 bits pick entries.
        const std::uint32_t base = static_cast<std::uint32_t>(std::abs(at(uy)) % 250) + uy * (214013u * uy + 2u) -
                                   91u * (uy / 91u) - 20u * (uy / 20u);
        const std::uint32_t p = base + 8u * static_cast<std::uint32_t>(x);
        const auto e = [&](int j) { return at(p + static_cast<std::uint32_t>(j)); };
        const int shared = static_cast<int>(e(1) * scale);
        const auto channel = [&](int own, int common) {
            return (((common + own * colourPct / 100) * amplitude) >> 7) + kMid;
        };
        if (!coarse) {
            const auto own = [&](int j) { return static_cast<int>(e(j) * scale); };
            return {channel(own(2), shared), channel(own(3), shared), channel(own(4), shared)};
        }
        const int common = static_cast<int>(shared * scale);  // the coarse layer shrinks twice
        const auto own = [&](int j) { return static_cast<int>(e(j) * scale); };
        return {channel(own(6), common), channel(own(7), common), channel(own(8), common)};
    }
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb soft, Rgb fine, Rgb coarse) const {
        const Rgb b{(*s.protect)[soft.r], (*s.protect)[soft.g], (*s.protect)[soft.b]};
        // Brightness without blue; the bell peaks at 3036, not 3072, so it dips below 0 at white.
        const int sum = b.r + 2 * b.g, lum = sum / 3;
        const float t = static_cast<float>(sum / 3036.0 - 1.0);
        const float bell = 1.0f - t * t;
        const int high = Positive(100 - (2048 - lum) / 6), shadow = Positive(100 - lum / 6);
        const int mid = Positive(100 - shadow - high);
        const int q = mid * s.midtones / 512 + high * s.highlights / 256 + shadow * s.shadows / 128;
        const int g = static_cast<int>(static_cast<float>(q) * bell);
        const auto grain = [&](int f, int c) {
            const int n = f + 3 * (c - kMid);
            return s.doubled ? 2 * n - kMid : n;
        };
        const Rgb v{(((grain(fine.r, coarse.r) - kMid) * g) >> 12) + b.r,
                    (((grain(fine.g, coarse.g) - kMid) * g) >> 12) + b.g,
                    (((grain(fine.b, coarse.b) - kMid) * g) >> 12) + b.b};
        // The grain's strength also pushes each channel away from the pixel's mean.
        const int avg = (v.r + v.g + v.b) / 3;
        const auto lift = [&](int c) { return (((c - avg) * (g + 4096)) >> 12) + avg; };
        return {lift(v.r), lift(v.g), lift(v.b)};
    }
    static int Positive(int v) { return v < 0 ? 0 : v; }
};

constexpr FilterShape kShape{.params = kParams, .uiXml = kFilmGrainXml};

}  // namespace

class FilmGrain final : public FilterBase {
public:
    explicit FilmGrain(HostInterface* host)
        : FilterBase(host, kShape), table_(std::make_unique<int[]>(kTableSize)) {
        KernelRandom r;  // from state 0: the same grain in every filter object
        for (int i = 0; i < kTableSize; ++i) {
            const int r1 = r.Next(), r2 = r.Next(), r3 = r.Next();
            table_[i] = r1 % 200 + r2 % 200 + r3 % 200 - 300;
        }
    }

    int GetMargin(int out[2], double scale) override {
        out[0] = out[1] = static_cast<int>(300 * scale);
        return out[0];
    }

    void Configure(const int* v) override {
        std::copy(v, v + kReadCount, values_);
        const int shadows = v[5], highlights = v[6];
        BuildProtectCurve(protect_, 100 - shadows / 4 - highlights / 2, 5 * shadows, /*halfArch=*/true);
        settings_ = {&protect_, 2048 * v[0] / 20, 2048 * v[1] / 20, 2048 * v[2] / 20, kGrainSizes[v[4]].doubled};
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) { return Render<decltype(variant)>(*rq); });
    }

private:
    template <class V>
    int Render(const ProcessRequest& rq) const {
        const GrainSize& size = kGrainSizes[values_[4]];
        const double sc = rq.scale;
        TileRect e = rq.rect;
        InflateRect(e, kLayerMargin, kLayerMargin);
        ClipRectToSize(e, rq.source->width, rq.source->height);
        // A blur too narrow to reach a neighbour is the host's plain copy: the kernel then reads
        // the layer (or the source) itself, and the copy's buffer is never made or filled.
        const auto blurs = [](double sigma) {
            GaussianKernel kernel;
            MakeGaussianKernel(sigma, kernel);
            return kernel.radius > 0;
        };
        const double fineSigma = size.fineSigma * sc * 0.5, coarseSigma = size.coarseSigma * sc * 0.5;
        // Midtone and shadow grain soften the picture beneath them.
        const double softSigma = (size.fineSigma + size.coarseSigma) * 0.5 * (values_[1] + values_[2]) / 120.0 * sc;
        const bool blurFine = blurs(fineSigma), blurCoarse = blurs(coarseSigma);
        const bool soften = softSigma > 0 && blurs(softSigma);
        BlurredWorkCopy fine(host_), coarse(host_), soft(host_), fineBlurred(host_), coarseBlurred(host_);
        for (BlurredWorkCopy* b : {&fine, &coarse, blurFine ? &fineBlurred : nullptr,
                                   blurCoarse ? &coarseBlurred : nullptr, soften ? &soft : nullptr}) {
            if (b == nullptr) continue;
            if (const int st = b->Allocate(rq.source, e); st != IPM_OK) return st;
        }

        const int colourPct = 2 * values_[3];
        const NoiseLayer fineNoise{table_.get(), sc, size.amplitude, colourPct, false};
        const NoiseLayer coarseNoise{table_.get(), sc, size.amplitude, colourPct, true};
        if (const int st = FillKernelRows<V>(fine.Buffer(), e, fineNoise); st != IPM_OK) return st;
        if (const int st = FillKernelRows<V>(coarse.Buffer(), e, coarseNoise); st != IPM_OK) return st;

        const TileRect* r = &rq.rect;
        int st = blurFine ? host_.GaussianBlur(fine.Buffer(), fineBlurred.Buffer(), fineSigma, r) : IPM_OK;
        if (st == IPM_OK && blurCoarse) st = host_.GaussianBlur(coarse.Buffer(), coarseBlurred.Buffer(), coarseSigma, r);
        if (st == IPM_OK && soften) st = host_.GaussianBlur(rq.source, soft.Buffer(), softSigma, r);
        if (st != IPM_OK) return st;

        KernelRowReader fineIn, coarseIn;
        if (const int s = fineIn.Open((blurFine ? fineBlurred : fine).Buffer(), rq.rect); s != IPM_OK) return s;
        if (const int s = coarseIn.Open((blurCoarse ? coarseBlurred : coarse).Buffer(), rq.rect); s != IPM_OK) return s;
        ProcessRequest softened = rq;
        if (soften) softened.source = soft.Buffer();
        return KernelRows<V>(softened, host_, Pixel<typename V::Sample>{settings_}, fineIn, coarseIn);
    }

    std::unique_ptr<int[]> table_;  // filled once; kernels only read it
    int values_[kReadCount] = {};  // the table's defaults until the first Prepare
    ToneCurve protect_;
    Settings settings_{&protect_};
};

static const FilterRegistrar kRegistration{{"tlv3::FilmGrain", "@qelTV.filtername.FilmGrain"}, Create<FilmGrain>,
                                           kParams};
