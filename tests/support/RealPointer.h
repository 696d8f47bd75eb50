// The pointer moved on the display server, as the user's mouse moves it, for window tests that
// need it over a window or off it.
#pragma once

#include <wx/window.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "PumpUntil.h"

namespace tlv::test {

// Moves the pointer to `at` (screen pixels); true once the toolkit sees it there.
inline bool PointerTo(const wxPoint& at) {
    wxUIActionSimulator().MouseMove(at);
    return PumpUntil([&] { return wxGetMousePosition() == at; });
}

// Puts the pointer back where it was, off the windows of the tests that follow.
struct PointerKept {
    const wxPoint was = wxGetMousePosition();
    ~PointerKept() { PointerTo(was); }
};

}  // namespace tlv::test
