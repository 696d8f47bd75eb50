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

bool LoadFailures::Notify(int result, bool loading) {
    result_ = result;
    if (loading) {
        waiting_ = true;
        return false;
    }
    waiting_ = false;
    return true;
}

bool LoadFailures::LoadingEnded() {
    if (!waiting_) return false;
    waiting_ = false;
    return true;
}

std::vector<wxString> LoadFailures::TakeNames() {
    std::vector<wxString> names;
    names.swap(names_);
    return names;
}
