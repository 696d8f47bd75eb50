#include "IPMHost/MainWindowCommands.h"

#include <wx/accel.h>
#include <wx/defs.h>

namespace {

using K = MainEventKind;
using C = MainCommand;

// The order is the one the window binds in; the first binding of an id wins where two
// could (none do).
constexpr MainCommandEntry kCommands[] = {
    {K::Button, kIdHelp, C::Help},
    {K::Button, kIdSettingsButton, C::Settings},
    {K::Button, kIdOK, C::OK},
    {K::Button, kIdCancel, C::Cancel},
    {K::Menu, kIdHelp, C::Help},
    {K::Menu, kIdPreferences, C::Settings},
    {K::Timer, kIdLoadProgressTimer, C::LoadProgressTimer},
    {K::Notification, kIdLoadFailed, C::LoadFailed},
    {K::Notification, kIdPreview, C::PreviewNotification},
    {K::Notification, kIdNavigatorPreview, C::NavigatorNotification},
    {K::Notification, kIdControlPanel, C::ToolChosen},
    {K::Notification, kIdFilterJob, C::FilterJobEvent},
    {K::CharHook, -1, C::Key},
    {K::Menu, kIdZoomFit, C::ZoomCommand},
    {K::Menu, kIdZoomActual, C::ZoomCommand},
    {K::Menu, kIdSelectAllPoints, C::SelectAllControlPoints},
    {K::Menu, kIdDuplicatePoints, C::DuplicateControlPoints},
    {K::Menu, kIdAddPoint, C::AddControlPointCommand},
    {K::Menu, kIdToolArrow, C::ToolCommand},
    {K::Menu, kIdToolHand, C::ToolCommand},
    {K::Menu, kIdToolLoupe, C::ToolCommand},
    {K::Menu, kIdShowBrowser, C::ToggleFilterBrowser},
    {K::Menu, kIdHideBrowser, C::ToggleFilterBrowser},
    {K::Button, kIdFilterNameBar, C::SelectFilterCommand},
    {K::Choice, kIdCategoryTabs, C::CategorySelected},
    {K::Choice, kIdFilterBrowser, C::CategorySelected},
    {K::Button, kIdFilterBrowser, C::SelectFilterCommand},
    {K::Notification, kIdFilterBrowser, C::BrowserNotification},
    {K::RadioBox, kIdControlPanel, C::ToggleFilterBrowser},
    {K::Notification, kIdControlPointsChanged, C::ControlPointEvent},
    {K::Activate, -1, C::Activate},
    {K::Button, kIdPreviousImage, C::ImagePrevious},
    {K::Button, kIdNextImage, C::ImageNext},
    {K::Notification, kIdImageLoaded, C::ImageLoaded},
};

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

}  // namespace

std::span<const MainCommandEntry> MainCommandTable() { return kCommands; }
std::span<const MainAccelerator> MainAcceleratorTable() { return kAccelerators; }

KeyAction DecideKey(const KeyPress& k) {
    const int code = k.keyCode;
    if (code == WXK_ESCAPE) {
        if (k.focus == KeyFocus::ComboBox || k.focus == KeyFocus::TextField) return KeyAction::ToFocus;
        return DecideUnhandledKey(k);
    }
    if (IsDeleteKey(code)) return k.focus == KeyFocus::Window ? KeyAction::DeletePoints : KeyAction::ToFocus;
    if (IsEnterKey(code)) {
        // A combo box picks its entry and a field takes its value: neither confirms the window.
        if (k.focus == KeyFocus::ComboBox || k.focus == KeyFocus::TextField) return KeyAction::PassOn;
        return KeyAction::Confirm;
    }
    if (k.ctrl && !k.alt) {
        if (IsZoomInKey(code)) return KeyAction::ZoomIn;
        if (IsZoomOutKey(code)) return KeyAction::ZoomOut;
    }
    if (k.focus == KeyFocus::TextField && IsTypingKey(k)) return KeyAction::ToFocus;
    return KeyAction::PassOn;
}

KeyAction DecideUnhandledKey(const KeyPress& k) {
    const int code = k.keyCode;
    if (code == WXK_ESCAPE) return k.customTool ? KeyAction::EndCustomTool : KeyAction::Close;
    // A field that did not use Delete (at the end of its text) still deletes no points.
    if (IsDeleteKey(code)) return k.focus == KeyFocus::TextField ? KeyAction::PassOn : KeyAction::DeletePoints;
    return KeyAction::PassOn;
}
