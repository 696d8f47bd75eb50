#include "IPMHost/OkSequence.h"

#include "IPMHost/HostImages.h"

bool OkSequence::PressOk() {
    // The window's closing took the end for OK already; alone, OK takes it here.
    if (!end_->Take(PendingEnd::kOk) && !end_->IsOk()) return false;
    if (state_ != kIdle) return false;
    state_ = kWaiting;
    return true;
}

OkSequence::Action OkSequence::OnJobDone(bool carriesBuffer, int integer, bool jobInFlight) {
    if (!Closing()) return Action::None;
    switch (state_) {
    case kWaiting:
        if (jobInFlight) return Action::None;  // that job's own event comes back here
        state_ = kRunRequested;
        return Action::PostStartRun;
    case kRunRequested:
        if (!carriesBuffer && integer == kStartRun) return Action::StartRun;
        return Action::None;
    case kDone:
        return Action::Close;
    case kIdle:
    case kRunning:
    case kRunEnded:
        break;
    }
    return Action::None;
}

bool OkSequence::RunEnded(int refetchStatus) {
    state_ = kDone;
    return refetchStatus == kFetchNoWorkingCopy;
}
