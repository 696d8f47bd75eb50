/*
 * Keeps the overlay objects in lists and reports what happens to them to registered listeners. An
 * object's notify methods pass to its list, which wraps the change in an event and hands it to
 * Send, where the listeners are called one after another before control returns. The two coupling
 * listeners close the circle: they react to such events by deselecting objects or setting their
 * values, which can send further events. A list deletes the objects it still holds, but only
 * points to its listeners.
 */
#include "preview/PreviewChildObject.h"

#include <algorithm>

#include <wx/image.h>

wxIMPLEMENT_DYNAMIC_CLASS(PreviewChildEvent, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(PreviewChildEventUpdate, PreviewChildEvent);
wxIMPLEMENT_DYNAMIC_CLASS(PreviewChildEventUpdateVal, PreviewChildEvent);
wxIMPLEMENT_ABSTRACT_CLASS(PreviewChildObject, wxObject);

// ---- PreviewChildObject ----

PreviewChildObject::~PreviewChildObject() {
    // The derived part is already gone here, so a listener told of kRemoved may use the pointer to
    // recognise the object but must not call its virtual methods.
    if (list_) list_->RemoveChild(this);
}

// Does nothing, so PreviewChildValueListener can offer a value to kinds of object that have none.
void PreviewChildObject::SetValue(const wxString&, double) {}

void PreviewChildObject::AttachToList() {
    if (list_) list_->AddChild(this);
}

// Sends an event even if the state stays the same. The zero rectangle tells listeners that no
// click lies behind it; SetSelectedAt is the variant that carries one.
void PreviewChildObject::Select(bool selected) {
    selected_ = selected;
    if (list_) list_->NotifySelection(this, wxRect(0, 0, 0, 0), selected);
}

void PreviewChildObject::SetSelectedAt(const wxRect& rect, bool selected) {
    selected_ = selected;
    if (list_) list_->NotifySelection(this, rect, selected);
}

void PreviewChildObject::NotifyChanged(const wxRect& rect, bool update, bool final, int flags) {
    if (list_) list_->NotifyChanged(this, rect, update, final, flags);
}

void PreviewChildObject::NotifyValue(const wxString& name, double value, int flags) {
    if (list_) list_->NotifyValueChanged(this, name, value, flags);
}

void PreviewChildObject::NotifyState(const wxRect& rect, bool first, bool second) {
    if (list_) list_->NotifyState(this, rect, first, second);
}

// ---- PreviewChildObjectList ----

PreviewChildObjectList::~PreviewChildObjectList() {
    DeleteAll();
    listeners_.clear();
}

// Blocks until the mutex is free, so the answer is true whenever it returns. Each call needs its
// own Unlock, also when the same thread locks twice.
bool PreviewChildObjectList::Lock() {
    mutex_.lock();
    return true;
}

void PreviewChildObjectList::Unlock() { mutex_.unlock(); }

bool PreviewChildObjectList::Contains(const PreviewChildObject* child) const {
    return std::find(children_.begin(), children_.end(), child) != children_.end();
}

// A listener removed during the round is still called from the copy, so it has to stay alive until
// the round ends.
void PreviewChildObjectList::Send(const PreviewChildEvent& event, PreviewChildObject* child, const wxRect& rect) {
    // A copy: a listener may add or remove listeners while it is told.
    const std::vector<PreviewUpdateListener*> listeners = listeners_;
    for (PreviewUpdateListener* l : listeners) l->OnUpdate(this, event, child, rect);
}

void PreviewChildObjectList::AddChild(PreviewChildObject* child) {
    if (!child) return;
    {
        std::lock_guard lock(mutex_);
        children_.push_back(child);
        // An object that already names a list keeps it, and its later notifications go to that
        // list.
        if (!child->GetList()) child->SetList(this);
    }
    // Sent after the lock is released, so this call does not hold the mutex while listeners work.
    Send(PreviewChildEvent(PreviewChildEvent::kAdded, 0), child, wxRect(0, 0, 0, 0));
}

// Takes the object out without deleting it, so the caller has to. The object keeps its list
// pointer; its destructor comes here once more and returns quietly because nothing is found.
void PreviewChildObjectList::RemoveChild(PreviewChildObject* child) {
    if (!child) return;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find(children_.begin(), children_.end(), child);
        if (it == children_.end()) return;
        children_.erase(it);
    }
    Send(PreviewChildEvent(PreviewChildEvent::kRemoved, 0), child, wxRect(0, 0, 0, 0));
}

void PreviewChildObjectList::NotifyChanged(PreviewChildObject* child, const wxRect& rect, bool update, bool final,
                                           int flags) {
    // A final event has no field for update, so that argument counts only for interim changes.
    if (final)
        Send(PreviewChildEvent(PreviewChildEvent::kFinal, flags), child, rect);
    else
        Send(PreviewChildEventUpdate(update, flags), child, rect);
}

void PreviewChildObjectList::NotifyValueChanged(PreviewChildObject* child, const wxString& name, double value,
                                                int flags) {
    Send(PreviewChildEventUpdateVal(name, value, flags), child, wxRect(0, 0, 0, 0));
}

void PreviewChildObjectList::NotifySelection(PreviewChildObject* child, const wxRect& rect, bool selected) {
    // An object outside the list changes its own selected state without any listener hearing of
    // it.
    if (!Contains(child)) return;
    Send(PreviewChildEvent(selected ? PreviewChildEvent::kSelected : PreviewChildEvent::kDeselected, 0), child, rect);
}

void PreviewChildObjectList::NotifyState(PreviewChildObject* child, const wxRect& rect, bool first, bool second) {
    if (!Contains(child)) return;
    // second wins over first: true and true give kState3, true and false give kState1 with flags
    // 4, which GetFlag(2) reads as set, and false twice gives kState2.
    if (second)
        Send(PreviewChildEvent(PreviewChildEvent::kState3, 0), child, rect);
    else if (first)
        Send(PreviewChildEvent(PreviewChildEvent::kState1, 4), child, rect);
    else
        Send(PreviewChildEvent(PreviewChildEvent::kState2, 0), child, rect);
}

void PreviewChildObjectList::AddListener(PreviewUpdateListener* listener) {
    if (listener) listeners_.push_back(listener);
}

void PreviewChildObjectList::RemoveListener(PreviewUpdateListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

void PreviewChildObjectList::DeselectAll() {
    // The copy keeps the walk valid when entries are added or removed, but a listener must not
    // delete an object that is still to come.
    const std::list<PreviewChildObject*> children = children_;  // deselecting may notify listeners that edit
    for (PreviewChildObject* c : children) c->Deselect();
}

void PreviewChildObjectList::DeleteAll() {
    // Each deleted object calls RemoveChild, which locks again on this thread; that works only
    // because the mutex is recursive.
    std::lock_guard lock(mutex_);
    std::list<PreviewChildObject*> children;
    children.swap(children_);  // emptied first: the objects' own removal finds nothing to announce
    for (PreviewChildObject* c : children) delete c;
}

// Sets the flags without an event, so repainting is left to the caller.
void PreviewChildObjectList::SetAllVisible(bool visible) {
    for (PreviewChildObject* c : children_) c->SetVisible(visible);
}

// ---- Coupling listeners ----

PreviewChildListenerBase::PreviewChildListenerBase(PreviewChildObjectList** lists, int count) {
    for (int i = 0; lists && i < count; ++i)
        if (lists[i]) {
            lists_.push_back(lists[i]);
            lists[i]->AddListener(this);
        }
}

PreviewChildListenerBase::~PreviewChildListenerBase() {
    // The lists are used here, so they must outlive this listener.
    for (PreviewChildObjectList* l : lists_) l->RemoveListener(this);
}

void PreviewChildSelectListener::OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event,
                                          PreviewChildObject* child, const wxRect& rect) {
    // Deselect sends kDeselected, which stops at this test, so the loop below does not set itself
    // off again.
    if (event.GetCode() != PreviewChildEvent::kSelected || event.GetFlag(1) || rect == wxRect(0, 0, 0, 0)) return;
    for (PreviewChildObjectList* l : lists_) {
        PreviewChildIterator it, end;
        l->Begin(it);
        l->End(end);
        // Advance before deselecting: a listener told of the deselection may edit the list.
        while (it != end) {
            PreviewChildObject* c = *it;
            ++it;
            if (c != child) c->Deselect();
        }
    }
}

void PreviewChildValueListener::OnUpdate(PreviewChildObjectList*, const PreviewChildEvent& event,
                                         PreviewChildObject* child, const wxRect&) {
    if (event.GetCode() != PreviewChildEvent::kValue) return;
    // The cast relies on each kValue event being a PreviewChildEventUpdateVal, as
    // NotifyValueChanged builds it.
    const auto& value = static_cast<const PreviewChildEventUpdateVal&>(event);
    for (PreviewChildObjectList* l : lists_) {
        PreviewChildIterator it, end;
        l->Begin(it);
        l->End(end);
        // A SetValue that announces its value unconditionally would come back here, and two
        // selected objects would pass it to each other without end.
        for (; it != end; ++it)
            if (*it != child && (*it)->IsSelected()) (*it)->SetValue(value.GetName(), value.GetValue());
    }
}

wxCursor CreateCursorFromImage(const char* const* xpm, int hotSpotX, int hotSpotY) {
    wxImage image(xpm);
    // The hot spot has to be set before the wxCursor is made, since its constructor reads it from
    // the image's options.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotSpotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotSpotY);
    return wxCursor(image);
}
