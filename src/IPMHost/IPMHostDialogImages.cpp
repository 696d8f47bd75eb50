// The main window's images: the first image after the first activation, moving between
// images that keep their own settings, images added by a later start, and the OK run with
// its batch dialog, which ends the window.
#include "IPMHost/IPMHostDialog.h"

#include "IPMHost/ApertureProgressBar.h"
#include "IPMHost/HostImages.h"
#include "IPMHost/ImageSourceCallbacks.h"
#include "IPMHost/ImageReading.h"
#include "IPMHost/ImageStates.h"
#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/TLV3App.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "core/HostFilterRecord.h"
#include "core/NotificationEvent.h"
#include "dialogs/DialogButtonPanel.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMFilterObject.h"
#include "preview/ControlPointType.h"
#include "preview/FilterObject.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewBufferFiltered.h"
#include "preview/PreviewControlPanel.h"

#include <algorithm>

namespace {

bool DuringOk(const OkSequence& ok) {
    const int s = ok.GetState();
    return s == OkSequence::kWaiting || s == OkSequence::kRunRequested || s == OkSequence::kRunning;
}

}  // namespace

// ---------------------------------------------------------------- the first image

void IPMHostDialog::OnActivate(wxActivateEvent& event) {
    event.Skip();
    if (!firstActivation_) return;
    firstActivation_ = false;
    // The first image is fetched by the loader thread as every other one is: a photo that
    // cannot be read is tried once and said so, and the window answers meanwhile.
    if (callbacks_ && callbacks_->SetPreviewActive) callbacks_->SetPreviewActive(callbacks_->context, true);
    if (imageCount_ > 0 && okSequence_.GetState() == OkSequence::kIdle) ShowImage();
    else UpdatePaneMessage();
}

void IPMHostDialog::ShowLoadingIndicator(bool show) {
    loadingIndicator_ = show;
    if (preview_) {
        preview_->SetProgress(0, Translate("@IPMHost.ImageLoading.Message"));
        preview_->SetWorking(show);
    }
    if (!show) return;
    if (!loadProgressTimer_) loadProgressTimer_ = std::make_unique<wxTimer>(this, kIdLoadProgressTimer);
    loadProgressTimer_->StartOnce(300);
}

void IPMHostDialog::EnableOk() {
    if (buttonRow_) buttonRow_->EnableButton("OK", imageCount_ > 0 && !currentFilter_.empty());
}

void IPMHostDialog::TakeImageFacts() {
    imageFacts_ = ImageFacts();
    if (!record_) return;
    imageFacts_.size = HostFilterRecord::GetImageSize(record_);
    imageFacts_.filterRect = HostFilterRecord::GetFilterRect(record_);
    imageFacts_.mode = record_->imageMode;
}

void IPMHostDialog::UpdatePaneMessage() {
    if (!preview_) return;
    wxString text;
    if (imageCount_ <= 0) {
        text = Translate("@IPMHost.ImageLoading.NoImage");
    } else if (unreadable_ != 0) {
        wxString name;
        if (callbacks_ && callbacks_->GetImageInfo)
            callbacks_->GetImageInfo(callbacks_->context, &name, nullptr, nullptr, nullptr, nullptr);
        text = UnreadableImageText(name, unreadable_);
    }
    preview_->SetMessage(text);
}

void IPMHostDialog::PreparePreview() {
    if (previewReady_ || preparationDeferred_ || loading_ || DuringOk(okSequence_) || !record_) return;
    // The loader has decoded the image: its facts are in, nothing is decoded here.
    const wxSize size = imageFacts_.size;
    if (size.x < 1 || size.y < 1) return;
    EnableOk();
    loadingIndicator_ = false;
    if (preview_) preview_->SetWorking(false);
    if (jobManager_->IsBusy()) {
        preparationDeferred_ = true;  // the job-done handler comes back here
        return;
    }
    const wxRect rect = imageFacts_.filterRect;
    SetSizeSliderMaximum(0.9 * std::max(rect.width, rect.height));
    colourModel_ = imageFacts_.mode == 1 || imageFacts_.mode == 10 ? 2 : 0;
    controlPanel_->SetColourSpaceValue(colourModel_);
    imageHasSize_ = true;
    if (FilterObjectPreview* filter = PreviewFilter()) {
        filter->SetImageSize(size);
        filter->SetRegion(rect);
        filter->SelectPixelType(imageFacts_.mode);
    }
    ReplaceBufferSet();
    previewReady_ = true;
    jobManager_->SetRunning(true);
    ShowPaneLabels();
    if (preview_) preview_->OpenImage();
    if (navigator_) navigator_->OpenImage();
}

void IPMHostDialog::ResetPreviewForImage() {
    previewReady_ = preparationDeferred_ = false;
    imageHasSize_ = false;
    imageFacts_ = ImageFacts();  // the record is about to hold another image
    SetSizeSliderMaximum(0);
    if (FilterObjectPreview* filter = PreviewFilter()) {
        filter->SetImageSize(wxSize(0, 0));
        filter->SetRegion(wxRect(0, 0, 0, 0));
    }
    jobManager_->Pause();
    if (preview_) preview_->CloseImage();
    if (navigator_) navigator_->CloseImage();
    UpdatePaneMessage();
}

// ---------------------------------------------------------------- moving between images

void IPMHostDialog::UpdateImageNumber(int shown) {
    if (!buttonRow_) return;
    buttonRow_->SetImageNavigation(shown > 0, shown < imageCount_ - 1, ImageNumberText(shown + 1, imageCount_));
}

void IPMHostDialog::ShowImage() {
    if (loading_ || (okSequence_.GetState() != OkSequence::kIdle && okSequence_.GetState() != OkSequence::kRunEnded)) {
        loadDeferred_ = true;
        return;
    }
    if (jobManager_->IsBusy()) {
        jobManager_->Pause();
        loadDeferred_ = true;  // the job-done handler retries
        return;
    }
    currentImage_ = requestedImage_;
    loading_ = true;
    unreadable_ = 0;
    if (buttonRow_) buttonRow_->EnableButton("OK", false);
    ResetPreviewForImage();
    UpdateImageNumber(currentImage_);
    if (callbacks_ && callbacks_->SelectImage && callbacks_->SelectImage(callbacks_->context, currentImage_)) {
        StartLoad();
        double progress = 0;
        ShowLoadingIndicator(callbacks_->GetLoadProgress &&
                             callbacks_->GetLoadProgress(callbacks_->context, &progress, 0));
        return;
    }
    // The file cannot be selected any more (gone, or no longer an image): it leaves the
    // list with its reason in the load-failure message, and the list's change shows the
    // image now at its place.
    loading_ = false;
    wxString name;
    if (callbacks_ && callbacks_->GetImageInfo)
        callbacks_->GetImageInfo(callbacks_->context, &name, nullptr, nullptr, nullptr, nullptr);
    const int reason = callbacks_ && callbacks_->GetReadFailure ? callbacks_->GetReadFailure(callbacks_->context) : 0;
    ReportLoadFailure(name, reason != 0 ? reason : int(LoadAccess), true);
    if (callbacks_ && callbacks_->RemoveImage) callbacks_->RemoveImage(callbacks_->context, currentImage_);
}

void IPMHostDialog::StartLoad() {
    auto* thread = new ApertureLoadImageThread(callbacks_, kIdImageLoaded, GetEventHandler());
    if (thread->Run() == wxTHREAD_NO_ERROR) return;
    // No thread to be had: the image is fetched here, once, and its end told the same way.
    delete thread;
    auto* done = new NotificationEvent(EVT_NOTIFICATION, kIdImageLoaded);
    done->SetInt(callbacks_->FetchPixels ? callbacks_->FetchPixels(callbacks_->context) : kFetchFailed);
    wxQueueEvent(GetEventHandler(), done);
}

void IPMHostDialog::OnImageLoaded(wxCommandEvent& event) {
    loading_ = false;
    // A close that waited for the loader happens now.
    if (closing_.JobEnded() && !jobManager_->IsBusy()) {
        StopTimers();
        Close(true);
        return;
    }
    if (loadDeferred_) {
        loadDeferred_ = false;
        ShowImage();
        return;
    }
    ImageLoadEnded(event.GetInt());
    loadingIndicator_ = false;
    if (preview_) preview_->SetWorking(false);
    switchRequested_ = false;
    if (loadFailures_.LoadingEnded()) ShowLoadFailures();
    // OK pressed while the image loaded is taken now.
    if (okAfterLoad_ && !loading_) {
        okAfterLoad_ = false;
        wxCommandEvent ok(wxEVT_BUTTON, kIdOK);
        OnOK(ok);
    }
}

void IPMHostDialog::ImageLoadEnded(int status) {
    if (imageCount_ <= 0) {
        UpdatePaneMessage();
        return;
    }
    // The loader has ended: the record holds this image's facts and nothing writes it now.
    TakeImageFacts();
    if (status == 0 && imageFacts_.size.x >= 1 && imageFacts_.size.y >= 1) {
        PreparePreview();
        if (previewReady_ && !preparationDeferred_) {
            ShowImageState(currentImage_);
            switchInProgress_ = false;
        }
    } else {
        // Tried once: the pane says why, and the other images and the panel stay in reach.
        const int reason = callbacks_ && callbacks_->GetReadFailure ? callbacks_->GetReadFailure(callbacks_->context) : 0;
        unreadable_ = reason != 0 ? reason : int(LoadGeneral);
        ShowImageState(currentImage_);
        switchInProgress_ = false;
        UpdatePaneMessage();
    }
    EnableOk();
}

void IPMHostDialog::StepImage(int direction) {
    if (switchInProgress_) return;
    const int target = requestedImage_ + direction;
    if (target < 0 || target >= imageCount_) return;
    if (okSequence_.GetState() == OkSequence::kIdle) {
        switchInProgress_ = true;
        SaveImageState(currentImage_);
        requestedImage_ = target;
        switchRequested_ = true;
        ShowImage();
        return;
    }
    // During the OK sequence only the number moves; the switch follows the run.
    requestedImage_ = target;
    switchRequested_ = true;
    UpdateImageNumber(requestedImage_);
}

void IPMHostDialog::OnImagePrevious(wxCommandEvent&) { StepImage(-1); }

void IPMHostDialog::OnImageNext(wxCommandEvent&) { StepImage(+1); }

// ---------------------------------------------------------------- each image's settings

void IPMHostDialog::SaveImageState(int index) {
    if (!parameters_) return;
    ImageStates(parameters_, images_ ? &images_->List() : nullptr).StoreBlock(index);
    DeleteControlPoints("allFilters", true, true);
}

void IPMHostDialog::ShowImageState(int index) {
    if (!parameters_ || index < 0 || index >= imageCount_) return;
    // A first showing keeps the settings on screen, without another photo's points.
    ImageListEntry* entry = images_ && size_t(index) < images_->List().size() ? images_->List()[size_t(index)].get() : nullptr;
    if (entry && entry->firstShowing) DeleteControlPoints("allFilters", true, true);
    const wxString filter = ImageStates(parameters_, images_ ? &images_->List() : nullptr).ShowImageState(index);
    if (!filter.empty()) SelectFilter(filter, false);
    RebuildControlPoints(currentFilter_);
    Invalidate(true);
}

void IPMHostDialog::OnImagesAdded(int oldCount, int newCount) {
    if (newCount <= oldCount || !parameters_ || !images_) return;
    ImageStates(parameters_, &images_->List()).OnImagesAdded(oldCount);
    // The first added image is shown: a later start hands its images over one by one, and
    // the window already on its way to the first of them stays on that way.
    if (switchInProgress_ && switchRequested_ && requestedImage_ >= 0 && requestedImage_ < newCount) {
        UpdateImageNumber(requestedImage_);
        return;
    }
    switchInProgress_ = true;
    if (oldCount > 0) SaveImageState(currentImage_);
    requestedImage_ = std::max(0, oldCount);
    switchRequested_ = true;
    UpdateImageNumber(requestedImage_);
    ShowImage();
}

void IPMHostDialog::OnImagesRemoved(int newCount) {
    if (newCount <= 0) {
        if (buttonRow_) buttonRow_->SetImageNavigation(false, false, ImageNumberText(0, 0));
        unreadable_ = 0;
        ResetPreviewForImage();  // the pane then says there is no image
        return;
    }
    switchInProgress_ = true;
    if (requestedImage_ >= newCount) {
        requestedImage_ = newCount - 1;
        switchRequested_ = true;
    }
    UpdateImageNumber(requestedImage_);
    ShowImage();
}

// ---------------------------------------------------------------- job completion and the OK run

void IPMHostDialog::UpdateHistogramFromBuffer(PreviewBuffer* buffer) {
    if (filterObject_ && dynamic_cast<PreviewBufferFiltered*>(buffer)) filterObject_->UpdateHistogram(buffer);
}

void IPMHostDialog::ContinueAfterJob(wxCommandEvent& event, bool carriesBuffer) {
    if (okSequence_.GetState() == OkSequence::kIdle && !loading_) {
        if (switchRequested_ || loadDeferred_) {
            loadDeferred_ = false;
            ShowImage();
        } else if (preparationDeferred_ && !previewReady_) {
            preparationDeferred_ = false;
            if (imageCount_ > 0) {
                PreparePreview();
                if (previewReady_) {
                    ShowImageState(currentImage_);
                    switchInProgress_ = false;
                }
            }
        }
    }
    if (!okSequence_.Closing()) return;
    switch (okSequence_.OnJobDone(carriesBuffer, event.GetInt(), jobManager_->IsBusy())) {
    case OkSequence::Action::PostStartRun: {
        NotificationEvent next(EVT_NOTIFICATION, kIdFilterJob);
        next.SetInt(2);
        wxQueueEvent(GetEventHandler(), next.Clone());
        break;
    }
    case OkSequence::Action::StartRun: StartFullSizeRun(); break;
    case OkSequence::Action::Close:
        StopTimers();
        Close(true);
        break;
    case OkSequence::Action::None: break;
    }
}

void IPMHostDialog::StartFullSizeRun() {
    if (okSequence_.GetState() > OkSequence::kRunRequested) return;
    jobManager_->Pause();
    if (preview_) preview_->Disable();
    okSequence_.RunStarted();
    // The shown image is rendered exactly as set; images never shown take its settings.
    if (parameters_ && images_) ImageStates(parameters_, &images_->List()).PrepareRun(currentImage_);

    BatchRun::Setup setup;
    setup.images = callbacks_;
    setup.record = record_;
    setup.filters = moduleManager_ ? moduleManager_->GetModuleTable() : nullptr;
    setup.parameters = parameters_;
    setup.list = images_ ? &images_->List() : nullptr;
    setup.imageCount = imageCount_;
    setup.poolBytes = images_ ? images_->PoolSize() : 0;
    setup.factory = images_ ? images_->Factory() : nullptr;
    setup.faults = saveFaults_;
    runExitStatus_ = 1;
    ApertureProgressBar::RunModal(this, setup, &runExitStatus_);
    if (auto* app = dynamic_cast<TLV3App*>(wxTheApp)) app->SetRunExitCode(runExitStatus_);
    if (runEndedHook_) runEndedHook_(runExitStatus_);

    int refetch = 0;
    if (switchRequested_) {
        SaveImageState(currentImage_);
        ShowImage();
    } else if (!loading_ && callbacks_ && callbacks_->FetchPixels && callbacks_->SelectImage && record_) {
        // The run wrote the pool over and left the last image of the list current: the shown
        // image is selected and fetched again. One that cannot be selected is gone as well.
        loading_ = true;
        refetch = callbacks_->SelectImage(callbacks_->context, currentImage_) ? callbacks_->FetchPixels(callbacks_->context)
                                                                              : kFetchNoWorkingCopy;
        TakeImageFacts();  // fetched on this thread: no loader runs
        if (FilterObjectPreview* filter = PreviewFilter()) {
            filter->SetImageSize(imageFacts_.size);
            filter->SetRegion(imageFacts_.filterRect);
        }
        loading_ = false;
    }
    if (okSequence_.RunEnded(refetch) && callbacks_ && callbacks_->RemoveImage)
        callbacks_->RemoveImage(callbacks_->context, currentImage_);
    NotificationEvent next(EVT_NOTIFICATION, kIdFilterJob);
    next.SetInt(0);
    wxQueueEvent(GetEventHandler(), next.Clone());
    if (preview_) {
        preview_->Enable();
        preview_->RefreshHover();
    }
}
