// The mouse and the keyboard as the X server delivers them (xdotool, as a person's hands
// would), for tests of what our controls do with real events: the toolkit's double clicks,
// its context-menu and key handling come with them as they come in use.
#pragma once

#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/PumpUntil.h"

namespace ctltest {

inline bool Xdotool(const std::string& command) { return std::system(("xdotool " + command).c_str()) == 0; }

// Presses through the X server at points of `target` (client coordinates): the pointer is
// moved there until the window reports it, then the buttons go out as asked.
class RealMouse {
public:
    // Its handler goes first in the window's chain: a control's own first handler (a text
    // field's editor) may keep the moves of a drag to itself.
    explicit RealMouse(wxWindow* target) : target_(target) {
        watch_.Bind(wxEVT_MOTION, &RealMouse::OnMotion, this);
        target_->PushEventHandler(&watch_);
    }
    ~RealMouse() { target_->RemoveEventHandler(&watch_); }
    RealMouse(const RealMouse&) = delete;
    RealMouse& operator=(const RealMouse&) = delete;

    bool MoveTo(const wxPoint& point) {
        // The last clicks may have laid the stage out anew: the toolkit places the windows a
        // moment later than they are given their places, and a pointer put where the target
        // is yet to come would click what it leaves behind.
        if (!tlv::test::PumpUntil([&] { return Placed(target_); })) return false;
        const wxPoint screen = target_->ClientToScreen(point);
        arrived_ = false;
        // A window just mapped may miss the first move: move again, a pixel to and fro, every
        // quarter second until the window reports one; only a hang ends the tries.
        const auto end = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
        for (int i = 0; !arrived_; ++i) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!Xdotool("mousemove " + std::to_string(screen.x + i % 2) + " " + std::to_string(screen.y))) return false;
            const auto again = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            tlv::test::PumpUntil([&] { return arrived_ || std::chrono::steady_clock::now() > again; });
        }
        return Xdotool("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y));
    }
    // Two clicks 30 ms apart, well inside the toolkit's double-click time.
    bool DoubleClick() { return Xdotool("click --repeat 2 --delay 30 1"); }
    bool Click(int button = 1) { return Xdotool("click " + std::to_string(button)); }

private:
    // `window` and each window it lies in stand on the screen where their parents put them.
    static bool Placed(wxWindow* window) {
        for (wxWindow* w = window; w && !w->IsTopLevel(); w = w->GetParent())
            if (w->GetParent()->ClientToScreen(w->GetPosition()) != w->GetScreenPosition()) return false;
        return true;
    }
    void OnMotion(wxMouseEvent& event) {
        arrived_ = true;
        event.Skip();
    }
    wxWindow* target_;
    wxEvtHandler watch_;
    bool arrived_ = false;
};

}  // namespace ctltest
