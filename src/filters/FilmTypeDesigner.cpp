// The film-type designer: parameters, user curves, grain noise and rendering shared by the
// film-type filters. Panel of its own (never shown by a registered filter):
// FilmTypeDesigner.xml.
#include "filters/FilmTypeDesigner.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/LookupTable.h"
#include "core/SplineTable.h"
#include "filter_interface/KernelFill.h"
#include "filter_interface/WorkBuffer.h"

extern const char kFilmTypeDesignerXml[];

namespace {

// Int parameters in the order SetDefaults writes them up to the curves; ranges are the
// widest any film-type panel offers.
constexpr ParamInfo kLeadParams[] = {
    {"filmtypecombobox", 0, 32, 0},  // the derived filters' selector; never read here
    {"prefilter", 0, 0, 0},          // no effect on rendering
    {"sensitivityred", -100, 100, 0},     {"sensitivitygreen", -100, 100, 0},
    {"sensitivityblue", -100, 100, 0},    {"sensitivitycyan", -100, 100, 0},
    {"sensitivityyellow", -100, 100, 0},  {"sensitivitymagenta", -100, 100, 0},
    {"saturationred", -50, 50, 0},        {"saturationgreen", -50, 50, 0},
    {"saturationblue", -50, 50, 0},       {"saturationcyan", -50, 50, 0},
    {"saturationyellow", -50, 50, 0},     {"saturationmagenta", -50, 50, 0},
    {"graintype", 0, 4, 0},               // grain size, ultra fine .. extra coarse
    {"opacityhilights", 0, 100, 0},       {"opacitymidtones", 0, 100, 0},
    {"opacityshadows", 0, 100, 0},        // grain per tonal zone
    {"grainsaturation", 0, 100, 80},      // colour of the grain
    {"asymmetricgrain", -100, 100, 0},    // no effect on rendering
    {"channelRGB", 0, 0, 0},              // written only
    {"curvesRGB", 0, 3, 0},               // channel the curve control edits
    {"curves.channel", 0, 3, 0}};         // ... and shows
// Written after the curves, in this order.
constexpr ParamInfo kTrailParams[] = {
    {"slider1adv", 0, 100, 0},    {"slider2adv", 0, 100, 0},  // protect shadows, highlights
    {"slider1adv_2", 0, 100, 0},  {"slider2adv_2", 0, 100, 0},  // their twins; never read
    {"gammaslider", -100, 100, 0},  // brightness
    {"saturation", 70, 135, 100},   // overall saturation; no effect on rendering
    {"contrastslider", -100, 100, 0}};
constexpr ParamInfo kStrength{"strength", 0, 100, 100};  // written by the derived filters

// Preset order of sensitivities and saturations; the kernels use the same.
enum Hue { kHueRed, kHueYellow, kHueGreen, kHueCyan, kHueBlue, kHueMagenta };
constexpr const char* kSensitivityNames[6] = {"sensitivityred",  "sensitivityyellow", "sensitivitygreen",
                                              "sensitivitycyan", "sensitivityblue",   "sensitivitymagenta"};
constexpr const char* kSaturationNames[6] = {"saturationred",  "saturationyellow", "saturationgreen",
                                             "saturationcyan", "saturationblue",   "saturationmagenta"};
constexpr const char* kOpacityNames[3] = {"opacityhilights", "opacitymidtones", "opacityshadows"};

constexpr const char* kChannelWords[4] = {"luminance", "red", "green", "blue"};
constexpr const char* kLutNames[4] = {"curves.luminance.curve", "curves.red.curve", "curves.green.curve",
                                      "curves.blue.curve"};

std::string CountName(const char* channel) { return std::string("curves.") + channel + ".curvePointCount"; }
std::string PointName(const char* channel, int i) {
    return std::string("curves.") + channel + ".curvePoint[" + std::to_string(i) + "]";
}

const ParamInfo& Info(const char* name) {
    for (const ParamInfo& p : kLeadParams)
        if (std::strcmp(p.name, name) == 0) return p;
    for (const ParamInfo& p : kTrailParams)
        if (std::strcmp(p.name, name) == 0) return p;
    return kStrength;
}

// Reads one int parameter clamped to its range; the status of the read.
int ReadClamped(const HostProxy& host, const char* name, int* out) {
    const int st = host.GetInt(name, out);
    if (st == IPM_OK) *out = Info(name).Clamp(*out);
    return st;
}

// A real output on the working scale as an index: truncation toward zero, held within
// 0..2047 before the conversion so no value (NaN included) converts out of range.
int WorkingIndex(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 2047.0) return 2047;
    return static_cast<int>(v);
}

// ---- grain ----

struct GrainSize {
    double colourSigma, monoSigma;  // Gaussian blur of the two grain buffers, pixels at scale 1
    int amplitude;
};
constexpr GrainSize kGrainSizes[5] = {{0.2, 0.6, 1}, {0.4, 0.9, 2}, {0.65, 1.3, 3}, {0.7, 1.4, 4}, {0.8, 1.55, 5}};
constexpr int kGrainMargin = 8;  // the grain buffers reach this far past the rectangle
constexpr int kNoGrain = 1024;   // a grain sample that adds nothing

// One grain buffer: each column takes the next eight noise entries (wrapping before the
// table's end); the colour buffer uses entries 0..3, the monochrome buffer 4..7. The three
// planes share one base value and differ by a second entry weighted by the grain saturation.
// The entries come from the table by phase (see FilmTypeDesigner::GrainPhases): a run of
// pixels reads each of its four entries front to back, in a loop that vectorises.
template <class Out>
[[gnu::always_inline]] inline void GrainRun(const int* const entries[4], int n, double scale, int amplitude,
                                            double weight, Out& out) {
    for (int i = 0; i < n; ++i) {
        const auto t = [&](int k) { return static_cast<int>(entries[k][i] * scale); };
        const int base = t(0);
        const auto plane = [&](int k) { return static_cast<int>(amplitude * (base + weight * t(k))) + kNoGrain; };
        out.Put(i, {plane(1), plane(2), plane(3)});
    }
}

// The same loop compiled for AVX2. No fused multiply-add is involved, so every value is
// the plain loop's.
template <class Out>
__attribute__((target("avx2"))) void GrainRunAvx2(const int* const entries[4], int n, double scale, int amplitude,
                                                  double weight, Out& out) {
    GrainRun(entries, n, scale, amplitude, weight, out);
}

struct GrainFill {
    const int* phases;  // FilmTypeDesigner::GrainPhases
    double scale;       // grain shrinks with the preview scale
    int amplitude;
    double weight;  // of each plane's own entry
    int first;      // 0 colour, 4 monochrome
    int x0;
    bool wide;  // AVX2 may run the loop

    template <class Out>
    void Run(int x, int y, int n, Out& out) const {
        // Entry j of column x is entry (start + 8 (x - x0)) mod 16376 + j of the table: in
        // phase (start mod 8) + j, at ((start / 8 + x - x0) mod 2047), the phase's 2047
        // entries repeating.
        const std::uint32_t start = FilmTypeDesigner::GrainRowStart(y, x0);
        const std::uint32_t at = ((start >> 3) + static_cast<std::uint32_t>(x - x0)) % 2047u;
        const int* entries[4];
        for (int k = 0; k < 4; ++k)
            entries[k] = phases + static_cast<std::ptrdiff_t>((start & 7u) + first + k) * FilmTypeDesigner::kPhaseStride + at;
        if (wide) GrainRunAvx2(entries, n, scale, amplitude, weight, out);
        else GrainRun(entries, n, scale, amplitude, weight, out);
    }
};

// ---- per pixel ----

struct FilmSettings {
    const int* tone;             // 0..2047: the contrast curve after the protect curve
    const double* composite[3];  // red, green, blue
    int sensitivity[6];          // percent, Hue order
    double saturation[6];        // percent x 0.335 x 0.01, Hue order
    int zoneOpacity[3];          // shadows, midtones, highlights (x 2048 / 15, / 60, / 40)
    float strength;              // 0..1
};

// WorkingIndex as selects, for the vector loop: the same index for every v.
inline int WorkingIndexOf(double v) {
    const double low = v > 0.0 ? v : 0.0;  // NaN too
    return static_cast<int>(low < 2047.0 ? low : 2047.0);
}

// Written as selects and kept inline, so that the row loop runs it on whole vectors (this
// file is compiled assuming no floating-point traps, which lets the compiler evaluate both
// sides of a choice): each lane does the arithmetic of one pixel in the plain loop's order.
template <bool kGrain>
struct FilmPixel {
    const FilmSettings& s;

    [[gnu::always_inline]] Rgb operator()(Rgb in) const {
        return Shade(in, {kNoGrain, kNoGrain, kNoGrain}, {kNoGrain, kNoGrain, kNoGrain});
    }
    [[gnu::always_inline]] Rgb operator()(Rgb in, Rgb mono, Rgb colour) const { return Shade(in, mono, colour); }

    [[gnu::always_inline]] Rgb Shade(Rgb in, Rgb mono, Rgb colour) const {
        const int x[3] = {in.r, in.g, in.b};
        int t[3];
        for (int c = 0; c < 3; ++c) t[c] = s.tone[x[c]];

        // Grain is strongest in the midtones and fades to nothing at black and white; blue
        // takes no part in the tone that decides it.
        float a = 0.0f;
        if constexpr (kGrain) {
            const int S = t[0] + 2 * t[1];
            const int L = static_cast<int>((S + 0.5) / 3);
            const float e = static_cast<float>(S) * (1.0f / 3072.0f) - 1.0f;
            const float w = 1.0f - e * e;
            const FilmTypeDesigner::ZoneWeights z = FilmTypeDesigner::ZoneWeightsOf(L);
            const int P = (z.shadows * s.zoneOpacity[0] + z.midtones * s.zoneOpacity[1] +
                           z.highlights * s.zoneOpacity[2]) >> 8;
            a = static_cast<float>(P * static_cast<double>(w) / 1500);
        }
        const int m[3] = {mono.r, mono.g, mono.b}, k[3] = {colour.r, colour.g, colour.b};
        double X[3];
        for (int c = 0; c < 3; ++c) {
            const int g = 3 * (m[c] - kNoGrain) + (k[c] - kNoGrain);  // monochrome grain weighs triple
            // A double: summed in single precision the grain rounds, and an index can move.
            const double v = t[c] + g * static_cast<double>(a);
            X[c] = v < 0.0 ? 0.0 : (v > 2047.0 ? 2047.0 : v);
        }

        // A pixel black after the grain stays black: no 0 / 0 (its lanes divide by 1 and
        // take index 0).
        const double M = (X[0] + 2 * X[1] + X[2]) / 4;
        const bool lit = M > 0.0;
        const double rPos = std::max(X[0] - M, 0.0), rNeg = std::max(M - X[0], 0.0);
        const double gPos = std::max(X[1] - M, 0.0), gNeg = std::max(M - X[1], 0.0);
        const double bPos = std::max(X[2] - M, 0.0), bNeg = std::max(M - X[2], 0.0);
        // Yellow answers to a lack of blue, cyan to a lack of red, magenta to a lack of green.
        // The percentages are summed first and scaled once: scaling each term apart rounds
        // differently and moves some outputs by one.
        const int* q = s.sensitivity;
        const double K = (M + 0.01 * (q[kHueRed] * rPos + q[kHueYellow] * bNeg + q[kHueGreen] * gPos +
                                      q[kHueCyan] * rNeg + q[kHueBlue] * bPos + q[kHueMagenta] * gNeg)) /
                         (lit ? M : 1.0);
        const double* c = s.saturation;
        const double F = 1 + 0.008 * (c[kHueYellow] * bNeg + c[kHueRed] * rPos + c[kHueGreen] * gPos +
                                      c[kHueCyan] * rNeg + c[kHueBlue] * bPos + c[kHueMagenta] * gNeg);
        const double Y = (K * X[0] + 2 * K * X[1]) * static_cast<double>(1.0f / 3.0f);
        int idx[3];
        for (int ch = 0; ch < 3; ++ch) {
            const int shaded = WorkingIndexOf(Y + F * (K * X[ch] - Y) + 0.5);
            idx[ch] = lit ? shaded : 0;
        }

        int v[3];
        const float f = s.strength, rest = 1.0f - f;  // both single precision
        for (int ch = 0; ch < 3; ++ch) {
            const double o = 2047.0 * s.composite[ch][idx[ch]];
            // The source's share is a double product: rounded to single precision it can
            // drop the mix just below a whole number.
            const double mixed = f * o + static_cast<double>(rest) * x[ch];
            v[ch] = WorkingIndexOf(f == 1.0f ? o : mixed);
        }
        return {v[0], v[1], v[2]};
    }
};

// r grown by m on every side, then cut to a width x height image.
TileRect GrownWithin(const TileRect& r, int m, int width, int height) {
    TileRect g{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
    if (g.x < 0) g.w += g.x, g.x = 0;
    if (g.x + g.w > width) g.w = width - g.x;
    if (g.y < 0) g.h += g.y, g.y = 0;
    if (g.y + g.h > height) g.h = height - g.y;
    return g;
}

// The designer writes and reads its parameters itself, and keeps the twins in its Notify.
constexpr FilterShape kShape{.params = {}, .uiXml = kFilmTypeDesignerXml, .twins = FilterShape::Twins::kNever};

}  // namespace

// ---- grain and zones ----

// A hash of the row and the grown rectangle's left edge. The square wraps as a 32-bit int,
// as the divisions see it; the sums wrap in uint32_t and keep their low 14 bits.
std::uint32_t FilmTypeDesigner::GrainRowStart(int y, int x0) {
    const std::uint32_t r2 = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(y);
    const std::int32_t wrapped = static_cast<std::int32_t>(r2);
    return (1023u * r2 - 20u * static_cast<std::uint32_t>(wrapped / 20) -
            91u * static_cast<std::uint32_t>(wrapped / 91) + 8u * static_cast<std::uint32_t>(x0)) &
           16383u;
}

// ---- lifecycle ----

FilmTypeDesigner::FilmTypeDesigner(HostInterface* host, const FilmPreset& defaultPreset, int defaultFilm,
                                   int defaultStrength)
    : FilterBase(host, kShape), defaultPreset_(defaultPreset), defaultFilm_(defaultFilm),
      defaultStrength_(defaultStrength),
      noise_(new int[kNoiseSize]), phases_(new int[kGrainPhases * kPhaseStride]) {
    // The same noise in every object and every run: grain is a property of the picture.
    KernelRandom rnd;
    rnd.Seed(0);
    for (int i = 0; i < kNoiseSize; ++i) {
        const int a = rnd.Next(), b = rnd.Next(), c = rnd.Next();
        noise_[i] = a % 200 + b % 200 + c % 200 - 300;
    }
    // Phase e holds entry 8 (k + e / 8) + e mod 8 at k, for k = 0..2046 and past that again
    // from 0 (e / 8 is 0 or 1: a column's four entries may run into the next step of eight).
    for (int e = 0; e < kGrainPhases; ++e)
        for (int k = 0; k < kPhaseStride; ++k)
            phases_[static_cast<std::size_t>(e * kPhaseStride + k)] = noise_[8 * (k % 2047 + e / 8) + e % 8];
    for (CurveTable& c : curves_) c.assign(kCurveSize, 0.0);
    (void)InitCurves();  // best effort: SetDefaults publishes them again and answers for it
    BuildCompositeCurves(false);  // identity composites until the first UpdateCurves
}

FilmTypeDesigner::~FilmTypeDesigner() = default;

int FilmTypeDesigner::InitCurves() {
    for (int ch = kLuminance; ch <= kBlue; ++ch) {
        CurveTable& c = curves_[static_cast<std::size_t>(ch)];
        for (int k = 0; k < kCurveSize / 2; ++k) {
            c[static_cast<std::size_t>(k)] = k / 2047.0;
            c[static_cast<std::size_t>(2047 - k)] = 1 - k / 2047.0;
        }
    }
    return PublishCurves();
}

int FilmTypeDesigner::PublishCurves() const {
    FirstFailure st;
    for (int ch = kLuminance; ch <= kBlue; ++ch) {
        const CurveTable& c = curves_[static_cast<std::size_t>(ch)];
        // The host copies the values; it never keeps or changes our array.
        LookupTable view{kCurveSize, 8, reinterpret_cast<std::uint8_t*>(const_cast<double*>(c.data()))};
        st += host_.SetLut(kLutNames[ch], &view);
    }
    return st.Status();
}

// The spline through the channel's control points. The points are outside input: a missing
// count or point keeps the previous curve, the count is capped, and the points are sorted by
// x with repeated x dropped, so the spline always sees a strictly ascending list.
void FilmTypeDesigner::EvaluateCurve(int channel, CurveTable& out) const {
    const char* word = kChannelWords[channel];
    int n = 0;
    if (host_.GetInt(CountName(word).c_str(), &n) != IPM_OK || n < 1) return;
    n = std::min(n, kMaxCurvePoints);
    std::vector<std::array<int, 2>> points(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        if (host_.GetPoint(PointName(word, i).c_str(), points[static_cast<std::size_t>(i - 1)].data()) != IPM_OK)
            return;
    SplineThrough(std::move(points), out);
}

void FilmTypeDesigner::SplineThrough(std::vector<std::array<int, 2>> points, CurveTable& out) {
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    points.erase(std::unique(points.begin(), points.end(), [](const auto& a, const auto& b) { return a[0] == b[0]; }),
                 points.end());
    std::vector<double> pairs;
    for (const auto& p : points) pairs.insert(pairs.end(), {double(p[0]), double(p[1])});
    ComputeSplineTable(static_cast<int>(points.size()), pairs.data(), kCurveSize, out.data());
}

int FilmTypeDesigner::UpdateCurves() {
    for (int ch = kLuminance; ch <= kBlue; ++ch) EvaluateCurve(ch, curves_[static_cast<std::size_t>(ch)]);
    const int st = PublishCurves();
    BuildCompositeCurves(true);
    return st;
}

void FilmTypeDesigner::BuildCompositeCurves(bool reread) {
    if (reread) {
        // Take the host's copy back only when it has our shape: a table of another size
        // must not replace the array the kernels index.
        for (int ch = kLuminance; ch <= kBlue; ++ch) {
            LookupTable back;
            if (host_.GetLut(kLutNames[ch], &back) == IPM_OK && back.entryCount == kCurveSize &&
                back.bytesPerEntry == 8 && back.data != nullptr)
                std::memcpy(curves_[static_cast<std::size_t>(ch)].data(), back.data, sizeof(double) * kCurveSize);
            ReleaseLookupTable(&back);
        }
    }
    // The channel's own curve acts first, the luminance curve second.
    const CurveTable& lum = curves_[kLuminance];
    for (int ch = kRed; ch <= kBlue; ++ch) {
        const CurveTable& own = curves_[static_cast<std::size_t>(ch)];
        CurveTable& composite = curves_[static_cast<std::size_t>(ch + 3)];
        for (std::size_t k = 0; k < kCurveSize; ++k)
            composite[k] = lum[static_cast<std::size_t>(WorkingIndex(own[k] * 2047 + 0.5))];
    }
}

int FilmTypeDesigner::WritePreset(const FilmPreset& p) const {
    FirstFailure st;
    for (int i = 0; i < 6; ++i) st += host_.SetInt(kSensitivityNames[i], p.sensitivity[i]);
    for (int i = 0; i < 6; ++i) st += host_.SetInt(kSaturationNames[i], p.saturation[i]);
    st += host_.SetInt("graintype", p.grainType);
    for (int i = 0; i < 3; ++i) st += host_.SetInt(kOpacityNames[i], p.opacity[i]);
    st += host_.SetInt("grainsaturation", p.grainSaturation);
    st += host_.SetInt("asymmetricgrain", 0);
    for (int ch = kLuminance; ch <= kBlue; ++ch) {
        const FilmCurve& c = p.curves[ch];
        st += host_.SetInt(CountName(kChannelWords[ch]).c_str(), c.count);
        for (int i = 0; i < c.count; ++i)
            st += host_.SetPoint(PointName(kChannelWords[ch], i + 1).c_str(), c.points[i]);
    }
    return st.Status();
}

// ---- operations ----

int FilmTypeDesigner::SetDefaults() {
    FirstFailure st;
    st += WriteDefaults(host_, kLeadParams);
    st += InitCurves();
    for (int ch = kLuminance; ch <= kBlue; ++ch)
        for (int i = 0; i < 2; ++i)
            st += host_.SetPoint(PointName(kChannelWords[ch], i + 1).c_str(), kIdentityFilmCurve.points[i]);
    for (const char* word : kChannelWords) st += host_.SetInt(CountName(word).c_str(), 2);
    st += WriteDefaults(host_, kTrailParams);
    st += host_.SetInt("filmtypecombobox", defaultFilm_);
    st += ApplyFilmType(defaultFilm_);
    st += host_.SetInt("strength", defaultStrength_);
    st += PublishPopups();
    return st.Status();
}

void FilmTypeDesigner::ShowDefaultFilm() {
    (void)host_.SetInt("filmtypecombobox", defaultFilm_);
    (void)ApplyFilmType(defaultFilm_);
    (void)UpdateCurves();
}

int FilmTypeDesigner::Notify(const NotifyRequest* n) {
    const bool isCommand = n->newValue == nullptr;
    if (std::strcmp(n->name, "curvesRGB") == 0) {
        if (!isCommand) {
            const int v = *static_cast<const int*>(n->newValue);
            if (v >= 0 && v <= 3)  // the control shows that channel
                if (const int st = host_.SetInt("curves.channel", v); st != IPM_OK) return st;
        }
    } else if (std::strcmp(n->name, "curves") != 0 && !isCommand) {
        SyncProtectSliderTwins(n);
    }
    return FilterBase::Notify(n);
}

int FilmTypeDesigner::GetMargin(int out[2], double) {
    out[0] = out[1] = kGrainMargin;
    return kGrainMargin;
}

int FilmTypeDesigner::Prepare(const PrepareRequest* rq) {
    if (rq->skip != 0) return IPM_OK;
    int unused = 0, curvesRgb = 0;
    // The first failed read wins; members and curves then keep the last Prepare's values.
    for (const char* name : {"prefilter", "asymmetricgrain"})
        if (const int st = host_.GetInt(name, &unused); st != IPM_OK) return st;
    int sensitivity[6], saturation[6], opacity[3], grainType = 0, grainSaturation = 0;
    for (int i = 0; i < 6; ++i) {
        if (const int st = ReadClamped(host_, kSensitivityNames[i], &sensitivity[i]); st != IPM_OK) return st;
        if (const int st = ReadClamped(host_, kSaturationNames[i], &saturation[i]); st != IPM_OK) return st;
    }
    for (int i = 0; i < 3; ++i)
        if (const int st = ReadClamped(host_, kOpacityNames[i], &opacity[i]); st != IPM_OK) return st;
    if (const int st = ReadClamped(host_, "graintype", &grainType); st != IPM_OK) return st;
    if (const int st = ReadClamped(host_, "grainsaturation", &grainSaturation); st != IPM_OK) return st;
    if (const int st = host_.GetInt("curvesRGB", &curvesRgb); st != IPM_OK) return st;
    if (curvesRgb < 0)  // Notify ignores values above 3 instead
        if (const int st = host_.SetInt("curvesRGB", 0); st != IPM_OK) return st;

    int ps = 0, ph = 0, gamma = 0, overall = 0, contrast = 0, strength = 0;
    const std::pair<const char*, int*> tone[] = {{"slider1adv", &ps},   {"slider2adv", &ph},
                                                 {"gammaslider", &gamma}, {"saturation", &overall},
                                                 {"contrastslider", &contrast}, {"strength", &strength}};
    for (const auto& [name, value] : tone)
        if (const int st = ReadClamped(host_, name, value); st != IPM_OK) return st;

    // Best effort: a curve the host did not take is rendered from our own table, which the
    // composites fall back to; only the curve control then shows an older shape.
    (void)UpdateCurves();
    std::copy(std::begin(sensitivity), std::end(sensitivity), sensitivity_);
    std::copy(std::begin(saturation), std::end(saturation), saturation_);
    std::copy(std::begin(opacity), std::end(opacity), opacity_);
    grainType_ = grainType;
    grainSaturation_ = grainSaturation;
    strength_ = strength;
    BuildToneCurves(ps, ph, gamma, contrast);
    return IPM_OK;
}

void FilmTypeDesigner::Configure(const int*) {
    const FilmPreset& p = defaultPreset_;
    for (int i = 0; i < 6; ++i) {
        sensitivity_[i] = Info(kSensitivityNames[i]).Clamp(p.sensitivity[i]);
        saturation_[i] = Info(kSaturationNames[i]).Clamp(p.saturation[i]);
    }
    for (int i = 0; i < 3; ++i) opacity_[i] = Info(kOpacityNames[i]).Clamp(p.opacity[i]);
    grainType_ = Info("graintype").Clamp(p.grainType);
    grainSaturation_ = Info("grainsaturation").Clamp(p.grainSaturation);
    strength_ = kStrength.Clamp(defaultStrength_);
    for (int ch = kLuminance; ch <= kBlue; ++ch) {
        const FilmCurve& c = p.curves[ch];
        std::vector<std::array<int, 2>> points;
        for (int i = 0; i < c.count; ++i) points.push_back({c.points[i][0], c.points[i][1]});
        SplineThrough(std::move(points), curves_[static_cast<std::size_t>(ch)]);
    }
    BuildCompositeCurves(false);
    BuildToneCurves(Info("slider1adv").def, Info("slider2adv").def, Info("gammaslider").def,
                    Info("contrastslider").def);
}

void FilmTypeDesigner::BuildToneCurves(int ps, int ph, int gamma, int contrast) {
    // Protect shadows lowers the slope and lifts the curve; protect highlights lowers the
    // slope; the arch moves the middle half-way back towards 1024.
    BuildProtectCurve(protectCurve_, 100 - ps / 4 - ph / 2, 5 * ps, /*halfArch=*/true);
    // Contrast steepens about mid-grey and softens the ends; brightness is a power curve
    // with exponent 0.5 (g = 100) to 1.5 (g = -100), applied even at 0.
    contrastCurve_.SetIdentity();
    if (contrast != 0) {
        contrastCurve_.SetLine(1024, contrast + 100);
        contrastCurve_.Clamp();
        if (contrast > 0) contrastCurve_.Smooth(2 * contrast);
    }
    contrastCurve_.ApplyGamma(100 - gamma / 2);
    contrastCurve_.Clamp();
    // Both curves hold 0..2047: the kernels look up the two as one.
    for (int x = 0; x < kCurveSize; ++x) tone_[static_cast<std::size_t>(x)] = contrastCurve_[protectCurve_[x]];
}

// ---- rendering ----

int FilmTypeDesigner::SelectKernelImplementation(const ProcessRequest* rq) const {
    return DispatchKernel(*rq, [&](auto variant) { return Render<decltype(variant)>(*rq); });
}

template <class V>
int FilmTypeDesigner::Render(const ProcessRequest& rq) const {
    if (rq.rect.w <= 0 || rq.rect.h <= 0) return IPM_OK;  // nothing to grain, blur or write
    FilmSettings s{tone_.data(), {curves_[4].data(), curves_[5].data(), curves_[6].data()}, {}, {}, {},
                   static_cast<float>(strength_) * 0.01f};
    for (int i = 0; i < 6; ++i) {
        s.sensitivity[i] = sensitivity_[i];
        s.saturation[i] = saturation_[i] * 0.335 * 0.01;
    }
    s.zoneOpacity[0] = opacity_[2] * 2048 / 15;
    s.zoneOpacity[1] = opacity_[1] * 2048 / 60;
    s.zoneOpacity[2] = opacity_[0] * 2048 / 40;

    // Without grain opacity the grain adds nothing: skip making it.
    if (opacity_[0] == 0 && opacity_[1] == 0 && opacity_[2] == 0)
        return KernelRows<V>(rq, host_, FilmPixel<false>{s});

    // Grain over the rectangle grown by the margin and cut to the image, so the blur sees
    // grain beyond the rectangle's edges.
    const TileRect grown = GrownWithin(rq.rect, kGrainMargin, rq.source->width, rq.source->height);
    if (grown.w < 1 || grown.h < 1) return IPM_OUT_OF_BOUNDS;

    ScopedWorkBuffer colour(host_), mono(host_);
    const int colourMade = colour.Make(rq.source, grown), monoMade = mono.Make(rq.source, grown);
    if (colourMade != IPM_OK || monoMade != IPM_OK) return IPM_NO_MEMORY;
    // Preview scales above 1 never occur; holding the scale to 0..1 keeps every value in range.
    const double scale = std::clamp(rq.scale, 0.0, 1.0);
    const GrainSize& size = kGrainSizes[grainType_];
    const double a1 = grainSaturation_ * 0.025, a2 = a1 * 0.01;  // the monochrome planes nearly agree
    const bool wide = RunsWide<V>();
    const int* phases = phases_.get();
    if (const int st =
            FillKernelRows<V>(colour.Buffer(), grown, GrainFill{phases, scale, size.amplitude, a1, 0, grown.x, wide});
        st != IPM_OK)
        return st;
    if (const int st =
            FillKernelRows<V>(mono.Buffer(), grown, GrainFill{phases, scale, size.amplitude, a2, 4, grown.x, wide});
        st != IPM_OK)
        return st;
    // Blurred in place over the rectangle: the readers below stay inside it.
    if (const int st = host_.GaussianBlur(colour.Buffer(), colour.Buffer(), size.colourSigma * scale, &rq.rect);
        st != IPM_OK)
        return st;
    if (const int st = host_.GaussianBlur(mono.Buffer(), mono.Buffer(), size.monoSigma * scale, &rq.rect);
        st != IPM_OK)
        return st;

    KernelRowReader monoIn, colourIn;
    if (const int st = monoIn.Open(mono.Buffer(), rq.rect); st != IPM_OK) return st;
    if (const int st = colourIn.Open(colour.Buffer(), rq.rect); st != IPM_OK) return st;
    return KernelRows<V>(rq, host_, FilmPixel<true>{s}, monoIn, colourIn);
}
