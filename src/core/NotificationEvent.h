// The one command event type that carries every notification of the program; the
// receivers tell them apart by id (and, for the controls, by the event's string).
//
// Header-only on purpose: tlv_core keeps wx private, so this header is compiled only by
// its users, which link the full wx set (tlv::wx: command events are part of wx's core
// library, not of its base). The event type is an inline variable, one per process.
#pragma once

#include <wx/event.h>

class NotificationEvent : public wxCommandEvent {
public:
    explicit NotificationEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    NotificationEvent(const NotificationEvent&) = default;

    wxEvent* Clone() const override { return new NotificationEvent(*this); }
};

inline const wxEventTypeTag<NotificationEvent> EVT_NOTIFICATION(wxNewEventType());

// Ids of the notifications.
enum NotificationId : int {
    kNotifyPreview = 1001,
    kNotifyNavigatorPreview = 1002,
    kNotifyFilterJobDone = 1009,
    kNotifyControlPointsChanged = 1024,
    kNotifyTileRender = 2000,
    kNotifyFirstImageLoading = 2031,
    kNotifyImageFetched = 2034,
    kNotifyLoadFailed = 2036,
};
