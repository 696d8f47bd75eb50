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
    // The mixed grain n becomes n x grainTimes - grainLess: 2n - 1024 when doubled. Plain
    // arithmetic rather than a choice, which the vectoriser would not take.
    int grainTimes = 1, grainLess = 0;
    bool protects = false;  // the protect curve moves some tone (else it is left out)
};

// The grain table by phase: entry k of phase r is table[8k + r]. A pixel's entries step by 8
// along a row, so a run of pixels reads each phase front to back; every phase is followed by
// its first kChunk entries again, so no run wraps inside it.
constexpr int kPhaseLength = kTableSize / 8;
constexpr int kPhaseStride = kPhaseLength + kernel_detail::kChunk;

// n pixels of a noise layer from the entries of each pixel's shared component and of its
// three channels. Without grain saturation the channels' own components are multiplied by 0:
// all three are the shared value, and their entries are not read. out.Put(i, value) takes
// each pixel: a chunk for a work buffer, or the working values such a buffer gives back.
template <bool kCoarse, bool kColour, class Out>
[[gnu::always_inline]] inline void NoiseRun(const int* shared, const int* const own[3], int n, double scale,
                                            int amplitude, int colourPct, Out& out) {
    const int *r = own[0], *g = own[1], *b = own[2];
    for (int i = 0; i < n; ++i) {
        int common = static_cast<int>(shared[i] * scale);
        if constexpr (kCoarse) common = static_cast<int>(common * scale);  // the coarse layer shrinks twice
        const auto channel = [&](const int* entries) {
            const int mine = kColour ? static_cast<int>(entries[i] * scale) * colourPct / 100 : 0;
            return (((common + mine) * amplitude) >> 7) + kMid;
        };
        out.Put(i, {channel(r), channel(g), channel(b)});
    }
}

// The same loop compiled for AVX2: eight entries a step. No fused multiply-add is involved
// (a product is only truncated), so every value is the plain loop's.
template <bool kCoarse, bool kColour, class Out>
__attribute__((target("avx2"))) void NoiseRunAvx2(const int* shared, const int* const own[3], int n, double scale,
                                                  int amplitude, int colourPct, Out& out) {
    NoiseRun<kCoarse, kColour>(shared, own, n, scale, amplitude, colourPct, out);
}

// One noise layer at (x, y): a component shared by the channels plus each channel's own,
// all fixed by the position, so every tile and every run sees the same grain.
struct NoiseLayer {
    const int* table;
    const int* phases;  // the table by phase, as above
    double scale;
    int amplitude, colourPct;  // colourPct: 2 x grain saturation
    bool coarse;
    bool wide;  // AVX2 may run the loop

    template <class Out>
    void Run(int x, int y, int n, Out& out) const {
        const auto uy = static_cast<std::uint32_t>(y);
        // 32-bit wrap-around; only the low 14 bits pick entries.
        const std::uint32_t base = static_cast<std::uint32_t>(std::abs(table[uy & (kTableSize - 1)]) % 250) +
                                   uy * (214013u * uy + 2u) - 91u * (uy / 91u) - 20u * (uy / 20u);
        // Entry j of pixel x is table[(base + j + 8x) mod 2^14]: in phase (base + j) mod 8, at
        // ((base + j) / 8 + x) mod 2^11, and the run's next pixels follow it in that phase.
        const auto entries = [&](int j) {
            const std::uint32_t q = base + static_cast<std::uint32_t>(j);
            return phases + (q & 7u) * kPhaseStride + (((q >> 3) + static_cast<std::uint32_t>(x)) & (kPhaseLength - 1));
        };
        const int* shared = entries(1);
        const int* const own[3] = {entries(coarse ? 6 : 2), entries(coarse ? 7 : 3), entries(coarse ? 8 : 4)};
        const auto run = [&]<bool kCoarse, bool kColour>() {
            if (wide) NoiseRunAvx2<kCoarse, kColour>(shared, own, n, scale, amplitude, colourPct, out);
            else NoiseRun<kCoarse, kColour>(shared, own, n, scale, amplitude, colourPct, out);
        };
        if (coarse) colourPct != 0 ? run.template operator()<true, true>() : run.template operator()<true, false>();
        else colourPct != 0 ? run.template operator()<false, true>() : run.template operator()<false, false>();
    }
};

// An unblurred noise layer read where it lies, as the row loop asks for it: the values a
// work buffer of the kernel's samples would hand back, with no buffer written and read.
struct NoiseReader {
    const NoiseLayer& layer;
    int x = 0, y = 0;
    int BeginRow(int row, int x0) {
        y = row;
        x = x0;
        return IPM_OK;
    }
    // A value through a sample and back: clamped, and at 8 bits its low 3 bits dropped.
    template <class Sample>
    struct Working {
        int *r, *g, *b;
        void Put(int i, const Rgb& v) const {
            r[i] = ToWorking(FromWorking<Sample>(ClampWorking(v.r)));
            g[i] = ToWorking(FromWorking<Sample>(ClampWorking(v.g)));
            b[i] = ToWorking(FromWorking<Sample>(ClampWorking(v.b)));
        }
    };
    template <class Sample>
    void ReadWorking(int* r, int* g, int* b, int n) {
        Working<Sample> out{r, g, b};
        layer.Run(x, y, n, out);
        x += n;
    }
    bool Failed() const { return false; }  // every position has its noise
};

template <class Sample, bool kProtect>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb soft, Rgb fine, Rgb coarse) const {
        const Rgb b = kProtect ? Rgb{(*s.protect)[soft.r], (*s.protect)[soft.g], (*s.protect)[soft.b]} : soft;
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
            return n * s.grainTimes - s.grainLess;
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
        : FilterBase(host, kShape), table_(std::make_unique<int[]>(kTableSize)),
          phases_(std::make_unique<int[]>(8 * kPhaseStride)) {
        KernelRandom r;  // from state 0: the same grain in every filter object
        for (int i = 0; i < kTableSize; ++i) {
            const int r1 = r.Next(), r2 = r.Next(), r3 = r.Next();
            table_[i] = r1 % 200 + r2 % 200 + r3 % 200 - 300;
        }
        for (int phase = 0; phase < 8; ++phase)
            for (int k = 0; k < kPhaseStride; ++k)
                phases_[phase * kPhaseStride + k] = table_[8 * (k % kPhaseLength) + phase];
    }

    int GetMargin(int out[2], double scale) override {
        out[0] = out[1] = static_cast<int>(300 * scale);
        return out[0];
    }

    void Configure(const int* v) override {
        std::copy(v, v + kReadCount, values_);
        const int shadows = v[5], highlights = v[6];
        BuildProtectCurve(protect_, 100 - shadows / 4 - highlights / 2, 5 * shadows, /*halfArch=*/true);
        const bool doubled = kGrainSizes[v[4]].doubled;
        bool protects = false;  // with both protect sliders at 0 the curve is the identity
        for (int i = 0; i < 2048; ++i) protects = protects || protect_[i] != i;
        settings_ = {&protect_, 2048 * v[0] / 20, 2048 * v[1] / 20, 2048 * v[2] / 20,
                     doubled ? 2 : 1, doubled ? kMid : 0, protects};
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
        // the source itself, or works the layer as it goes, and no copy's buffer is made.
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
        // A blurred layer is laid into a work buffer for the host's blur; an unblurred one is
        // worked by the row loop as it reads. The coarse layer's blur is the wider; should it
        // still be a copy while the fine one's is not, the coarse layer is laid out as well,
        // so the row loop is built for three pairs of layer readers, not four.
        const bool layCoarse = blurCoarse || blurFine;
        BlurredWorkCopy fine(host_), coarse(host_), soft(host_), fineBlurred(host_), coarseBlurred(host_);
        for (BlurredWorkCopy* b : {blurFine ? &fine : nullptr, layCoarse ? &coarse : nullptr,
                                   blurFine ? &fineBlurred : nullptr, blurCoarse ? &coarseBlurred : nullptr,
                                   soften ? &soft : nullptr}) {
            if (b == nullptr) continue;
            if (const int st = b->Allocate(rq.source, e); st != IPM_OK) return st;
        }

        const int colourPct = 2 * values_[3];
        const bool wide = RunsWide<V>();
        const NoiseLayer fineNoise{table_.get(), phases_.get(), sc, size.amplitude, colourPct, false, wide};
        const NoiseLayer coarseNoise{table_.get(), phases_.get(), sc, size.amplitude, colourPct, true, wide};
        // A layer to blur is laid out around the request, as far as the blur reaches.
        if (blurFine)
            if (const int st = FillKernelRows<V>(fine.Buffer(), e, fineNoise); st != IPM_OK) return st;
        if (layCoarse)
            if (const int st = FillKernelRows<V>(coarse.Buffer(), e, coarseNoise); st != IPM_OK) return st;

        const TileRect* r = &rq.rect;
        int st = blurFine ? host_.GaussianBlur(fine.Buffer(), fineBlurred.Buffer(), fineSigma, r) : IPM_OK;
        if (st == IPM_OK && blurCoarse) st = host_.GaussianBlur(coarse.Buffer(), coarseBlurred.Buffer(), coarseSigma, r);
        if (st == IPM_OK && soften) st = host_.GaussianBlur(rq.source, soft.Buffer(), softSigma, r);
        if (st != IPM_OK) return st;

        KernelRowReader fineIn, coarseIn;
        if (blurFine)
            if (const int s = fineIn.Open(fineBlurred.Buffer(), rq.rect); s != IPM_OK) return s;
        if (layCoarse)
            if (const int s = coarseIn.Open((blurCoarse ? coarseBlurred : coarse).Buffer(), rq.rect); s != IPM_OK)
                return s;
        NoiseReader fineAt{fineNoise}, coarseAt{coarseNoise};
        ProcessRequest softened = rq;
        if (soften) softened.source = soft.Buffer();
        using Sample = typename V::Sample;
        const auto rows = [&](auto& fineLayer, auto& coarseLayer) {
            if (settings_.protects)
                return KernelRows<V>(softened, host_, Pixel<Sample, true>{settings_}, fineLayer, coarseLayer);
            return KernelRows<V>(softened, host_, Pixel<Sample, false>{settings_}, fineLayer, coarseLayer);
        };
        if (layCoarse) return blurFine ? rows(fineIn, coarseIn) : rows(fineAt, coarseIn);
        return rows(fineAt, coarseAt);
    }

    std::unique_ptr<int[]> table_;   // filled once; kernels only read it
    std::unique_ptr<int[]> phases_;  // the same entries by phase
    int values_[kReadCount] = {};  // the table's defaults until the first Prepare
    ToneCurve protect_;
    Settings settings_{&protect_};
};

static const FilterRegistrar kRegistration{{"tlv3::FilmGrain", "@qelTV.filtername.FilmGrain"}, Create<FilmGrain>,
                                           kParams};
