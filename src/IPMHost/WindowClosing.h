// The main window's ending without its window: OK and every way of closing go through one
// state, so a second OK or Cancel does nothing, a close waits for a running filter job,
// no close happens under an open dialog, and the window manager's close cannot destroy
// the window under a job. Load failures are collected here and shown once, after loading.
#pragma once

#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/PendingEnd.h"

#include <wx/string.h>

#include <functional>
#include <limits>
#include <string>
#include <unordered_set>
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
// question, Settings), waits for its end instead of being posted again and again. The message
// names as many files as it shows whole on the screen, each name shortened in its middle to a
// line, and then how many more: one more failure costs the same however many came before. A
// file that fails again while the message names it (or counts it) is not told twice.
class LoadFailures {
public:
    enum class Tell {
        Nothing,  // it waits for the load's end, or names no file (an earlier message took them all)
        Show,     // a message now, naming Take()
        Join,     // the message that is up names Take() now
    };
    // How the message lays its list out: the names as it shows them, the lines a paragraph
    // takes, and how many lines it shows whole. By default every name whole, and no end.
    struct Room {
        std::function<wxString(const wxString& name)> shorten;
        std::function<int(const wxString& paragraph)> lines;
        int most = std::numeric_limits<int>::max();
    };
    // What the message names: the files with their reasons, and how many more failed.
    struct Told {
        std::vector<FileFailure> named;
        size_t more = 0;
    };
    // The file at `path` failed with `result` (a LoadResult).
    void Add(const std::string& path, int result);
    // The failure notification.
    Tell Notify(bool mustWait);
    // The load or the dialog it waited for ended: true when a waiting message is to be shown now.
    bool WaitEnded();
    // The files of the message that is up from now (or was already): those it named and those
    // that failed since, as many as `room` shows, and the count of the others.
    Told Take(const Room& room);
    Told Take();  // every name whole
    // The message was answered: the next failure has one of its own.
    void Closed();

private:
    struct Failure {
        std::string path;
        FileFailure file;
    };
    std::vector<Failure> failures_;  // not told yet
    Told told_;                      // in the message that is up
    int linesTold_ = 0;              // the lines its named files take
    bool full_ = false;              // it names no more: it counts them
    std::unordered_set<std::string> known_;  // the paths of both
    bool up_ = false;
    bool waiting_ = false;
};
