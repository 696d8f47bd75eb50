/*
 * Keeps the flags that decide when an image may be loaded, stepped to or given its preview. A step
 * or list change moves requested_, StartLoad copies it to current_ once nothing blocks the load,
 * and LoadHandled and SwitchDone then close the request. Work that has to wait is remembered in a
 * deferred flag, which TakeDeferredLoad, TakeOkAfterLoad or JobEnded later consumes.
 */
#include "IPMHost/ImageSwitching.h"

#include <algorithm>

bool ImageSwitching::Activate() {
    if (!firstActivation_) return false;
    firstActivation_ = false;
    return true;
}

ImageSwitching::Load ImageSwitching::StartLoad(bool okBusy, bool jobBusy) {
    if (loading_ || okBusy) {
        loadDeferred_ = true;
        return Load::Wait;
    }
    if (jobBusy) {
        loadDeferred_ = true;  // the job-done handler retries
        return Load::PauseJobsWait;
    }
    current_ = requested_;
    loading_ = true;
    unreadable_ = 0;
    return Load::Start;
}

bool ImageSwitching::TakeDeferredLoad() {
    const bool deferred = loadDeferred_;
    loadDeferred_ = false;
    return deferred;
}

// A kept OK survives calls made during a load; the first call after it takes the OK and clears it.
bool ImageSwitching::TakeOkAfterLoad() {
    if (!okAfterLoad_ || loading_) return false;
    okAfterLoad_ = false;
    return true;
}

bool ImageSwitching::DeferOk(bool endPending) {
    if (!loading_ || endPending) return false;
    okAfterLoad_ = true;
    return true;
}

bool ImageSwitching::PrepareNow(bool jobBusy) {
    if (!jobBusy) return true;
    // While this is set MayPrepare answers false, so the preparation is not asked for again before
    // JobEnded releases it.
    preparationDeferred_ = true;  // the job-done handler comes back
    return false;
}

ImageSwitching::Step ImageSwitching::StepImage(int direction, int count, bool okIdle) {
    if (switchInProgress_) return Step::None;
    const int target = requested_ + direction;
    if (target < 0 || target >= count) return Step::None;
    requested_ = target;
    switchRequested_ = true;
    // switchInProgress_ stays false here, so further steps during the OK run keep moving the
    // number.
    if (!okIdle) return Step::NumberOnly;
    switchInProgress_ = true;
    return Step::Switch;
}

bool ImageSwitching::ImagesAdded(int oldCount, int newCount) {
    // A later start hands its images over one by one: a switch already on its way to an
    // image that exists stays on that way.
    if (switchInProgress_ && switchRequested_ && requested_ >= 0 && requested_ < newCount) return false;
    switchInProgress_ = true;
    requested_ = std::max(0, oldCount);
    switchRequested_ = true;
    return true;
}

bool ImageSwitching::ImagesRemoved(int newCount) {
    if (newCount <= 0) {
        unreadable_ = 0;
        return false;
    }
    switchInProgress_ = true;
    // With image 4 requested and 3 left, the request becomes 2, the last index; a smaller request
    // keeps its number.
    if (requested_ >= newCount) {
        requested_ = newCount - 1;
        switchRequested_ = true;
    }
    return true;
}

ImageSwitching::AfterJob ImageSwitching::JobEnded(bool okIdle) {
    if (!okIdle || loading_) return AfterJob::None;
    // Showing an image goes before preparing a preview, and one answer covers both a requested
    // switch and a deferred load.
    if (switchRequested_ || loadDeferred_) {
        loadDeferred_ = false;
        return AfterJob::ShowImage;
    }
    if (preparationDeferred_ && !previewReady_) {
        preparationDeferred_ = false;
        return AfterJob::Prepare;
    }
    return AfterJob::None;
}
