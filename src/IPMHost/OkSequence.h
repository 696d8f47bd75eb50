// The way from OK to the closed window, as the main window's job-done handler drives it.
// A filter job in flight is never interrupted: OK pauses the job manager at once, and the
// run starts only when no job runs any more. (Cancel and the other ways of closing are
// WindowClosing's.)
#pragma once

#include "IPMHost/PendingEnd.h"
#include "preview/FilterThreadManager.h"

class OkSequence {
public:
    // Alone, the sequence keeps its own end; in the window it shares the one its closing
    // took (OK with or without the layer).
    OkSequence() = default;
    explicit OkSequence(PendingEnd& shared) : end_(&shared) {}
    OkSequence(const OkSequence&) = delete;
    OkSequence& operator=(const OkSequence&) = delete;

    // OK sequence states.
    enum State { kIdle = 0, kWaiting = 1, kRunRequested = 2, kRunning = 3, kRunEnded = 4, kDone = 5 };
    // The job-done event's integer: a job or the run has ended (the job manager's own
    // events), OK was pressed, or the run may start.
    enum JobEvent : int {
        kJobEnded = FilterThreadManager::kJobDone,
        kOkPressed = kJobEnded + 1,
        kStartRun = kJobEnded + 2,
    };
    // What the window does next.
    enum class Action {
        None,
        PostStartRun,  // post the job-done event with kStartRun to itself
        StartRun,      // run the batch dialog now
        Close,         // close by force
    };

    // OK: the end is OK's and the job manager must be paused now (no new job starts); the
    // window posts the job-done event with kOkPressed. Ignored once another end is pending
    // or the sequence runs.
    bool PressOk();

    // The job-done event: `carriesBuffer` for a preview job's own event, `integer` for the
    // window's sequence events. `jobInFlight` after the buffer was handed back.
    Action OnJobDone(bool carriesBuffer, int integer, bool jobInFlight);

    void RunStarted() { state_ = kRunning; }
    // After the run the shown image is fetched again; a file that went away meanwhile
    // (-43) leaves the list. Answers whether the window removes the current image.
    bool RunEnded(int refetchStatus);

    State GetState() const { return state_; }
    int PendingEndCode() const { return end_->Code(); }
    bool Closing() const { return end_->Pending(); }
    bool PauseJobs() const { return Closing(); }

private:
    State state_ = kIdle;
    PendingEnd own_;
    PendingEnd* end_ = &own_;
};
