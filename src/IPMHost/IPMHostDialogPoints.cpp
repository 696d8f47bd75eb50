// The main window's control points: the parameters are the truth, and every filter's
// overlay list follows them. Points are added at a click with the add-point tool, dragged
// (each drag writes back), duplicated, selected and deleted with the survivors renumbered;
// the preview's and navigator's notifications arrive here.
#include "IPMHost/IPMHostDialog.h"

#include "IPMHost/ControlChanges.h"
#include "IPMHost/ControlPointParameters.h"
#include "controls/FoldPanel.h"
#include "controls/Localization.h"
#include "controls/ToolBarButton.h"
#include "core/DynamicParameters.h"
#include "core/HostFilterRecord.h"
#include "core/NotificationEvent.h"
#include "dialogs/MessageDialog.h"
#include "filter_host/FilterModuleManager.h"
#include "preview/ControlPointType.h"
#include "preview/FilterObject.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewChildGenericControlPoint.h"
#include "preview/PreviewControlPanel.h"
#include "preview/PreviewNotice.h"

#include <wx/config.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// An overlay list's change, carried from OnUpdate to OnControlPointEvent. The window keeps
// it until it is handled, so a change still queued when the window goes is freed with it.
struct ControlPointChange {
    // Not owned. OnControlPointEvent compares this address with the current filter's list and
    // drops the change when they differ, so a pointer to a list that has gone is not followed.
    PreviewChildObjectList* list = nullptr;
    // An owned clone: OnUpdate receives the event by reference, and that reference need not
    // outlive the call, while a queued change is handled later.
    std::unique_ptr<PreviewChildEvent> event;
    // Not owned, and possibly deleted while the change waits. OnControlPointEvent asks the list
    // whether it still contains this pointer before casting it.
    PreviewChildObject* object = nullptr;
    wxRect rect;
};

namespace {

// Copies the double's raw bytes into the front of the block, so the receiver must read them back
// as a double. The block has to offer at least sizeof(double) bytes.
NotifyValueBlock DoubleBlock(double value) {
    NotifyValueBlock b;
    std::memcpy(b.bytes.data(), &value, sizeof value);
    return b;
}

// The add-point tool's cursor: a white cross with a dark outline, 21 x 21, hot spot in the
// middle.
wxImage AddPointCursor() {
    wxImage image(21, 21);
    image.InitAlpha();
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            // Distances from the centre pixel (10, 10) decide each pixel. Along the middle row, x
            // = 0 to 7 is white, x = 8 is black, x = 9 to 11 is transparent, x = 12 is black and x
            // = 13 to 20 is white. The 3 x 3 hole leaves the image visible at the hot spot.
            const int dx = std::abs(x - 10), dy = std::abs(y - 10);
            const bool white = (dx == 0 && dy >= 3) || (dy == 0 && dx >= 3);
            const bool outline = !white && ((dx <= 1 && dy >= 2) || (dy <= 1 && dx >= 2));
            const unsigned char v = white ? 255 : 0;
            image.SetRGB(x, y, v, v, v);
            image.SetAlpha(x, y, white || outline ? 255 : 0);
        }
    return image;
}

// Reduces a type to the slider names and integer flags that reading and copying a point need. A
// null type gives an empty list and null slots are skipped, so an index here need not equal the
// type's own slider index.
std::vector<ControlPointSlider> SlidersOf(const ControlPointType* type) {
    std::vector<ControlPointSlider> out;
    if (!type) return out;
    for (int i = 0; i < type->GetSliderCount(); ++i)
        if (const ControlPointSliderSpec* s = type->GetSlider(i)) out.push_back({s->name, s->integerValues != 0});
    return out;
}

// Every object of a list, in order (the list locked while it is walked).
std::vector<PreviewChildObject*> Objects(PreviewChildObjectList* list) {
    // The result is a snapshot of unowned pointers, and the lock is released before the caller
    // uses it. Callers can therefore add copies or remove children while they loop, but must not
    // touch an entry after deleting it.
    std::vector<PreviewChildObject*> out;
    if (!list) return out;
    list->Lock();
    PreviewChildIterator it, end;
    list->Begin(it);
    list->End(end);
    for (; it != end; ++it) out.push_back(*it);
    list->Unlock();
    return out;
}

}  // namespace

// ---------------------------------------------------------------- parameters and objects

ControlPointType* IPMHostDialog::PointType(const wxString& classId, const wxString& typeName) const {
    // Every step can fail, and each failure gives nullptr: no manager, no types for this class, or
    // a name the filter does not offer. Callers have to test the result.
    if (!moduleManager_) return nullptr;
    ControlPointTypeMap* types = moduleManager_->GetControlPointTypes(classId);
    if (!types) return nullptr;
    const auto it = types->find(typeName);
    return it == types->end() ? nullptr : it->second;
}

void IPMHostDialog::RelayoutSidePanel() {
    if (!sidePanel_) return;
    FitFilterHost();
    sidePanel_->UpdateLayout();
}

// The route where the host writes the new point's parameters itself. AddSelectionPoint returns the
// new number, and FinishNewControlPoint then builds the overlay object from those parameters.
// Compare AddFilterControlPoint, where the filter is asked to do the adding.
void IPMHostDialog::AddControlPoint(const wxString& classId, const wxPoint& point, int opacity) {
    if (!parameters_ || !record_) return;
    ControlPointParameters points(parameters_);
    const int n = points.AddSelectionPoint(classId, point, opacity, imageFacts_.size);
    FinishNewControlPoint(classId, n, point);
    RelayoutSidePanel();
}

void IPMHostDialog::AddFilterControlPoint(const wxString& classId, const wxString& buttonName, const wxPoint& point) {
    if (!parameters_ || !moduleManager_) return;
    PreviewChildObjectList* list = GetControlPointList(classId);
    // Point numbers start at zero, so the present count is also the new point's number. With two
    // points on the list the count is set to 2, the new point is number 2, and a filter that
    // accepts it raises the count to 3.
    const int n = list ? list->GetCount() : 0;
    parameters_->SetInt(ControlPointParameters::CountName(classId), n, false);
    if (n == 1) parameters_->BindControl(ControlPointParameters::CountName(classId), nullptr, false);
    const NotifyValueBlock from = NotifyValueBlock::FromPoint(wxPoint(-1, -1)), to = NotifyValueBlock::FromPoint(point);
    // The filter must be told before FinishNewControlPoint runs, because that step looks at
    // whether the filter raised the count. The old value sent is (-1, -1) and the new one is the
    // clicked point.
    SendFilterNotify(moduleManager_->GetInstance(classId), buttonName, &from, &to);
    FinishNewControlPoint(classId, n, point);
}

PreviewChildGenericControlPoint* IPMHostDialog::FinishNewControlPoint(const wxString& classId, int n,
                                                                      const wxPoint& point) {
    // Shared last step for added and duplicated points: the parameters are completed first, then
    // the overlay object is made from them. It returns nullptr if the point was refused or no
    // object could be built, so callers must test it before use.
    if (!parameters_ || !record_) return nullptr;
    // A filter that refused the point has not raised the count.
    if (!ControlPointParameters(parameters_).FinishNewPoint(classId, n, point, imageFacts_.size))
        return nullptr;
    PreviewChildGenericControlPoint* object = CreateControlPointObject(classId, n);
    Invalidate(true);
    // The change is announced through the list only when an object exists. The repaint above
    // happens either way, since the parameters have already been accepted by then.
    if (object)
        if (PreviewChildObjectList* list = GetControlPointList(classId)) list->NotifyValueChanged(object, wxString(), 0, 0);
    return object;
}

// Builds the overlay object for point n from the parameters without writing any values back. The
// type and position must both be present; size and sliders are optional, and a missing one leaves
// the object with the value it was constructed with.
PreviewChildGenericControlPoint* IPMHostDialog::CreateControlPointObject(const wxString& classId, int n) {
    PreviewChildObjectList* list = GetControlPointList(classId);
    if (!parameters_ || !record_ || !list) return nullptr;
    const wxString p = ControlPointParameters::PointPrefix(classId, n);
    wxString typeName;
    wxPoint pos;
    if (!parameters_->ReadString(p + "type", &typeName) || !parameters_->ReadPoint(p + "pos", &pos)) return nullptr;
    for (const char* field : {"type", "pos", "OrigPos", "ImgSize"}) parameters_->BindControl(p + field, nullptr, false);
    ControlPointTypeMap* types = moduleManager_->GetControlPointTypes(classId);
    ControlPointType* type = PointType(classId, typeName);
    if (!types || !type) return nullptr;  // a kind the filter does not offer
    // Taken before the object is constructed, because the constructor is handed the list and
    // nothing later in this method adds the object to it. With three points present the new object
    // gets number 3.
    const int number = list->GetCount();
    auto* object = new PreviewChildGenericControlPoint(list, imageFacts_.filterRect, GetFont(), pos,
                                                       *types, typeName);
    object->SetType(number);
    double size = 0;
    if (parameters_->ReadDouble(p + "size", &size)) object->SetRelativeSize(size);
    parameters_->BindControl(p + "size", nullptr, false);
    for (const ControlPointSlider& s : SlidersOf(type)) {
        double value = 0;
        int integer = 0;
        // The slider's integer flag picks the parameter reader, but the object stores both kinds
        // as double. WriteControlPoint makes the same choice in the other direction.
        if (s.integer ? parameters_->ReadInt(p + s.name, &integer) : parameters_->ReadDouble(p + s.name, &value))
            object->SetValue(s.name, s.integer ? double(integer) : value);
        parameters_->BindControl(p + s.name, nullptr, false);
    }
    return object;
}

void IPMHostDialog::RebuildControlPoints(const wxString& classId) {
    PreviewChildObjectList* list = GetControlPointList(classId);
    // Only an empty list is filled. A second call would otherwise put another object on top of
    // each point already shown.
    if (!list || !parameters_ || !list->IsEmpty()) return;
    const int count = ControlPointParameters(parameters_).Count(classId);
    PreviewChildGenericControlPoint* last = nullptr;
    for (int n = 0; n < count; ++n)
        if (PreviewChildGenericControlPoint* o = CreateControlPointObject(classId, n)) last = o;
    // One announcement, for the last object made, stands for the whole rebuild. Nothing is
    // announced if no object could be created.
    if (last) list->NotifyValueChanged(last, wxString(), 0, 0);
}

// Carries an overlay object back into the parameters. Each field is compared with its stored
// value, and only a difference is written and, for a class with control points, reported to the
// filter with the old and new value. Calling it again for an unmoved point is therefore cheap.
void IPMHostDialog::WriteControlPoint(const wxString& classId, ControlPoint& point) {
    if (!parameters_ || !moduleManager_) return;
    FilterInterface* filter = moduleManager_->GetInstance(classId);
    if (!filter) return;
    const bool tell = moduleManager_->HasControlPoints(classId);
    const int n = point.GetType();
    const wxString p = ControlPointParameters::PointPrefix(classId, n);
    const wxString field = p.Mid(classId.length() + 1);  // the name without the class id and its dot

    double oldSize = 0;
    const double size = point.GetRelativeSize();
    // A parameter that cannot be read counts as changed, so it is created here even if the size
    // equals the initial 0. The comparison is exact, with no tolerance.
    if (!parameters_->ReadDouble(p + "size", &oldSize) || oldSize != size) {
        parameters_->SetDouble(p + "size", size, false);
        if (tell) {
            const NotifyValueBlock from = DoubleBlock(oldSize), to = DoubleBlock(size);
            SendFilterNotify(filter, field + "size", &from, &to);
        }
    }
    wxPoint oldPos;
    const wxPoint pos = point.GetPosition();
    if (!parameters_->ReadPoint(p + "pos", &oldPos) || oldPos != pos) {
        parameters_->SetPoint(p + "pos", pos, false);
        if (tell) {
            const NotifyValueBlock from = NotifyValueBlock::FromPoint(oldPos), to = NotifyValueBlock::FromPoint(pos);
            SendFilterNotify(filter, field + "pos", &from, &to);
        }
        // The original position and the image size are stored together with each new position.
        // They form a pair: the position is meaningful only for the image size it was set on, so
        // changing one without the other would break the relation.
        const wxSize image = imageFacts_.size;
        parameters_->SetPoint(p + "OrigPos", pos, false);
        parameters_->SetPoint(p + "ImgSize", wxPoint(image.x, image.y), false);
    }
    wxString typeName;
    parameters_->ReadString(p + "type", &typeName);
    const ControlPointType* type = PointType(classId, typeName);
    // Index i is used for both the object's value and the type's slider, so the two orders must
    // agree. If the type is unknown, no slider is written.
    for (int i = 0; type && i < point.GetValueCount(); ++i) {
        const ControlPointSliderSpec* s = type->GetSlider(i);
        if (!s) continue;
        if (s->integerValues != 0) {
            int old = 0;
            const int value = point.GetValueInt(i);
            // Skipping needs both a successful read and an equal value. If the parameter is
            // missing and the value is 0, old is also 0, but the failed read still causes the
            // write.
            if (parameters_->ReadInt(p + s->name, &old) && old == value) continue;
            parameters_->SetInt(p + s->name, value, false);
            if (tell) {
                const NotifyValueBlock from = NotifyValueBlock::FromInt(old), to = NotifyValueBlock::FromInt(value);
                SendFilterNotify(filter, field + s->name, &from, &to);
            }
        } else {
            double old = 0;
            const double value = point.GetValue(i);
            if (parameters_->ReadDouble(p + s->name, &old) && old == value) continue;
            parameters_->SetDouble(p + s->name, value, false);
            if (tell) {
                const NotifyValueBlock from = DoubleBlock(old), to = DoubleBlock(value);
                SendFilterNotify(filter, field + s->name, &from, &to);
            }
        }
    }
}

// Copies point a in the parameters first and builds the object from the result, so parameters and
// overlay agree. The offset is 30 for the duplicate command and 0 when a drag takes over the copy.
// It returns nullptr if either step fails.
PreviewChildGenericControlPoint* IPMHostDialog::DuplicateControlPoint(const wxString& classId, int a, int offset) {
    if (!parameters_ || !record_) return nullptr;
    PreviewChildObjectList* list = GetControlPointList(classId);
    if (!list) return nullptr;
    wxString typeName;
    parameters_->ReadString(ControlPointParameters::PointPrefix(classId, a) + "type", &typeName);
    // The rectangle handed to DuplicatePoint comes from the preview when there is one, and
    // otherwise from the stored image facts.
    const wxRect image = preview_ ? preview_->GetImageRect() : imageFacts_.filterRect;
    wxPoint pos;
    const int n = ControlPointParameters(parameters_).DuplicatePoint(classId, a, offset, image,
                                                                     SlidersOf(PointType(classId, typeName)),
                                                                     imageFacts_.size);
    if (n < 0 || !parameters_->ReadPoint(ControlPointParameters::PointPrefix(classId, n) + "pos", &pos)) return nullptr;
    return FinishNewControlPoint(classId, n, pos);
}

void IPMHostDialog::DuplicateSelectedControlPoints(const wxString& classId) {
    std::vector<PreviewChildObject*> copies;
    // The loop runs over a snapshot taken before the first copy, so the new points joining the
    // list are not duplicated in turn.
    for (PreviewChildObject* o : Objects(GetControlPointList(classId))) {
        auto* point = dynamic_cast<PreviewChildGenericControlPoint*>(o);
        if (!point || !point->IsSelected()) continue;
        if (PreviewChildObject* copy = DuplicateControlPoint(classId, point->GetType(), 30)) copies.push_back(copy);
        point->Deselect();
    }
    // The selection passes from the originals to the copies, so a following drag or delete acts on
    // the new points. Each original is deselected even if its copy could not be made.
    for (PreviewChildObject* copy : copies) copy->Select();
}

void IPMHostDialog::SelectAllControlPoints() {
    for (PreviewChildObject* o : Objects(GetControlPointList(currentFilter_))) o->Select();
}

void IPMHostDialog::DeleteControlPoints(const wxString& classId, bool all, bool silent) {
    if (classId == "allFilters") {
        // Each filter is handled by a separate call, so without silent each one that has points to
        // delete raises its own question.
        for (const wxString& id : filterIds_) DeleteControlPoints(id, all, silent);
        if (parameters_) ControlPointParameters(parameters_).DeleteAllPoints();  // points of no list
        return;
    }
    PreviewChildObjectList* list = GetControlPointList(classId);
    if (!list || !parameters_) return;
    // positions_ is shared with the band selection and the selected-points move in
    // OnPreviewNotification. It is rebuilt here as the list of objects to delete, which discards
    // whatever those had stored.
    positions_.clear();
    for (PreviewChildObject* o : Objects(list))
        if (all || o->IsSelected()) positions_.emplace_back(o, o->GetPosition());
    if (positions_.empty()) return;
    const int answer = silent ? kAnswerYes
                              : AskQuestion(Translate(all ? "@IPMHost.WarningsErrors.WarningResetCP"
                                                          : "@IPMHost.WarningsErrors.WarningDelCP"),
                                            all ? "ShowWarningResetCP" : "ShowWarningDelCP", positions_.size() > 1);
    if (answer == kAnswerYes) {
        // The numbers are collected before anything is freed, because they live in the objects. A
        // child that is not a control point contributes -1.
        std::vector<int> numbers;
        for (const PreviewChildPosition& p : positions_) {
            auto* point = dynamic_cast<PreviewChildGenericControlPoint*>(p.GetChild());
            numbers.push_back(point ? point->GetType() : -1);
        }
        for (const PreviewChildPosition& p : positions_) {
            // The child leaves the list before it is deleted, so the list does not hold a freed
            // pointer and the removal can still be handled while the object exists.
            list->RemoveChild(p.GetChild());
            delete p.GetChild();
        }
        // The parameters close the gaps; every object left takes its new number.
        const std::vector<int> oldOf = ControlPointParameters(parameters_).DeletePoints(classId, numbers);
        for (PreviewChildObject* o : Objects(list)) {
            auto* point = dynamic_cast<PreviewChildGenericControlPoint*>(o);
            if (!point) continue;
            // Entry n of oldOf holds the old number of the point now numbered n. If point 1 of 0,
            // 1, 2, 3 is deleted, oldOf is {0, 2, 3}: the object numbered 2 matches entry 1 and
            // becomes 1, and the one numbered 3 becomes 2.
            for (size_t n = 0; n < oldOf.size(); ++n)
                if (oldOf[n] == point->GetType()) {
                    point->SetType(int(n));
                    // The search must stop here, since further comparisons would read the number
                    // just assigned instead of the old one.
                    break;
                }
        }
        // A silent delete does not repaint; the caller has to do that. The side panel is laid out
        // again in both cases.
        if (!silent) Invalidate(true);
        RelayoutSidePanel();
    }
    // The entries may point at objects deleted above, so they must not remain for a later
    // kNotifyMoveSelected.
    positions_.clear();
}

int IPMHostDialog::AskQuestion(const wxString& message, const wxString& flagKey, bool show) {
    return ::AskQuestion(settings_, message, flagKey, show, [this](const wxString& text, bool withFlag) {
        // A hook, when set, answers in place of the modal dialog, and its result is used exactly
        // as the dialog's would be.
        if (questionHook_) return questionHook_(text, withFlag);
        MessageDialog dialog(this, Translate("@IPMHost.WarningsErrors.TitleQuestion"), text, withFlag ? 5 : 4);
        return dialog.ShowModal();
    });
}

// ---------------------------------------------------------------- the add-point tool

void IPMHostDialog::SetArmedButton(const wxString& name, bool on) {
    if (!parameters_ || name.empty()) return;
    parameters_->SetBool(name, on, true);
    // An add-selection button has a partner under another name, and both are set so that they show
    // the same state.
    if (name.Contains("BtnAddSelectionCP")) parameters_->SetBool(PartnerButtonName(name), on, true);
}

void IPMHostDialog::ArmAddSelectionPoint() {
    if (currentFilter_.empty()) return;
    // Any button still armed is released before its name is overwritten; otherwise it would stay
    // pressed with nothing left to identify it.
    if (!armedAddPoint_.empty()) {
        SetArmedButton(armedAddPoint_, false);
        armedAddPoint_.clear();
    }
    armedAddPoint_ = currentFilter_ + ".BtnAddSelectionCP100";
    SetArmedButton(armedAddPoint_, true);
    const wxString tool = currentFilter_ + ".controlpoint";
    const wxImage cursor = AddPointCursor();
    if (preview_) preview_->SetCustomTool(tool, cursor, cursor, 10, 10);
    // No tool button shows pressed (asking the panel for a tool would end the custom one).
    for (int i = 0; controlPanel_ && i < PreviewTools::kToolButtonCount; ++i)
        if (ToolBarButton* b = controlPanel_->GetToolButton(i)) {
            b->SetValue(false);
            b->SetHighlighted(false);
        }
    // With keepArmed true this only makes the navigator follow again. Passing false would release
    // the button that was armed a few lines above.
    DisarmAddPoint(true, false, false);
    if (navigator_) navigator_->SetLoupeCursors(tool, cursor, cursor, 10, 10, -1, -1);
}

void IPMHostDialog::DisarmAddPoint(bool keepArmed, bool keepPin, bool keepViewMode) {
    if (navigator_) {
        // The flags act separately: keepPin leaves the navigator's following as it is, while the
        // view mode is updated only if both keepViewMode and keepArmed are false.
        if (!keepPin) navigator_->SetFollow(true);
        if (!keepViewMode && !keepArmed) navigator_->UpdateViewMode();
    }
    if (keepArmed || armedAddPoint_.empty()) return;
    SetArmedButton(armedAddPoint_, false);
    armedAddPoint_.clear();
}

// ---------------------------------------------------------------- notifications

void IPMHostDialog::OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                             const wxRect& rect) {
    // Changes from the lists of other filters are dropped here and do not reach the parameters.
    if (!list || list->GetName() != currentFilter_) return;
    auto change = std::make_shared<ControlPointChange>(
        ControlPointChange{list, std::unique_ptr<PreviewChildEvent>(event.Clone()), child, rect});
    pointChanges_.push_back(change);
    NotificationEvent notice(EVT_NOTIFICATION, kIdControlPointsChanged);
    // The notice carries a bare address that serves as a key; pointChanges_ keeps the ownership.
    // OnControlPointEvent looks the address up before using it.
    notice.SetClientData(change.get());
    // A removed object is about to be deleted: its change is handled now.
    if (event.GetCode() == PreviewChildEvent::kRemoved) {
        OnControlPointEvent(notice);
        return;
    }
    // wxQueueEvent takes ownership of a heap event, so the local notice has to be cloned. Queueing
    // also delays the write until the list has finished its own update.
    wxQueueEvent(GetEventHandler(), notice.Clone());
}

void IPMHostDialog::OnControlPointEvent(wxCommandEvent& event) {
    const auto held = std::find_if(pointChanges_.begin(), pointChanges_.end(),
                                   [&](const auto& c) { return c.get() == event.GetClientData(); });
    if (held == pointChanges_.end()) return;
    // The local shared pointer keeps the change alive once its entry is erased. Erasing before the
    // work starts means that changes raised by that work can be added to pointChanges_ without
    // disturbing this one.
    const std::shared_ptr<ControlPointChange> change = *held;
    pointChanges_.erase(held);
    if (!change->event) return;
    PreviewChildObjectList* list = GetControlPointList(currentFilter_);
    const auto* update = dynamic_cast<const PreviewChildEventUpdate*>(change->event.get());
    // Only the current filter's list writes, and only a geometry change of one of its points
    // that still exists.
    if (change->list != list || !update || !update->GetUpdate() || !list->Contains(change->object) ||
        !dynamic_cast<PreviewChildGenericControlPoint*>(change->object))
        return;
    // One change writes every selected point, not just the object that raised it. When several
    // points are dragged together, the first notice handled stores their current state and the
    // later ones find little or nothing different.
    for (PreviewChildObject* o : Objects(list)) {
        auto* point = dynamic_cast<PreviewChildGenericControlPoint*>(o);
        if (!point || !point->IsSelected()) continue;
        if (!point->HasColour()) {
            // The image's colour under the point (8-bit), or all zero where it cannot be read.
            std::uint16_t v[4] = {};
            if (preview_ && preview_->GetPixelValues(point->GetPosition(), v)) {
                // A grey image supplies its value in the first channel alone, so it is repeated:
                // v[0] = 120 becomes the colour (120, 120, 120).
                point->SetColour(colourModel_ == kSpaceGrey ? wxColour(v[0], v[0], v[0]) : wxColour(v[0], v[1], v[2]));
            } else {
                // All channels start at zero and only the colour model is filled in, so the point
                // still gets a colour that matches the document's model.
                ColorExt none{};
                none.model = ColorModelOf(colourModel_);
                point->SetColorExt(none);
            }
        }
        WriteControlPoint(currentFilter_, *point);
    }
    Invalidate(false);
}

void IPMHostDialog::OnPreviewNotification(wxCommandEvent& event) {
    PreviewChildObjectList* list = GetControlPointList(currentFilter_);
    const PreviewNotice notice = DecodePreviewNotice(event.GetInt(), event.GetExtraLong(), event.GetClientData());
    switch (notice.code) {
    case Preview::kNotifyDeselectAll:
        // This clears the selection in the list of every filter, not just the current one.
        for (const auto& l : pointLists_)
            if (l) l->DeselectAll();
        break;
    case Preview::kNotifyRectSelect:
        positions_.clear();
        if (!notice.band) break;
        for (PreviewChildObject* o : Objects(list)) {
            switch (RectangleSelection(o->GetRect().Intersects(*notice.band), notice.alt, notice.shift)) {
            case BandChange::Select: o->Select(); break;
            case BandChange::Deselect: o->Deselect(); break;
            case BandChange::Keep: break;
            }
            // With shift held, the objects selected after the band was applied are stored with
            // their places. These are the starting points that kNotifyMoveSelected works from.
            if (notice.shift && o->IsSelected()) positions_.emplace_back(o, o->GetPosition());
        }
        break;
    case Preview::kNotifyCustomDown:
    case Preview::kNotifyCustomDrag:
    case Preview::kNotifyCustomUp:
        // The event is forwarded under the preview's id, so OnControlEvent sees custom tool events
        // the same way whether they come from here or from the navigator.
        event.SetId(kIdPreview);
        OnControlEvent(event);
        break;
    case Preview::kNotifyDuplicate: {
        // The copy, on the dragged object's place, takes the drag over.
        PreviewChildObject* object = notice.dragged ? *notice.dragged : nullptr;
        PreviewChildObject* copy = nullptr;
        if (auto* point = dynamic_cast<PreviewChildGenericControlPoint*>(object)) {
            // A control point is copied through its parameters, because it needs a number and
            // stored values of its own. Other objects have no such parameters and are simply
            // cloned.
            copy = DuplicateControlPoint(currentFilter_, point->GetType(), 0);
            RelayoutSidePanel();
        } else if (object) {
            copy = object->Clone();
        }
        // Writing through the pointer replaces the sender's dragged object, so the original stays
        // where it was and the copy moves on. If no copy was made, the original keeps being
        // dragged.
        if (copy) *notice.dragged = copy;
        break;
    }
    case Preview::kNotifyMoveSelected:
        if (!notice.offset) break;
        // The offset is added to the stored starting place, not to the current one, so repeated
        // notices do not accumulate. From (100, 50), offsets (5, 0) and then (12, 3) end at (112,
        // 53). The Contains test skips objects that have left the list since.
        for (const PreviewChildPosition& p : positions_)
            if (list && list->Contains(p.GetChild())) p.GetChild()->SetPosition(p.GetPosition() + *notice.offset);
        break;
    case Preview::kNotifyZoom: {
        const bool fit = notice.fit;
        if (controlPanel_) {
            controlPanel_->SetZoomFit(fit);
            if (notice.zoom) controlPanel_->SetScale(notice.zoom->num, notice.zoom->den);
        }
        if (!navigator_) break;
        // Leaving the fitted zoom also ends loupe mode, so a pin set by a click is given up first:
        // the navigator follows again and the panel's tool is applied once more.
        if (!fit && navigator_->IsPinnedByClick()) {
            navigator_->SetFollow(true);
            if (controlPanel_) controlPanel_->ApplyTool();
        }
        navigator_->SetLoupeMode(fit, false);
        if (navigatorSection_)
            navigatorSection_->SetSectionLabel(navigator_, Translate(fit ? "@IPMHost.CtrlPanel.View.Loupe.Title"
                                                                        : "@IPMHost.CtrlPanel.View.Navigator.Title"));
        break;
    }
    case Preview::kNotifyRightDown:
        if (!navigator_ || !notice.imagePoint || !notice.onImage || !navigator_->IsLoupeMode()) break;
        // A right click on an already pinned loupe releases it and does nothing else; the clicked
        // point is not used.
        if (navigator_->IsPinned()) {
            navigator_->SetFollow(true);
            break;
        }
        if (navigator_->IsPinnedByClick()) {
            if (controlPanel_) controlPanel_->ApplyTool();
        } else {
            navigator_->PinByClick();
        }
        // The loupe is moved to the clicked point first and following is switched off afterwards,
        // so it stays on that point.
        navigator_->FollowPoint(preview_, *notice.imagePoint);
        navigator_->SetFollow(false);
        break;
    default: break;
    }
}

void IPMHostDialog::OnNavigatorNotification(wxCommandEvent& event) {
    switch (event.GetInt()) {
    case Preview::kNotifyCustomDown:
    case Preview::kNotifyCustomDrag:
    case Preview::kNotifyCustomUp:
        event.SetId(kIdPreview);
        OnControlEvent(event);
        break;
    default: break;
    }
}

void IPMHostDialog::OnToolChosen(wxCommandEvent& event) {
    // A negative value is not treated as a choice of tool and leaves the add-point button armed.
    if (event.GetInt() >= 0) DisarmAddPoint(false, false, false);
}

void IPMHostDialog::OnSelectAllControlPoints(wxCommandEvent&) { SelectAllControlPoints(); }

void IPMHostDialog::OnDuplicateControlPoints(wxCommandEvent&) {
    DuplicateSelectedControlPoints(currentFilter_);
    // The selection changed after the last copy was made, so one more repaint is needed. The
    // layout is done once for all copies, since DuplicateControlPoint leaves it to its callers.
    Invalidate(true);
    RelayoutSidePanel();
}

void IPMHostDialog::OnAddControlPointCommand(wxCommandEvent&) { ArmAddSelectionPoint(); }
