// Lightens or darkens the middle tones separately in a central zone and toward the
// borders, like a soft vignette around a centre the user places: a distance from the
// centre, circular or elliptical, runs through a soft transition curve that the size
// slider moves. Black stays black. Panel: DarkenLightenCenter.xml.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"

extern const char kDarkenLightenCenterXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order, after the point "positionPicker"
    {"slider1val", 0, 100, 50},    // centre size: moves the transition outward
    {"slider2val", -100, 100, -25},  // border luminosity, percent
    {"slider3val", -100, 100, 0},  // centre luminosity, percent
    {"popup", 0, 1, 0}};           // shape: 0 circular, 1 elliptical in the image's proportions
constexpr int kImageMiddle[2] = {-1, -1};  // the default centre point
constexpr int kPopupCount = 2;
constexpr int kUnitDistance = 3000;  // distance value of the radius (or half-axis) from the centre
constexpr int kMaxDistance = 2547;   // where the transition curve has long reached the border
constexpr int kDitherSteps = 10;     // the distance is dithered by 0..9 to hide banding
constexpr int kMaxLift = 26;         // f reaches +-1300 at a slider end: about five arch heights (f / 256)

constexpr FilterShape kShape{.params = kParams, .uiXml = kDarkenLightenCenterXml, .hasHistogram = false};

struct Settings {
    const ToneCurve* transition = nullptr;  // distance -> border weight 0..2047
    const ToneCurve* arch = nullptr;        // B(v) - v: how much a tone may move, 100 at mid-grey
    int centre[2] = {};                     // full-size pixels; (-1, -1) the image middle
    int centreLum = 0, borderLum = 0;       // 0..100, 50 neutral
    int shape = 0;
};

// What one kernel call needs besides the settings: the geometry at the request's scale.
struct Geometry {
    std::int64_t cx, cy;
    std::int64_t divX, divY;  // pixels of distance value 3000 along x and y, at least 1
};

Geometry MakeGeometry(const Settings& s, const ProcessRequest& rq) {
    const int w = rq.source->width, h = rq.source->height;
    Geometry g{};
    if (s.centre[0] == -1 && s.centre[1] == -1) {
        g.cx = (w - 1) / 2;
        g.cy = (h - 1) / 2;
    } else {  // the point is kept in full-size pixels: the same spot at every preview scale
        auto scaled = [&](int v) {  // far-away points are held where their distance is maximal anyway
            return static_cast<std::int64_t>(std::clamp(v * rq.scale, -1e12, 1e12));
        };
        g.cx = scaled(s.centre[0]);
        g.cy = scaled(s.centre[1]);
    }
    // One-pixel images make these 0: one pixel then counts as the full distance.
    const std::int64_t radius = std::max<std::int64_t>((std::int64_t{w} + h - 2) / 2, 1);
    g.divX = s.shape == 0 ? radius : std::max(w - 1, 1);
    g.divY = s.shape == 0 ? radius : std::max(h - 1, 1);
    return g;
}

template <class Sample>
struct Pixel {
    const Settings& s;
    Geometry g;
    KernelRandom dither;

    Rgb operator()(int x, int y, Rgb in) {
        // Held just past the clamp before squaring: the sum cannot overflow, the result is the same.
        auto axis = [](std::int64_t d, std::int64_t div) {
            return static_cast<int>(std::min<std::int64_t>(d * kUnitDistance / div, kMaxDistance + 1));
        };
        const int a = axis(std::abs(g.cx - x), g.divX), b = axis(std::abs(g.cy - y), g.divY);
        const int d = std::min(static_cast<int>(std::lround(std::sqrt(double(a * a + b * b)))), kMaxDistance);
        const int u = (*s.transition)[d + dither.Next() % kDitherSteps];  // 0 centre .. 2047 border
        const int f = ((2048 - u) * (s.centreLum - 50) + u * (s.borderLum - 50)) * kMaxLift / 2048;
        auto shade = [&](int v) { return v + (((*s.arch)[v] - v) * f >> 8); };  // arithmetic shift
        return {shade(in.r), shade(in.g), shade(in.b)};
    }
};

}  // namespace

class DarkenLightenCenter final : public FilterBase {
public:
    explicit DarkenLightenCenter(HostInterface* host) : FilterBase(host, kShape),
          popups_(kDarkenLightenCenterPopupBitmaps) {}

    int SetDefaults() override {
        FirstFailure st;
        st += host_.SetPoint("positionPicker", kImageMiddle);
        st += WriteDefaults(host_, kParams);
        st += popups_.Publish(host_);
        return st.Status();
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int centre[2], v[std::size(kParams)];
        if (const int st = host_.GetPoint("positionPicker", centre); st != IPM_OK) return st;
        if (const int st = ReadParams(host_, kParams, v); st != IPM_OK) return st;
        centre_[0] = centre[0];
        centre_[1] = centre[1];
        Configure(v);
        return IPM_OK;
    }

    void Configure(const int* v) override {
        const int size = v[0];
        transition_.SetIdentity();
        transition_.SetLine(26 * size - 276, 160);  // pivot -276 at size 0, 1024 at 50, 2324 at 100
        transition_.Clamp();
        for (int width : {60, 160, 300}) transition_.Smooth(width);
        arch_.SetIdentity();
        arch_.AddArch(100);
        arch_.Clamp();
        settings_.centre[0] = centre_[0];
        settings_.centre[1] = centre_[1];
        settings_.borderLum = (v[1] + 100) / 2;
        settings_.centreLum = (v[2] + 100) / 2;
        settings_.shape = v[3];
    }

    // Distances use the source's coordinates, so the tiles of one image fit together; the
    // dither is seeded by the request rectangle, as every tile's noise is.
    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            Pixel<typename V::Sample> px{settings_, MakeGeometry(settings_, *rq), {}};
            px.dither.Seed(static_cast<std::uint32_t>(rq->rect.x) + static_cast<std::uint32_t>(rq->rect.y));
            return KernelRowsAt<V>(*rq, host_, px);
        });
    }

private:
    int centre_[2] = {kImageMiddle[0], kImageMiddle[1]};  // the point, set by Prepare
    PopupBitmaps<kPopupCount> popups_;
    ToneCurve transition_, arch_;
    Settings settings_{&transition_, &arch_};
};

static const FilterRegistrar kRegistration{{"tlv3::DarkenLightenCenter", "@qelTV.filtername.DarkenLightenCenter"},
                                           Create<DarkenLightenCenter>, kParams};
