#include "IPMHost/WindowClosing.h"

WindowClosing::Action WindowClosing::RequestClose(bool dialogOpen, bool jobBusy) {
    if (pending_ != 0 || dialogOpen) return Action::None;
    if (jobBusy) {
        pending_ = 5101;
        return Action::Defer;
    }
    return Action::Close;
}

WindowClosing::Action WindowClosing::RequestOk(bool loading, int layer, bool disableBrush) {
    if (pending_ != 0 || loading) return Action::None;
    if (disableBrush) layer = 0;
    pending_ = layer != 0 ? 5103 : 5100;
    okState_ = 1;
    return Action::StartOk;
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
