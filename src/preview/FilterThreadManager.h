// The queue of buffers that need filling and the one worker thread that fills filtered
// buffers, one at a time. Queue, scheduling, cancellation and completion all run on the
// GUI thread; the worker runs one buffer's Fill and reports with wxQueueEvent.
//
// Lifetimes: the job in flight, its source and every filter data handed over live until
// the job has ended; the destructor waits for it. A job made stale while it runs (its
// buffer or source invalidated or cancelled, or the filter prepared anew) is never
// announced: the buffer stays dirty and is queued again.
#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/WorkMemoryPool.h"

class FilterData;
class FilterObject;
class PreviewBuffer;
class wxEvtHandler;

class FilterThreadManager {
public:
    // The job-done notification's integer; the window numbers its own events on that id
    // after it.
    static constexpr int kJobDone = 0;

    // Job-done notifications (NotificationEvent, id eventId, client data the buffer, int
    // kJobDone) go to the handler, which must call OnJobDone with the buffer; without a handler the
    // manager completes its jobs itself. The handler must outlive the manager.
    FilterThreadManager(int eventId, wxEvtHandler* handler, PreviewBuffer* lowResBuffer = nullptr);
    virtual ~FilterThreadManager();
    FilterThreadManager(const FilterThreadManager&) = delete;
    FilterThreadManager& operator=(const FilterThreadManager&) = delete;

    void SetRunning(bool run);
    void Pause() { SetRunning(false); }
    // Queues the buffer once; answers its estimated wait in cost units.
    int Enqueue(PreviewBuffer* buffer);
    void Dequeue(PreviewBuffer* buffer);
    // True when the caller may delete the buffer now; false when the manager took it
    // over and deletes it after the job in flight.
    bool CancelBuffer(PreviewBuffer* buffer);
    void DeferDeleteFilterData(FilterData* data);
    void ScheduleNext();
    void OnJobDone(PreviewBuffer* buffer, bool keepRunning);
    bool IsBusy() const { return job_ != nullptr; }
    void SetLowResBuffer(PreviewBuffer* buffer) { lowRes_ = buffer; }
    PreviewBuffer* GetLowResBuffer() const { return lowRes_; }
    // Before the filter is prepared anew outside the queue: makes the job in flight
    // stale and waits until its fill has ended. Given the filter about to be prepared, a
    // job filling with another filter object is left to run: nothing it reads changes
    // (a switch to another filter need not wait for the old filter's job).
    void SettleJobInFlight(const FilterObject* filter = nullptr);

    bool IsPaused() const { return paused_; }
    int GetQueuedCost() const { return queuedCost_; }
    std::size_t GetQueueLength() const { return queue_.size(); }
    PreviewBuffer* GetJob() const { return job_; }
    int GetLowResRuns() const { return lowResRuns_; }
    // Bytes of work memory the worker keeps for its next fills (read between its jobs).
    std::size_t GetKeptWorkMemory();

    // What the worker's pool keeps at most: the work buffers of a few preview fills.
    static constexpr std::size_t kKeptWorkMemory = std::size_t{128} << 20;

protected:
    // Starts the worker thread; false when it cannot run (the job then runs here).
    virtual bool StartWorker();

private:
    class Relay;
    void StartJob(PreviewBuffer* buffer);
    void RunHere(PreviewBuffer* buffer);
    void RunOnWorker(PreviewBuffer* buffer);
    void PostDone(PreviewBuffer* buffer);
    void Delivered(PreviewBuffer* buffer);
    void RetryAfterFetchFreed();
    bool IsDeferred(PreviewBuffer* buffer) const;
    void RunDeferredDeletions();
    void WorkerLoop();
    enum class SourceState { Ready, NeedsFill, Failed };
    // Whether the host-image source of a filtered buffer must be fetched first, or its
    // last fetch failed (the filter would read nothing).
    static SourceState SourceStateOf(PreviewBuffer* buffer, PreviewBuffer** source);
    void Park(PreviewBuffer* buffer, PreviewBuffer* source);

    std::list<PreviewBuffer*> queue_;
    PreviewBuffer* job_ = nullptr;
    PreviewBuffer* jobSource_ = nullptr;
    bool jobStale_ = false;
    std::vector<PreviewBuffer*> deferredBuffers_;
    std::vector<FilterData*> deferredData_;
    std::vector<PreviewBuffer*> retryWhenFree_;  // sources whose fetch found the record busy
    std::vector<PreviewBuffer*> parked_;         // filtered buffers waiting for such a source
    int eventId_;
    wxEvtHandler* handler_;
    PreviewBuffer* lowRes_;
    int lowResRuns_ = 0;
    bool paused_ = false;
    int queuedCost_ = 0;
    std::unique_ptr<Relay> relay_;

    // The worker: one thread for the manager's lifetime, started with the first job. Its
    // work buffers come from a pool of its own, so a fill reuses memory already touched
    // instead of taking a page fault per page of fresh memory.
    WorkMemoryPool workMemory_{kKeptWorkMemory};
    std::thread worker_;
    std::mutex workLock_;
    std::condition_variable workChanged_;
    PreviewBuffer* work_ = nullptr;
    bool workBusy_ = false;
    bool quit_ = false;
};
