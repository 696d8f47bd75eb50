// Fakes for the preview tests: a host that serves image planes through the record, and
// filter objects with a per-pixel effect that can be held inside their fill.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/app.h>

#include "core/HostFilterRecord.h"
#include "core/NotificationEvent.h"
#include "preview/FilterThreadManager.h"
#include "preview/FilterObject.h"
#include "preview/PreviewBufferFiltered.h"
#include "../support/PumpUntil.h"  // by its path from here: the benchmarks include this header too

namespace tlv::test {

// Serves a width x height image of `channels` planes (plus a transparency plane) stored
// plane after plane, as the application's host does: no copy, planar strides.
class PlaneHost {
public:
    // The record gets this object's address as its host data, so the host must stay where it was
    // built for as long as the record is in use.
    PlaneHost(int width, int height, int mode, bool transparency = false) : width_(width), height_(height) {
        PreviewBuffer::GetModeInfo(mode, nullptr, &channels_, &bytes_);
        InitHostFilterRecord(&record, width, height, &PlaneHost::Advance, &PlaneHost::SetFetch, this);
        record.imageMode = std::int16_t(mode);
        record.channels = std::int16_t(channels_);
        record.depth = bytes_ * 8;
        record.hasTransparency = transparency ? 1 : 0;
        record.transparencyKind = transparency ? kTransparencyPlane : kTransparencyNone;
        record.planes = std::int16_t(channels_ + (transparency ? 1 : 0));
        planeBytes_ = std::size_t(width) * height * bytes_;
        // One plane more than the mode's channels is always allocated, whether or not transparency
        // was asked for, so plane index `channels_` is valid in Set even when the record doesn't
        // announce that plane. With 600 x 400 pixels and three one-byte channels that makes 4
        // planes of 240000 bytes.
        pixels_.assign(planeBytes_ * (channels_ + 1), 0);
    }

    // Nothing is range-checked: x, y and plane must lie inside the allocated planes. The value is
    // cut to the sample's width, so 300 is stored as 44 in a one-byte plane.
    void Set(int x, int y, int plane, unsigned value) {
        unsigned char* p = pixels_.data() + plane * planeBytes_ + (std::size_t(y) * width_ + x) * bytes_;
        if (bytes_ == 1) *p = (unsigned char)value;
        else {
            const auto v = std::uint16_t(value);
            std::memcpy(p, &v, 2);
        }
    }
    // Every sample of a plane from a function of the position.
    void Fill(int plane, const std::function<unsigned(int, int)>& f) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) Set(x, y, plane, f(x, y));
    }

    HostFilterRecord record{};
    int advances = 0;
    // The depth is back at zero once every busy call has had its matching release; the bracket
    // count only grows, once per busy call.
    int fetchDepth = 0, fetchBrackets = 0;
    // Width and height peak separately, so this may be a size no single request had: 100 x 10
    // followed by 20 x 50 leaves 100 x 50.
    wxSize largestRequest;
    std::vector<wxRect> requests;
    // Faults a test can ask for.
    std::int16_t status = 0;
    // Advance still returns 0 here, but with a null data pointer.
    bool deliverNothing = false;
    // Taken off the reported row stride only; the data pointer is still worked out from the true
    // one.
    int shrinkRowBytes = 0;

private:
    static std::int16_t Advance(HostFilterRecord* r) {
        auto* self = static_cast<PlaneHost*>(r->hostData);
        ++self->advances;
        const wxRect in = HostFilterRecord::GetInRect(r);
        // Noted ahead of the fault check, so refused requests are counted and listed too.
        self->requests.push_back(in);
        self->largestRequest.x = std::max(self->largestRequest.x, in.width);
        self->largestRequest.y = std::max(self->largestRequest.y, in.height);
        if (self->status != 0) return self->status;
        const int rowBytes = self->width_ * self->bytes_;
        // Points straight into the pixel storage at the request's first sample of its first plane.
        // For a 600 x 400 one-byte image, plane 1 and a request at (10, 2) give 240000 + 1200 + 10
        // = 241210.
        r->inData = self->deliverNothing ? nullptr
                                         : self->pixels_.data() + r->inLoPlane * self->planeBytes_ +
                                               std::size_t(in.y) * rowBytes + std::size_t(in.x) * self->bytes_;
        r->inColumnBytes = self->bytes_;
        r->inRowBytes = rowBytes - self->shrinkRowBytes;
        r->inPlaneBytes = std::int32_t(self->planeBytes_);
        return 0;
    }
    static void SetFetch(HostFilterRecord* r, int busy) {
        auto* self = static_cast<PlaneHost*>(r->hostData);
        self->fetchDepth += busy ? 1 : -1;
        if (busy) ++self->fetchBrackets;
    }

    int width_, height_, channels_ = 0, bytes_ = 1;
    std::size_t planeBytes_ = 0;
    std::vector<unsigned char> pixels_;
};

// A gate a fill waits at until the test opens it.
class Latch {
public:
    // The arrival is announced before waiting, and the wait releases the mutex, so WaitArrived and
    // Open can get in. The gate never closes again: once opened, later arrivals pass straight
    // through.
    void Arrive() {
        std::unique_lock<std::mutex> lock(m_);
        arrived_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
    }
    // Has no time limit, so a fill must be certain to reach the gate. It returns at once if one
    // already has.
    void WaitArrived() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return arrived_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    bool Arrived() {
        std::lock_guard<std::mutex> lock(m_);
        return arrived_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool arrived_ = false, open_ = false;
};

// Adds its offset (prepared per job) to every sample of its own pixel type.
class OffsetFilter : public FilterObjectPreview {
public:
    OffsetFilter(int width, int height, int pixelType, const wxRect& region = wxRect(-1, -1, -1, -1))
        : FilterObjectPreview(nullptr, width, height, region.x, region.y, region.width, region.height, pixelType) {}

    bool IsPixelTypeSupported(int mode) override { return mode == pixelType_; }
    // Touches no pixels; the effect is applied in FillBuffer, over the whole buffer at once.
    int ProcessRect(int, const wxRect&, int, int, int, const void*, const wxRect&, int, int, int, void*,
                    FilterData*) override {
        return 0;
    }
    FilterData* CreateFilterData(int scale) override { return new FilterData(scale); }
    void PrepareBuffer(FilterData*) override {
        ++prepares;
        // The offset is frozen here, so a change made afterwards reaches the pixels only after
        // another prepare.
        prepared = offset.load();
    }
    int EstimateCost(FilterData*) override { return cost; }
    int PrepareImage(PreviewBuffer*, int) override {
        ++imagePrepares;
        return 0;
    }
    int FillBuffer(PreviewBufferFiltered* buffer, FilterData*) override {
        // Counted before the gate, so a fill held there already shows in the count.
        ++fills;
        if (latch) latch->Arrive();
        // Checked after the gate, so a test can still decide on failure while the fill is held.
        // The return codes 1, 2 and 3 tell a requested failure from a missing source and a missing
        // destination.
        if (fail) return 1;
        const int used = prepared;
        PreviewBuffer* source = buffer->GetSource();
        unsigned char *src = nullptr, *dst = nullptr;
        int sp, sr, spl, dp, dr, dpl;
        // When the buffer's mode is not this filter's pixel type, the second representation is
        // used. The same flag must go to both GetData calls and to the sample size and channel
        // count, or the strides would not fit the loop.
        const bool second = !IsPixelTypeSupported(buffer->GetImageMode());
        if (!source->GetData(buffer->GetRect(), buffer->GetScale(), &src, &sp, &sr, &spl, second)) return 2;
        if (!buffer->GetData(buffer->GetRect(), buffer->GetScale(), &dst, &dp, &dr, &dpl, second)) return 3;
        const wxRect s = buffer->GetScaledRect();
        const int bytes = buffer->GetBytesPerSample(second), channels = buffer->GetChannelCount(second);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < channels; ++c) {
                    // Source and destination were asked for the same rect and scale, so one (x, y)
                    // addresses both even where their strides differ.
                    const unsigned char* a = src + y * sr + x * sp + c * spl;
                    unsigned char* b = dst + y * dr + x * dp + c * dpl;
                    // Saturates at the top: 250 with an offset of 10 becomes 255 and does not wrap
                    // to 4.
                    if (bytes == 1) *b = (unsigned char)std::min(255, *a + used);
                    else {
                        std::uint16_t v;
                        std::memcpy(&v, a, 2);
                        // 255 * 257 is 65535, so the factor gives the offset the same share of the
                        // 16-bit range: 10 becomes 2570.
                        v = std::uint16_t(std::min(65535, v + used * 257));
                        std::memcpy(b, &v, 2);
                    }
                }
        // Set only by a completed fill; a failed one leaves the previous value, or -1 if none has
        // finished.
        lastUsed = used;
        return 0;
    }

    std::atomic<int> offset{10};
    int prepared = 0;
    std::atomic<int> lastUsed{-1};
    std::atomic<int> fills{0};
    int prepares = 0, imagePrepares = 0;
    int cost = 5;
    bool fail = false;
    // Not owned; null lets fills run through without waiting.
    Latch* latch = nullptr;
};

// A buffer whose fill writes samples from a function of (buffer column, row, channel).
class PatternBuffer : public PreviewBuffer {
public:
    PatternBuffer(const wxRect& rect, int scale, int layout, int mode,
                  std::function<unsigned(int, int, int)> pattern = [](int, int, int) { return 0u; })
        : PreviewBuffer(rect, scale, layout, mode), pattern_(std::move(pattern)) {}
    bool DoFill() override {
        ++fills;
        // A requested failure comes first and allocates nothing. Otherwise existing planes are
        // reused, so a refill overwrites them in place.
        if (failFill || (!GetPlaneData() && !AllocateStorage())) return false;
        const wxRect s = GetScaledRect();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < GetChannelCount(); ++c) Poke(x, y, c, pattern_(x, y, c));
        return true;
    }
    void DoPrepare() override { ++prepares; }
    int EstimateCost() override {
        // The cost is stored in the buffer as well as returned.
        SetCost(cost);
        return cost;
    }
    // Goes by the buffer's own strides, so it works for any layout, but the planes must already be
    // allocated.
    void Poke(int x, int y, int c, unsigned v) {
        unsigned char* p = GetPlaneData() + y * GetRowStride() + x * GetPixelStride() + c * GetPlaneStride();
        if (GetBytesPerSample() == 1) *p = (unsigned char)v;
        else {
            const auto w = std::uint16_t(v);
            std::memcpy(p, &w, 2);
        }
    }
    using PreviewBuffer::GetPixelStride;
    using PreviewBuffer::GetPlaneData;
    using PreviewBuffer::GetPlaneStride;
    using PreviewBuffer::GetRowStride;

    int fills = 0, prepares = 0, cost = 1;
    bool failFill = false;

private:
    std::function<unsigned(int, int, int)> pattern_;
};

// A filtered buffer over any source, so the comparison views can be tried on patterns.
class ComparedBuffer : public PreviewBufferFiltered {
public:
    ComparedBuffer(const wxRect& rect, int mode, PreviewBuffer* source, std::function<unsigned(int, int, int)> pattern)
        : PreviewBufferFiltered(rect, 1, 0, mode, rect, source, nullptr, nullptr, wxSize()),
          pattern_(std::move(pattern)) {}
    // Writes a single byte per sample, so the mode must be one with one-byte samples.
    bool DoFill() override {
        if (!GetPlaneData() && !AllocateStorage()) return false;
        const wxRect s = GetScaledRect();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < GetChannelCount(); ++c)
                    GetPlaneData()[y * GetRowStride() + x * GetPixelStride() + c * GetPlaneStride()] =
                        (unsigned char)pattern_(x, y, c);
        return true;
    }

private:
    std::function<unsigned(int, int, int)> pattern_;
};

// Every byte of a buffer's planes as they are stored, plane by plane and row by row.
inline std::vector<unsigned char> BufferSamples(PreviewBuffer* b) {
    std::vector<unsigned char> out;
    unsigned char* p = nullptr;
    int pixel = 0, row = 0, plane = 0;
    const wxRect s = b->GetScaledRect();
    // A buffer that can't hand out its data gives an empty vector.
    if (!b->GetDataNoFill(b->GetRect(), b->GetScale(), &p, &pixel, &row, &plane)) return out;
    const int bytes = b->GetBytesPerSample();
    // Strides and padding drop out of the result, so buffers with different layouts but equal
    // samples compare equal. The inner loop counts bytes: with two-byte samples, x = 5 is the
    // second byte of pixel 2.
    for (int c = 0; c < b->GetChannelCount(); ++c)
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width * bytes; ++x)
                out.push_back(p[c * plane + y * row + (x / bytes) * pixel + x % bytes]);
    return out;
}

// Hands the worker's job-done notices back to the manager, as the preview window does.
class JobOwner : public wxEvtHandler {
public:
    JobOwner() {
        Bind(EVT_NOTIFICATION, [this](NotificationEvent& event) {
            // Notices that arrive while no manager is set are dropped.
            if (event.GetId() == kNotifyFilterJobDone && manager)
                manager->OnJobDone(static_cast<PreviewBuffer*>(event.GetClientData()), true);
        });
    }
    FilterThreadManager* manager = nullptr;
};

}  // namespace tlv::test
