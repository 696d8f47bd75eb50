/*
 * Turns the toolkit's focus and key events into the plain values the key hook works with.
 * ClassifyKeyFocus sorts the focused window by its class, and KeyPressOf copies that answer into
 * the key press beside the modifiers.
 */
#include "IPMHost/MainWindowKeys.h"

#include "controls/ComboBox.h"
#include "controls/Slider.h"
#include "controls/TextCtrl.h"

#include <wx/event.h>
#include <wx/textctrl.h>

namespace {

// A field's engine with the keyboard: a key pressed in it since it came, or none yet.
KeyFocus EngineFocus(const EditText* engine) {
    if (engine == nullptr || !engine->IsFocused()) return KeyFocus::Other;
    return engine->Core().KeyedSinceArrival() ? KeyFocus::TextField : KeyFocus::SettledField;
}

}  // namespace

KeyFocus ClassifyKeyFocus(const wxWindow* focus, const wxWindow* window) {
    if (focus == nullptr || focus == window) return KeyFocus::Window;
    // A combo box's own text part reports the combo box.
    for (const wxWindow* w = focus; w != nullptr && w != window; w = w->GetParent())
        if (dynamic_cast<const ComboBox*>(w) != nullptr) return KeyFocus::ComboBox;
    // The value field inside the slider decides; while it lacks the keyboard, the slider counts as
    // Other.
    if (auto* slider = dynamic_cast<const Slider*>(focus)) return EngineFocus(slider->GetValueField());
    if (auto* field = dynamic_cast<const TextField*>(focus))
        return field->IsEditing() ? EngineFocus(field->GetEngine()) : KeyFocus::Other;
    if (auto* text = dynamic_cast<const TextCtrl*>(focus)) {
        const KeyFocus f = EngineFocus(text->GetEngine());
        // The control itself has the focus here, so an engine that is missing or unfocused still
        // means text entry, not Other.
        return f == KeyFocus::Other ? KeyFocus::TextField : f;
    }
    // A plain toolkit field keeps no record of keys pressed since arrival, so it is never a
    // SettledField.
    if (dynamic_cast<const wxTextCtrl*>(focus) != nullptr) return KeyFocus::TextField;
    return KeyFocus::Other;
}

KeyPress KeyPressOf(const wxKeyEvent& event, KeyFocus focus, bool customTool) {
    KeyPress k{event.GetKeyCode()};
    k.ctrl = event.ControlDown();
    k.alt = event.AltDown();
    k.shift = event.ShiftDown();
    k.focus = focus;
    k.customTool = customTool;
    return k;
}
