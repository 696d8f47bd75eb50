#include "IPMHost/ImageSourceCallbacks.h"

#include "core/NotificationEvent.h"

ApertureLoadImageThread::ApertureLoadImageThread(const ImageSourceCallbacks* callbacks, int eventId,
                                                 wxEvtHandler* handler)
    : wxThread(wxTHREAD_DETACHED), callbacks_(callbacks), eventId_(eventId), handler_(handler) {
    Create();
}

wxThread::ExitCode ApertureLoadImageThread::Entry() {
    if (callbacks_ && callbacks_->FetchPixels) status_ = callbacks_->FetchPixels(callbacks_->context);
    return nullptr;
}

void ApertureLoadImageThread::OnExit() {
    // Posted, not sent: the handler runs on the GUI thread. The fetch's status goes with it.
    if (!handler_) return;
    auto* done = new NotificationEvent(EVT_NOTIFICATION, eventId_);
    done->SetInt(status_);
    wxQueueEvent(handler_, done);
}
