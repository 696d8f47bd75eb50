#include "IPMHost/WindowClosing.h"

WindowClosing::Action WindowClosing::RequestClose(bool dialogOpen, bool jobBusy) {
    if (end_.Pending() || dialogOpen) return Action::None;
    if (!jobBusy) return Action::Close;
    end_.Take(PendingEnd::kCloseAfterJob);
    return Action::Defer;
}

WindowClosing::Action WindowClosing::RequestOk(bool loading, int layer, bool disableBrush) {
    if (loading) return Action::None;
    if (disableBrush) layer = 0;
    return end_.Take(layer != 0 ? PendingEnd::kOkWithLayer : PendingEnd::kOk) ? Action::StartOk : Action::None;
}

LoadFailures::Tell LoadFailures::Notify(bool mustWait) {
    // Joining the message that is up posts nothing, whatever loads.
    if (up_) return failures_.empty() ? Tell::Nothing : Tell::Join;
    if (mustWait) {
        waiting_ = true;
        return Tell::Nothing;
    }
    waiting_ = false;
    return failures_.empty() ? Tell::Nothing : Tell::Show;
}

bool LoadFailures::WaitEnded() {
    if (!waiting_) return false;
    waiting_ = false;
    return !up_ && !failures_.empty();
}

std::vector<FileFailure> LoadFailures::Take() {
    told_.insert(told_.end(), failures_.begin(), failures_.end());
    failures_.clear();
    up_ = true;
    return told_;
}

void LoadFailures::Closed() {
    up_ = false;
    told_.clear();
}
