// Which modifier keys are down, as the preview needs them for its tools: Alt, Shift,
// Control and the space bar, watched over every key event of the process.
#pragma once

// Bits of the modifier word.
enum ModifierBits : int { kModifierAlt = 1, kModifierShift = 2, kModifierControl = 4, kModifierSpace = 8 };

// What receives a changed modifier word (the preview the main window names).
class ModifierKeysTarget {
public:
    virtual ~ModifierKeysTarget() = default;
    virtual void SetModifierKeys(int keys) = 0;
};

struct ModifierKeyTracker {
    enum Key { Other, Shift, Alt, Control, Space };
    bool spaceHeld = false;
    int modifierKeys = 0;

    // One key-down or key-up event; true when the target is to hear the new word. The
    // space bar's auto-repeat reports nothing.
    bool OnKey(bool down, Key key, bool alt, bool shift, bool control) {
        bool changed = false;
        if (key == Shift || key == Alt || key == Control) {
            changed = true;
        } else if (key == Space) {
            changed = !down || !spaceHeld;
            spaceHeld = down;
        }
        modifierKeys = (alt ? kModifierAlt : 0) | (shift ? kModifierShift : 0) | (control ? kModifierControl : 0) |
                       (spaceHeld ? kModifierSpace : 0);
        return changed;
    }
};
