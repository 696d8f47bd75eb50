// Which image the main window shows and how it gets there, without the window: the first
// image after the first activation, a step to the previous or next one, images added by a
// later start or removed, a load that must wait for the running filter job or for the OK
// run, and OK pressed while an image loads. The window asks what to do and does it.
#pragma once

class ImageSwitching {
public:
    // ShowImage: what the window does with the requested image.
    enum class Load {
        Wait,           // a load or the OK run is under way: it follows when that ends
        PauseJobsWait,  // pause the job manager; the job's end retries
        Start,          // select the requested image (now current) and start its load
    };
    // Another step or a list change.
    enum class Step {
        None,        // ignored: a switch is under way, or past either end
        Switch,      // store the current image's settings, then ShowImage
        NumberOnly,  // during the OK run only the number moves; the switch follows the run
    };
    // A filter job has ended.
    enum class AfterJob { None, ShowImage, Prepare };

    // The first activation only: answers true once.
    bool Activate();

    // ShowImage. `okBusy`: the OK sequence is past pressing and before its run ended.
    Load StartLoad(bool okBusy, bool jobBusy);
    // The requested image could not be selected: no load runs.
    void SelectFailed() { loading_ = false; }
    // The loader's end.
    void LoadEnded() { loading_ = false; }
    // True once when a load waited behind the one that ended (or behind a job): ShowImage.
    bool TakeDeferredLoad();
    // The loaded image was handled: the switch asked for is done.
    void LoadHandled() { switchRequested_ = false; }
    // OK pressed while an image loads, when no end is pending: answers true and keeps it.
    bool DeferOk(bool endPending);
    // True once when a kept OK is to be taken now (no load runs).
    bool TakeOkAfterLoad();

    // The preview for a new image: only once, while nothing loads and no OK runs.
    bool MayPrepare(bool duringOk) const { return !previewReady_ && !preparationDeferred_ && !loading_ && !duringOk; }
    // True when the preview may be made now; with a job running it waits for the job's end.
    bool PrepareNow(bool jobBusy);
    void Prepared() { previewReady_ = true; }
    // The preview was made and no preparation waits: the image's own settings are shown.
    bool PreviewShown() const { return previewReady_ && !preparationDeferred_; }
    // The preview is emptied for another image.
    void ResetPreview() { previewReady_ = preparationDeferred_ = false; }
    // The image's settings are on screen: another step may follow.
    void SwitchDone() { switchInProgress_ = false; }
    // The shown image could not be read, with its reason (0: it can be, or there is none).
    void SetUnreadable(int reason) { unreadable_ = reason; }

    // Previous (-1) or next (+1) among `count` images.
    Step StepImage(int direction, int count, bool okIdle);
    // A later start added images: true when the window goes to the first added one (store
    // the current image's settings when `oldCount` > 0, then ShowImage); false when a switch
    // to an image that exists already is on its way.
    bool ImagesAdded(int oldCount, int newCount);
    // Images left the list: true when some are left and the window shows the requested one.
    bool ImagesRemoved(int newCount);
    // A filter job ended while no OK sequence runs.
    AfterJob JobEnded(bool okIdle);

    // The OK run fetches the shown image again on the window's thread.
    void SetLoading(bool loading) { loading_ = loading; }

    int Current() const { return current_; }
    int Requested() const { return requested_; }
    bool Loading() const { return loading_; }
    bool PreviewReady() const { return previewReady_; }
    bool SwitchInProgress() const { return switchInProgress_; }
    bool SwitchRequested() const { return switchRequested_; }
    int Unreadable() const { return unreadable_; }

private:
    int current_ = 0;
    int requested_ = 0;
    int unreadable_ = 0;
    bool loading_ = false;
    bool previewReady_ = false;
    bool switchInProgress_ = true;  // until the first image's state is applied
    bool switchRequested_ = false;
    bool loadDeferred_ = false;
    bool preparationDeferred_ = false;
    bool firstActivation_ = true;
    bool okAfterLoad_ = false;
};
