/*
 * Connects the host's callbacks to a filter object and gives filters their common behaviour from a
 * FilterShape. The record built in the ipmFilter constructor points back at the object, and the
 * callbacks reach the virtual operations through it. In FilterBase, SetDefaults writes the table
 * to the host, Prepare reads the leading rows back and passes them to Configure, and
 * ConfigureDefaults does the same from the defaults alone, so it has to run once construction is
 * complete. Source rectangles, the panel text, twin sliders and the tonal shares all draw on the
 * same shape.
 */
#include "filter_interface/FilterBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "filter_interface/Guard.h"
#include "filter_interface/UiDescription.h"

#include "core/HistogramData.h"

int WriteDefaults(const HostProxy& host, std::span<const ParamInfo> params) {
    FirstFailure st;
    for (const ParamInfo& p : params) st += host.SetInt(p.name, p.def);
    return st.Status();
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
    const std::array<int, 3> bytes = ColorBytesOf(c);
    std::copy(bytes.begin(), bytes.end(), out);
    return IPM_OK;
}

// ---- the callback record ----

namespace {

// The void pointer was stored from an ipmFilter pointer, so it must be cast back to that type and
// not to a derived one.
ipmFilter* Instance(FilterInterface* record) {
    return record != nullptr ? static_cast<ipmFilter*>(record->instance) : nullptr;
}

// Each callback finds its object and calls one operation; nothing thrown gets past it.
template <class Request, auto Op>
int Forward(FilterInterface* record, void* request) {
    ipmFilter* f = Instance(record);
    if (f == nullptr) return IPM_NO_HOST;
    // Op names the base operation, but a call through a member pointer is still virtual, so the
    // derived filter's override runs. The request is cast unchecked to the type its slot lists.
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

// Slots are filled by position and all callbacks share one signature, so two swapped entries would
// compile and call the wrong operation; keep the order of FilterInterface's fields.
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

namespace {

bool HasRow(std::span<const ParamInfo> params, const char* name) {
    return std::any_of(params.begin(), params.end(), [&](const ParamInfo& p) { return std::strcmp(p.name, name) == 0; });
}

}  // namespace

// The panel texts and pictures are shown on a best-effort basis: a host that refuses one
// shows an empty text or no picture there, and the filter still renders.
FilterBase::FilterBase(HostInterface* host, const FilterShape& shape)
    : ModuleFilter(host),
      shape_(shape),
      hasTwins_(shape.twins == FilterShape::Twins::kAlways ||
                (shape.twins == FilterShape::Twins::kWhereTabled && HasRow(shape.params, "slider1adv_2") &&
                 HasRow(shape.params, "slider2adv_2"))) {
    CheckHost();
    // Gives ColourAt a value before the first Prepare. The shape's spans are copied as views, so
    // the tables behind them must outlive the filter.
    for (std::size_t k = 0; k < ColourCount(); ++k)
        std::copy(shape_.colours[k].def, shape_.colours[k].def + 3, colours_[k]);
    if (shape_.hasHistogram)
        for (const char* name : kIntegralNames) (void)host_.SetString(name, "");
    logo_ = LoadBitmapResource(kLogoBitmap);
    (void)host_.SetBitmap("qeltlvlogo", logo_);
    highlights_ = LoadBitmapResource(kHighlightsBitmap);
    (void)host_.SetBitmap("hilights_small", highlights_);
    shadows_ = LoadBitmapResource(kShadowsBitmap);
    (void)host_.SetBitmap("shadows_small", shadows_);
}

std::span<const ParamInfo> FilterBase::LeadingRows() const {
    if (shape_.readRows >= 0) return shape_.params.first(static_cast<std::size_t>(shape_.readRows));
    std::size_t n = 0;
    // A table from WithProtectRows with 3 own rows has 7, and the search stops at slider1adv_2,
    // leaving 5 to read: the own rows and the two protect sliders.
    while (n < shape_.params.size() && std::strcmp(shape_.params[n].name, "slider1adv_2") != 0 &&
           std::strcmp(shape_.params[n].name, "slider2adv_2") != 0)
        ++n;
    return shape_.params.first(n);
}

void FilterBase::ConfigureDefaults() {
    const std::span<const ParamInfo> rows = LeadingRows();
    int v[kMaxRows];
    // DefaultOf and Configure are virtual, so the derived object must be complete by now. Only the
    // leading entries of v are set, and Configure must read no further.
    for (std::size_t i = 0; i < rows.size() && i < kMaxRows; ++i) v[i] = DefaultOf(i);
    Configure(v);
}

bool FilterBase::BeginPrepare(const PrepareRequest* rq, int* v, int* status) {
    *status = IPM_OK;
    // The return value tells skipping from reading, not success: after true the caller still has
    // to check *status. v needs room for every leading row.
    if (rq->skip != 0) return false;
    const std::span<const ParamInfo> rows = LeadingRows();
    double read[kMaxColours][3] = {};
    // The colours that stand after the first `at` rows, in the shape's order.
    auto readColours = [&](std::size_t at) {
        for (std::size_t k = 0; k < ColourCount(); ++k) {
            const ColourRow& c = shape_.colours[k];
            // With 5 leading rows, readAfter = 2 is read just before row 2, while readAfter = 9
            // falls past the end and is read after the last row, so no colour is missed.
            const bool here = static_cast<std::size_t>(c.readAfter) == at ||
                              (at == rows.size() && static_cast<std::size_t>(c.readAfter) > at);
            if (!here) continue;
            if (const int st = host_.GetColor(c.name, read[k]); st != IPM_OK) return st;
        }
        return IPM_OK;
    };
    for (std::size_t i = 0; i <= rows.size(); ++i) {
        if (const int st = readColours(i); st != IPM_OK) {
            *status = st;
            return true;
        }
        if (i == rows.size()) break;
        int value = 0;
        if (const int st = host_.GetInt(rows[i].name, &value); st != IPM_OK) {
            *status = st;
            return true;
        }
        // Bit i marks row i, so 5 marks rows 0 and 2. The i < 32 test comes first because shifting
        // a 32-bit value by 32 or more is undefined.
        const bool stored = i < 32 && (shape_.storedRows >> i & 1u) != 0;
        v[i] = stored ? value : rows[i].Clamp(value);
    }
    // Only now do the members change: an earlier failure has returned with the old colours intact,
    // though v may be partly filled.
    std::copy(&read[0][0], &read[0][0] + 3 * ColourCount(), &colours_[0][0]);
    return true;
}

int FilterBase::Prepare(const PrepareRequest* rq) {
    int v[kMaxRows], st = IPM_OK;
    if (!BeginPrepare(rq, v, &st) || st != IPM_OK) return st;
    Configure(v);
    return IPM_OK;
}

int FilterBase::SetDefaults() {
    FirstFailure st;
    // All rows are written, twins included, with the table's own defaults; DefaultOf is not asked.
    const std::span<const ParamInfo> rows = shape_.params;
    for (std::size_t i = 0; i <= rows.size(); ++i) {
        for (const ColourRow& c : shape_.colours.first(ColourCount())) {
            const auto at = static_cast<std::size_t>(c.writtenAfter);
            if (at == i || (i == rows.size() && at > i)) st += host_.SetColor(c.name, c.def);
        }
        if (i < rows.size()) st += host_.SetInt(rows[i].name, rows[i].def);
    }
    st += PublishPopups();
    return st.Status();
}

int FilterBase::PublishPopups() const {
    FirstFailure st;
    for (const PopupPictureSet* p : popups_) st += p->Publish(host_);
    return st.Status();
}

int FilterBase::GetUIXml(const char** out) {
    *out = shape_.uiXml;
    return IPM_OK;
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
    // With k = 50 and scale 0.33, 16.5 becomes 16.
    out[0] = out[1] = static_cast<int>(k * scale);  // truncation toward zero
    return out[0];
}

int FilterBase::GetMargin(int out[2], double scale) {
    if (shape_.margin != 0) return MarginScaled(out, shape_.margin, scale);
    out[0] = out[1] = 0;
    return 0;
}

int FilterBase::GetSourceRect(RegionRequest* r) {
    int m[2];
    GetMargin(m, r->scale);
    // A margin of 16 turns x = 10, w = 100 into x = -6, w = 132: the width grows by both sides,
    // and the part left of the image has to be clipped.
    TileRect s{r->destination.x - m[0], r->destination.y - m[1], r->destination.w + 2 * m[0],
               r->destination.h + 2 * m[1]};
    ClipRectToSize(s, r->imageWidth, r->imageHeight);
    r->source = s;
    return IPM_OK;
}

int FilterBase::GetUIDescription(const char** out) {
    // The expansion is kept in a member, so the pointer handed out does not depend on a local
    // string. An empty result is not remembered and is made again on the next call.
    if (uiText_.empty()) {
        const char* raw = nullptr;
        GetUIXml(&raw);
        uiText_ = ExpandUiDescription(raw != nullptr ? raw : "");
    }
    *out = uiText_.c_str();
    return IPM_OK;
}

int FilterBase::Notify(const NotifyRequest* n) {
    if (hasTwins_) SyncProtectSliderTwins(n);
    return NotifyReset(n);
}

// The answer to a reset stays OK: the host reads every value back after it, so a value
// that failed to change shows as it is.
int FilterBase::NotifyReset(const NotifyRequest* n) {
    if (n->name != nullptr && std::strcmp(n->name, "Reset") == 0) (void)SetDefaults();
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

// The four names differ, so a request matches at most one pair; the results are dropped because
// the answer 1 for an unrelated name is no failure.
void FilterBase::SyncProtectSliderTwins(const NotifyRequest* n) {
    (void)MirrorParameter(n, "slider1adv", "slider1adv_2");
    (void)MirrorParameter(n, "slider2adv", "slider2adv_2");
}

int FilterBase::UpdateHistogram(const HistogramRequest* r) {
    if (!shape_.hasHistogram) return IPM_OK;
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
        // The names are no guide to the contents: RedIntegral gets bins 0 to 63, BlueIntegral bins
        // 192 to 255. Equal counts throughout give 25.0% each, and an empty histogram gives 0.0%
        // instead of dividing by zero.
        std::snprintf(integrals_[k], sizeof integrals_[k], "%.1f%%", total > 0 ? 100 * quarter[k] / total : 0.0);
        (void)host_.SetString(kIntegralNames[k], integrals_[k]);  // display only: best effort
    }
    // Best effort: a host without the histogram control shows none, and rendering goes on.
    (void)host_.SetHistogram("AdvancedHistogram", h);
    // The histogram is this method's to release, through its own dispose, and only after the
    // control has received it.
    h->dispose->free(h);
    return IPM_OK;
}
