// The main window's ending without its window: OK and every way of closing go through one
// state, so a second OK or Cancel does nothing, a close waits for a running filter job,
// no close happens under an open dialog, and the window manager's close cannot destroy
// the window under a job. Load failures are collected here and shown once, after loading.
#pragma once

#include "IPMHost/MainWindowTexts.h"

#include <wx/string.h>

#include <vector>

class WindowClosing {
public:
    enum class Action {
        None,          // ignored: an end is under way, a dialog is open, or an image is loading
        Close,         // save the geometry, stop the timers and close by force now
        Defer,         // save the geometry; close when the running job has ended
        StartOk,       // save the settings; start the OK sequence with EndCode()
    };

    // Cancel, Escape and the window manager's close.
    Action RequestClose(bool dialogOpen, bool jobBusy);
    // OK; `layer` is the stored "Layer" value, `disableBrush` the parameter of that name.
    Action RequestOk(bool loading, int layer, bool disableBrush);
    // A filter job ended: true when a deferred close is to happen now.
    bool JobEnded() const { return pending_ == 5101; }
    // The window manager's close is always vetoed when it can be: the window closes
    // itself through RequestClose, by force, when it may.
    static bool VetoWindowManagerClose(bool canVeto) { return canVeto; }

    int PendingEndCode() const { return pending_; }
    int OkState() const { return okState_; }

private:
    int pending_ = 0;  // 0 none, 5100 or 5103 after OK, 5101 after a close that waits
    int okState_ = 0;
};

// Files that failed to load, reported in one message. A failure that arrives while an
// image is loading waits for the load's end instead of being posted again and again.
class LoadFailures {
public:
    void Add(const wxString& name, int result) { failures_.push_back({name, result}); }
    // The failure notification: true when the message is to be shown now (then Take()),
    // false when it waits for the load's end or names no file (an earlier message took
    // them all).
    bool Notify(bool loading);
    // Loading ended: true when a waiting message is to be shown now.
    bool LoadingEnded();
    // The files for the message, each with its reason; the list is empty afterwards.
    std::vector<FileFailure> Take();

private:
    std::vector<FileFailure> failures_;
    bool waiting_ = false;
};
