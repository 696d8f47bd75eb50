// The main window's control changes, quick-save slots and keys: every control of a filter
// panel, the navigator's pin and the quick-save strip report to OnControlEvent, which
// takes the event's facts and lets MainWindowControlChanges write the parameters and tell
// the filter; this file answers what only the window knows (filters, the colour dialog,
// the preview's pixels and tools).
#include "IPMHost/IPMHostDialog.h"

#include "IPMHost/CurveEditorState.h"
#include "IPMHost/MainWindowControlChanges.h"
#include "IPMHost/MainWindowKeys.h"
#include "IPMHost/PickingCursors.h"
#include "controls/ToolBarButton.h"
#include "controls/Twirler.h"
#include "core/DynamicParameters.h"
#include "core/NotificationEvent.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "dialogs/SplineControl.h"
#include "dialogs/WindowGeometry.h"
#include "filter_host/FilterModuleManager.h"
#include "preview/FilterObject.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewControlPanel.h"

#include <wx/bookctrl.h>
#include <wx/colordlg.h>
#include <wx/display.h>

#include <dlfcn.h>

// ---------------------------------------------------------------- the window's side

class IPMHostDialog::ControlSide : public ControlChangeWindow {
public:
    explicit ControlSide(IPMHostDialog& window) : w_(window) {}

    bool HasFilter(const wxString& classId) override { return w_.moduleManager_ && w_.moduleManager_->HasFilter(classId); }
    FilterInterface* FilterInstance(const wxString& classId) override {
        return w_.moduleManager_ ? w_.moduleManager_->GetInstance(classId) : nullptr;
    }
    void Invalidate() override { w_.Invalidate(true); }
    std::optional<wxColour> ChooseColour(const wxColour& old) override {
        wxColourData data;
        data.SetChooseFull(true);
        data.SetColour(old);
        data.SetCustomColour(0, old);
        wxColourDialog dialog(&w_, &data);
        KeepPhotoInView(dialog);
        const int answer = w_.colourDialogHook_ ? w_.colourDialogHook_(dialog) : dialog.ShowModal();
        if (answer != wxID_OK) return std::nullopt;
        return dialog.GetColourData().GetColour();
    }
    int ColourModel() const override { return w_.colourModel_; }
    std::optional<wxColour> SampleImageColour(const wxPoint& imagePoint) override {
        std::uint16_t v[4] = {};
        if (!w_.SampleImageColour(imagePoint, v)) return std::nullopt;
        return wxColour(static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]),
                        static_cast<unsigned char>(v[2]));
    }
    void StartPickingTool(const wxString& toolName, PickingCursor cursor, bool keepArmed, bool keepPin,
                          bool keepViewMode) override {
        w_.StartPickingTool(toolName, cursor, keepArmed, keepPin, keepViewMode);
    }
    void EndPickingTool() override {
        if (w_.controlPanel_) w_.controlPanel_->ApplyTool();
        if (w_.navigator_) w_.navigator_->UpdateViewMode();
    }
    void AddControlPoint(const wxString& classId, const wxPoint& point, int opacity) override {
        w_.AddControlPoint(classId, point, opacity);
    }
    void AddFilterControlPoint(const wxString& classId, const wxString& controlPart, const wxPoint& point) override {
        w_.AddFilterControlPoint(classId, controlPart, point);
    }
    void DeleteControlPoints(bool all) override { w_.DeleteControlPoints(w_.currentFilter_, all, false); }
    void NavigatorControl(const ControlEventFacts& facts, const wxString& prefix, const wxString& rest) override {
        w_.OnNavigatorControl(facts, prefix, rest);
    }
    void StoreQuickSaveSlot(int slot) override {
        if (w_.quickSave_ && w_.quickSavePanel_) w_.quickSave_->Store(*w_.quickSavePanel_, slot);
    }
    void LoadQuickSaveSlot(int slot) override {
        if (w_.quickSave_) w_.quickSave_->Load(slot);
    }

private:
    // The dialog beside the photo on the screen, so that the photo stays in view.
    void KeepPhotoInView(wxDialog& dialog) const {
        Preview* preview = w_.preview_;
        if (!preview || !preview->IsShownOnScreen()) return;
        wxRect photo = preview->GetPaneRect(1);
        if (PreviewGeometry::PanesSideBySide(preview->GetViewMode())) photo.Union(preview->GetPaneRect(2));
        photo = wxRect(preview->ClientToScreen(photo.GetPosition()), photo.GetSize()).Intersect(preview->GetScreenRect());
        if (photo.IsEmpty()) return;
        const int display = wxDisplay::GetFromWindow(&w_);
        const wxRect area = wxDisplay(static_cast<unsigned>(display == wxNOT_FOUND ? 0 : display)).GetClientArea();
        ToolkitDialog gtk;
        if (!gtk.Complete() || wxGetDisplayInfo().type != wxDisplayX11 || !dialog.GetHandle()) return;
        ToolkitDialog::Requisition natural{0, 0};
        gtk.preferredSize(dialog.GetHandle(), nullptr, &natural);
        const wxPoint at = geometry::PlaceBeside(photo, wxSize(natural.width, natural.height), area);
        gtk.setPosition(dialog.GetHandle(), 0);  // GTK_WIN_POS_NONE: not centred on the window
        gtk.move(dialog.GetHandle(), at.x, at.y);
    }
    // The toolkit's own dialog is laid out and placed by GTK, which tells the window nothing
    // of its size before it shows and centres it itself. GTK is looked up at run time, as for
    // the tooltips, so that no GTK header is needed.
    struct ToolkitDialog {
        struct Requisition {
            int width, height;
        };
        using PreferredSizeFn = void (*)(void*, Requisition*, Requisition*);
        using SetPositionFn = void (*)(void*, int);
        using MoveFn = void (*)(void*, int, int);
        PreferredSizeFn preferredSize =
            reinterpret_cast<PreferredSizeFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_size"));
        SetPositionFn setPosition = reinterpret_cast<SetPositionFn>(dlsym(RTLD_DEFAULT, "gtk_window_set_position"));
        MoveFn move = reinterpret_cast<MoveFn>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
        bool Complete() const { return preferredSize && setPosition && move; }
    };

    IPMHostDialog& w_;
};

MainWindowControlChanges& IPMHostDialog::GetControlChanges() {
    if (!controlChanges_) {
        controlSide_ = std::make_unique<ControlSide>(*this);
        controlChanges_ = std::make_unique<MainWindowControlChanges>(*parameters_, *controlSide_, armedAddPoint_);
    }
    return *controlChanges_;
}

// ---------------------------------------------------------------- control events

namespace {

ControlEventFacts::Kind KindOf(const wxEvent& event) {
    using Kind = ControlEventFacts::Kind;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_BUTTON) return Kind::Button;
    if (type == EVT_NOTIFICATION) return Kind::Notification;
    if (type == wxEVT_LISTBOX) return Kind::ListBox;
    if (type == wxEVT_NOTEBOOK_PAGE_CHANGED) return Kind::PageChanged;
    return Kind::Other;
}

}  // namespace

void IPMHostDialog::OnControlEvent(wxCommandEvent& event) {
    if (parameters_ == nullptr) return;
    // A copy: the change may rebuild a panel and with it the map.
    wxString name;
    const auto found = controlNames_.find(event.GetId());
    if (found != controlNames_.end()) name = found->second;
    // A twirler's page change is for its own layout too.
    if (event.GetEventType() == wxEVT_NOTEBOOK_PAGE_CHANGED) event.Skip();
    // The preview's and the navigator's custom-tool notifications (passed on with the
    // preview's id) name the active picking tool in their string.
    if (found == controlNames_.end() && event.GetId() == kIdPreview) {
        ApplyControlChange(event, event.GetString());
        return;
    }
    // An opened or closed section changes the panel's height: the host follows it.
    if (event.GetEventType() == wxEVT_NOTEBOOK_PAGE_CHANGED) CallAfter([this] { RelayoutSidePanel(); });
    if (found == controlNames_.end()) {
        ControlEventFacts facts;
        facts.kind = KindOf(event);
        facts.windowId = event.GetId();
        facts.intValue = event.GetInt();
        facts.string = event.GetString();
        GetControlChanges().OnControlEvent(facts, nullptr);
        return;
    }
    ApplyControlChange(event, name);
}

void IPMHostDialog::ApplyControlChange(wxCommandEvent& event, const wxString& name) {
    if (parameters_ == nullptr) return;
    ControlEventFacts facts;
    facts.kind = KindOf(event);
    facts.windowId = event.GetId();
    facts.intValue = event.GetInt();
    facts.extra = event.GetExtraLong();
    facts.string = event.GetString();
    // The preview's notifications carry the image point they happened at.
    if (facts.windowId == kIdPreview && event.GetClientData() != nullptr)
        facts.imagePoint = *static_cast<const wxPoint*>(event.GetClientData());
    if (auto* twirler = dynamic_cast<Twirler*>(event.GetEventObject())) facts.twirlerOpen = twirler->IsOpen();
    CurveState curve;
    if (auto* editor = dynamic_cast<SplineControl*>(event.GetEventObject())) {
        curve = CurveStateOf(*editor, event.GetInt());
        facts.curve = &curve;
    }
    GetControlChanges().Apply(facts, name);
}

ControlPointType* IPMHostDialog::GetSliderDescriptors(const wxString& classId, const wxString& typeName) const {
    ControlPointTypeMap* types = moduleManager_ ? moduleManager_->GetControlPointTypes(classId) : nullptr;
    if (types == nullptr) return nullptr;
    const auto found = types->find(typeName);
    return found != types->end() ? found->second : nullptr;
}

bool IPMHostDialog::SampleImageColour(const wxPoint& imagePoint, std::uint16_t values[4]) {
    if (!preview_ || !preview_->GetPixelValues(imagePoint, values)) return false;
    if (colourModel_ == kSpaceGrey) values[1] = values[2] = values[3] = values[0];
    return true;
}

// The tool bar shows no tool while a picking tool is active; its chosen tool comes back
// with ApplyTool. (Asking the panel itself would apply its tool and end the picking tool.)
void IPMHostDialog::ShowNoTool() {
    if (!controlPanel_) return;
    for (int i = 0; i < PreviewTools::kToolButtonCount; ++i)
        if (ToolBarButton* button = controlPanel_->GetToolButton(i)) {
            button->SetValue(false);
            button->SetHighlighted(false);
        }
}

void IPMHostDialog::StartPickingTool(const wxString& toolName, PickingCursor cursor, bool keepArmed, bool keepPin,
                                     bool keepViewMode) {
    const PickingCursorPicture picture = PickingCursorImage(cursor);
    const wxPoint hot = picture.hotSpot;
    if (preview_) {
        preview_->SetCustomTool(toolName, picture.image, wxNullImage, hot.x, hot.y);
        ShowNoTool();
        DisarmAddPoint(keepArmed, keepPin, keepViewMode);
    }
    if (navigator_) navigator_->SetLoupeCursors(toolName, picture.image, wxNullImage, hot.x, hot.y, -1, -1);
}

void IPMHostDialog::OnNavigatorControl(const ControlEventFacts& facts, const wxString& prefix, const wxString& rest) {
    if (facts.windowId == kIdPreview) {
        // The pin tool's release on the preview: the loupe stays where it was pinned.
        if (facts.intValue != PreviewTools::kNotifyCustomUp) return;
        if (controlPanel_) controlPanel_->ApplyTool();
        if (!navigator_) return;
        if (facts.extra != 0 && facts.imagePoint) {
            navigator_->FollowPoint(preview_, *facts.imagePoint);
            navigator_->SetFollow(false);
        } else {
            navigator_->SetFollow(true);
        }
        return;
    }
    if (!rest.StartsWith("Pin") || !preview_ || !navigator_) return;
    if (navigator_->IsPinnedByClick()) {
        navigator_->SetFollow(true);
        if (controlPanel_) controlPanel_->ApplyTool();
    } else if (navigator_->IsPinned()) {
        navigator_->SetFollow(true);
    } else {
        navigator_->UpdateViewMode();
        navigator_->PinByClick();
        const PickingCursorPicture pin = PickingCursorImage(PickingCursor::Pin);
        preview_->SetCustomTool(prefix + ".Pin", pin.image, wxNullImage, pin.hotSpot.x, pin.hotSpot.y);
        ShowNoTool();
        DisarmAddPoint(false, true, false);
    }
}

// ---------------------------------------------------------------- keys

void IPMHostDialog::OnKey(wxKeyEvent& event) {
    wxWindow* focus = wxWindow::FindFocus();
    const KeyPress key = KeyPressOf(event, ClassifyKeyFocus(focus, this), preview_ && preview_->IsCustomTool());
    KeyAction action = DecideKey(key);
    if (action == KeyAction::ToFocus) {
        // The focused control has the key first, as the character it types.
        wxKeyEvent copy(event);
        copy.SetEventType(wxEVT_CHAR);
        copy.SetEventObject(focus);
        copy.SetId(focus ? focus->GetId() : wxID_ANY);
        if (focus && focus->GetEventHandler()->ProcessEvent(copy)) return;
        action = DecideUnhandledKey(key);
    }
    switch (action) {
        case KeyAction::EndCustomTool:
            if (controlPanel_) controlPanel_->ApplyTool();
            return;
        case KeyAction::Close: CloseDialog(); return;
        case KeyAction::DeletePoints: DeleteControlPoints(currentFilter_, false, false); return;
        case KeyAction::ZoomIn:
        case KeyAction::ZoomOut:
            if (preview_) {
                const wxRealPoint centre = preview_->GetViewCentre();
                preview_->ZoomStep(action == KeyAction::ZoomIn, centre.x, centre.y);
            }
            return;
        case KeyAction::Confirm: {
            wxCommandEvent ok(wxEVT_BUTTON, kIdOK);
            ok.SetEventObject(this);
            ProcessWindowEvent(ok);
            return;
        }
        case KeyAction::ToValueField:
            // The frame comes to the field, and the key lands there: never a digit lost that
            // a Return after it would confirm.
            if (wxWindow* field = ValueFieldForTyping()) {
                field->SetFocusFromKbd();
                wxKeyEvent copy(event);
                copy.SetEventType(wxEVT_CHAR);
                copy.SetEventObject(field);
                copy.SetId(field->GetId());
                field->GetEventHandler()->ProcessEvent(copy);
                return;
            }
            event.Skip();
            return;
        case KeyAction::PassOn:
        case KeyAction::ToFocus: event.Skip(); return;
    }
}
