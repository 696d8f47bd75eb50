#include "IPMHost/OkSequence.h"

#include "IPMHost/HostImages.h"

bool OkSequence::PressOk() {
    if (Closing()) return false;
    endCode_ = 5100;
    state_ = kWaiting;
    return true;
}

OkSequence::Action OkSequence::PressCancel(bool jobInFlight, bool loading) {
    if (Closing()) return Action::None;
    endCode_ = 5101;
    if (loading) {
        loadPending_ = true;  // the loader still writes into the image: wait for its end
        return Action::None;
    }
    return jobInFlight ? Action::None : Action::Close;
}

OkSequence::Action OkSequence::OnJobDone(bool carriesBuffer, int integer, bool jobInFlight) {
    if (!Closing()) return Action::None;
    switch (state_) {
    case kWaiting:
        if (jobInFlight) return Action::None;  // that job's own event comes back here
        state_ = kRunRequested;
        return Action::PostStartRun;
    case kRunRequested:
        if (!carriesBuffer && integer == 2) return Action::StartRun;
        return Action::None;
    case kIdle:
        // A Cancel that waited: the last job has ended; a load still running keeps it open.
        if (loadPending_ || jobInFlight) return Action::None;
        return Action::Close;
    case kDone:
        return Action::Close;
    case kRunning:
    case kRunEnded:
        break;
    }
    return Action::None;
}

OkSequence::Action OkSequence::OnImageLoaded(bool jobInFlight) {
    if (!loadPending_) return Action::None;
    loadPending_ = false;
    return state_ == kIdle && Closing() && !jobInFlight ? Action::Close : Action::None;
}

bool OkSequence::RunEnded(int refetchStatus) {
    state_ = kDone;
    return refetchStatus == kFetchNoWorkingCopy;
}
