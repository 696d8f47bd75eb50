// The main window's ending without its window: OK and every way of closing go through one
// state, so a second OK or Cancel does nothing, a close waits for a running filter job,
// no close happens under an open dialog, and the window manager's close cannot destroy
// the window under a job. Load failures are collected here and shown once, after loading.
#pragma once

#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/PendingEnd.h"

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
    bool JobEnded() const { return end_.Code() == PendingEnd::kCloseAfterJob; }
    // The window manager's close is always vetoed when it can be: the window closes
    // itself through RequestClose, by force, when it may.
    static bool VetoWindowManagerClose(bool canVeto) { return canVeto; }

    int PendingEndCode() const { return end_.Code(); }
    // 1 once OK has taken the end.
    int OkState() const { return end_.IsOk() ? 1 : 0; }
    // The end the OK sequence shares.
    PendingEnd& End() { return end_; }

private:
    PendingEnd end_;
};

// Files that failed to load, told in one message at a time: files that fail while it is up
// (each later start's) join it, as the files of one start are told together. A failure that
// arrives while an image is loading, or while another dialog of the window's is up (a
// question, Settings), waits for its end instead of being posted again and again.
class LoadFailures {
public:
    enum class Tell {
        Nothing,  // it waits for the load's end, or names no file (an earlier message took them all)
        Show,     // a message now, naming Take()
        Join,     // the message that is up names Take() now
    };
    void Add(const wxString& name, int result) { failures_.push_back({name, result}); }
    // The failure notification.
    Tell Notify(bool mustWait);
    // The load or the dialog it waited for ended: true when a waiting message is to be shown now.
    bool WaitEnded();
    // The files of the message that is up from now (or was already), each with its reason:
    // those it named and those that failed since.
    std::vector<FileFailure> Take();
    // The message was answered: the next failure has one of its own.
    void Closed();

private:
    std::vector<FileFailure> failures_;  // not told yet
    std::vector<FileFailure> told_;      // in the message that is up
    bool up_ = false;
    bool waiting_ = false;
};
