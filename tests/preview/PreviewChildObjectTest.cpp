// The overlay object list: membership and its events, selection coupling across lists, value
// propagation, silent deletion, iteration, and locking again from inside a notification.
#include <gtest/gtest.h>

#include <map>

#include "preview/PreviewChildObject.h"

namespace {

// An object with inert drawing and mouse handlers that remembers the values set on it.
// AttachToList runs in this constructor's body, after the base and the map are built, so a
// listener told of the new object already meets a complete TestChild. The tests make objects with
// new because DeleteAll deletes them.
class TestChild : public PreviewChildObject {
public:
    explicit TestChild(PreviewChildObjectList* list) : PreviewChildObject(list, wxRect(1, 2, 3, 4), wxFont()) {
        AttachToList();
    }
    void Draw(wxDC&, const wxRect&, const PreviewViewInfo&, bool, bool, bool) override {}
    bool HitTest(wxPoint, const PreviewViewInfo&, bool) override { return false; }
    void OnLeftDown(wxPoint, const PreviewViewInfo&, wxWindow*, bool) override {}
    void OnRightDown(wxPoint, const PreviewViewInfo&, wxWindow*, bool) override {}
    void OnLeftUp(wxPoint, const PreviewViewInfo&, wxWindow*, bool) override {}
    void OnMouseEnter(wxPoint, const PreviewViewInfo&, wxWindow*, bool) override {}
    void OnMouseLeave(wxPoint, const PreviewViewInfo&, wxWindow*) override {}
    void OnMouseMove(wxPoint, const PreviewViewInfo&, wxWindow*, bool) override {}
    void OnDrag(wxPoint, const PreviewViewInfo&, wxWindow*) override {}
    bool IsInView(const PreviewViewInfo&) override { return true; }
    wxRect GetRect() override { return GetBounds(); }
    wxPoint GetPosition() override { return {}; }
    void SetPosition(wxPoint) override {}
    PreviewChildObject* Clone() override { return nullptr; }
    void SetValue(const wxString& name, double value) override { values[name] = value; }

    std::map<wxString, double> values;
};

// The event arrives by reference, so its code is copied out here. The child pointer is later
// compared but never followed, so it may outlive its object.
struct Heard {
    PreviewChildObjectList* list;
    int code;
    PreviewChildObject* child;
    wxRect rect;
};

class Recorder : public PreviewUpdateListener {
public:
    void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                  const wxRect& rect) override {
        heard.push_back({list, event.GetCode(), child, rect});
        // The event is recorded before the hook runs, so events set off from inside the hook come
        // later in the record.
        if (onUpdate) onUpdate(list);
    }
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const Heard& h : heard) out.push_back(h.code);
        return out;
    }
    std::vector<Heard> heard;
    std::function<void(PreviewChildObjectList*)> onUpdate;
};

}  // namespace

// Code 3 means added and 4 removed. Taking an object out does not cut its tie to the list, so
// codes 1 and 7 still get through afterwards, while Select sends nothing.
TEST(OverlayList, MembershipEvents) {
    PreviewChildObjectList list(7, "points");
    Recorder rec;
    list.AddListener(&rec);
    EXPECT_EQ(list.GetId(), 7);
    EXPECT_EQ(list.GetName(), "points");

    auto* a = new TestChild(&list);
    EXPECT_EQ(rec.Codes(), (std::vector<int>{3}));
    EXPECT_EQ(list.GetCount(), 1);

    list.RemoveChild(a);  // unlisted but alive; its list still carries its notifications
    list.RemoveChild(a);  // not in the list: nothing
    EXPECT_EQ(rec.Codes(), (std::vector<int>{3, 4}));
    a->Select(true);      // selection of an unlisted object: nothing
    a->NotifyChanged(wxRect(5, 5, 5, 5), true, false, 0);  // sent regardless
    a->NotifyValue("opacity", 0.5, 0);
    EXPECT_EQ(rec.Codes(), (std::vector<int>{3, 4, 1, 7}));
    delete a;  // already out: no second removal
    EXPECT_EQ(rec.Codes(), (std::vector<int>{3, 4, 1, 7}));

    // DeleteAll deletes silently.
    rec.heard.clear();
    new TestChild(&list);
    new TestChild(&list);
    list.DeleteAll();
    EXPECT_EQ(rec.Codes(), (std::vector<int>{3, 3}));
    EXPECT_TRUE(list.IsEmpty());
}

// The flags pick the code: NotifyChanged with false and true sends 2, and NotifyState sends 8 for
// true and false, 9 for false twice and 10 for true twice. SetSelectedAt sends 5 with the
// rectangle it was given, and Deselect sends 6.
TEST(OverlayList, ChangeAndStateCodes) {
    PreviewChildObjectList list(0, "");
    Recorder rec;
    list.AddListener(&rec);
    auto* a = new TestChild(&list);
    rec.heard.clear();
    a->NotifyChanged(wxRect(1, 1, 1, 1), false, true, 0);
    a->NotifyState(wxRect(), true, false);
    a->NotifyState(wxRect(), false, false);
    a->NotifyState(wxRect(), true, true);
    a->SetSelectedAt(wxRect(1, 2, 3, 4), true);
    a->Deselect();
    EXPECT_EQ(rec.Codes(), (std::vector<int>{2, 8, 9, 10, 5, 6}));
    EXPECT_EQ(rec.heard[0].rect, wxRect(1, 1, 1, 1));
    EXPECT_EQ(rec.heard[4].rect, wxRect(1, 2, 3, 4));

    // Events clone to their own class.
    PreviewChildEventUpdateVal v("size", 2.5, 0);
    std::unique_ptr<PreviewChildEvent> copy(v.Clone());
    auto* val = dynamic_cast<PreviewChildEventUpdateVal*>(copy.get());
    ASSERT_NE(val, nullptr);
    EXPECT_EQ(val->GetName(), "size");
    EXPECT_EQ(val->GetValue(), 2.5);
    // The second argument is a set of bits and GetFlag takes the index of one: 4 is 1 << 2, so
    // flag 2 is set and flag 1 is not.
    PreviewChildEvent state(8, 4);
    EXPECT_TRUE(state.GetFlag(2));
    EXPECT_FALSE(state.GetFlag(1));
}

TEST(OverlayList, AnObjectWithAnotherListKeepsIt) {
    PreviewChildObjectList own(1, "own"), other(2, "other");
    Recorder ownRec, otherRec;
    own.AddListener(&ownRec);
    other.AddListener(&otherRec);
    auto* a = new TestChild(&own);
    // Being listed and belonging are separate: the second list counts the object too, but GetList
    // and the object's notifications stay with the first.
    other.AddChild(a);
    EXPECT_EQ(a->GetList(), &own);
    EXPECT_EQ(other.GetCount(), 1);
    ownRec.heard.clear();
    otherRec.heard.clear();
    a->NotifyChanged(wxRect(), true, false, 0);
    EXPECT_EQ(ownRec.Codes(), (std::vector<int>{1}));
    EXPECT_TRUE(otherRec.heard.empty());
    other.RemoveChild(a);
}

TEST(OverlayList, ClickSelectionDeselectsAcrossCoupledLists) {
    PreviewChildObjectList l1(1, "a"), l2(2, "b");
    // The null entry counts among the three and is passed over; the list behind it must still be
    // reached, which c checks.
    PreviewChildObjectList* lists[] = {&l1, nullptr, &l2};
    PreviewChildSelectListener select(lists, 3);
    Recorder rec;
    l1.AddListener(&rec);
    l2.AddListener(&rec);
    auto* a = new TestChild(&l1);
    auto* b = new TestChild(&l1);
    auto* c = new TestChild(&l2);
    b->Select(true);
    c->Select(true);
    a->Select(true);  // from code: nobody else changes
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    rec.heard.clear();
    a->SetSelectedAt(a->GetRect(), true);  // a click
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    // One code 6 for each other object, in list order (the coupling listener was registered
    // first, so it acts before the recorder hears the click's code 5).
    ASSERT_EQ(rec.Codes(), (std::vector<int>{6, 6, 5}));
    EXPECT_EQ(rec.heard[0].child, b);
    EXPECT_EQ(rec.heard[1].child, c);
    EXPECT_EQ(rec.heard[2].child, a);
}

// A value goes to the selected objects of the coupled lists, except the one that sent it. The
// three objects cover this: one is selected in the other list, one is unselected in the sender's
// own list, and the sender is itself selected.
TEST(OverlayList, ValuesGoToTheOtherSelectedObjects) {
    PreviewChildObjectList l1(1, "a"), l2(2, "b");
    PreviewChildObjectList* lists[] = {&l1, &l2};
    PreviewChildValueListener values(lists, 2);
    auto* sender = new TestChild(&l1);
    auto* selected = new TestChild(&l2);
    auto* unselected = new TestChild(&l1);
    sender->Select(true);
    selected->Select(true);
    sender->NotifyValue("opacity", 0.25, 0);
    EXPECT_EQ(selected->values["opacity"], 0.25);
    EXPECT_TRUE(unselected->values.empty());
    EXPECT_TRUE(sender->values.empty());
}

TEST(OverlayList, IterationAndEmptyList) {
    PreviewChildObjectList list(0, "");
    PreviewChildIterator b, e;
    list.Begin(b);
    list.End(e);
    EXPECT_TRUE(b == e);
    EXPECT_EQ(*b, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());

    auto* x = new TestChild(&list);
    auto* y = new TestChild(&list);
    std::vector<PreviewChildObject*> seen;
    // The end position e was taken while the list was empty and still ends the walk, so it does
    // not depend on the contents.
    list.Begin(b);
    for (; b != e; ++b) seen.push_back(*b);
    EXPECT_EQ(seen, (std::vector<PreviewChildObject*>{x, y}));
    list.Begin(b);
    // Post-increment here returns the position already moved to, unlike that of the standard
    // iterators: starting from x, both results stand on y.
    PreviewChildIterator advanced = b++;
    EXPECT_EQ(*advanced, y);
    EXPECT_EQ(*b, y);
}

TEST(OverlayList, ListenerMayLockTheListWhileItIsLocked) {
    // The paint holds the list while it draws; an object asking for a repaint reaches a
    // listener that walks the same list. That must not deadlock.
    PreviewChildObjectList list(0, "");
    auto* a = new TestChild(&list);
    Recorder rec;
    int walked = 0;
    // This hook runs inside the caller's LockList on the same thread, so the lock has to be one
    // that its holder can take again. The single object is walked once.
    rec.onUpdate = [&](PreviewChildObjectList* l) {
        ASSERT_TRUE(l->LockList());
        PreviewChildIterator it, end;
        l->Begin(it);
        l->End(end);
        for (; it != end; ++it) ++walked;
        l->UnlockList();
    };
    list.AddListener(&rec);
    ASSERT_TRUE(list.LockList());
    a->NotifyChanged(wxRect(), false, false, 0);
    list.UnlockList();
    EXPECT_EQ(walked, 1);
    // And one that adds an object while told of another (events go out after unlocking).
    bool added = false;
    rec.onUpdate = [&](PreviewChildObjectList* l) {
        if (!added) {
            // Set before the new object is made, because that object's own code 3 enters this hook
            // again and would otherwise add objects without end. The final count of 3 is the first
            // object, the one added below and the one added here.
            added = true;
            new TestChild(l);
        }
    };
    new TestChild(&list);
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveListener(&rec);
}

TEST(OverlayList, ViewInfoMapsImageToDrawing) {
    PreviewViewInfo v;
    v.visibleRect = wxRect(100, 50, 200, 200);
    v.offset = wxPoint(10, 20);
    v.num = 1;
    v.den = 4;
    // The visible corner is taken off, the rest scaled and then moved by the offset: (107 - 100) *
    // 1 / 4 is 1 once the fraction is dropped, and 10 more gives 11. DrawingToImage takes a
    // length, so neither corner nor offset enters: 3 * 4 / 1 = 12.
    EXPECT_EQ(v.ImageToDrawing({107, 50}), wxPoint(11, 20));
    EXPECT_EQ(v.DrawingToImage(3), 12);
    v.num = 3;
    v.den = 1;
    EXPECT_EQ(v.ImageToDrawing({102, 51}), wxPoint(16, 23));
}
