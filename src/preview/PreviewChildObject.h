// Overlay objects drawn over a preview image (control points, the navigator's rectangle,
// the split-view separator), the list that holds them and announces every change to its
// listeners, and the view description the preview hands to them.
//
// Everything here runs on the GUI thread. The list's lock is recursive: the preview holds it
// while it draws the objects, and a listener notified from inside (a drawing object asking
// for a repaint, a listener that walks the list) may take it again.
#pragma once

#include <list>
#include <mutex>
#include <vector>

#include <wx/cursor.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

class PreviewChildObject;
class PreviewChildObjectList;
class wxDC;
class wxWindow;

// How the preview shows the image, for the overlay objects' drawing and hit tests.
struct PreviewViewInfo {
    enum Modifier : int { kAlt = 1, kShift = 2, kControl = 4, kSpace = 8 };

    wxRect imageRect;    // image coordinates
    wxRect visibleRect;  // the part shown, image coordinates
    wxPoint offset;      // drawing coordinates of the visible rect's top-left
    int num = 1;
    int den = 1;
    double factor = 1.0;  // display factor of the free zoom
    int modifiers = 0;

    // Drawing point of an image point (division truncating toward zero, then the zoom).
    wxPoint ImageToDrawing(wxPoint p) const {
        return wxPoint((p.x - visibleRect.x) / den * num + offset.x, (p.y - visibleRect.y) / den * num + offset.y);
    }
    // Image distance of a drawing distance.
    int DrawingToImage(int d) const { return d * den / num; }
};

class PreviewChildEvent : public wxObject {
    wxDECLARE_DYNAMIC_CLASS(PreviewChildEvent);

public:
    enum Code : int {
        kChanged = 1,
        kFinal = 2,
        kAdded = 3,
        kRemoved = 4,
        kSelected = 5,
        kDeselected = 6,
        kValue = 7,
        kState1 = 8,
        kState2 = 9,
        kState3 = 10,
    };

    PreviewChildEvent() = default;
    PreviewChildEvent(int code, int flags) : flags_(flags), code_(code) {}
    virtual PreviewChildEvent* Clone() const { return new PreviewChildEvent(*this); }

    int GetCode() const { return code_; }
    int GetFlags() const { return flags_; }
    bool GetFlag(int bit) const { return (flags_ >> bit) & 1; }

private:
    int flags_ = 0;
    int code_ = 0;
};

// Code 1: an interim change; update flag 1 = the geometry changed, 0 = only repaint.
class PreviewChildEventUpdate : public PreviewChildEvent {
    wxDECLARE_DYNAMIC_CLASS(PreviewChildEventUpdate);

public:
    PreviewChildEventUpdate() : PreviewChildEvent(kChanged, 0) {}
    PreviewChildEventUpdate(bool update, int flags) : PreviewChildEvent(kChanged, flags), update_(update) {}
    PreviewChildEvent* Clone() const override { return new PreviewChildEventUpdate(*this); }
    bool GetUpdate() const { return update_; }

private:
    bool update_ = false;
};

// Code 7: a slider value of the object changed.
class PreviewChildEventUpdateVal : public PreviewChildEvent {
    wxDECLARE_DYNAMIC_CLASS(PreviewChildEventUpdateVal);

public:
    PreviewChildEventUpdateVal() : PreviewChildEvent(kValue, 0) {}
    PreviewChildEventUpdateVal(const wxString& name, double value, int flags)
        : PreviewChildEvent(kValue, flags), value_(value), name_(name) {}
    PreviewChildEvent* Clone() const override { return new PreviewChildEventUpdateVal(*this); }
    double GetValue() const { return value_; }
    const wxString& GetName() const { return name_; }

private:
    double value_ = 0;
    wxString name_;
};

class PreviewUpdateListener {
public:
    virtual ~PreviewUpdateListener() = default;
    // The event is only valid during the call; Clone it to keep it.
    virtual void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                          const wxRect& rect) = 0;
};

class PreviewChildObject : public wxObject {
    wxDECLARE_ABSTRACT_CLASS(PreviewChildObject);

public:
    PreviewChildObject() = default;
    // Does not join the list: each kind ends its construction with AttachToList.
    PreviewChildObject(PreviewChildObjectList* list, const wxRect& rect, const wxFont& font)
        : rect_(rect), list_(list), font_(font) {}
    ~PreviewChildObject() override;
    PreviewChildObject(const PreviewChildObject&) = delete;
    PreviewChildObject& operator=(const PreviewChildObject&) = delete;

    virtual void Draw(wxDC& dc, const wxRect& area, const PreviewViewInfo& view, bool selectedChild,
                      bool hoveredChild, bool drawAll) = 0;
    virtual bool HitTest(wxPoint p, const PreviewViewInfo& view, bool selectedChild) = 0;
    virtual void OnLeftDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) = 0;
    virtual void OnRightDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) = 0;
    virtual void OnLeftUp(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) = 0;
    virtual void OnMouseEnter(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) = 0;
    virtual void OnMouseLeave(wxPoint p, const PreviewViewInfo& view, wxWindow* window) = 0;
    virtual void OnMouseMove(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool selectedChild) = 0;
    virtual void OnDrag(wxPoint p, const PreviewViewInfo& view, wxWindow* window) = 0;
    virtual bool IsInView(const PreviewViewInfo& view) = 0;
    virtual wxRect GetRect() = 0;
    virtual wxPoint GetPosition() = 0;
    virtual void SetPosition(wxPoint p) = 0;
    virtual PreviewChildObject* Clone() = 0;
    virtual void SetValue(const wxString& name, double value);
    // Drawing coordinates that Draw may touch for this view; empty when the object cannot
    // tell (the preview then repaints the whole image area on its changes).
    virtual wxRect GetDrawnRect(const PreviewViewInfo&) { return wxRect(); }

    void AttachToList();
    void SetList(PreviewChildObjectList* list) { list_ = list; }
    PreviewChildObjectList* GetList() const { return list_; }
    const wxFont& GetFont() const { return font_; }
    const wxRect& GetBounds() const { return rect_; }
    void SetBounds(const wxRect& r) { rect_ = r; }

    bool IsSelected() const { return selected_; }
    void Select(bool selected = true);
    void Deselect() { Select(false); }
    void SetSelectedAt(const wxRect& rect, bool selected);
    void SetVisible(bool visible) { visible_ = visible; }
    void Hide() { SetVisible(false); }
    bool IsVisible() const { return visible_; }
    void SetHideUnselected(bool hide) { hideUnselected_ = hide; }
    bool GetHideUnselected() const { return hideUnselected_; }

    void NotifyChanged(const wxRect& rect, bool update, bool final, int flags);
    void NotifyValue(const wxString& name, double value, int flags);
    void NotifyState(const wxRect& rect, bool first, bool second);

private:
    wxRect rect_;
    PreviewChildObjectList* list_ = nullptr;
    wxFont font_;
    bool selected_ = false;
    bool visible_ = true;
    bool hideUnselected_ = false;
};

class PreviewChildIterator {
public:
    PreviewChildIterator() = default;
    explicit PreviewChildIterator(std::list<PreviewChildObject*>::iterator node, std::list<PreviewChildObject*>* owner)
        : node_(node), owner_(owner) {}
    PreviewChildObject* operator*() const { return owner_ && node_ != owner_->end() ? *node_ : nullptr; }
    PreviewChildIterator& operator++() {
        if (owner_ && node_ != owner_->end()) ++node_;
        return *this;
    }
    PreviewChildIterator operator++(int) { return ++*this; }  // advances, answers the advanced one
    bool operator==(const PreviewChildIterator& o) const {
        const bool endA = !owner_ || node_ == owner_->end(), endB = !o.owner_ || o.node_ == o.owner_->end();
        if (endA || endB) return endA == endB;
        return node_ == o.node_;
    }
    bool operator!=(const PreviewChildIterator& o) const { return !(*this == o); }

private:
    std::list<PreviewChildObject*>::iterator node_{};
    std::list<PreviewChildObject*>* owner_ = nullptr;
};

class PreviewChildObjectList {
public:
    PreviewChildObjectList(int id, const wxString& name) : id_(id), name_(name) {}
    virtual ~PreviewChildObjectList();
    PreviewChildObjectList(const PreviewChildObjectList&) = delete;
    PreviewChildObjectList& operator=(const PreviewChildObjectList&) = delete;

    int GetId() const { return id_; }
    wxString GetName() const { return name_; }

    void AddChild(PreviewChildObject* child);
    void RemoveChild(PreviewChildObject* child);
    bool Contains(const PreviewChildObject* child) const;

    void NotifyChanged(PreviewChildObject* child, const wxRect& rect, bool update, bool final, int flags);
    void NotifyValueChanged(PreviewChildObject* child, const wxString& name, double value, int flags);
    void NotifySelection(PreviewChildObject* child, const wxRect& rect, bool selected);
    void NotifyState(PreviewChildObject* child, const wxRect& rect, bool first, bool second);

    void AddListener(PreviewUpdateListener* listener);
    void RemoveListener(PreviewUpdateListener* listener);

    void DeselectAll();
    void DeleteAll();  // silently: no removal events
    void SetAllVisible(bool visible);
    void HideAll() { SetAllVisible(false); }
    int GetCount() const { return static_cast<int>(children_.size()); }
    bool IsEmpty() const { return children_.empty(); }
    PreviewChildObject* GetFirst() const { return children_.empty() ? nullptr : children_.front(); }

    bool Lock();
    void Unlock();
    bool LockList() { return Lock(); }
    void UnlockList() { Unlock(); }

    void Begin(PreviewChildIterator& it) { it = PreviewChildIterator(children_.begin(), &children_); }
    void End(PreviewChildIterator& it) { it = PreviewChildIterator(children_.end(), &children_); }

private:
    void Send(const PreviewChildEvent& event, PreviewChildObject* child, const wxRect& rect);

    std::list<PreviewChildObject*> children_;
    std::vector<PreviewUpdateListener*> listeners_;
    std::recursive_mutex mutex_;
    int id_;
    wxString name_;
};

// The object and where it was when a drag began.
class PreviewChildPosition {
public:
    PreviewChildPosition(PreviewChildObject* child, wxPoint position) : child_(child), position_(position) {}
    PreviewChildObject* GetChild() const { return child_; }
    wxPoint GetPosition() const { return position_; }

private:
    PreviewChildObject* child_;
    wxPoint position_;
};

// Listeners coupling several lists; registered with every list given, removed on destruction.
class PreviewChildListenerBase : public PreviewUpdateListener {
public:
    PreviewChildListenerBase(PreviewChildObjectList** lists, int count);
    ~PreviewChildListenerBase() override;
    PreviewChildListenerBase(const PreviewChildListenerBase&) = delete;
    PreviewChildListenerBase& operator=(const PreviewChildListenerBase&) = delete;

protected:
    std::vector<PreviewChildObjectList*> lists_;
};

// A click selection (code 5 with a rectangle, flag bit 1 clear) deselects every other object.
class PreviewChildSelectListener : public PreviewChildListenerBase {
public:
    using PreviewChildListenerBase::PreviewChildListenerBase;
    void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                  const wxRect& rect) override;
};

// A slider value (code 7) is copied to every other selected object.
class PreviewChildValueListener : public PreviewChildListenerBase {
public:
    using PreviewChildListenerBase::PreviewChildListenerBase;
    void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                  const wxRect& rect) override;
};

// A cursor from XPM data with its hot spot.
wxCursor CreateCursorFromImage(const char* const* xpm, int hotSpotX, int hotSpotY);
