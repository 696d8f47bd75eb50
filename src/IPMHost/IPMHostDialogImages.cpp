// The main window's images: the first image after the first activation (and the keyboard focus put
// right on every activation), moving between images that keep their own settings, images added
// by a later start, and the OK run with its batch dialog, which ends the window.
#include "IPMHost/IPMHostDialog.h"

#include "IPMHost/ApertureProgressBar.h"
#include "IPMHost/HostImages.h"
#include "IPMHost/ImageSourceCallbacks.h"
#include "IPMHost/ImageReading.h"
#include "IPMHost/ImageStates.h"
#include "IPMHost/MainWindowTexts.h"
#include "controls/KeyboardFocus.h"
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
    // Left to the toolkit, the focus goes by where the widgets happen to sit when it maps the
    // window, which on a slow start is the filter browser's empty panel, where keys reach
    // nothing. It is put right once the window is active: a focus named before the window is
    // realized makes the toolkit drop the first keys, and one taken from a box of ours that
    // is up would leave the box without the keyboard.
    if (event.GetActive())
        CallAfter([this] {
            if (!IsActive()) return;
            for (const wxWindow* w : wxTopLevelWindows)
                if (w != this && w->IsShown()) return;
            wxWindow* focus = FindFocus();
            for (wxWindow* stop : controls::TabOrder(this))
                if (focus && (focus == stop || stop->IsDescendant(focus))) return;
            FocusFirstControl();
        });
    if (!switching_.Activate()) return;
    // The first image is fetched by the loader thread as every other one is: a photo that
    // cannot be read is tried once and said so, and the window answers meanwhile.
    if (callbacks_ && callbacks_->SetPreviewActive) callbacks_->SetPreviewActive(callbacks_->context, true);
    if (imageCount_ > 0 && okSequence_.GetState() == OkSequence::kIdle) ShowImage();
    else UpdatePaneMessage();
}

void IPMHostDialog::ShowLoadingIndicator(bool show) {
    if (preview_) {
        preview_->SetProgress(0, Translate("@IPMHost.ImageLoading.Message"));
        preview_->SetWorking(show);
    }
    if (!show) return;
    if (!loadProgressTimer_) loadProgressTimer_ = std::make_unique<wxTimer>(this, kIdLoadProgressTimer);
    loadProgressTimer_->StartOnce(300);
}

void IPMHostDialog::EnableOk() {
    if (buttonRow_) buttonRow_->EnableButton("OK", OkHasWork());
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
    } else if (switching_.Unreadable() != 0) {
        wxString name;
        if (callbacks_ && callbacks_->GetImageInfo)
            callbacks_->GetImageInfo(callbacks_->context, &name, nullptr, nullptr, nullptr, nullptr);
        text = UnreadableImageText(name, switching_.Unreadable());
    }
    preview_->SetMessage(text);
}

void IPMHostDialog::SayWhetherMemoryLacked() {
    // Only over a preview made for the shown photo: a photo the loader could not read keeps
    // the loader's words.
    if (!bufferSet_ || !switching_.PreviewReady() || imageCount_ <= 0) return;
    const auto lacked = [](const PreviewBuffer* b) { return b && b->LackedMemory(); };
    const bool now = lacked(bufferSet_->GetSourceBuffer()) || lacked(bufferSet_->GetFilteredBuffer());
    const int said = switching_.Unreadable();
    if (said != 0 && said != LoadMemory) return;
    if (now == (said == LoadMemory)) return;
    switching_.SetUnreadable(now ? int(LoadMemory) : 0);
    UpdatePaneMessage();
}

void IPMHostDialog::PreparePreview() {
    if (!switching_.MayPrepare(DuringOk(okSequence_)) || !record_) return;
    // The loader has decoded the image: its facts are in, nothing is decoded here.
    const wxSize size = imageFacts_.size;
    if (size.x < 1 || size.y < 1) return;
    EnableOk();
    if (preview_) preview_->SetWorking(false);
    if (!switching_.PrepareNow(jobManager_->IsBusy())) return;  // the job-done handler comes back here
    const wxRect rect = imageFacts_.filterRect;
    SetSizeSliderMaximum(0.9 * std::max(rect.width, rect.height));
    colourModel_ = ColourSpaceOf(imageFacts_.mode);
    controlPanel_->SetColourSpaceValue(colourModel_);
    imageHasSize_ = true;
    if (FilterObjectPreview* filter = PreviewFilter()) {
        filter->SetImageSize(size);
        filter->SetRegion(rect);
        filter->SelectPixelType(imageFacts_.mode);
    }
    ReplaceBufferSet();
    switching_.Prepared();
    SayWhetherMemoryLacked();
    jobManager_->SetRunning(true);
    ShowPaneLabels();
    if (preview_) preview_->OpenImage();
    if (navigator_) navigator_->OpenImage();
}

void IPMHostDialog::ResetPreviewForImage() {
    switching_.ResetPreview();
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
    const OkSequence::State ok = okSequence_.GetState();
    switch (switching_.StartLoad(ok != OkSequence::kIdle && ok != OkSequence::kRunEnded, jobManager_->IsBusy())) {
    case ImageSwitching::Load::Wait: return;
    case ImageSwitching::Load::PauseJobsWait: jobManager_->Pause(); return;
    case ImageSwitching::Load::Start: break;
    }
    const int current = switching_.Current();
    if (buttonRow_) buttonRow_->EnableButton("OK", false);
    ResetPreviewForImage();
    UpdateImageNumber(current);
    if (callbacks_ && callbacks_->SelectImage && callbacks_->SelectImage(callbacks_->context, current)) {
        StartLoad();
        double progress = 0;
        ShowLoadingIndicator(callbacks_->GetLoadProgress &&
                             callbacks_->GetLoadProgress(callbacks_->context, &progress, 0));
        return;
    }
    // The file cannot be selected any more (gone, or no longer an image): it leaves the
    // list with its reason in the load-failure message, and the list's change shows the
    // image now at its place.
    switching_.SelectFailed();
    const std::string path =
        callbacks_ && callbacks_->GetSourcePath ? callbacks_->GetSourcePath(callbacks_->context) : std::string();
    const int reason = callbacks_ && callbacks_->GetReadFailure ? callbacks_->GetReadFailure(callbacks_->context) : 0;
    ReportLoadFailure(path, reason != 0 ? reason : int(LoadAccess), true);
    if (callbacks_ && callbacks_->RemoveImage) callbacks_->RemoveImage(callbacks_->context, current);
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
    switching_.LoadEnded();
    // A close that waited for the loader happens now.
    if (closing_.JobEnded() && !jobManager_->IsBusy()) {
        StopTimers();
        Close(true);
        return;
    }
    if (switching_.TakeDeferredLoad()) {
        ShowImage();
        return;
    }
    ImageLoadEnded(event.GetInt());
    if (preview_) preview_->SetWorking(false);
    switching_.LoadHandled();
    ShowWaitingLoadFailures();
    // OK pressed while the image loaded is taken now.
    if (switching_.TakeOkAfterLoad()) {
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
        if (switching_.PreviewShown()) {
            ShowImageState(switching_.Current());
            switching_.SwitchDone();
        }
    } else {
        // Tried once: the pane says why, and the other images and the panel stay in reach.
        const int reason = callbacks_ && callbacks_->GetReadFailure ? callbacks_->GetReadFailure(callbacks_->context) : 0;
        switching_.SetUnreadable(reason != 0 ? reason : int(LoadGeneral));
        ShowImageState(switching_.Current());
        switching_.SwitchDone();
        UpdatePaneMessage();
    }
    EnableOk();
}

void IPMHostDialog::StepImage(int direction) {
    switch (switching_.StepImage(direction, imageCount_, okSequence_.GetState() == OkSequence::kIdle)) {
    case ImageSwitching::Step::None: break;
    case ImageSwitching::Step::Switch:
        SaveImageState(switching_.Current());
        ShowImage();
        break;
    case ImageSwitching::Step::NumberOnly: UpdateImageNumber(switching_.Requested()); break;
    }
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
    // The first added image is shown, unless the window is on its way to one already.
    const bool toFirstAdded = switching_.ImagesAdded(oldCount, newCount);
    if (toFirstAdded && oldCount > 0) SaveImageState(switching_.Current());
    UpdateImageNumber(switching_.Requested());
    if (toFirstAdded) ShowImage();
}

void IPMHostDialog::OnImagesRemoved(int newCount) {
    if (!switching_.ImagesRemoved(newCount)) {
        if (buttonRow_) buttonRow_->SetImageNavigation(false, false, ImageNumberText(0, 0));
        ResetPreviewForImage();  // the pane then says there is no image
        return;
    }
    UpdateImageNumber(switching_.Requested());
    ShowImage();
}

// ---------------------------------------------------------------- job completion and the OK run

void IPMHostDialog::UpdateHistogramFromBuffer(PreviewBuffer* buffer) {
    if (filterObject_ && dynamic_cast<PreviewBufferFiltered*>(buffer)) filterObject_->UpdateHistogram(buffer);
}

void IPMHostDialog::ContinueAfterJob(wxCommandEvent& event, bool carriesBuffer) {
    switch (switching_.JobEnded(okSequence_.GetState() == OkSequence::kIdle)) {
    case ImageSwitching::AfterJob::None: break;
    case ImageSwitching::AfterJob::ShowImage: ShowImage(); break;
    case ImageSwitching::AfterJob::Prepare:
        if (imageCount_ <= 0) break;
        PreparePreview();
        if (switching_.PreviewReady()) {
            ShowImageState(switching_.Current());
            switching_.SwitchDone();
        }
        break;
    }
    if (!okSequence_.Closing()) return;
    switch (okSequence_.OnJobDone(carriesBuffer, event.GetInt(), jobManager_->IsBusy())) {
    case OkSequence::Action::PostStartRun: {
        NotificationEvent next(EVT_NOTIFICATION, kIdFilterJob);
        next.SetInt(OkSequence::kStartRun);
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
    if (parameters_ && images_) ImageStates(parameters_, &images_->List()).PrepareRun(switching_.Current());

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
    setup.lastNote = settingsNote_;
    int exitStatus = 1;
    ApertureProgressBar::RunModal(this, setup, &exitStatus);
    if (owner_) owner_->RunEnded(exitStatus);

    int refetch = 0;
    const int current = switching_.Current();
    if (switching_.SwitchRequested()) {
        SaveImageState(current);
        ShowImage();
    } else if (!switching_.Loading() && callbacks_ && callbacks_->FetchPixels && callbacks_->SelectImage && record_) {
        // The run wrote the pool over and left the last image of the list current: the shown
        // image is selected and fetched again. One that cannot be selected is gone as well.
        switching_.SetLoading(true);
        refetch = callbacks_->SelectImage(callbacks_->context, current) ? callbacks_->FetchPixels(callbacks_->context)
                                                                        : kFetchNoWorkingCopy;
        TakeImageFacts();  // fetched on this thread: no loader runs
        if (FilterObjectPreview* filter = PreviewFilter()) {
            filter->SetImageSize(imageFacts_.size);
            filter->SetRegion(imageFacts_.filterRect);
        }
        switching_.SetLoading(false);
    }
    if (okSequence_.RunEnded(refetch) && callbacks_ && callbacks_->RemoveImage)
        callbacks_->RemoveImage(callbacks_->context, switching_.Current());
    NotificationEvent next(EVT_NOTIFICATION, kIdFilterJob);
    next.SetInt(OkSequence::kJobEnded);
    wxQueueEvent(GetEventHandler(), next.Clone());
    if (preview_) {
        preview_->Enable();
        preview_->RefreshHover();
    }
}
