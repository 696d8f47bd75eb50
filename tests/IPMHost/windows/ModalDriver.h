// Drives the modal message dialogs a call opens, one action per dialog in order: each
// action gets the dialog and must end it. Answers how many dialogs were met. It looks
// for the next dialog from a timer, so each modal loop gets back control and can end.
#pragma once

#include "dialogs/MessageDialog.h"
#include "support/GuiTest.h"

#include <wx/timer.h>

#include <functional>
#include <vector>

namespace hosttest {

template <class Dialog>
class ModalDriverOf {
public:
    using ModalAction = std::function<void(Dialog*)>;
    explicit ModalDriverOf(std::vector<ModalAction> actions) : actions_(std::move(actions)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        timer_.Start(kTickMs);
    }
    ~ModalDriverOf() { timer_.Stop(); }
    int Met() const { return met_; }

private:
    static constexpr int kTickMs = 10;

    void Step() {
        if (next_ >= actions_.size() || ++tries_ > tlv::test::kHangGuardMs / kTickMs) {
            timer_.Stop();
            return;
        }
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal() && d->IsShownOnScreen()) {
                ++met_;
                tlv::test::PumpPending();
                actions_[next_++](d);
                if (d->IsModal()) d->EndModal(-2);  // the action did not end it
                return;
            }
    }

    std::vector<ModalAction> actions_;
    wxTimer timer_;
    std::size_t next_ = 0;
    int met_ = 0;
    int tries_ = 0;
};

using ModalDriver = ModalDriverOf<MessageDialog>;

// Presses a dialog's button by id, as a click does.
inline void Press(wxDialog* d, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(d);
    d->GetEventHandler()->ProcessEvent(click);
}

}  // namespace hosttest
