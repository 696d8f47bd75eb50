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

}  // namespace controls
