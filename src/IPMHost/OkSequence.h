// The way from OK to the closed window, as the main window's job-done handler drives it.
// A filter job in flight is never interrupted: OK pauses the job manager at once, and the
// run starts only when no job runs any more. (Cancel and the other ways of closing are
// WindowClosing's.)
#pragma once

class OkSequence {
public:
    // OK sequence states.
    enum State { kIdle = 0, kWaiting = 1, kRunRequested = 2, kRunning = 3, kRunEnded = 4, kDone = 5 };
    // What the window does next.
    enum class Action {
        None,
        PostStartRun,  // post the job-done event with integer 2 to itself
        StartRun,      // run the batch dialog now
        Close,         // close by force
    };

    // OK: the end code is set and the job manager must be paused now (no new job starts);
    // the window posts the job-done event with integer 1. Ignored once closing.
    bool PressOk();

    // The job-done event: `carriesBuffer` for a preview job's own event, `integer` for the
    // window's sequence events. `jobInFlight` after the buffer was handed back.
    Action OnJobDone(bool carriesBuffer, int integer, bool jobInFlight);

    void RunStarted() { state_ = kRunning; }
    // After the run the shown image is fetched again; a file that went away meanwhile
    // (-43) leaves the list. Answers whether the window removes the current image.
    bool RunEnded(int refetchStatus);

    State GetState() const { return state_; }
    int PendingEndCode() const { return endCode_; }
    bool Closing() const { return endCode_ != 0; }
    bool PauseJobs() const { return Closing(); }

private:
    State state_ = kIdle;
    int endCode_ = 0;
};
