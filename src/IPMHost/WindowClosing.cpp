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

bool LoadFailures::Notify(bool loading) {
    if (loading) {
        waiting_ = true;
        return false;
    }
    waiting_ = false;
    return !failures_.empty();
}

bool LoadFailures::LoadingEnded() {
    if (!waiting_) return false;
    waiting_ = false;
    return !failures_.empty();
}

std::vector<FileFailure> LoadFailures::Take() {
    std::vector<FileFailure> taken;
    taken.swap(failures_);
    return taken;
}
