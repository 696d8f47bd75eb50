// A preview the tools can work in without a window: a view of an 800 x 600 image in a
// 400 x 300 client, overlay objects that are squares recording the calls they get, a record
// of everything the tools ask of the preview, and the tool helper driven in it.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "preview/PreviewTool.h"
#include "preview/PreviewToolHelper.h"
#include "preview/PreviewTools.h"

// Failures name rectangles and points by their numbers.
inline void PrintTo(const wxRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
inline void PrintTo(const wxPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace tlv::test {

// An overlay object: a square of `size` pane pixels around its pane position, hit inside;
// a drag moves it to the pointer.
class ToolTestObject : public PreviewChildObject {
public:
    ToolTestObject(wxPoint at, int size = 10) : at_(at), size_(size) {}
    void Draw(wxDC&, const wxRect&, const PreviewViewInfo&, bool, bool, bool) override {}
    bool HitTest(wxPoint p, const PreviewViewInfo&, bool) override { return Square().Contains(p); }
    void OnLeftDown(wxPoint p, const PreviewViewInfo& v, wxWindow*, bool) override { Heard("down", p, v); }
    void OnRightDown(wxPoint p, const PreviewViewInfo& v, wxWindow*, bool) override { Heard("right", p, v); }
    void OnLeftUp(wxPoint p, const PreviewViewInfo& v, wxWindow*, bool) override { Heard("up", p, v); }
    void OnMouseEnter(wxPoint p, const PreviewViewInfo& v, wxWindow*, bool) override { Heard("enter", p, v); }
    void OnMouseLeave(wxPoint p, const PreviewViewInfo& v, wxWindow*) override { Heard("leave", p, v); }
    void OnMouseMove(wxPoint p, const PreviewViewInfo& v, wxWindow*, bool) override { Heard("move", p, v); }
    void OnDrag(wxPoint p, const PreviewViewInfo& v, wxWindow*) override {
        Heard("drag", p, v);
        at_ = p;  // it follows the pointer, as control points do
    }
    bool IsInView(const PreviewViewInfo&) override { return true; }
    wxRect GetRect() override { return Square(); }
    wxPoint GetPosition() override { return at_; }
    void SetPosition(wxPoint p) override { at_ = p; }
    PreviewChildObject* Clone() override { return new ToolTestObject(at_, size_); }

    // The calls heard, by name ("down", "drag", ...), and where the last one was.
    std::vector<std::string> calls;
    wxPoint last;
    int lastModifiers = 0;
    std::string Calls() const {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
        return out;
    }

private:
    wxRect Square() const { return wxRect(at_.x - size_ / 2, at_.y - size_ / 2, size_, size_); }
    void Heard(const char* call, wxPoint p, const PreviewViewInfo& v) {
        calls.emplace_back(call);
        last = p;
        lastModifiers = v.modifiers;
    }

    wxPoint at_;
    int size_;
};

struct ToolNotice {
    int code;
    long extra;
    wxRect rect;    // code 3
    wxPoint point;  // codes 4-6, 8, 9
    wxString text;
};

class ToolTestHost : public PreviewToolHost {
public:
    ToolTestHost() {
        view.imageRect = wxRect(0, 0, 800, 600);
        view.visibleRect = wxRect(0, 0, 400, 300);
        view.available = client;
        view.pane1 = wxRect(0, 0, 400, 300);
    }
    // Zoom num:den with the view's top-left at image point `origin`, pane 1 filling the client.
    void Zoom(int num, int den, wxPoint origin = wxPoint(0, 0)) {
        view.zoom = {num, den};
        view.visibleRect = wxRect(origin, wxSize(400 * den / num, 300 * den / num));
    }
    ToolTestObject* AddObject(wxPoint pane, int size = 10) {
        objects.push_back(std::make_unique<ToolTestObject>(pane, size));
        return objects.back().get();
    }

    const PreviewViewState& View() const override { return view; }
    int HitArea(wxPoint p) const override { return view.HitArea(p, client); }
    int HitTestTools(wxPoint p, PreviewChildObject** child) override {
        *child = nullptr;
        const wxPoint pane = p - view.Pane(view.PaneAt(p)).GetTopLeft();
        for (const auto& o : objects)
            if (o->HitTest(pane, view.MouseInfo(0), false)) *child = o.get();
        return *child ? PreviewTools::kHitObject : HitArea(p);
    }
    wxWindow* ObjectWindow() override { return nullptr; }
    void HoldMouse(bool hold) override { holding = hold; }
    void SetCursorIndex(int index) override { cursor = index; }
    void HoverToggle(int hit) override { toggleHovered = hit == PreviewTools::kHitToggle; }
    void Notify(int code, long extra, void* data, const wxString& text) override {
        ToolNotice n{code, extra, {}, {}, text};
        if (code == PreviewTools::kNotifyRectSelect) n.rect = *static_cast<wxRect*>(data);
        if (code == PreviewTools::kNotifyDuplicate && onDuplicate) onDuplicate(static_cast<PreviewChildObject**>(data));
        if ((code >= 4 && code <= 6) || code == 8 || code == 9) n.point = *static_cast<wxPoint*>(data);
        notices.push_back(n);
    }
    void FollowImagePoint(wxPoint image) override { followed.push_back(image); }
    void CentreOn(double x, double y) override { centres.emplace_back(x, y); }
    void ZoomStep(bool in, double x, double y) override {
        zoomSteps.push_back({in, wxRealPoint(x, y)});
    }
    void ToggleSideBySideOrientation() override { ++toggles; }
    void UpdateVisibleTiles() override { ++tileUpdates; }
    void RepaintAll() override { ++repaintsAll; }
    void Repaint(const wxRect& r) override { repaints.push_back(r); }

    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const ToolNotice& n : notices) out.push_back(n.code);
        return out;
    }

    wxSize client{400, 300};
    PreviewViewState view;
    std::vector<std::unique_ptr<ToolTestObject>> objects;
    std::function<void(PreviewChildObject**)> onDuplicate;
    bool holding = false;
    int cursor = -2;
    bool toggleHovered = false;
    std::vector<ToolNotice> notices;
    std::vector<wxPoint> followed;
    std::vector<wxRealPoint> centres;
    struct Step {
        bool in;
        wxRealPoint at;
    };
    std::vector<Step> zoomSteps;
    int toggles = 0, tileUpdates = 0, repaintsAll = 0;
    std::vector<wxRect> repaints;
};

// The tool helper selecting `tool` in that host, driven with the mouse as the window drives it.
struct ToolTestRig {
    explicit ToolTestRig(int tool) { tools.SetTool(tool); }
    void Move(wxPoint p, int mods = 0) {
        tools.Track(p);
        tools.Motion(p, mods);
    }
    void Down(wxPoint p, int mods = 0) {
        tools.Track(p);
        tools.LeftDown(p, mods);
    }
    void Up(wxPoint p, int mods = 0) {
        tools.Track(p);
        tools.LeftUp(p, mods);
    }
    // Hover at `from`, press there, move through the points, release at the last.
    void Drag(wxPoint from, std::initializer_list<wxPoint> through, int mods = 0) {
        Move(from, mods);
        Down(from, mods);
        for (wxPoint p : through) Move(p, mods);
        Up(*(through.end() - 1), mods);
    }
    void Click(wxPoint at, int mods = 0) {
        Move(at, mods);
        Down(at, mods);
        Up(at, mods);
    }

    ToolTestHost host;
    PreviewToolHelper tools{host};
};

}  // namespace tlv::test
