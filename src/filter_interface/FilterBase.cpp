#include "filter_interface/FilterBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "filter_interface/Guard.h"
#include "filter_interface/UiDescription.h"

#include "core/HistogramData.h"

int WriteDefaults(const HostProxy& host, std::span<const ParamInfo> params) {
    int first = IPM_OK;
    for (const ParamInfo& p : params)
        if (const int st = host.SetInt(p.name, p.def); st != IPM_OK && first == IPM_OK) first = st;
    return first;
}

int ReadParams(const HostProxy& host, std::span<const ParamInfo> params, int* out) {
    return ReadParams(host, params, out, {});
}

int ReadParams(const HostProxy& host, std::span<const ParamInfo> params, int* out, std::initializer_list<int> asStored) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        int v = 0;
        if (const int st = host.GetInt(params[i].name, &v); st != IPM_OK) return st;
        const bool stored = std::find(asStored.begin(), asStored.end(), static_cast<int>(i)) != asStored.end();
        out[i] = stored ? v : params[i].Clamp(v);
    }
    return IPM_OK;
}

int ReadColorBytes(const HostProxy& host, const char* name, int out[3]) {
    double c[3] = {0, 0, 0};
    if (const int st = host.GetColor(name, c); st != IPM_OK) return st;
    for (int k = 0; k < 3; ++k) out[k] = c[k] >= 1 ? 255 : c[k] > 0 ? static_cast<int>(c[k] * 255) : 0;
    return IPM_OK;
}

// ---- the callback record ----

namespace {

ipmFilter* Instance(FilterInterface* record) {
    return record != nullptr ? static_cast<ipmFilter*>(record->instance) : nullptr;
}

// Each callback finds its object and calls one operation; nothing thrown gets past it.
template <class Request, auto Op>
int Forward(FilterInterface* record, void* request) {
    ipmFilter* f = Instance(record);
    if (f == nullptr) return IPM_NO_HOST;
    return CallGuarded([&] { return (f->*Op)(static_cast<Request>(request)); });
}

int Destroy(FilterInterface* record, void*) {
    ipmFilter* f = Instance(record);
    if (f == nullptr) return IPM_OK;
    record->instance = nullptr;  // a second destroy finds nothing to free
    return CallGuarded([&] {
        delete f;
        return IPM_OK;
    });
}

}  // namespace

ipmFilter::ipmFilter(HostInterface* host)
    : host_(host),
      record_{3,
              this,
              Destroy,
              Forward<BoundsRequest*, &ipmFilter::GetOutputBounds>,
              Forward<RegionRequest*, &ipmFilter::GetSourceRect>,
              Forward<const char**, &ipmFilter::GetUIDescription>,
              Forward<const PrepareRequest*, &ipmFilter::Prepare>,
              Forward<const ProcessRequest*, &ipmFilter::Process>,
              Forward<const NotifyRequest*, &ipmFilter::Notify>,
              Forward<RenderQuery*, &ipmFilter::AffectsRendering>,
              Forward<const HistogramRequest*, &ipmFilter::UpdateHistogram>,
              Forward<CapabilityInfo*, &ipmFilter::GetCapabilities>,
              Forward<void*, &ipmFilter::Reserved1>,
              Forward<void*, &ipmFilter::Reserved2>} {}

int ipmFilter::GetSourceRect(RegionRequest* r) {
    r->source = r->destination;
    return IPM_OK;
}

int ipmFilter::GetOutputBounds(BoundsRequest* b) {
    std::memcpy(b->out, b->in, sizeof b->in);
    return IPM_OK;
}

int ipmFilter::GetUIDescription(const char** out) {
    *out = nullptr;
    return IPM_OK;
}

int ipmFilter::GetCapabilities(CapabilityInfo* c) {
    c->words[1] = c->words[2] = 1;
    return IPM_OK;
}

int ipmFilter::AffectsRendering(RenderQuery* q) {
    q->result = 1;
    return IPM_OK;
}

// ---- FilterBase ----

FilterBase::FilterBase(HostInterface* host, bool hasHistogram) : ModuleFilter(host), hasHistogram_(hasHistogram) {
    CheckHost();
    if (hasHistogram_)
        for (const char* name : kIntegralNames) host_.SetString(name, "");
    logo_ = LoadBitmapResource(kLogoBitmap);
    host_.SetBitmap("qeltlvlogo", logo_);
    highlights_ = LoadBitmapResource(kHighlightsBitmap);
    host_.SetBitmap("hilights_small", highlights_);
    shadows_ = LoadBitmapResource(kShadowsBitmap);
    host_.SetBitmap("shadows_small", shadows_);
}

FilterBase::~FilterBase() {
    DeleteObject(logo_);
    DeleteObject(highlights_);
    DeleteObject(shadows_);
}

void FilterBase::CheckHost() {
    const HostInterface* h = host_.Interface();
    standaloneHost_ = h != nullptr && h->hostId != nullptr && std::strcmp(h->hostId, kHostId) == 0;
}

int FilterBase::MarginScaled(int out[2], int k, double scale) {
    out[0] = out[1] = static_cast<int>(k * scale);  // truncation toward zero
    return out[0];
}

int FilterBase::GetMargin(int out[2], double) {
    out[0] = out[1] = 0;
    return 0;
}

int FilterBase::GetSourceRect(RegionRequest* r) {
    int m[2];
    GetMargin(m, r->scale);
    TileRect s{r->destination.x - m[0], r->destination.y - m[1], r->destination.w + 2 * m[0],
               r->destination.h + 2 * m[1]};
    ClipRectToSize(s, r->imageWidth, r->imageHeight);
    r->source = s;
    return IPM_OK;
}

int FilterBase::GetUIDescription(const char** out) {
    if (uiText_.empty()) {
        const char* raw = nullptr;
        GetUIXml(&raw);
        uiText_ = ExpandUiDescription(raw != nullptr ? raw : "");
    }
    *out = uiText_.c_str();
    return IPM_OK;
}

int FilterBase::Notify(const NotifyRequest* n) {
    if (n->name != nullptr && std::strcmp(n->name, "Reset") == 0) SetDefaults();
    return IPM_OK;
}

int FilterBase::AffectsRendering(RenderQuery* q) {
    q->result = 1;
    if (q->name != nullptr)
        for (const char* name : kIntegralNames)
            if (std::strcmp(q->name, name) == 0) q->result = 0;
    return IPM_OK;
}

int FilterBase::MirrorParameter(const NotifyRequest* n, const char* a, const char* b) {
    if (n->name == nullptr || n->newValue == nullptr) return 1;
    const int value = *static_cast<const int*>(n->newValue);
    if (std::strcmp(n->name, a) == 0) return host_.SetInt(b, value);
    if (std::strcmp(n->name, b) == 0) return host_.SetInt(a, value);
    return 1;
}

int FilterBase::SyncProtectSliderTwins(const NotifyRequest* n) {
    MirrorParameter(n, "slider1adv", "slider1adv_2");
    MirrorParameter(n, "slider2adv", "slider2adv_2");
    return FilterBase::Notify(n);
}

int FilterBase::UpdateHistogram(const HistogramRequest* r) {
    if (!hasHistogram_) return IPM_OK;
    HistogramData* h = host_.RgbHistogram(r->filtered);
    if (h == nullptr) return IPM_NOT_SUPPORTED;  // a host without the service: nothing to show
    // Channel 0 becomes the mean of red, green and blue; the four texts are its shares in
    // the quarters of the tonal range, darkest first.
    double total = 0, quarter[4] = {};
    for (int i = 0; i < 256; ++i) {
        const double mean = (h->bins[1][i] + h->bins[2][i] + h->bins[3][i]) / 3;
        h->bins[0][i] = mean;
        total += mean;
        quarter[i / 64] += mean;
    }
    for (int k = 0; k < 4; ++k) {
        std::snprintf(integrals_[k], sizeof integrals_[k], "%.1f%%", total > 0 ? 100 * quarter[k] / total : 0.0);
        host_.SetString(kIntegralNames[k], integrals_[k]);
    }
    host_.SetHistogram("AdvancedHistogram", h);
    h->dispose->free(h);
    return IPM_OK;
}
