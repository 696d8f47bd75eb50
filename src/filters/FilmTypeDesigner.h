// The film-type designer: renders a photograph as if taken on a film stock, from a colour
// sensitivity and a saturation per hue, four user tone curves, brightness and contrast,
// the protect sliders, film grain and a strength blend. It is never offered on its own:
// the film effects, cross balance and cross processing filters derive from it and only
// choose presets that they write into its parameters.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "filter_interface/FilterBase.h"
#include "filter_interface/KernelFrame.h"
#include "filter_interface/ToneCurve.h"

// One tone curve of a preset: up to six points (x, y) of the curve control's 160 x 160 box,
// y growing downwards, so (0, 160) (160, 0) is the identity.
struct FilmCurve {
    int count;
    int points[6][2];
};
inline constexpr FilmCurve kIdentityFilmCurve{2, {{0, 160}, {160, 0}}};

// What choosing a film type, option or method writes.
struct FilmPreset {
    int sensitivity[6];  // red, yellow, green, cyan, blue, magenta: percent
    int saturation[6];   // same order: percent
    int grainType;       // 0 ultra fine .. 4 extra coarse
    int opacity[3];      // grain in highlights, midtones, shadows: percent
    int grainSaturation;
    FilmCurve curves[4];  // luminance, red, green, blue
};

class FilmTypeDesigner : public FilterBase {
public:
    static constexpr int kCurveSize = 2048;   // one entry per working value
    static constexpr int kNoiseSize = 16384;  // grain noise entries, -300..297
    static constexpr int kMaxCurvePoints = 161;  // one per whole x of the curve box
    // The grain's noise entries by phase, for the rows that read them: a row of grain
    // steps 8 entries a column, in 2047 steps around the table's first 16376 entries.
    static constexpr int kGrainPhases = 15;                       // phases 0..14
    static constexpr int kPhaseStride = 2047 + KernelRowReader::kWholeRun;  // a run never wraps

    // The derived filter's default preset, the chooser's value that names it, and the default
    // strength: the look before the first Prepare.
    FilmTypeDesigner(HostInterface* host, const FilmPreset& defaultPreset, int defaultFilm, int defaultStrength);
    ~FilmTypeDesigner() override;

    // The designer's rows, then the derived filter's chooser ("filmtypecombobox") at the
    // default film with that film's values, the strength, and the popup pictures.
    int SetDefaults() override;
    int Notify(const NotifyRequest* n) override;
    int GetMargin(int out[2], double scale) override;
    int Prepare(const PrepareRequest* rq) override;
    int Process(const ProcessRequest* rq) override { return SelectKernelImplementation(rq); }

    // Where row y of a grain buffer starts reading the noise table, for a grown rectangle
    // whose left edge is x0: 0..16383.
    static std::uint32_t GrainRowStart(int y, int x0);
    // How much grain a pixel of tone L (0..2047) takes from the shadow, midtone and
    // highlight opacities, in percent; the shadow weight passes 100 in the deepest tones.
    struct ZoneWeights {
        int shadows, midtones, highlights;
        friend bool operator==(const ZoneWeights&, const ZoneWeights&) = default;
    };
    static ZoneWeights ZoneWeightsOf(int L) {
        const int highlights = std::max(0, 100 - (2048 - L) / 6);
        const int shadows = std::max(0, 100 - (L - 100) / 6);
        return {shadows, std::max(0, 100 - shadows - highlights), highlights};
    }

    // Rebuilds the four user curves from their control points, publishes them and rebuilds
    // the composites.
    // Answers the status of publishing them.
    [[nodiscard]] int UpdateCurves();

    // Read-only views for the tests and the kernels.
    std::span<const int> NoiseTable() const { return {noise_.get(), kNoiseSize}; }
    const ToneCurve& ProtectCurve() const { return protectCurve_; }
    const ToneCurve& ContrastCurve() const { return contrastCurve_; }
    // 0 luminance, 1 red, 2 green, 3 blue; then 4..6 the composites of red, green, blue.
    std::span<const double> Curve(int which) const { return curves_[static_cast<std::size_t>(which)]; }

protected:
    // The default look: the default preset and strength with the tone rows' defaults.
    void Configure(const int* v) override;
    // Writes every value of a preset through the host; "asymmetricgrain" becomes 0.
    [[nodiscard]] int WritePreset(const FilmPreset& preset) const;
    // Writes the values that the chooser's value names (a preset and what goes with it); a
    // value that names nothing resets the filter.
    [[nodiscard]] virtual int ApplyFilmType(int value) = 0;
    // For a derived constructor: the default film's values and the curves on the panel, best
    // effort, as SetDefaults writes them again and answers for them.
    void ShowDefaultFilm();
    int SelectKernelImplementation(const ProcessRequest* rq) const;

private:
    enum Channel { kLuminance, kRed, kGreen, kBlue };
    using CurveTable = std::vector<double>;

    [[nodiscard]] int InitCurves();
    [[nodiscard]] int PublishCurves() const;
    void EvaluateCurve(int channel, CurveTable& out) const;
    static void SplineThrough(std::vector<std::array<int, 2>> points, CurveTable& out);
    void BuildToneCurves(int protectShadows, int protectHighlights, int gamma, int contrast);
    void BuildCompositeCurves(bool reread);
    template <class V>
    int Render(const ProcessRequest& rq) const;

    // Read by Prepare; the kernels read them and change none.
    int sensitivity_[6] = {};  // red, yellow, green, cyan, blue, magenta
    int saturation_[6] = {};
    int grainType_ = 0;
    int opacity_[3] = {};  // highlights, midtones, shadows
    int grainSaturation_ = 0;
    int strength_ = 100;
    const FilmPreset& defaultPreset_;
    int defaultFilm_;
    int defaultStrength_;

    std::unique_ptr<int[]> noise_;
    std::unique_ptr<int[]> phases_;  // kGrainPhases rows of kPhaseStride entries
    ToneCurve protectCurve_;
    ToneCurve contrastCurve_;
    std::array<int, kCurveSize> tone_{};  // contrastCurve_ after protectCurve_, for 0..2047
    // The four user curves, then the three composites (the channel curve first, then the
    // luminance curve): outputs as fractions 0..1 of 2047.
    std::array<CurveTable, 7> curves_;
};
