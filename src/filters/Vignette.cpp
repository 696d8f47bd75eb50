// Blends the border of a photograph toward one colour around a centre the user places:
// circle, ellipse, the image's frame, or a frame whose edge follows the picture. Edge
// adaptation lets bright parts take more of the colour and dark parts less; a dark colour
// darkens the border, a light one lightens it. Panel: Vignette.xml.
#include <algorithm>
#include <array>
#include <iterator>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/PositionedKernel.h"
#include "filter_interface/ToneCurve.h"
#include "filter_interface/WorkBuffer.h"
#include "filters/Gradient.h"
#include "filters/VignetteGeometry.h"

extern const char kVignetteXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order, after the point "positionPicker"
    {"slider1val", 0, 200, 100},      // opacity: above 100 pushes past the colour
    {"slider2val", 0, 100, 60},       // size of the untouched region
    {"slider3val", 0, 100, 10},       // transition width
    {"slider4val", 0, 100, 20},       // adapt edges: bright parts take more of the colour
    {"popup", 0, 3, 0}};              // shape: circle, ellipse, rectangle, adaptive rectangle
enum Row { kOpacity, kSize, kTransition, kAdapt, kShape, kReadCount };
constexpr const char* kColourName = "advancedColor1";
constexpr double kWhite[3] = {1.0, 1.0, 1.0};
constexpr int kNotPlaced[2] = {-1, -1};
constexpr int kBitmapCount = 4;
constexpr int kMinTransition = 5;  // narrower transitions behave as 5: slope 2000 %
constexpr int kAdaptPivot = 224;   // green below 224 (8-bit 28) pulls the border in

struct Settings {
    const ToneCurve* falloff = nullptr;  // radial value -> mask 0..2047
    int opacity = 0, transition = 0, adapt = 0, shape = kVignetteCircle;
    int centre[2] = {};
    int colour[3] = {};  // working scale
};

// Pass 1: the mask over the grown rectangle, from each pixel's place and its green.
struct MaskPixel {
    const Settings& s;
    VignetteGeometry geometry;
    Rgb operator()(int x, int y, Rgb in) const {
        // The adaptive rectangle takes the term sixteen times stronger: its edge follows the picture.
        const int shift = s.shape == kVignetteAdaptiveRectangle ? 4 : 8;
        const int a = ((in.g - kAdaptPivot) * s.adapt) >> shift;  // arithmetic shift: floor
        const int m = (*s.falloff)[std::clamp(geometry.Radial(x, y) + a, -500, 2547)];
        return {m, m, m};
    }
};

// Pass 2: each pixel toward the colour by its blurred mask value.
template <class Sample>
struct BlendPixel {
    const Settings& s;
    Rgb operator()(Rgb in, Rgb mask) const {
        const int v = mask.r * s.opacity / 100;  // 0..4094: beyond 2048 overshoots the colour
        auto mix = [&](int src, int k) { return (src * (2048 - v) + v * k) >> 11; };
        return {mix(in.r, s.colour[0]), mix(in.g, s.colour[1]), mix(in.b, s.colour[2])};
    }
};

constexpr FilterShape kFrameShape{.params = kParams, .uiXml = kVignetteXml, .hasHistogram = false, .margin = 150};

}  // namespace

class Vignette final : public FilterBase {
public:
    explicit Vignette(HostInterface* host) : FilterBase(host, kFrameShape), bitmaps_(kVignetteShapeBitmaps) {}

    int SetDefaults() override {
        FirstFailure st;
        st += host_.SetPoint("positionPicker", kNotPlaced);
        st += WriteDefaults(host_, kParams);
        st += host_.SetColor(kColourName, kWhite);
        st += bitmaps_.Publish(host_);
        return st.Status();
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int centre[2], v[kReadCount], colour[3];
        if (const int st = host_.GetPoint("positionPicker", centre); st != IPM_OK) return st;
        if (const int st = ReadParams(host_, kParams, v); st != IPM_OK) return st;
        if (const int st = ReadColorBytes(host_, kColourName, colour); st != IPM_OK) return st;
        centre_[0] = centre[0];
        centre_[1] = centre[1];
        std::copy(std::begin(colour), std::end(colour), colour_.begin());
        Configure(v);
        return IPM_OK;
    }

    void Configure(const int* v) override {
        const int transition = std::max(v[kTransition], kMinTransition);
        BuildGradientRamp(falloff_, v[kSize], transition);  // pivot 2048 - 20 x size, slope 20000 / (T + 5) %
        settings_.opacity = v[kOpacity];
        settings_.transition = transition;
        settings_.adapt = v[kAdapt];
        settings_.shape = v[kShape];
        settings_.centre[0] = centre_[0];
        settings_.centre[1] = centre_[1];
        for (int k = 0; k < 3; ++k) settings_.colour[k] = 8 * colour_[k];
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to render
            const int steps = std::min(settings_.transition / 4, 30);  // blur radius at full size
            ProcessRequest maskRq = *rq;
            maskRq.rect = VignetteMaskRect(*rq, static_cast<int>(3 * steps * rq->scale));
            ScopedWorkBuffer mask(host_);
            if (const int st = mask.Make(rq->source, maskRq.rect); st != IPM_OK) return st;
            maskRq.destination = mask.Buffer();
            const MaskPixel maskPx{settings_, VignetteGeometry(*rq, settings_.centre, settings_.shape)};
            if (const int st = KernelRowsAt<V>(maskRq, host_, maskPx); st != IPM_OK) return st;
            // In place: the blur reads each row before it writes any row at or above it.
            if (const int st = host_.BoxBlur(mask.Buffer(), mask.Buffer(), steps * rq->scale, &rq->rect); st != IPM_OK)
                return st;
            KernelRowReader maskIn;
            if (const int st = maskIn.Open(mask.Buffer(), rq->rect); st != IPM_OK) return st;
            return KernelRows<V>(*rq, host_, BlendPixel<typename V::Sample>{settings_}, maskIn);
        });
    }

private:
    // The point and the colour's bytes, set by Prepare; the defaults SetDefaults writes until then.
    int centre_[2] = {kNotPlaced[0], kNotPlaced[1]};
    std::array<int, 3> colour_ = ColorBytesOf(kWhite);
    PopupBitmaps<kBitmapCount> bitmaps_;
    ToneCurve falloff_;
    Settings settings_{&falloff_};
};

static const FilterRegistrar kRegistration{{"tlv3::Vignette", "@qelTV.filtername.Vignette"}, Create<Vignette>,
                                           kParams};
