// The pointer moved on the display server, as the user's mouse moves it, for window tests that
// need it over a window or off it.
#pragma once

#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "GuiTest.h"
#include "PumpUntil.h"

namespace tlv::test {

// Moves the pointer to `at` (screen pixels); true once the toolkit sees it there. Through the
// toolkit's simulator, whose moves GTK's tooltips follow; with no window of the toolkit's, where
// the simulator fails a check of GTK's, on the display server alone.
inline bool PointerTo(const wxPoint& at) {
    if (wxTopLevelWindows.IsEmpty())
        MovePointer(at);
    else
        wxUIActionSimulator().MouseMove(at);
    return PumpUntil([&] { return wxGetMousePosition() == at; });
}

// Puts the pointer back where it was, off the windows of the tests that follow.
struct PointerKept {
    const wxPoint was = wxGetMousePosition();
    ~PointerKept() { PointerTo(was); }
};

}  // namespace tlv::test
