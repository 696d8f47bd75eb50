// Blurs a photograph outside a sharp region around a centre the user places: circle,
// ellipse or the image's frame. Four blur types: a wide blur, the same brightened, a
// narrower one, or a flat near-white tone; a light grain lies over the blurred part.
// Panel: VignetteBlur.xml.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/KernelFill.h"
#include "filter_interface/ToneCurve.h"
#include "filter_interface/WorkBuffer.h"
#include "filters/VignetteGeometry.h"

extern const char kVignetteBlurXml[];

namespace {

constexpr ParamInfo kParams[] = {  // SetDefaults order, after the point "positionPicker"
    {"slider1val", 0, 100, 90},       // opacity of the blurred border
    {"slider2val", 0, 100, 60},       // size of the sharp region
    {"slider3val", 0, 100, 80},       // transition width
    {"popup", 0, 3, 0},               // shape: circle, ellipse, rectangle; a saved 3 is the
                                      // rectangle with its mask left unblurred
    {"blurpopup", 0, 3, 0}};          // blur type, the table below; read unclamped
enum Row { kOpacity, kSize, kTransition, kShape, kBlurType, kReadCount };
constexpr int kNotPlaced[2] = {-1, -1};
constexpr int kShapeBitmaps = 3, kTypeBitmaps = 4;

struct BlurType {
    double radius;  // box blur at full size
    int lift;       // added to the blurred copy
    bool flat;      // the constant kFlatTone instead of the blurred copy, without grain
};
constexpr BlurType kBlurTypes[] = {{30, 0, false}, {30, 600, false}, {15, 0, false}, {15, 0, true}};
// A saved value beyond the four items is the narrower blur, not the nearest item.
constexpr int BlurTypeIndex(int v) { return v >= 0 && v < static_cast<int>(std::size(kBlurTypes)) ? v : 2; }
constexpr int kFlatTone = 2000;  // 8-bit 250: a near-white wash
constexpr int kGrainSteps = 50;  // grain -25..24 on the working scale

struct Settings {
    const ToneCurve* falloff = nullptr;
    int opacity = 0, transition = 0, shape = kVignetteCircle, blurType = 0;
    int centre[2] = {};
};

template <class Sample>
struct BlendPixel {
    const Settings& s;
    KernelRandom grain;  // seeded by the request's origin: one rectangle always gets the same grain
    Rgb operator()(Rgb in, Rgb mask, Rgb blurred) {
        const BlurType& t = kBlurTypes[s.blurType];
        const int y = mask.r * s.opacity / 100;
        const int r = grain.Next() % kGrainSteps - kGrainSteps / 2;  // drawn for every pixel, flat or not
        auto mix = [&](int src, int b) {
            const int target = t.flat ? kFlatTone : b + t.lift + r;
            return (src * (2048 - y) + y * target) >> 11;
        };
        return {mix(in.r, blurred.r), mix(in.g, blurred.g), mix(in.b, blurred.b)};
    }
};

constexpr FilterShape kFrameShape{.params = kParams, .uiXml = kVignetteBlurXml, .hasHistogram = false, .margin = 150};

}  // namespace

class VignetteBlur final : public FilterBase {
public:
    explicit VignetteBlur(HostInterface* host)
        : FilterBase(host, kFrameShape),
          shapes_(kVignetteBlurShapeBitmaps),
          types_(kVignetteBlurTypeBitmaps, "popupb") {}

    int SetDefaults() override {
        FirstFailure st;
        st += host_.SetPoint("positionPicker", kNotPlaced);
        st += WriteDefaults(host_, kParams);
        st += shapes_.Publish(host_);
        st += types_.Publish(host_);
        return st.Status();
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int centre[2], v[kReadCount];
        if (const int st = host_.GetPoint("positionPicker", centre); st != IPM_OK) return st;
        if (const int st = ReadParams(host_, std::span(kParams).first(kBlurType), v); st != IPM_OK) return st;
        if (const int st = host_.GetInt(kParams[kBlurType].name, &v[kBlurType]); st != IPM_OK) return st;
        centre_[0] = centre[0];
        centre_[1] = centre[1];
        Configure(v);
        return IPM_OK;
    }

    void Configure(const int* v) override {
        falloff_.SetIdentity();
        falloff_.SetLine(2048 - 20 * v[kSize], 20000 / (v[kTransition] + 15));  // 210 % at the default 80
        falloff_.Clamp();
        falloff_.Smooth(60);
        settings_.opacity = v[kOpacity];
        settings_.transition = v[kTransition];
        settings_.shape = v[kShape];
        settings_.blurType = BlurTypeIndex(v[kBlurType]);
        settings_.centre[0] = centre_[0];
        settings_.centre[1] = centre_[1];
    }

    int Process(const ProcessRequest* rq) override {
        return DispatchKernel(*rq, [&](auto variant) {
            using V = decltype(variant);
            if (rq->rect.w <= 0 || rq->rect.h <= 0) return IPM_OK;  // nothing to render
            const double scale = rq->scale;
            const int steps = std::min((settings_.transition + 10) / 2, 30);  // mask blur at full size
            const TileRect grown = VignetteMaskRect(*rq, static_cast<int>(3 * steps * scale));
            ScopedWorkBuffer mask(host_);
            if (const int st = mask.Make(rq->source, grown); st != IPM_OK) return st;
            const VignetteGeometry geometry(*rq, settings_.centre, settings_.shape);
            const ToneCurve& falloff = *settings_.falloff;
            const int st = FillKernelRows<V>(mask.Buffer(), grown, [&](int x, int y) {
                const int m = falloff[std::clamp(geometry.Radial(x, y), -500, 2547)];
                return Rgb{m, m, m};
            });
            if (st != IPM_OK) return st;
            // Only the rectangle the panel offers has its mask softened; the round shapes have soft
            // edges of their own, and a saved shape 3 keeps the frame's hard falloff.
            if (settings_.shape == kVignetteRectangle)
                if (const int b = host_.BoxBlur(mask.Buffer(), mask.Buffer(), steps * scale, &rq->rect); b != IPM_OK) return b;
            BlurredWorkCopy blurred(host_);
            if (const int b = blurred.Make(rq->source, rq->rect, BlurredWorkCopy::Blur::kBox,
                                           kBlurTypes[settings_.blurType].radius * scale);
                b != IPM_OK)
                return b;
            KernelRowReader maskIn, blurredIn;
            if (const int r = maskIn.Open(mask.Buffer(), rq->rect); r != IPM_OK) return r;
            if (const int r = blurredIn.Open(blurred.Buffer(), rq->rect); r != IPM_OK) return r;
            BlendPixel<typename V::Sample> px{settings_, {}};
            px.grain.Seed(static_cast<std::uint32_t>(rq->rect.x) + static_cast<std::uint32_t>(rq->rect.y));
            return KernelRows<V>(*rq, host_, px, maskIn, blurredIn);
        });
    }

private:
    int centre_[2] = {kNotPlaced[0], kNotPlaced[1]};  // the point, set by Prepare
    PopupBitmaps<kShapeBitmaps> shapes_;
    PopupBitmaps<kTypeBitmaps> types_;
    ToneCurve falloff_;
    Settings settings_{&falloff_};
};

static const FilterRegistrar kRegistration{{"tlv3::VignetteBlur", "@qelTV.filtername.VignetteBlur"},
                                           Create<VignetteBlur>, kParams};
