// Black and white as if shot through a colour filter, in three styles: a plain conversion
// with contrast and brightness, a tonal enhancer with three curve shapes, and a dynamic
// contrast whose protect sliders also round off the curve. Panel: BWConversion.xml.
#include <algorithm>
#include <cstdlib>

#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kBWConversionXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order; BWConversion.xml must agree
    {"TLVTab", 0, 2, 0},            // style: the style combobox and the page it shows
    {"slider1val", 0, 360, 60},     // B/W Conversion: filter colour, degrees
    {"slider2val", 0, 200, 100},    //   strength of the filter colour, %
    {"slider3val", -100, 100, 0},   //   brightness
    {"slider4val", 0, 100, 30},     //   contrast
    {"slider1valTE", 0, 360, 60},   // Tonal Enhancer: filter colour
    {"slider2valTE", 0, 200, 100},  //   strength
    {"slider3valTE", -100, 100, 0}, //   brightness
    {"popupTE", 0, 2, 0},           //   method: the curve shape; a value off the list adds none
    {"slider1valDC", 0, 360, 60},   // Dynamic Contrast: filter colour
    {"slider2valDC", 0, 200, 100},  //   strength
    {"slider3valDC", -100, 100, 0}, //   brightness
    {"slider4valDC", 0, 100, 25}};  //   contrast enhancer
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum Read { kStyle = 0, kContrastBW = 4, kMethodTE = 8, kEnhancerDC = 12, kP1 = 13, kP2 = 14 };  // in v[]
constexpr int kFirstOfStyle[3] = {1, 5, 9};  // each style's hue, strength and brightness in turn
constexpr int kMethods = 3;

// The protect curve of each style darkens by its offset and bends mid-grey back halfway.
struct ProtectRecipe {
    int shadowsDiv, highlightsDiv, offsetPerShadow, offset;
};
constexpr ProtectRecipe kProtect[3] = {{6, 6, 4, -180}, {3, 8, 8, -150}, {5, 8, 5, -150}};

constexpr FilterShape kShape{.params = kParams, .uiXml = kBWConversionXml, .storedRows = RowsAsStored({kMethodTE})};

struct Settings {
    const ToneCurve* protect = nullptr;  // applied to the samples as read
    const ToneCurve* tone = nullptr;     // applied to the grey value
    int weight[3] = {};                  // red, green, blue through the filter colour; 360 = all
    int strength = 100;                  // % of the way from the fixed grey to the filtered one
};

// Each channel's weight peaks at 360 on its own hue (red 50, green 180, blue 310 degrees)
// and falls to 0 at 120 degrees away; the scale does not wrap around at 0 and 360.
int ChannelWeight(int hue, int peak) { return std::max(0, 3 * (120 - std::abs(peak - hue))); }

template <class Sample>  // one body for 8 and 16 bits; the frame scales in and out
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int r = (*s.protect)[in.r], g = (*s.protect)[in.g], b = (*s.protect)[in.b];
        const int fixed = (2 * r + g + b) >> 2;
        const int filtered = s.weight[0] * r / 360 + s.weight[1] * g / 360 + s.weight[2] * b / 360;
        const int grey = (*s.tone)[ClampWorking(fixed + (filtered - fixed) * s.strength / 100)];
        return {grey, grey, grey};
    }
};

}  // namespace

class BWConversion final : public FilterBase {
public:
    explicit BWConversion(HostInterface* host) : FilterBase(host, kShape),
          methods_(kBWConversionMethodBitmap, "popupaTE") { ShowPopups(methods_); }

    void Configure(const int* v) override {
        // The method is read as stored: a saved value off the list only leaves the shape out.
        const int style = v[kStyle], p1 = v[kP1], p2 = v[kP2];
        const int* own = v + kFirstOfStyle[style];  // hue, strength, brightness of the style
        const ProtectRecipe& q = kProtect[style];
        BuildProtectCurve(protect_, 100 - p1 / q.shadowsDiv - p2 / q.highlightsDiv, q.offsetPerShadow * p1 + q.offset,
                          /*halfArch=*/true);
        tone_.SetIdentity();
        switch (style) {
            case 0:  // contrast around mid-grey, then brightness as a gamma of 40..240 %
                tone_.SetLine(1024, v[kContrastBW] + 80);
                tone_.Clamp();
                tone_.Smooth(std::max(3 * v[kContrastBW] / 2, 3));
                tone_.ApplyGamma(140 - own[2]);
                tone_.Clamp();
                break;
            case 1:  // brightness as a gain, then the method's curve shape
                tone_.SetLine(0, 100 + own[2]);
                tone_.Clamp();
                if (v[kMethodTE] == 0) tone_.AddSCurve(300, 1600);
                else if (v[kMethodTE] == 1) tone_.AddSCurve(200, 1024);
                else if (v[kMethodTE] == 2) tone_.AddArch(200);
                tone_.Clamp();
                tone_.Smooth(100);
                tone_.Smooth(60);
                break;
            default:  // steep contrast moved by brightness; the protect sliders act twice
                tone_.SetLine(1024 - 10 * own[2], 3 * v[kEnhancerDC] + 150);
                tone_.ApplyGamma(140);
                tone_.Clamp();
                tone_.Smooth(50);
                tone_.SmoothUp(2 * p1);
                tone_.SmoothDown(2 * p2);
        }
        settings_.weight[0] = ChannelWeight(own[0], 50);
        settings_.weight[1] = ChannelWeight(own[0], 180);
        settings_.weight[2] = ChannelWeight(own[0], 310);
        settings_.strength = own[1];
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    ToneCurve protect_, tone_;
    PopupBitmaps<kMethods> methods_;
    Settings settings_{&protect_, &tone_, {330, 0, 0}, 100};
};

static const FilterRegistrar kRegistration{{"tlv3::BWConversion", "@qelTV.filtername.BWConversion"},
                                           Create<BWConversion>, kParams};
