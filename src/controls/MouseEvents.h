// The thirteen mouse event types an owner-drawn control sends to one handler.
#pragma once

#include <wx/event.h>

#include <initializer_list>

namespace controls {

inline const std::initializer_list<wxEventTypeTag<wxMouseEvent>>& AllMouseEvents() {
    static const std::initializer_list<wxEventTypeTag<wxMouseEvent>> types = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,      wxEVT_MIDDLE_DOWN,   wxEVT_MIDDLE_UP,    wxEVT_RIGHT_DOWN,
        wxEVT_RIGHT_UP,     wxEVT_MOTION,       wxEVT_LEFT_DCLICK,   wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK,
        wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL};
    return types;
}

// Binds every mouse event type of `handler` to `method` of `object`.
template <class Class, class Handler>
void BindMouseEvents(wxEvtHandler* handler, void (Class::*method)(wxMouseEvent&), Handler* object) {
    for (const auto& type : AllMouseEvents()) handler->Bind(type, method, object);
}

// The press a double click stands for (the type itself for any other event). The toolkit
// drops the second press of a double click and sends the double click in its place: down, up,
// double click, up.
inline wxEventType PressOf(wxEventType type) {
    if (type == wxEVT_LEFT_DCLICK) return wxEVT_LEFT_DOWN;
    if (type == wxEVT_MIDDLE_DCLICK) return wxEVT_MIDDLE_DOWN;
    if (type == wxEVT_RIGHT_DCLICK) return wxEVT_RIGHT_DOWN;
    return type;
}

// Binds every mouse event type of `handler` to `handle`, a double click as the press it stands
// for: a control that acts on clicks takes two quick clicks as two, as GTK's buttons, check
// boxes and expanders do, however fast they come.
template <class Handle>
void BindClickMouseEvents(wxEvtHandler* handler, Handle handle) {
    for (const auto& type : AllMouseEvents())
        handler->Bind(type, [handle](wxMouseEvent& event) {
            const wxEventType press = PressOf(event.GetEventType());
            if (press == event.GetEventType()) {
                handle(event);
                return;
            }
            wxMouseEvent asPress(event);
            asPress.SetEventType(press);
            handle(asPress);
            event.Skip(asPress.GetSkipped());
        });
}
template <class Class, class Handler>
void BindClickMouseEvents(wxEvtHandler* handler, void (Class::*method)(wxMouseEvent&), Handler* object) {
    BindClickMouseEvents(handler, [method, object](wxMouseEvent& event) { (object->*method)(event); });
}

}  // namespace controls
