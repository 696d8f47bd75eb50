// What the windows draw: preview tiles through the display's colour profile, and captions.
// Needs a display (the toolkit makes the bitmaps):
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/display_drawing_bench --benchmark_counters_tabular=true
// Goals: ImageToBitmap through a wide-gamut display profile >= 60 Mpx/s (bare lcms2 on the
// same pixels is the yardstick, about 90); a 20-character caption <= 2 ms.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <lcms2.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "controls/BitmapHelperWin.h"
#include "controls/ColourManagement.h"
#include "controls/FontHelper.h"
#include "controls/TextBitmap.h"
#include "platform/ColorTransform.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 1024;

// Adobe RGB primaries with gamma 2.2: a common wide-gamut display.
std::vector<uint8_t> WideGamutProfile() {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    std::vector<uint8_t> out;
    cmsUInt32Number n = 0;
    if (p && cmsSaveProfileToMem(p, nullptr, &n)) {
        out.resize(n);
        cmsSaveProfileToMem(p, out.data(), &n);
    }
    if (p) cmsCloseProfile(p);
    return out;
}

// A photograph's worth of variety: smooth ramps with a little texture.
wxImage Scene() {
    wxImage image(kWidth, kHeight, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x, p += 3) {
            const int t = (x * 13 + y * 7) & 15;
            p[0] = uint8_t((x >> 2) ^ t), p[1] = uint8_t((y >> 2) + t), p[2] = uint8_t(((x + y) >> 3) + 2 * t);
        }
    return image;
}

void SetPixelsCounter(benchmark::State& state, double pixels) {
    state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImageToBitmapWideGamut(benchmark::State& state) {
    SetDisplayColorContext(ColorContext::Make(WideGamutProfile()));
    const wxImage scene = Scene();
    wxBitmap target(kWidth, kHeight, 32);
    target.UseAlpha();
    BitmapHelperWin helper;
    for (auto _ : state) helper.ImageToBitmap(target, scene, wxRect(0, 0, kWidth, kHeight));
    if (helper.GetChain() != BitmapHelperWin::Chain::Transform) state.SkipWithError("no transform was built");
    SetPixelsCounter(state, double(kWidth) * kHeight);
    SetDisplayColorContext(nullptr);
}

// The yardstick: lcms2 alone, the whole picture in one call, sRGB to the same display.
void BM_BareLcms2WideGamut(benchmark::State& state) {
    const auto transform = imaging::ColorTransform::Create({}, imaging::PixelFormat::Rgb24, WideGamutProfile(),
                                                           imaging::PixelFormat::Rgb24);
    const wxImage scene = Scene();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        transform->Convert(scene.GetData(), out.data(), kWidth * kHeight);
        benchmark::ClobberMemory();
    }
    SetPixelsCounter(state, double(kWidth) * kHeight);
}

// Without a profile on either side the blocks are copied: the drawing's own cost.
void BM_ImageToBitmapUnmanaged(benchmark::State& state) {
    const wxImage scene = Scene();
    wxBitmap target(kWidth, kHeight, 32);
    target.UseAlpha();
    BitmapHelperWin helper;
    for (auto _ : state) helper.ImageToBitmap(target, scene, wxRect(0, 0, kWidth, kHeight));
    SetPixelsCounter(state, double(kWidth) * kHeight);
}

void BM_Caption20Characters(benchmark::State& state) {
    const wxFont font = FontHelper::DefaultControlFont();
    for (auto _ : state) {
        TextBitmap caption("Highlight protection", wxColour(223, 223, 223), font, false, 10.5, 4, 5, 6, false);
        benchmark::DoNotOptimize(caption.GetBitmap().GetWidth());
    }
    state.SetLabel("10.5, factors 5 x 6");
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

BENCHMARK(BM_ImageToBitmapWideGamut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLcms2WideGamut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageToBitmapUnmanaged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Caption20Characters)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Bitmaps and fonts need the toolkit, and the toolkit a display.
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit: run under xvfb-run\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
