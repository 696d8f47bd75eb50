#include "IPMHost/OkSequence.h"

#include "IPMHost/HostImages.h"

bool OkSequence::PressOk() {
    if (Closing()) return false;
    endCode_ = 5100;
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
        if (!carriesBuffer && integer == 2) return Action::StartRun;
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
