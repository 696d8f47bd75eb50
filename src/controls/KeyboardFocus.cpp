/*
 * Works out a window's Tab order by walking its child tree, and moves the focus along it. The
 * order is gathered afresh on each call, so controls shown, hidden or disabled since the last key
 * are taken into account. The shortcut and keypad helpers stand apart and keep no state either.
 */
#include "controls/KeyboardFocus.h"

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/panel.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace controls {
namespace {

// Appends the Tab stops under `w` (not `w` itself); answers whether it found any.
bool CollectStops(wxWindow* w, std::vector<wxWindow*>* out) {
    const size_t before = out->size();
    for (wxWindow* child : w->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled()) continue;
        // Children are asked first: a window with a stop inside it is not a stop itself, so a
        // compound control is entered through its parts.
        if (CollectStops(child, out)) continue;
        if (child->AcceptsFocusFromKeyboard() && !dynamic_cast<wxPanel*>(child)) out->push_back(child);
    }
    return out->size() > before;
}

}  // namespace

std::vector<wxWindow*> TabOrder(wxWindow* top) {
    std::vector<wxWindow*> stops;
    if (top) CollectStops(top, &stops);
    return stops;
}

bool MoveKeyboardFocus(wxWindow* from, bool forward) {
    if (!from) return false;
    const std::vector<wxWindow*> stops = TabOrder(wxGetTopLevelParent(from));
    if (stops.empty()) return false;
    // `from` may be a child of a stop (a combo box's text part) or outside every stop.
    auto at = std::find_if(stops.begin(), stops.end(),
                           [from](wxWindow* s) { return s == from || s->IsDescendant(from); });
    wxWindow* target = nullptr;
    if (at == stops.end()) {
        target = forward ? stops.front() : stops.back();
    } else {
        if (stops.size() == 1) return false;
        const size_t i = static_cast<size_t>(at - stops.begin());
        // Adding size - 1 steps back without the unsigned index going below zero: with 3 stops,
        // back from 0 is (0 + 2) % 3 = 2.
        target = stops[(i + (forward ? 1 : stops.size() - 1)) % stops.size()];
    }
    target->SetFocusFromKbd();
    return true;
}

bool IsShortcutKey(wxWindow* from, const wxKeyEvent& key) {
    // The top-level window is the last one asked, so a dialog does not take the shortcuts of the
    // frame that owns it.
    for (wxWindow* w = from; w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        const wxAcceleratorTable* table = w->GetAcceleratorTable();
        if (table && table->IsOk() && table->GetCommand(key) != -1) return true;
    }
    return false;
}

int MainKeyCode(int keyCode) {
    switch (keyCode) {
    case WXK_NUMPAD_LEFT: return WXK_LEFT;
    case WXK_NUMPAD_RIGHT: return WXK_RIGHT;
    case WXK_NUMPAD_UP: return WXK_UP;
    case WXK_NUMPAD_DOWN: return WXK_DOWN;
    case WXK_NUMPAD_PAGEUP: return WXK_PAGEUP;
    case WXK_NUMPAD_PAGEDOWN: return WXK_PAGEDOWN;
    default: return keyCode;
    }
}

}  // namespace controls
