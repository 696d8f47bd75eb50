// The filter's side of the module interface: the callback record every filter carries,
// the base class with the shared operations, and the rules that filters pick by name
// (margins, protect-slider twins, parameter tables).
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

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
constexpr std::array<int, N> DefaultsOf(const ParamInfo (&params)[N]) {
    std::array<int, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = params[i].def;
    return out;
}

// Writes every default of the table, in order; the first failed write wins.
int WriteDefaults(const HostProxy& host, std::span<const ParamInfo> params);

// Reads each parameter of the table into out[i], clamped to its range: saved values and
// quick-save files are outside input. The first failed read wins.
int ReadParams(const HostProxy& host, std::span<const ParamInfo> params, int* out);
// The same, except that the rows listed in asStored keep the value read, unclamped: the
// choices whose filter answers a value off its list in its own way (a fallback item, the
// source passed through) rather than with the nearest end.
int ReadParams(const HostProxy& host, std::span<const ParamInfo> params, int* out, std::initializer_list<int> asStored);

// Reads a colour parameter as the three bytes trunc(component x 255), each component held
// to 0..1 first (a missing or non-numeric component counts as 0): the bytes index tables.
int ReadColorBytes(const HostProxy& host, const char* name, int out[3]);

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

    FilterBase(HostInterface* host, bool hasHistogram);
    ~FilterBase() override;

    int GetSourceRect(RegionRequest* r) override;  // grown by GetMargin, clipped to the image
    int GetUIDescription(const char** out) override;
    int UpdateHistogram(const HistogramRequest* r) override;
    int Notify(const NotifyRequest* n) override;  // "Reset" rewrites the defaults
    int AffectsRendering(RenderQuery* q) override;  // the integral texts are display-only

    // Extra source pixels needed left/right (out[0]) and above/below (out[1]).
    virtual int GetMargin(int out[2], double scale);
    // The filter's embedded panel description; GetUIDescription expands it.
    virtual int GetUIXml(const char** out) = 0;

    bool StandaloneHost() const { return standaloneHost_; }
    bool HasHistogram() const { return hasHistogram_; }

protected:
    // Sets the int parameter b to the request's new value when the request names a, and
    // a when it names b; non-zero and nothing set for any other name.
    int MirrorParameter(const NotifyRequest* n, const char* a, const char* b);
    // Notify of the filters with the standard advanced block: keeps the protect-slider
    // twins equal, then the base Notify.
    int SyncProtectSliderTwins(const NotifyRequest* n);

    // The standard margins: trunc(k x scale) in both directions.
    static int MarginScale50(int out[2], double scale) { return MarginScaled(out, 50, scale); }
    static int MarginScale100(int out[2], double scale) { return MarginScaled(out, 100, scale); }
    static int MarginScale150(int out[2], double scale) { return MarginScaled(out, 150, scale); }

private:
    static int MarginScaled(int out[2], int k, double scale);
    void CheckHost();

    bool standaloneHost_ = false;
    char integrals_[4][32] = {};
    bool hasHistogram_;
    HBITMAP logo_, highlights_, shadows_;
    std::string uiText_;  // the expanded description, made on first request
};

// The creator every registration names.
template <class Filter>
ipmFilter* Create(HostInterface* host) {
    return new Filter(host);
}
