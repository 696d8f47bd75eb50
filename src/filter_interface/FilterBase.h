// The filter's side of the module interface: the callback record every filter carries,
// the base class with the shared operations, and the rules that filters pick by name
// (margins, protect-slider twins, parameter tables).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "filter_interface/BitmapResources.h"
#include "filter_interface/FilterInterface.h"
#include "filter_interface/HostProxy.h"

// One row of a filter's parameter table: an int parameter with its range and default.
struct ParamInfo {
    const char* name;
    int min, max, def;
    int Clamp(int v) const { return v < min ? min : v > max ? max : v; }
    // v when it lies in the range, else the fallback: a choice whose stored value names no
    // item of its list renders one item the filter picks, not the nearest end.
    int InRangeOr(int v, int fallback) const { return v < min || v > max ? fallback : v; }
};

// The table's defaults in its order: the values a filter renders before its first Prepare.
template <std::size_t N>
constexpr std::array<int, N> DefaultsOf(std::span<const ParamInfo, N> params) {
    std::array<int, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = params[i].def;
    return out;
}
template <std::size_t N>
constexpr std::array<int, N> DefaultsOf(const ParamInfo (&params)[N]) {
    return DefaultsOf(std::span<const ParamInfo, N>(params));
}
template <std::size_t N>
constexpr std::array<int, N> DefaultsOf(const std::array<ParamInfo, N>& params) {
    return DefaultsOf(std::span<const ParamInfo, N>(params));
}

// The standard advanced block after a filter's own rows: protect shadows, protect highlights
// and their twins (the second panel's copies, kept equal by Notify and never read), with the
// protect rows' defaults.
template <std::size_t N>
constexpr std::array<ParamInfo, N + 4> WithProtectRows(const ParamInfo (&rows)[N], int shadows = 0,
                                                       int highlights = 0) {
    std::array<ParamInfo, N + 4> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = rows[i];
    out[N] = {"slider1adv", 0, 100, shadows};
    out[N + 1] = {"slider2adv", 0, 100, highlights};
    out[N + 2] = {"slider1adv_2", 0, 100, shadows};
    out[N + 3] = {"slider2adv_2", 0, 100, highlights};
    return out;
}

// Statuses of steps that all go ahead whatever fails before them: the first failure wins.
class FirstFailure {
public:
    FirstFailure& operator+=(int st) {
        if (first_ == IPM_OK) first_ = st;
        return *this;
    }
    [[nodiscard]] int Status() const { return first_; }

private:
    int first_ = IPM_OK;
};

// Writes every default of the table, in order; the first failed write wins.
[[nodiscard]] int WriteDefaults(const HostProxy& host, std::span<const ParamInfo> params);

// Reads each parameter of the table into out[i], clamped to its range: saved values and
// quick-save files are outside input. The first failed read wins.
[[nodiscard]] int ReadParams(const HostProxy& host, std::span<const ParamInfo> params, int* out);
// The same, except that the rows listed in asStored keep the value read, unclamped: the
// choices whose filter answers a value off its list in its own way (a fallback item, the
// source passed through) rather than with the nearest end.
[[nodiscard]] int ReadParams(const HostProxy& host, std::span<const ParamInfo> params, int* out,
                             std::initializer_list<int> asStored);

// A colour as the three bytes trunc(component x 255), each component held to 0..1 first
// (a non-numeric component counts as 0): the bytes index tables.
constexpr std::array<int, 3> ColorBytesOf(const double (&c)[3]) {
    std::array<int, 3> out{};
    for (int k = 0; k < 3; ++k) out[k] = c[k] >= 1 ? 255 : c[k] > 0 ? static_cast<int>(c[k] * 255) : 0;
    return out;
}

// Reads a colour parameter as its bytes (ColorBytesOf; a missing component counts as 0).
[[nodiscard]] int ReadColorBytes(const HostProxy& host, const char* name, int out[3]);

// A filter's pictures for its image comboboxes (see PopupBitmaps.h): SetDefaults shows them.
class PopupPictureSet {
public:
    virtual ~PopupPictureSet() = default;
    // Shows every picture even after a failed write; the first failed write wins.
    [[nodiscard]] virtual int Publish(const HostProxy& host) const = 0;
};

// A colour the panel shows among the table's rows, kept by the frame: SetDefaults writes its
// default after the first `writtenAfter` rows, Prepare reads it after the first `readAfter`
// leading rows (the panel's order, which may differ from the writing order).
struct ColourRow {
    const char* name;
    const double* def;  // red, green, blue in 0..1
    int writtenAfter;
    int readAfter;
};

// What the frame knows of a filter: its parameter table, its panel, its histogram and its
// margin. The frame gives SetDefaults, GetUIXml, Notify, GetMargin and Prepare from it.
struct FilterShape {
    std::span<const ParamInfo> params;
    const char* uiXml = nullptr;  // the embedded panel description
    bool hasHistogram = true;
    int margin = 0;  // extra source pixels on every side: trunc(margin x scale)
    // How many leading rows Prepare reads; -1 for every row before the protect twins.
    int readRows = -1;
    // Leading rows read as stored, not clamped (bit i for row i): choices whose filter
    // answers a value off its list in its own way.
    std::uint32_t storedRows = 0;
    // When Notify keeps the protect twins equal: where the table has them, always (twins
    // that only the panel holds) or never (the filter keeps them itself, or leaves them).
    enum class Twins { kWhereTabled, kAlways, kNever } twins = Twins::kWhereTabled;
    // Colours among the rows (at most FilterBase::kMaxColours).
    std::span<const ColourRow> colours = {};
};

// The bit set of FilterShape::storedRows for the listed rows.
constexpr std::uint32_t RowsAsStored(std::initializer_list<int> rows) {
    std::uint32_t bits = 0;
    for (const int r : rows) bits |= std::uint32_t{1} << r;
    return bits;
}

// Carries the callback record and forwards every callback to a virtual operation.
class ipmFilter {
public:
    explicit ipmFilter(HostInterface* host);
    virtual ~ipmFilter() = default;
    ipmFilter(const ipmFilter&) = delete;
    ipmFilter& operator=(const ipmFilter&) = delete;

    FilterInterface* Interface() { return &record_; }

    virtual int GetSourceRect(RegionRequest* r);      // source = destination
    virtual int GetOutputBounds(BoundsRequest* b);    // copies the input words
    virtual int GetUIDescription(const char** out);   // null
    virtual int Prepare(const PrepareRequest*) { return IPM_OK; }
    virtual int Process(const ProcessRequest*) { return IPM_OK; }
    virtual int UpdateHistogram(const HistogramRequest*) { return IPM_OK; }
    virtual int GetCapabilities(CapabilityInfo* c);   // words 1 and 2 become 1
    virtual int Notify(const NotifyRequest*) { return IPM_OK; }
    virtual int AffectsRendering(RenderQuery* q);     // 1 for every name
    virtual int Reserved1(void*) { return 1; }
    virtual int Reserved2(void*) { return IPM_OK; }
    virtual int SetDefaults() { return IPM_OK; }

protected:
    HostProxy host_;

private:
    FilterInterface record_;
};

class ModuleFilter : public ipmFilter {
public:
    using ipmFilter::ipmFilter;
};

class FilterBase : public ModuleFilter {
public:
    static constexpr const char* kIntegralNames[4] = {"RedIntegral", "GreenIntegral", "OrangeIntegral",
                                                      "BlueIntegral"};

    static constexpr int kMaxRows = 64;  // the longest leading block any table may have
    static constexpr int kMaxColours = 2;
    using ColourValue = double[3];

    FilterBase(HostInterface* host, const FilterShape& shape);
    ~FilterBase() override;

    int GetSourceRect(RegionRequest* r) override;  // grown by GetMargin, clipped to the image
    int GetUIDescription(const char** out) override;
    int UpdateHistogram(const HistogramRequest* r) override;
    // Keeps the protect twins equal where the table has them; "Reset" rewrites the defaults.
    int Notify(const NotifyRequest* n) override;
    int AffectsRendering(RenderQuery* q) override;  // the integral texts are display-only
    // Writes the table's defaults, then shows every registered set of popup pictures.
    int SetDefaults() override;
    // Reads the leading rows, then builds the settings from them (Configure).
    int Prepare(const PrepareRequest* rq) override;

    // Extra source pixels needed left/right (out[0]) and above/below (out[1]).
    virtual int GetMargin(int out[2], double scale);
    // The filter's embedded panel description; GetUIDescription expands it.
    virtual int GetUIXml(const char** out);

    // The state before the first successful Prepare: the settings the table's defaults give.
    // Called once by the creator, after construction.
    void ConfigureDefaults();

    bool StandaloneHost() const { return standaloneHost_; }
    bool HasHistogram() const { return shape_.hasHistogram; }
    const FilterShape& Shape() const { return shape_; }

protected:
    // Builds the render settings from the leading rows' values (clamped to the table, but
    // for the stored rows). The default keeps no settings. A filter that reads more than
    // the rows (a colour, a point, a preset) keeps those values in members that start from
    // the defaults SetDefaults writes, and sets them before it calls Configure.
    virtual void Configure(const int* /*v*/) {}
    // The default SetDefaults writes for leading row i: the table's, unless the filter
    // writes another (one that depends on the host).
    virtual int DefaultOf(std::size_t i) const { return LeadingRows()[i].def; }

    // Prepare's opening for a filter that reads more than the leading rows: false when the
    // request asks to skip (Prepare then answers IPM_OK and changes nothing); else reads the
    // leading rows into v, and the shape's colours among them, and leaves the read's status
    // in *status. The colours change only when every read succeeds.
    [[nodiscard]] bool BeginPrepare(const PrepareRequest* rq, int* v, int* status);
    // The leading rows of the table (see FilterShape::readRows).
    std::span<const ParamInfo> LeadingRows() const;
    // The shape's colour k as last read: its default until a Prepare reads it.
    const ColourValue& ColourAt(std::size_t k) const { return colours_[k]; }

    // SetDefaults shows these pictures after the table; each must outlive the filter's use.
    template <class... Sets>
    void ShowPopups(const Sets&... sets) {
        (popups_.push_back(&sets), ...);
    }
    // Shows the registered popup pictures; the first failed write wins.
    [[nodiscard]] int PublishPopups() const;

    // Sets the int parameter b to the request's new value when the request names a, and
    // a when it names b; non-zero and nothing set for any other name.
    int MirrorParameter(const NotifyRequest* n, const char* a, const char* b);
    // Keeps the protect-slider twins equal (best effort: a failed copy leaves the second
    // panel showing the old value until the next change).
    void SyncProtectSliderTwins(const NotifyRequest* n);
    // "Reset" rewrites the defaults.
    int NotifyReset(const NotifyRequest* n);

    // The standard margins: trunc(k x scale) in both directions.
    static int MarginScale50(int out[2], double scale) { return MarginScaled(out, 50, scale); }
    static int MarginScale100(int out[2], double scale) { return MarginScaled(out, 100, scale); }
    static int MarginScale150(int out[2], double scale) { return MarginScaled(out, 150, scale); }

private:
    static int MarginScaled(int out[2], int k, double scale);
    void CheckHost();
    std::size_t ColourCount() const { return std::min<std::size_t>(shape_.colours.size(), kMaxColours); }

    FilterShape shape_;
    bool hasTwins_ = false;
    std::vector<const PopupPictureSet*> popups_;
    double colours_[kMaxColours][3] = {};
    bool standaloneHost_ = false;
    char integrals_[4][32] = {};
    HBITMAP logo_, highlights_, shadows_;
    std::string uiText_;  // the expanded description, made on first request
};

// The creator every registration names. A filter of the frame starts from the settings
// of its table's defaults, so a Process before the first Prepare renders them.
template <class Filter>
ipmFilter* Create(HostInterface* host) {
    auto* f = new Filter(host);
    if constexpr (std::is_base_of_v<FilterBase, Filter>) f->ConfigureDefaults();
    return f;
}
