/*
 * Routes presses, drags and releases either to the overlay object under the pointer or to the
 * derived tool's picture methods. Press hit-tests and stores the object in the shared mouse state
 * as `hovered`; Drag and Release do not test again but go by that pointer, so an object keeps its
 * drag when the pointer runs off it. Two flags set at the press choose the special drags,
 * duplicating and moving the selection, and Release clears both.
 */
#include "preview/PreviewObjectTool.h"

#include "preview/PreviewTools.h"

namespace T = PreviewTools;

void PreviewObjectTool::Press(wxPoint client, int modifiers) {
    const PreviewViewInfo view = Info(modifiers);
    const wxPoint p = PanePoint(client);
    PreviewChildObject* child = nullptr;
    const int hit = host_.HitTestTools(client, &child);
    // The object left behind hears of it before the new one gets its press.
    if (mouse_.hovered && mouse_.hovered != child) mouse_.hovered->OnMouseLeave(p, view, host_.ObjectWindow());
    mouse_.hovered = child;
    mouse_.band.End();
    shiftMove_ = false;
    switch (hit) {
        case T::kHitPane: PressPicture(); break;
        case T::kHitSeparator:
            host_.SetCursorIndex(T::kCursorNone);
            child->OnLeftDown(p, view, host_.ObjectWindow(), child == mouse_.active);
            break;
        case T::kHitClient: host_.SetCursorIndex(T::kCursorArrow); break;
        case T::kHitObject:
            // Shift alone selects; with Alt as well the object gets a normal press, and the first
            // drag duplicates it.
            if (!mouse_.press.shift || mouse_.press.alt) {
                host_.SetCursorIndex(T::kCursorNone);
                child->OnLeftDown(p, view, host_.ObjectWindow(), child == mouse_.active);
            } else {
                shiftMove_ = true;
                mouse_.active = nullptr;
                const wxPoint at = child->GetPosition();
                // The selection is sent as an empty rectangle at the object's position, and the
                // object itself gets no OnLeftDown.
                wxRect rect(at.x, at.y, 0, 0);
                host_.Notify(T::kNotifyRectSelect, 2, &rect);
                host_.RepaintAll();
            }
            break;
        case T::kHitToggle: host_.ToggleSideBySideOrientation(); break;
        default: break;
    }
    // The separator is never duplicated.
    duplicatePending_ = mouse_.press.alt && mouse_.hovered && hit != T::kHitSeparator;
}

void PreviewObjectTool::Release(wxPoint client, int modifiers) {
    const wxPoint p = PanePoint(client);
    PreviewChildObject* object = mouse_.hovered;
    // After a Shift-press the object never saw the button go down, so it is not told of the
    // release either.
    if (!object) ReleasePicture(p);
    else if (!shiftMove_) object->OnLeftUp(p, Info(modifiers), host_.ObjectWindow(), object == mouse_.active);
    shiftMove_ = false;
    duplicatePending_ = false;
    Released();
}

void PreviewObjectTool::RightPress(wxPoint client, int modifiers) {
    PreviewChildObject* child = nullptr;
    const int hit = host_.HitTestTools(client, &child);
    if (hit == T::kHitObject && !(modifiers & (T::kShift | T::kAlt))) {
        host_.SetCursorIndex(T::kCursorNone);
        child->OnRightDown(PanePoint(client), Info(modifiers), host_.ObjectWindow(), child == mouse_.active);
    }
}

void PreviewObjectTool::Hover(wxPoint client, int modifiers) {
    const PreviewViewInfo view = Info(modifiers);
    PreviewChildObject* before = mouse_.hovered;
    PreviewChildObject* child = nullptr;
    const int hit = host_.HitTestTools(client, &child);
    host_.HoverToggle(hit);
    const wxPoint p = PanePoint(client);
    // Leave comes before enter. An object that stays under the pointer gets a move, a new one an
    // enter.
    if (before && before != child) before->OnMouseLeave(p, view, host_.ObjectWindow());
    mouse_.hovered = child;
    switch (hit) {
        case T::kHitPane:
            host_.SetCursorIndex(!ArrowOnPanes() && View().IsScrollable() ? T::kCursorOpenHand : T::kCursorArrow);
            break;
        case T::kHitObject:
        case T::kHitSeparator:
            host_.SetCursorIndex(T::kCursorNone);
            if (child == before) child->OnMouseMove(p, view, host_.ObjectWindow(), child == mouse_.active);
            else child->OnMouseEnter(p, view, host_.ObjectWindow(), child == mouse_.active);
            break;
        case T::kHitClient:
        case T::kHitToggle: host_.SetCursorIndex(T::kCursorArrow); break;
        default: break;
    }
}

void PreviewObjectTool::Drag(wxPoint client, int modifiers) {
    if (mouse_.hovered) DragObject(client, Info(modifiers));
    else DragPicture(client);
}

void PreviewObjectTool::DragObject(wxPoint client, const PreviewViewInfo& view) {
    const wxPoint p = PanePoint(client);
    if (duplicatePending_) {
        // Cleared before the handler runs, so one press asks for at most one copy.
        duplicatePending_ = false;
        // The handler may put a copy in `object`, which then takes over the press.
        PreviewChildObject* object = mouse_.hovered;
        host_.Notify(T::kNotifyDuplicate, 0, &object);
        // An unchanged or null slot means no copy was made. `hovered` is tested too, as the
        // handler may have removed the object.
        if (object && object != mouse_.hovered && mouse_.hovered) {
            const wxPoint press = PressInPane();
            mouse_.hovered->OnMouseLeave(p, view, host_.ObjectWindow());
            mouse_.hovered = object;
            object->OnMouseEnter(press, view, host_.ObjectWindow(), object == mouse_.active);
            // The copy is pressed at the point of the original press, not at the pointer, so the
            // OnDrag below covers the whole way since then.
            object->OnLeftDown(press, view, host_.ObjectWindow(), object == mouse_.active);
        }
        if (!mouse_.hovered) return;  // removed by the handler
    }
    if (!shiftMove_) {
        mouse_.hovered->OnDrag(p, view, host_.ObjectWindow());
    } else {
        // Measured from the press, not from the last event: a press at x = 100 and pointers at 110
        // and 115 send the distances for 10 and then 15, so a handler must not add them up.
        wxPoint d = View().DisplayToImageDistance(client - mouse_.press.point);
        host_.Notify(T::kNotifyMoveSelected, 0, &d);
        host_.RepaintAll();
    }
}
