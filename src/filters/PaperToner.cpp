// A toned monochrome print: every pixel becomes the mean of its channels, and one tone curve
// per channel gives that grey the colour of one of eight papers. "Strength" sets how far the
// tone departs from neutral grey; the protect sliders soften the curves' toe and shoulder.
// Panel: PaperToner.xml.
#include "filter_interface/FilterBase.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/PopupBitmaps.h"
#include "filter_interface/ToneCurve.h"

extern const char kPaperTonerXml[];

namespace {

constexpr ParamInfo kOwnRows[] = {  // SetDefaults order, then the eight tone pictures
    {"slider1val", 0, 100, 50},    // strength, percent
    {"popup", 0, 7, 0}};           // paper tone: the combobox index; a saved value outside is no tone
// Then protect shadows, protect highlights and their twins.
constexpr auto kParams = WithProtectRows(kOwnRows, /*shadows=*/0, /*highlights=*/0);
enum { kStrength, kTone, kProtectShadows, kProtectHighlights };
constexpr int kToneCount = 8;

// Each paper tone: arches of amount arch x c / 10 per channel, then, where it has them,
// scalings by 100 - scale x c / 150 percent about black. Tone 0 is built apart.
struct PaperTone {
    int arch[3];
    bool scales;
    int scale[3];
};
constexpr PaperTone kTones[kToneCount] = {
    {{0, 0, 0}, false, {}},               // 0: warm, built apart
    {{15, 5, -14}, true, {0, 12, 30}},    // 1: sepia
    {{-9, -5, 10}, false, {}},            // 2: cool blue
    {{-23, -15, 0}, true, {23, 15, 0}},   // 3: cyan, darkened
    {{8, 2, -6}, false, {}},              // 4: a light warm tint
    {{11, -1, -14}, false, {}},           // 5: red-brown
    {{11, -1, -14}, true, {0, 7, 30}},    // 6: the same, deeper in green and blue
    {{2, -6, 6}, false, {}}};             // 7: magenta
constexpr int kAbovePivot = 2500;  // tone 0 scales about an output above white: its tones
                                   // darken toward black while white stays nearly white

// The strength slider grows steeper toward its end: c = s up to 66, 2s - 66 up to 83, then
// 4s - 232, reaching 168.
int EffectiveStrength(int s) {
    const int s1 = s <= 83 ? s : 2 * s - 83;
    return s1 <= 66 ? s1 : 2 * s1 - 66;
}

constexpr FilterShape kShape{.params = kParams, .uiXml = kPaperTonerXml};

struct Settings {
    const ToneCurve* tone[3] = {};
};

template <class Sample>
struct Pixel {
    const Settings& s;
    Rgb operator()(Rgb in) const {
        const int grey = (in.r + in.g + in.b) / 3;
        return {(*s.tone[0])[grey], (*s.tone[1])[grey], (*s.tone[2])[grey]};
    }
};

}  // namespace

class PaperToner final : public FilterBase {
public:
    explicit PaperToner(HostInterface* host) : FilterBase(host, kShape) {
        ShowPopups(pictures_);
        Build(kParams[kStrength].def, kParams[kTone].def, 0, 0);
    }

    int Prepare(const PrepareRequest* rq) override {
        if (rq->skip != 0) return IPM_OK;
        int v[4];
        // The tone is read as saved: a value off the list renders the neutral grey.
        if (const int st = ReadParams(host_, std::span(kParams).first(4), v, {kTone}); st != IPM_OK) return st;
        Build(v[kStrength], v[kTone], v[kProtectShadows], v[kProtectHighlights]);
        return IPM_OK;
    }

    int Process(const ProcessRequest* rq) override { return RunPointKernels<Pixel>(*rq, host_, settings_); }

private:
    void Build(int strength, int tone, int shadows, int highlights) {
        const int c = EffectiveStrength(strength);
        for (ToneCurve& k : curves_) {
            k.SetIdentity();
            k.Clamp();
        }
        for (ToneCurve& k : curves_) k.SmoothUp(3 * shadows);      // lift the toe
        for (ToneCurve& k : curves_) k.SmoothDown(3 * highlights); // lower the shoulder
        if (tone == 0) {
            // Green and blue scale more steeply, so lower tones lean toward red.
            const int pct[3] = {100, 100 + 5 * c / 50, 100 + 10 * c / 50};
            for (int k = 0; k < 3; ++k) curves_[k].ScaleAround(kAbovePivot, pct[k]);
            for (ToneCurve& k : curves_) k.Clamp();
            for (ToneCurve& k : curves_) k.Smooth(40);
        } else if (tone > 0 && tone < kToneCount) {
            const PaperTone& t = kTones[tone];
            for (int k = 0; k < 3; ++k) curves_[k].AddArch(t.arch[k] * c / 10);
            if (t.scales)
                for (int k = 0; k < 3; ++k) curves_[k].ScaleAround(0, 100 - t.scale[k] * c / 150);
        }
    }

    PopupBitmaps<kToneCount> pictures_{kPaperTonerToneBitmaps};
    ToneCurve curves_[3];  // red, green, blue; the kernel clamps what leaves the working scale
    Settings settings_{{&curves_[0], &curves_[1], &curves_[2]}};
};

static const FilterRegistrar kRegistration{{"tlv3::PaperToner", "@qelTV.filtername.PaperToner"},
                                           Create<PaperToner>, kParams};
