// False colours of a thermal camera: each pixel's brightness, from the image mixed with a
// box-blurred copy ("Smear"), rises with its distance from a centre the user places, and
// sine waves of it make the colour bands. Panel: InfraredThermalCamera.xml.
#include <algorithm>
#include <cmath>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/PositionedKernel.h"

extern const char kInfraredThermalCameraXml[];

namespace {

constexpr const char* kPositionName = "positionPicker";  // point; (-1, -1): not placed yet
constexpr int kNotPlaced[2] = {-1, -1};
constexpr ParamInfo kParams[] = {  // SetDefaults order, after the position
    {"slider1val", 0, 100, 50},    // colour: period of the waves, colour + 30
    {"slider2val", 0, 100, 40},    // smear: share of the blurred copy in percent
    {"slider3val", 0, 100, 15},    // centre size: weight of the lift with distance
    {"popup", 0, 1, 0}};           // type: 1 one wave in fixed proportions, any other three waves

constexpr double kBlurRadius = 10;  // pixels at full size; the margin of 50 covers 3x its reach

constexpr FilterShape kShape{.params = kParams, .uiXml = kInfraredThermalCameraXml, .hasHistogram = false, .margin = 50};

struct Settings {
    int color = 50, smear = 40, centerSize = 15, type = 0;
    int position[2] = {-1, -1};
};

// Where the effect centres and how the distance lift scales, for one request.
struct Geometry {
    double cx = 0, cy = 0;
    int span = 1;  // image width - 1: distances are measured against it
};

// Nearest integer, halfway cases to the even neighbour, kept within lo..hi.
int RoundEven(double v, int lo, int hi) {
    return static_cast<int>(std::clamp(std::nearbyint(v), static_cast<double>(lo), static_cast<double>(hi)));
}

template <class Sample>
struct Pixel {
    const Settings& s;
    Geometry g;
    KernelRandom rng;  // seeded by the rectangle's origin; runs on over the whole call

    Rgb operator()(int x, int y, Rgb in, Rgb blurred) {
        auto mix = [&](int p, int q) { return ((p * (100 - s.smear) + q * s.smear) / 100) >> 3; };
        const int c0 = mix(in.r, blurred.r), c1 = mix(in.g, blurred.g), c2 = mix(in.b, blurred.b);
        const int lum = (2 * c0 + c1 + c2) >> 2;  // red counts twice: warm things glow

        const double dx = x - g.cx, dy = y - g.cy;
        const double d = std::sqrt(15 * dx * dx + 15 * dy * dy);
        const int lift = RoundEven(d * 24 / g.span * 100 + 100000 / g.span, 0, 2550);
        const int r1 = rng.Next(), r2 = rng.Next();
        const int jitter = r1 % 4 + r2 % 4;  // roughens the bands a little
        // A real division: the lift moves the brightness in fractions of a level, and the
        // waves show them.
        const double t = (jitter + lift - 16) * s.centerSize / 1500.0 + lum;
        const double b = std::clamp(t, 0.0, 255.0);

        const double f = s.color + 30;
        auto wave = [](double phase, int c) { return RoundEven(std::sin(phase) * (255 - (c >> 1)), 1, 254); };
        const int z0 = wave(b / f + 1, c0);
        if (s.type == 1) return {8 * z0, std::min(16 * z0, 2047), 4 * z0};  // green twice, blue half the red
        return {8 * z0, 8 * wave(b / f + 2, c1), 8 * wave(b / (3 * f), c2)};
    }
};

}  // namespace

class InfraredThermalCamera final : public FilterBase {
public:
    explicit InfraredThermalCamera(HostInterface* host) : FilterBase(host, kShape),
          bitmaps_(kThermalCameraTypeBitmaps) {}

    int SetDefaults() override {
        const int position = host_.SetPoint(kPositionName, kNotPlaced);
        const int sliders = WriteDefaults(host_, kParams);
        const int bitmaps = bitmaps_.Publish(host_);
        return position != IPM_OK ? position : sliders != IPM_OK ? sliders : bitmaps;
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        Settings s;
        if (const int st = host_.GetPoint(kPositionName, s.position); st != IPM_OK) return st;
        int v[4];
        // The type is kept as stored: every value but 1 renders the three waves.
        if (const int st = ReadParams(host_, kParams, v, {3}); st != IPM_OK) return st;
        s.color = v[0];
        s.smear = v[1];
        s.centerSize = v[2];
        s.type = v[3];
        settings_ = s;
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override {
        const double radius = kBlurRadius * rq->scale;
        return RunOverBlurredSource(*rq, host_, BlurredWorkCopy::Blur::kBox, radius, [&](auto variant, KernelRowReader& work) {
            using V = decltype(variant);
            Pixel<typename V::Sample> px{settings_, CentreOf(*rq), {}};
            px.rng.Seed(static_cast<std::uint32_t>(rq->rect.x) + static_cast<std::uint32_t>(rq->rect.y));
            return KernelRowsAt<V>(*rq, host_, px, work);
        });
    }

private:
    // The centre in the source's pixels: the image's middle until the user places one. A
    // point with one coordinate -1 counts as placed. Kept in double so a far-off saved point
    // cannot overflow.
    Geometry CentreOf(const ProcessRequest& rq) const {
        const int w = rq.source->width, h = rq.source->height;
        Geometry g;
        const bool placed = settings_.position[0] != -1 || settings_.position[1] != -1;
        g.cx = placed ? std::trunc(settings_.position[0] * rq.scale) : (w - 1) / 2;
        g.cy = placed ? std::trunc(settings_.position[1] * rq.scale) : (h - 1) / 2;
        g.span = std::max(w - 1, 1);  // a one-pixel-wide image would divide by 0
        return g;
    }

    PopupBitmaps<2> bitmaps_;
    Settings settings_;
};

static const FilterRegistrar kRegistration{
    {"tlv3::InfraredThermalCamera", "@qelTV.filtername.InfraredThermalCamera"}, Create<InfraredThermalCamera>,
    kParams};
