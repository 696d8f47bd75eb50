#include "IPMHost/MainWindowCommands.h"

#include "controls/KeyboardFocus.h"

#include <wx/accel.h>
#include <wx/defs.h>

namespace {

using K = MainEventKind;
using C = MainCommand;

#define TLV_MAIN_COMMAND_ROW(kind, id, name, Event) {K::kind, id, C::name},
#define TLV_MAIN_COMMAND_ALSO_ROW(kind, id, name) {K::kind, id, C::name},
// The first binding of an id wins where two could (none do).
constexpr MainCommandEntry kCommands[] = {TLV_MAIN_COMMANDS(TLV_MAIN_COMMAND_ROW, TLV_MAIN_COMMAND_ALSO_ROW)};
#undef TLV_MAIN_COMMAND_ROW
#undef TLV_MAIN_COMMAND_ALSO_ROW

constexpr MainAccelerator kAccelerators[] = {
    {kAccelCtrl | kAccelAlt, '0', kIdZoomActual},
    {kAccelCtrl, '0', kIdZoomFit},
    {kAccelCtrl, kKeyNumpad0, kIdZoomFit},
    {kAccelCtrl | kAccelAlt, kKeyNumpad0, kIdZoomActual},
    {kAccelNormal, 'a', kIdToolArrow},
    {kAccelNormal, 'A', kIdToolArrow},
    {kAccelNormal, 'h', kIdToolHand},
    {kAccelNormal, 'H', kIdToolHand},
    {kAccelNormal, 'z', kIdToolLoupe},
    {kAccelNormal, 'Z', kIdToolLoupe},
    {kAccelAlt, '1', kIdHideBrowser},
    {kAccelAlt, '2', kIdShowBrowser},
    {kAccelCtrl, 'D', kIdDuplicatePoints},
    {kAccelCtrl, 'A', kIdSelectAllPoints},
    {kAccelCtrl | kAccelShift, 'A', kIdAddPoint},
};

static_assert(kKeyNumpad0 == WXK_NUMPAD0);
static_assert(int(kAccelAlt) == int(wxACCEL_ALT) && int(kAccelCtrl) == int(wxACCEL_CTRL) &&
              int(kAccelShift) == int(wxACCEL_SHIFT));
static_assert(int(kIdHelp) == int(wxID_HELP) && int(kIdPreferences) == int(wxID_PREFERENCES) &&
              int(kIdOK) == int(wxID_OK) && int(kIdCancel) == int(wxID_CANCEL));

bool IsZoomInKey(int code) { return code == '+' || code == '=' || code == WXK_ADD || code == WXK_NUMPAD_ADD; }
bool IsZoomOutKey(int code) { return code == '-' || code == WXK_SUBTRACT || code == WXK_NUMPAD_SUBTRACT; }
bool IsDeleteKey(int code) { return code == WXK_BACK || code == WXK_DELETE || code == WXK_NUMPAD_DELETE; }
bool IsEnterKey(int code) { return code == WXK_RETURN || code == WXK_NUMPAD_ENTER; }
// A key that types into a text field: the tool letters would otherwise switch tools.
bool IsTypingKey(const KeyPress& k) {
    return !k.ctrl && !k.alt && k.keyCode >= 32 && k.keyCode < 127;
}
// A key that begins or continues a number.
bool IsNumberKey(const KeyPress& k) {
    return !k.ctrl && !k.alt &&
           ((k.keyCode >= '0' && k.keyCode <= '9') || k.keyCode == '-' ||
            (k.keyCode >= WXK_NUMPAD0 && k.keyCode <= WXK_NUMPAD9) || k.keyCode == WXK_NUMPAD_SUBTRACT);
}
// A key that steps a value (with Shift by more), the keypad's as the main one.
bool IsStepKey(const KeyPress& k) {
    const int code = controls::MainKeyCode(k.keyCode);
    return !k.ctrl && !k.alt && (code == WXK_UP || code == WXK_DOWN || code == WXK_PAGEUP || code == WXK_PAGEDOWN);
}

bool IsSelectAllKey(const KeyPress& k) {
    return k.ctrl && !k.alt && !k.shift && (k.keyCode == 'A' || k.keyCode == 'a' || k.keyCode == '/');
}

}  // namespace

std::span<const MainCommandEntry> MainCommandTable() { return kCommands; }
std::span<const MainAccelerator> MainAcceleratorTable() { return kAccelerators; }

KeyAction DecideKey(const KeyPress& k) {
    const int code = k.keyCode;
    const bool field = k.focus == KeyFocus::TextField || k.focus == KeyFocus::SettledField;
    if (code == WXK_ESCAPE) {
        // A field a key was pressed in puts back its value; a settled one leaves Escape to the
        // window.
        if (k.focus == KeyFocus::ComboBox || k.focus == KeyFocus::TextField) return KeyAction::ToFocus;
        return DecideUnhandledKey(k);
    }
    if (IsDeleteKey(code)) return k.focus == KeyFocus::Window ? KeyAction::DeletePoints : KeyAction::ToFocus;
    if (IsEnterKey(code)) {
        // A combo box picks its entry and a field takes the value a key was pressed for:
        // neither confirms the window. A settled field has nothing to take.
        if (k.focus == KeyFocus::ComboBox || k.focus == KeyFocus::TextField) return KeyAction::PassOn;
        return KeyAction::Confirm;
    }
    if (k.ctrl && !k.alt) {
        if (IsZoomInKey(code)) return KeyAction::ZoomIn;
        if (IsZoomOutKey(code)) return KeyAction::ZoomOut;
    }
    if (field && IsTypingKey(k)) return KeyAction::ToFocus;
    // Ctrl+A (and Ctrl+/) select a field's text while it has the keyboard, as in GTK's
    // entry; the window's Ctrl+A, all control points, acts where no field has it.
    if (field && IsSelectAllKey(k)) return KeyAction::ToFocus;
    // A number typed or a step where no field has the keyboard is meant for a value: the
    // control that has it may use it ("0" or Up on a slider), else the value field takes it.
    if (IsNumberKey(k) || (IsStepKey(k) && !field && k.focus != KeyFocus::ComboBox))
        return k.focus == KeyFocus::Window ? KeyAction::ToValueField : KeyAction::ToFocus;
    return KeyAction::PassOn;
}

KeyAction DecideUnhandledKey(const KeyPress& k) {
    const int code = k.keyCode;
    if (code == WXK_ESCAPE) return k.customTool ? KeyAction::EndCustomTool : KeyAction::Close;
    // A field that did not use Delete (at the end of its text) still deletes no points.
    if (IsDeleteKey(code))
        return k.focus == KeyFocus::TextField || k.focus == KeyFocus::SettledField ? KeyAction::PassOn
                                                                                  : KeyAction::DeletePoints;
    if ((IsNumberKey(k) || IsStepKey(k)) && (k.focus == KeyFocus::Window || k.focus == KeyFocus::Other))
        return KeyAction::ToValueField;
    return KeyAction::PassOn;
}
