/*
 * Turns control events into parameter writes, filter notifications and calls on the window.
 * OnControlEvent sends named controls to Apply, which splits the name into filter and control part
 * and picks the write by the event's source and kind. The helpers for buttons and preview tools
 * answer whether the filter must be told, and hand back old and new values where they have them.
 * Adding a control point spans several events: a button arms the mode, a press in the preview
 * places the point and the release disarms it, with armed_ holding the button's name in between.
 */
#include "IPMHost/MainWindowControlChanges.h"

#include "core/DynamicParameters.h"
#include "core/NotificationEvent.h"
#include "preview/FilterObject.h"
#include "preview/PreviewTools.h"

namespace {

constexpr int kPreviewId = kNotifyPreview;
const wxString kAddSelection = "BtnAddSelectionCP";

}  // namespace

// A null mappedName means the control stands for no parameter; then only the quick-save strings
// have an effect, with intValue as the slot.
void MainWindowControlChanges::OnControlEvent(const ControlEventFacts& facts, const wxString* mappedName) {
    if (mappedName != nullptr) {
        Apply(facts, *mappedName);
        return;
    }
    if (facts.string == "QSS_SetCustomSlot")
        window_.StoreQuickSaveSlot(facts.intValue);
    else if (facts.string == "QSS_UseCustomSlot" || facts.string == "QSS_UseDefaultSlot")
        window_.LoadQuickSaveSlot(facts.intValue);
}

void MainWindowControlChanges::Apply(const ControlEventFacts& facts, const wxString& name) {
    wxString classId, controlPart;
    if (!SplitFilterName(name, &classId, &controlPart) || !window_.HasFilter(classId)) {
        // The window's own controls: only the navigator's have anything to do.
        if (!name.StartsWith("TLV_3_0")) return;
        // For TLV_3_0.Ctrl.View.Zoom, rest is Ctrl.View.Zoom, view is View.Zoom, and the navigator
        // is handed Zoom.
        const wxString rest = name.AfterFirst('.');
        if (!rest.StartsWith("Ctrl")) return;
        const wxString view = rest.AfterFirst('.');
        if (view.StartsWith("View")) window_.NavigatorControl(facts, "TLV_3_0.Ctrl.View", view.AfterFirst('.'));
        return;
    }

    // These reach the filter only when haveValues is set; otherwise it is notified with null for
    // both.
    NotifyValueBlock oldValue, newValue;
    bool haveValues = false;
    bool changed = false;
    using Kind = ControlEventFacts::Kind;
    // Tested before the kind, because a preview event would otherwise fall into a branch below and
    // have its intValue written as the control's value.
    if (facts.windowId == kPreviewId) {
        // A picking tool's press, drag or release; never a value of the control itself.
        changed = ApplyPreviewEvent(facts, name, classId, controlPart, &oldValue, &newValue, &haveValues);
    } else if (facts.kind == Kind::Button) {
        changed = ApplyButton(facts, name, &oldValue, &newValue, &haveValues);
    } else if (facts.kind == Kind::Notification && facts.string.StartsWith("splinecurve")) {
        if (facts.curve != nullptr) WriteCurveParameters(parameters_, name, facts.intValue, *facts.curve);
        changed = true;
    } else if (facts.kind == Kind::ListBox) {
        // changed stays false for list boxes and opened or closed pages, so neither sends a filter
        // notification or repaints from here.
        parameters_.SetInt(name + ".selectedIndex", facts.intValue, true);
    } else if (facts.kind == Kind::PageChanged) {
        parameters_.SetBool(name + ".open", facts.twirlerOpen, false);
    } else {
        // The control shows the value already: written without pushing it back.
        int old = 0;
        // Read before the write, or the filter would see the new value twice: going from 30 to 45
        // must report 30 and 45.
        parameters_.ReadInt(name, &old);
        parameters_.SetInt(name, facts.intValue, false);
        oldValue = NotifyValueBlock::FromInt(old);
        newValue = NotifyValueBlock::FromInt(facts.intValue);
        haveValues = true;
        changed = true;
    }
    if (!changed) return;
    SendFilterNotify(window_.FilterInstance(classId), controlPart, haveValues ? &oldValue : nullptr,
                     haveValues ? &newValue : nullptr);
    window_.Invalidate();
}

// Answers true only when a parameter was written. Placing a control point leaves it false, so
// Apply sends no notification of its own for that.
bool MainWindowControlChanges::ApplyPreviewEvent(const ControlEventFacts& facts, const wxString& name,
                                                 const wxString& classId, const wxString& controlPart,
                                                 NotifyValueBlock* oldValue, NotifyValueBlock* newValue,
                                                 bool* haveValues) {
    bool changed = false;
    const wxString mode = LastDottedPart(controlPart);
    if (facts.extra != 0 && facts.imagePoint) {
        const wxPoint point = *facts.imagePoint;
        // The tool's name is the parameter's name plus a last part for the mode, so cutting that
        // part off gives the parameter to write.
        const wxString target = name.BeforeLast('.');
        if (mode.StartsWith("controlpoint")) {
            // Only the press adds a point; a drag or release of the same tool must not add more.
            if (facts.intValue == PreviewTools::kNotifyCustomDown) AddPoint(classId, controlPart, point);
        } else if (mode == "viewColor") {
            // Without a sampled colour at this point the parameter keeps its value and the filter
            // hears nothing.
            if (const std::optional<wxColour> c = window_.SampleImageColour(point)) {
                parameters_.SetColour(target, wxColour(c->Red(), c->Green(), c->Blue(), 255), true);
                changed = true;
            }
        } else if (mode == "viewCoordinates") {
            wxPoint old(0, 0);
            parameters_.ReadPoint(target, &old);
            parameters_.SetPoint(target, point, true);
            *oldValue = NotifyValueBlock::FromPoint(old);
            *newValue = NotifyValueBlock::FromPoint(point);
            *haveValues = true;
            changed = true;
        }
    }
    // Stands outside the image point check, so a release that has no image point still ends the
    // tool and lifts the button.
    if (facts.intValue == PreviewTools::kNotifyCustomUp) EndAddPointMode();
    return changed;
}

// True makes Apply notify the filter and repaint. Buttons that only start a tool answer false,
// since nothing has changed until the user picks in the preview.
bool MainWindowControlChanges::ApplyButton(const ControlEventFacts& facts, const wxString& name,
                                           NotifyValueBlock* oldValue, NotifyValueBlock* newValue, bool* haveValues) {
    const wxString& s = facts.string;
    if (s.empty()) return true;  // a plain push button: the filter hears that it was pressed
    // Any other click of the panel ends an armed add-point mode first.
    Disarm();
    if (s == "colorpicker") {
        wxColour old;
        // A missing or invalid colour opens the chooser at mid grey, which is then also reported
        // as the old value.
        if (!parameters_.ReadColour(name, &old) || !old.IsOk()) old = wxColour(128, 128, 128);
        std::optional<wxColour> chosen = window_.ChooseColour(old);
        // No colour chosen: nothing is written and the filter is not notified.
        if (!chosen) return false;
        // In the grey colour model the choice is reduced to grey before it is stored, so the
        // parameter and the notification carry the same colour.
        const wxColour now = window_.ColourModel() == kSpaceGrey ? GreyOf(*chosen) : *chosen;
        parameters_.SetColour(name, now, true);
        *oldValue = NotifyValueBlock::FromColour(old);
        *newValue = NotifyValueBlock::FromColour(now);
        *haveValues = true;
        return true;
    }
    if (s.StartsWith("eyedropper")) {
        const wxString mode = LastDottedPart(s);
        const wxString tool = PickingToolName(name, s);
        if (mode == "viewColor")
            window_.StartPickingTool(tool, PickingCursor::ColourEyedropper, false, false, true);
        else if (mode == "viewCoordinates")
            window_.StartPickingTool(tool, PickingCursor::CoordinatePicker, false, false, true);
        return false;
    }
    if (s.StartsWith("controlpoint")) {
        // Must follow the Disarm above, which would otherwise clear the new name and leave
        // AddPoint with nothing to do.
        Arm(name);
        window_.StartPickingTool(PickingToolName(name, s), PickingCursor::AddPoint, true, false, false);
        return false;
    }
    if (s == "BtnClearControlPoints") {
        window_.DeleteControlPoints(true);
        return true;
    }
    if (s == "BtnDeleteControlPoint") {
        window_.DeleteControlPoints(false);
        return true;
    }
    return false;
}

void MainWindowControlChanges::AddPoint(const wxString& classId, const wxString& controlPart, const wxPoint& point) {
    if (armed_.empty()) return;  // a stale tool: no button asked for a point
    const wxString armed = armed_;
    SetButtonPair(armed, false);  // the armed name stays until the release
    const wxString button = LastDottedPart(armed);
    // The button's name selects the number passed on: a last part starting with
    // BtnAddSelectionCP100 gives 100, one starting with BtnAddSelectionCP0 gives 0. Any other
    // armed button asks for the filter's own kind of point.
    if (button.StartsWith(kAddSelection + "100"))
        window_.AddControlPoint(classId, point, 100);
    else if (button.StartsWith(kAddSelection + "0"))
        window_.AddControlPoint(classId, point, 0);
    else
        window_.AddFilterControlPoint(classId, controlPart, point);
}

void MainWindowControlChanges::EndAddPointMode() {
    Disarm();
    window_.EndPickingTool();
}

// Does nothing when no button is armed, so it can be called on each click and again at the
// release.
void MainWindowControlChanges::Disarm() {
    if (armed_.empty()) return;
    // The copy is needed because the member is emptied before the buttons are reset by name.
    const wxString armed = armed_;
    armed_.clear();
    SetButtonPair(armed, false);
}

void MainWindowControlChanges::Arm(const wxString& name) {
    armed_ = name;
    SetButtonPair(name, true);
}

// Sets the shown state of an add button, on while armed and off afterwards.
void MainWindowControlChanges::SetButtonPair(const wxString& name, bool on) {
    parameters_.SetBool(name, on, true);
    // Only the control-point panel's buttons come in pairs (a big and a small one); any
    // other name would leave a stray partner parameter behind.
    if (name.Contains(kAddSelection)) parameters_.SetBool(PartnerButtonName(name), on, true);
}
