/*
 * Chooses which preview buffer to fill next, runs the fill, and completes it on the GUI thread.
 * ScheduleNext serves a dirty low-resolution buffer first and then the queue; host-image and
 * low-resolution fills run on the calling thread, other queued buffers on the worker. Either way
 * PostDone queues an event to the relay, Delivered hands it on, and OnJobDone settles the result
 * and schedules again. job_ stays set from StartJob to OnJobDone, which keeps the jobs to one at a
 * time. workLock_ guards only what the worker shares: work_, workBusy_, quit_ and the reading of
 * its memory pool.
 */
#include "preview/FilterThreadManager.h"

#include <algorithm>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/NotificationEvent.h"
#include "core/ThreadStart.h"
#include "preview/FilterObject.h"
#include "preview/PreviewBufferFiltered.h"
#include "preview/PreviewBufferPS.h"

// Receives the notifications of the worker and of the preview mutex on the GUI thread.
// It dies with the manager, and with it every notification still pending, so nothing
// reaches a manager that is gone.
class FilterThreadManager::Relay : public wxEvtHandler {
public:
    explicit Relay(FilterThreadManager* owner) : owner_(owner) {
        Bind(EVT_NOTIFICATION, &Relay::OnNotification, this);
        PreviewMutex::Get().AddWaiter(this);
    }
    ~Relay() override { PreviewMutex::Get().RemoveWaiter(this); }

private:
    void OnNotification(NotificationEvent& event) {
        // The event id alone separates the two senders, so the manager's eventId must differ from
        // kFreedId.
        if (event.GetId() == PreviewMutex::kFreedId) owner_->RetryAfterFetchFreed();
        else owner_->Delivered(static_cast<PreviewBuffer*>(event.GetClientData()));
    }
    FilterThreadManager* owner_;
};

FilterThreadManager::FilterThreadManager(int eventId, wxEvtHandler* handler, PreviewBuffer* lowResBuffer)
    : eventId_(eventId), handler_(handler), lowRes_(lowResBuffer), relay_(std::make_unique<Relay>(this)) {}

FilterThreadManager::~FilterThreadManager() {
    {
        std::lock_guard<std::mutex> lock(workLock_);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        quit_ = true;
    }
    workChanged_.notify_all();
    if (worker_.joinable()) worker_.join();  // the fill in flight ends first
    if (job_) job_->ClearInProgress();
    if (jobSource_) jobSource_->SetHeldByJob(false);
    job_ = jobSource_ = nullptr;
    // Only after the join, since the last fill may still read these buffers and data.
    RunDeferredDeletions();
    // Goes last because the worker posts to the relay until it ends.
    relay_.reset();
}

void FilterThreadManager::SetRunning(bool run) {
    if (!run) {
        // Only stops new jobs from starting; the one in flight runs on and is completed as usual.
        paused_ = true;
        return;
    }
    const bool was = paused_;
    paused_ = false;
    if (was) ScheduleNext();
}

int FilterThreadManager::Enqueue(PreviewBuffer* buffer) {
    if (!buffer) return 0;
    int wait = 0;
    if (buffer != job_) {
        // Low-resolution runs go ahead of the queue, so after four in a row the estimate grows.
        // With a low-resolution cost of 1, extra is 3 * 2 = 6: runs 4 to 6 add 6, and from the
        // seventh on 12 is added.
        if (lowRes_ && lowResRuns_ >= 4) {
            const int extra = 3 * (lowRes_->GetCost() + 1);
            wait += extra;
            if (lowResRuns_ > 6) wait += extra;
        }
        // A buffer already queued waits for the cost that stood ahead of it when it joined, a new
        // one for the whole queue. With 5 queued, a new buffer of cost 3 gets offset 5 and the
        // answer 8.
        wait += buffer->IsQueued() ? buffer->GetQueueOffset() : queuedCost_;
    }
    if (!buffer->IsQueued()) {
        buffer->SetQueued(true);
        queue_.push_back(buffer);
        buffer->SetQueueOffset(queuedCost_);
        // Remembers the amount added, so that Dequeue takes off the same amount even if GetCost
        // has changed since.
        buffer->SetQueuedCost(buffer->GetCost());
        queuedCost_ += buffer->GetCost();
    }
    return wait + buffer->GetCost();
}

void FilterThreadManager::Dequeue(PreviewBuffer* buffer) {
    if (!buffer) return;
    if (buffer->IsQueued()) {
        buffer->SetQueued(false);
        buffer->SetQueueOffset(0);
        queuedCost_ = std::max(queuedCost_ - buffer->GetQueuedCost(), 0);
    }
    queue_.remove(buffer);
}

bool FilterThreadManager::CancelBuffer(PreviewBuffer* buffer) {
    if (!buffer) return true;
    Dequeue(buffer);
    retryWhenFree_.erase(std::remove(retryWhenFree_.begin(), retryWhenFree_.end(), buffer), retryWhenFree_.end());
    parked_.erase(std::remove(parked_.begin(), parked_.end(), buffer), parked_.end());
    if (buffer == lowRes_) lowRes_ = nullptr;
    if (buffer == jobSource_ || buffer == job_) {
        // Cancelling twice must not list the buffer twice, or RunDeferredDeletions would delete it
        // twice.
        if (!IsDeferred(buffer)) deferredBuffers_.push_back(buffer);
        jobStale_ = true;
        return false;
    }
    return true;
}

void FilterThreadManager::DeferDeleteFilterData(FilterData* data) {
    if (!data) return;
    // Any job in flight delays the deletion, whether or not it uses this data. The caller gives up
    // ownership in both cases.
    if (job_) deferredData_.push_back(data);
    else delete data;
}

bool FilterThreadManager::IsDeferred(PreviewBuffer* buffer) const {
    return std::find(deferredBuffers_.begin(), deferredBuffers_.end(), buffer) != deferredBuffers_.end();
}

void FilterThreadManager::ScheduleNext() {
    if (paused_ || job_) return;
    if (lowRes_ && !lowRes_->IsPrepared()) {
        // A source that changed goes first, on this thread, as for every filtered buffer.
        PreviewBuffer* source = nullptr;
        switch (SourceStateOf(lowRes_, &source)) {
            case SourceState::NeedsFill:
                Dequeue(source);
                RunHere(source);
                return;
            case SourceState::Ready:
                // Counts the low-resolution runs since a queued buffer was last taken up; Enqueue
                // reads it for its estimate.
                ++lowResRuns_;
                lowRes_->PrepareImage();
                RunHere(lowRes_);
                return;
            case SourceState::Failed:
                // The low-resolution buffer needs no parking, because every unpaused call with no
                // job looks at it again while it is dirty.
                Park(nullptr, source);  // the queue goes on meanwhile
                break;
        }
    }
    // RunHere and RunOnWorker both leave job_ set, so the loop ends once a job has started and
    // goes round again only after a null entry or a failed source.
    while (!queue_.empty() && !job_) {
        PreviewBuffer* buffer = queue_.front();
        if (!buffer) {
            queue_.pop_front();
            continue;
        }
        lowResRuns_ = 0;
        if (dynamic_cast<PreviewBufferPS*>(buffer)) {
            Dequeue(buffer);
            RunHere(buffer);
            continue;
        }
        PreviewBuffer* source = nullptr;
        switch (SourceStateOf(buffer, &source)) {
            case SourceState::NeedsFill:
                // The source may be queued in its own right; taking it off keeps it from being
                // fetched a second time.
                Dequeue(source);
                RunHere(source);  // the filtered buffer stays at the head
                break;
            case SourceState::Failed:
                // Without this the same buffer would stay at the head and the loop would not end,
                // as no job was started.
                Dequeue(buffer);
                Park(buffer, source);
                break;
            case SourceState::Ready:
                Dequeue(buffer);
                RunOnWorker(buffer);
                break;
        }
    }
}

// Only a host-image source can hold a buffer back; with no source, or one of another type, the
// buffer is Ready.
FilterThreadManager::SourceState FilterThreadManager::SourceStateOf(PreviewBuffer* buffer, PreviewBuffer** source) {
    auto* filtered = dynamic_cast<PreviewBufferFiltered*>(buffer);
    *source = filtered ? filtered->GetSource() : nullptr;
    if (!*source || !dynamic_cast<PreviewBufferPS*>(*source)) return SourceState::Ready;
    if (!(*source)->IsPrepared()) return SourceState::NeedsFill;
    // Prepared but not valid: its last fetch failed. Fetching again at once would spin
    // while the record stays busy or the host keeps failing.
    return (*source)->IsValid() ? SourceState::Ready : SourceState::Failed;
}

void FilterThreadManager::Park(PreviewBuffer* buffer, PreviewBuffer* source) {
    if (buffer && std::find(parked_.begin(), parked_.end(), buffer) == parked_.end()) parked_.push_back(buffer);
    auto* ps = dynamic_cast<PreviewBufferPS*>(source);
    // Only a source that failed because the record was busy is fetched again when the mutex is
    // freed. After another failure just the filtered buffer is parked.
    if (ps && ps->FailedBusy() && std::find(retryWhenFree_.begin(), retryWhenFree_.end(), source) == retryWhenFree_.end())
        retryWhenFree_.push_back(source);
}

// Common start of both ways to run a job, on the scheduling thread and before the fill begins.
// OnJobDone, or the destructor, takes back the hold on the source and the progress mark.
void FilterThreadManager::StartJob(PreviewBuffer* buffer) {
    job_ = buffer;
    auto* filtered = dynamic_cast<PreviewBufferFiltered*>(buffer);
    jobSource_ = filtered ? filtered->GetSource() : nullptr;
    jobStale_ = false;
    buffer->Prepare();
    if (jobSource_) {
        // The fill reads the source's second plane: bring it up to date here, then
        // keep the source unchanged until the job ends.
        jobSource_->UpdateConverted();
        jobSource_->SetHeldByJob(true);
    }
    buffer->MarkInProgress(true);
}

void FilterThreadManager::RunHere(PreviewBuffer* buffer) {
    StartJob(buffer);
    buffer->Fill();
    // The fill is over, but completion still goes through the event queue. OnJobDone thus runs
    // after ScheduleNext has returned instead of nesting inside it.
    PostDone(buffer);
}

void FilterThreadManager::RunOnWorker(PreviewBuffer* buffer) {
    StartJob(buffer);
    // The thread starts with the first job that needs it; after a failed start the next such job
    // tries again.
    if (!worker_.joinable() && !StartWorker()) {
        buffer->Fill();  // no worker: the job runs here and completes as usual
        PostDone(buffer);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(workLock_);
        work_ = buffer;
        // Set here and not by the worker, so that SettleJobInFlight waits even when the worker has
        // not woken yet.
        workBusy_ = true;
    }
    workChanged_.notify_all();
}

bool FilterThreadManager::StartWorker() { return TryStartThread(&worker_, [this] { WorkerLoop(); }); }

void FilterThreadManager::WorkerLoop() {
    // Below the GUI thread: a nicer value for this thread alone.
    const auto tid = id_t(::syscall(SYS_gettid));
    // getpriority may return -1 as a valid nice value, so only errno tells a failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    // Nice 0 becomes 10, and 15 becomes 19, the upper limit.
    if (errno == 0) ::setpriority(PRIO_PROCESS, tid, std::min(nice + 10, 19));
    const WorkMemoryPool::Scope bound(&workMemory_);
    for (;;) {
        PreviewBuffer* buffer;
        {
            std::unique_lock<std::mutex> lock(workLock_);
            workChanged_.wait(lock, [this] { return quit_ || work_ != nullptr; });
            // Quitting does not drop a buffer already handed over: it is filled first, and the
            // next pass returns.
            if (!work_) return;
            buffer = work_;
        }
        // Runs without the lock, so that OnJobDone can test workBusy_ without waiting for the
        // fill.
        buffer->Fill();
        {
            std::lock_guard<std::mutex> lock(workLock_);
            work_ = nullptr;
            workBusy_ = false;
        }
        // SettleJobInFlight and GetKeptWorkMemory wait on this same condition variable for the
        // fill to end.
        workChanged_.notify_all();
        // Must follow the clearing of workBusy_. Otherwise OnJobDone could find the worker busy
        // and return, and the job would stay open with nothing to finish it.
        PostDone(buffer);
    }
}

std::size_t FilterThreadManager::GetKeptWorkMemory() {
    // The worker changes its pool only inside a fill, which ends before it lets go of this lock.
    std::unique_lock<std::mutex> lock(workLock_);
    workChanged_.wait(lock, [this] { return !workBusy_; });
    return workMemory_.KeptBytes();
}

// Called from the worker as well as the GUI thread. The buffer pointer stays good until delivery,
// because CancelBuffer defers the deletion of the current job.
void FilterThreadManager::PostDone(PreviewBuffer* buffer) {
    auto* event = new NotificationEvent(EVT_NOTIFICATION, eventId_);
    event->SetClientData(buffer);
    event->SetInt(kJobDone);
    wxQueueEvent(relay_.get(), event);
}

void FilterThreadManager::Delivered(PreviewBuffer* buffer) {
    if (!handler_) {
        OnJobDone(buffer, true);
        return;
    }
    NotificationEvent event(EVT_NOTIFICATION, eventId_);
    event.SetClientData(buffer);
    event.SetInt(kJobDone);
    // Runs the handler at once. Until it calls OnJobDone, job_ stays set and ScheduleNext starts
    // nothing.
    handler_->ProcessEvent(event);
}

// Returns with job_ still set. The completion event arrives later, and OnJobDone then finds the
// job stale and queues the buffer again if it is still wanted. A job without a filter object is
// settled for any filter.
void FilterThreadManager::SettleJobInFlight(const FilterObject* filter) {
    if (!job_) return;
    if (filter) {
        const auto* filtered = dynamic_cast<PreviewBufferFiltered*>(job_);
        if (filtered && filtered->GetFilterObject() && filtered->GetFilterObject() != filter) return;
    }
    jobStale_ = true;
    std::unique_lock<std::mutex> lock(workLock_);
    workChanged_.wait(lock, [this] { return !workBusy_; });
}

// Completes the job if the buffer is the one in flight, then schedules the next. Any other buffer,
// or null, only applies keepRunning and schedules.
void FilterThreadManager::OnJobDone(PreviewBuffer* buffer, bool keepRunning) {
    if (!keepRunning) paused_ = true;
    if (buffer && buffer == job_) {
        {
            // A stray call while the worker still fills must not finish the job.
            std::lock_guard<std::mutex> lock(workLock_);
            if (workBusy_) return;
        }
        buffer->ClearInProgress();
        if (jobSource_) jobSource_->SetHeldByJob(false);
        const bool deleted = IsDeferred(buffer);
        const bool sourceGone = jobSource_ && IsDeferred(jobSource_);
        // A buffer or source no longer prepared was invalidated during the fill, so the pixels
        // belong to an older state.
        const bool stale = jobStale_ || deleted || sourceGone || !buffer->IsPrepared() ||
                           (jobSource_ && !jobSource_->IsPrepared());
        if (!stale && buffer->IsValid()) {
            if (auto* filtered = dynamic_cast<PreviewBufferFiltered*>(buffer)) filtered->CopyBackConvertedPlane();
            buffer->UpdateDisplayCache();
            buffer->NotifyLinks(PreviewBufferLink::kContentChanged);
        }
        if (sourceGone && !deleted) {
            // The owner gave the source up first: this buffer must not reach it again.
            if (auto* filtered = dynamic_cast<PreviewBufferFiltered*>(buffer)) filtered->DetachSource();
        }
        // Cleared before Enqueue, which gives the job in flight a shorter wait, and before the
        // deferred deletions, which may free these very buffers.
        job_ = jobSource_ = nullptr;
        jobStale_ = false;
        if (stale && !deleted && !sourceGone) {
            if (buffer->IsPrepared()) buffer->Invalidate(false);
            // The low-resolution buffer is not queued, since ScheduleNext picks it up by itself
            // while it is dirty.
            if (buffer != lowRes_) Enqueue(buffer);
        } else if (!buffer->IsValid() && !deleted) {
            auto* ps = dynamic_cast<PreviewBufferPS*>(buffer);
            if (ps && ps->FailedBusy() &&
                std::find(retryWhenFree_.begin(), retryWhenFree_.end(), buffer) == retryWhenFree_.end())
                retryWhenFree_.push_back(buffer);
        }
        RunDeferredDeletions();
    }
    ScheduleNext();
}

void FilterThreadManager::RetryAfterFetchFreed() {
    std::vector<PreviewBuffer*> retry, parked;
    // Emptying the members first lets a source that fails again in this round be listed anew for
    // the next one.
    retry.swap(retryWhenFree_);
    parked.swap(parked_);
    for (PreviewBuffer* buffer : retry) {
        // This source is being fetched already; if it finds the record busy again, OnJobDone puts
        // it back on the list.
        if (buffer == job_) continue;
        buffer->Invalidate(false);  // dirty: fetched again, ahead of the buffers that wait for it
        Enqueue(buffer);
    }
    for (PreviewBuffer* buffer : parked) Enqueue(buffer);
    ScheduleNext();
}

void FilterThreadManager::RunDeferredDeletions() {
    // Filtered buffers first: they unlink themselves from their sources.
    std::vector<PreviewBuffer*> buffers;
    // Swapped out first, so that the walk does not depend on the member list while destructors
    // run.
    buffers.swap(deferredBuffers_);
    std::stable_partition(buffers.begin(), buffers.end(),
                          [](PreviewBuffer* b) { return dynamic_cast<PreviewBufferFiltered*>(b) != nullptr; });
    for (PreviewBuffer* buffer : buffers) {
        if (buffer == lowRes_) lowRes_ = nullptr;
        delete buffer;
    }
    std::vector<FilterData*> data;
    // Filter data goes after the buffers, which were given it when they were made.
    data.swap(deferredData_);
    for (FilterData* d : data) delete d;
}
