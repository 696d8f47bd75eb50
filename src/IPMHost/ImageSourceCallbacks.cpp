#include "IPMHost/ImageSourceCallbacks.h"

#include "core/NotificationEvent.h"

ApertureLoadImageThread::ApertureLoadImageThread(const ImageSourceCallbacks* callbacks, int eventId,
                                                 wxEvtHandler* handler)
    : wxThread(wxTHREAD_DETACHED), callbacks_(callbacks), eventId_(eventId), handler_(handler) {
    Create();
}

wxThread::ExitCode ApertureLoadImageThread::Entry() {
    if (callbacks_ && callbacks_->FetchPixels) callbacks_->FetchPixels(callbacks_->context);
    return nullptr;
}

void ApertureLoadImageThread::OnExit() {
    // Posted, not sent: the handler runs on the GUI thread.
    if (handler_) wxQueueEvent(handler_, new NotificationEvent(EVT_NOTIFICATION, eventId_));
}
