/*
 * Routes the mouse and modifier keys to the tool in effect and keeps mouse_, the state the tools
 * share. ChooseTool settles which tool that is. LeftDown starts a hold that LeftUp, CaptureLost or
 * the removal of the hovered object ends, and Motion is passed on as drags meanwhile. Presses are
 * ignored while a button is held, so one hold runs at a time.
 */
#include "preview/PreviewToolHelper.h"

#include "preview/PreviewTools.h"

namespace T = PreviewTools;

PreviewToolHelper::PreviewToolHelper(PreviewToolHost& host)
    : host_(host),
      hand_(MakeHandTool(host, mouse_)),
      arrow_(MakeArrowTool(host, mouse_)),
      loupe_(MakeLoupeTool(host, mouse_)),
      custom_(MakeCustomTool(host, mouse_, customName_)) {}

const PreviewTool* PreviewToolHelper::Effective() const {
    switch (effectiveTool_) {
        case T::kHand: return hand_.get();
        case T::kArrow: return arrow_.get();
        case T::kLoupe: return loupe_.get();
        case T::kCustom:
        case T::kNavigatorCustom: return custom_.get();
        default: return nullptr;
    }
}

PreviewTool* PreviewToolHelper::Effective() {
    return const_cast<PreviewTool*>(static_cast<const PreviewToolHelper*>(this)->Effective());
}

// ---- The tool ----

void PreviewToolHelper::SetTool(int tool) {
    tool_ = tool;
    UpdateToolCursor(0);
}

void PreviewToolHelper::SetCustomTool(const wxString& name) {
    customName_ = name;
    // A navigator custom tool stays one, and no tool becomes one; any other tool, such as the
    // hand, becomes the plain custom tool.
    SetTool(tool_ == T::kNone || tool_ == T::kNavigatorCustom ? T::kNavigatorCustom : T::kCustom);
}

void PreviewToolHelper::ChooseTool(int modifiers) {
    const int tool = T::EffectiveTool(tool_, host_.View().displayMode, modifiers, mouse_.held, effectiveTool_);
    if (tool == effectiveTool_) return;
    effectiveTool_ = tool;
    // The object hovered under the old tool is told of the leave before it is forgotten, so its
    // hover state does not linger.
    if (mouse_.hovered) {
        mouse_.hovered->OnMouseLeave(ClientToPane(pointer_), host_.View().MouseInfo(modifiers), host_.ObjectWindow());
        mouse_.hovered = nullptr;
    }
}

void PreviewToolHelper::UpdateToolCursor(int modifiers) {
    ChooseTool(modifiers);
    if (!mouse_.hovered && !mouse_.held) Hover(pointer_, modifiers);
}

void PreviewToolHelper::SetModifierKeys(int bits) {
    keyModifiers_ = bits;
    ChooseTool(bits);
    if (mouse_.hovered || mouse_.held) return;
    if (PreviewTool* tool = Effective()) tool->Key(pointer_, bits);
}

void PreviewToolHelper::RefreshHover() {
    Move(pointer_, 0);
    Follow(pointer_);
}

void PreviewToolHelper::Hover(wxPoint client, int modifiers) {
    if (PreviewTool* tool = Effective()) tool->Hover(client, modifiers);
}

void PreviewToolHelper::Move(wxPoint client, int modifiers) {
    PreviewTool* tool = Effective();
    if (!tool) return;
    if (mouse_.leftDrag) tool->Drag(client, modifiers);
    else tool->Hover(client, modifiers);
}

void PreviewToolHelper::Follow(wxPoint client) {
    const bool onPane = host_.HitArea(client) == T::kHitPane;
    host_.FollowImagePoint(onPane ? host_.View().PaneToImage(ClientToPane(client)) : wxPoint(-1, -1));
}

// ---- The mouse ----

void PreviewToolHelper::LeftDown(wxPoint client, int modifiers) {
    if (mouse_.held) return;
    // Must come before held is set, since it hovers only while nothing is held; the press then
    // goes to the tool these modifiers choose.
    UpdateToolCursor(modifiers);
    const PreviewViewState& view = host_.View();
    mouse_.press.point = client;
    mouse_.press.pane = view.PaneAt(client);
    mouse_.press.centre = view.Centre();
    mouse_.press.alt = modifiers & T::kAlt;
    mouse_.press.shift = modifiers & T::kShift;
    mouse_.press.hit = host_.HitArea(client);
    host_.HoldMouse(true);
    mouse_.held = mouse_.leftDrag = true;
    if (PreviewTool* tool = Effective()) tool->Press(client, modifiers);
}

bool PreviewToolHelper::LeftUp(wxPoint client, int modifiers) {
    if (!mouse_.held || !mouse_.leftDrag) return false;
    // Release runs with the flags still set, so PanePoint keeps using the pane of the press. They
    // are cleared before UpdateToolCursor, which does not hover during a hold.
    if (PreviewTool* tool = Effective()) tool->Release(client, modifiers);
    host_.HoldMouse(false);
    mouse_.held = mouse_.leftDrag = false;
    UpdateToolCursor(modifiers);
    Hover(client, modifiers);
    Follow(client);
    return true;
}

void PreviewToolHelper::RightDown(wxPoint client, int modifiers) {
    if (mouse_.held) return;
    PreviewChildObject* child = nullptr;
    // An object takes the press without a hold, so the matching RightUp answers false.
    if (host_.HitTestTools(client, &child) == T::kHitObject) {
        if (PreviewTool* tool = Effective()) tool->RightPress(client, modifiers);
        return;
    }
    host_.HoldMouse(true);
    mouse_.held = true;
    mouse_.leftDrag = false;
    wxPoint image = host_.View().PaneToImage(ClientToPane(client));
    host_.Notify(T::kNotifyRightDown, host_.HitArea(client) == T::kHitPane, &image);
}

bool PreviewToolHelper::RightUp() {
    if (!mouse_.held || mouse_.leftDrag) return false;
    host_.HoldMouse(false);
    mouse_.held = false;
    return true;
}

void PreviewToolHelper::Motion(wxPoint client, int modifiers) {
    // Skipped during a left drag, which goes on with the tool already in effect.
    if (!mouse_.leftDrag) UpdateToolCursor(modifiers);
    Move(client, modifiers);
    // The custom tool's drags are followed too: a picker shows what it picks.
    if (!mouse_.held || effectiveTool_ == T::kCustom) Follow(client);
}

void PreviewToolHelper::Leave(wxPoint client, int modifiers) {
    host_.FollowImagePoint(wxPoint(-1, -1));
    if (mouse_.hovered)
        mouse_.hovered->OnMouseLeave(ClientToPane(client), host_.View().MouseInfo(modifiers), host_.ObjectWindow());
    mouse_.hovered = nullptr;
}

// The capture is already gone, so HoldMouse is not called. The hovered object gets a button
// release to end its drag, but the tool itself gets no Release; the band is ended here instead.
void PreviewToolHelper::CaptureLost() {
    if (mouse_.hovered)
        mouse_.hovered->OnLeftUp(mouse_.press.point, host_.View().MouseInfo(0), host_.ObjectWindow(),
                                 mouse_.hovered == mouse_.active);
    host_.SetCursorIndex(T::kCursorNone);
    mouse_.held = mouse_.leftDrag = false;
    mouse_.band.End();
    host_.Repaint(host_.View().ImageArea());
}

// ---- The overlay lists ----

void PreviewToolHelper::ObjectAdded(PreviewChildObject* child) {
    // An object added during a left press with nothing hovered takes over that press: it becomes
    // the dragged one and receives the stored press point, converted to pane coordinates, with the
    // modifiers held then.
    if (!mouse_.held || !mouse_.leftDrag || mouse_.hovered || !child) return;
    mouse_.hovered = child;
    const wxPoint press = mouse_.press.point - host_.View().Pane(mouse_.press.pane).GetTopLeft();
    const int modifiers = (mouse_.press.alt ? T::kAlt : 0) | (mouse_.press.shift ? T::kShift : 0);
    child->OnLeftDown(press, host_.View().MouseInfo(modifiers), host_.ObjectWindow(), mouse_.active != nullptr);
}

// Clears both pointers to the object, so that neither is left dangling. Removing the hovered one
// also ends the hold and the band; the answer tells whether that happened.
bool PreviewToolHelper::ObjectRemoved(PreviewChildObject* child) {
    bool wasHovered = false;
    if (child && child == mouse_.hovered) {
        host_.HoldMouse(false);
        mouse_.held = mouse_.leftDrag = false;
        mouse_.band.End();
        mouse_.hovered = nullptr;
        wasHovered = true;
    }
    if (child && child == mouse_.active) mouse_.active = nullptr;
    return wasHovered;
}

void PreviewToolHelper::ObjectSelected(PreviewChildObject* child) {
    // Selecting an object other than the hovered one clears active rather than setting it.
    mouse_.active = child == mouse_.hovered ? child : nullptr;
}

void PreviewToolHelper::Draw(wxDC& dc, int pane) const {
    if (const PreviewTool* tool = Effective()) tool->Draw(dc, pane);
}
