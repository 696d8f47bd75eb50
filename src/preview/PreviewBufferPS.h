// A buffer of the host image's pixels, or of its transparency as a mask plane, fetched
// through the host filter record. Down-scaled buffers are fetched in full-resolution
// tiles and averaged down here.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include <wx/thread.h>

#include "preview/PreviewBuffer.h"

struct HostFilterRecord;
class wxEvtHandler;

// The one lock that keeps two fetches off the host record at the same time. It is only
// ever tried: a fetch that finds it busy fails. Handlers registered as waiters get a
// NotificationEvent with kFreedId when it frees after a fetch failed on it.
class PreviewMutex {
public:
    static constexpr int kFreedId = 2037;
    static PreviewMutex& Get();

    bool TryLock();
    void Unlock();
    void AddWaiter(wxEvtHandler* handler);
    void RemoveWaiter(wxEvtHandler* handler);

private:
    wxMutex mutex_;
    std::atomic<bool> failedWhileHeld_{false};
    std::mutex waitersLock_;
    std::vector<wxEvtHandler*> waiters_;
};

// Runs work(0) to work(count - 1), each once and possibly side by side, and returns when
// every one has.
using BandRunner = std::function<void(int count, const std::function<void(int)>& work)>;
struct FetchBands {
    int count = 1;
    BandRunner run;
};

class PreviewBufferPS : public PreviewBuffer {
    wxDECLARE_DYNAMIC_CLASS(PreviewBufferPS);

public:
    PreviewBufferPS() = default;
    PreviewBufferPS(const wxRect& rect, int scale, int layout, int imageMode, HostFilterRecord* record,
                    bool tiledFetch);
    // A one-channel 8-bit mask of the image's transparency (fully set without one).
    PreviewBufferPS(const wxRect& rect, int scale, HostFilterRecord* record, bool tiledFetch);

    bool IsMaskPlane() const { return maskPlane_; }
    bool IsTransparencyMask() const { return transparencyAsMask_; }
    // The last fill failed because another fetch held the record.
    bool FailedBusy() const { return failedBusy_; }

    // Full-resolution tile size of a tiled fetch at the scale: the host's hint, at least
    // 256, rounded up to a multiple of the scale.
    static wxSize TileSize(const HostFilterRecord* record, int scale);

    // The next fill copies the pixels of `donor` instead of fetching them, when it holds a
    // finished fetch of the same kind over the same rectangle; else it fetches. Whether the
    // host's image is still the one the donor fetched is the caller's to know. The donor
    // must outlive that fill; it is used once.
    void FillNextFrom(const PreviewBufferPS* donor) { donor_ = donor; }
    // Whether a fill would copy the donor's pixels rather than fetch.
    bool CanFillFrom(const PreviewBufferPS& donor) const;
    // The last successful fill copied a donor's pixels.
    bool FilledFromDonor() const { return filledFromDonor_; }

    // A down-scaled fetch averages its tiles in up to `bands.count` bands of rows, run
    // through `bands.run` (one band, on the filling thread, by default): a full-size
    // render's prepare reads the whole image while its other workers wait.
    void SetFetchBands(const FetchBands& bands) { bands_ = bands; }

    bool DoFill() override;
    void DoPrepare() override {}
    int EstimateCost() override;

private:
    bool FetchWhole();
    bool FetchMask();
    bool FetchTiled();

    HostFilterRecord* record_ = nullptr;
    bool maskPlane_ = false;
    bool transparencyAsMask_ = false;
    int maskBytes_ = 1;
    bool tiledFetch_ = false;
    bool failedBusy_ = false;
    FetchBands bands_;
    const PreviewBufferPS* donor_ = nullptr;
    bool filledFromDonor_ = false;
};
