/*
 * Decides what a close, an OK or a failed load leads to, and leaves the acting to the caller. Both
 * kinds of ending work on end_, while failures move from failures_ into told_ when Take opens or
 * extends the message. That message counts as up from Take until Closed.
 */
#include "IPMHost/WindowClosing.h"

#include "platform/DisplayName.h"

#include <algorithm>

// Only a deferred close takes end_; JobEnded later knows it by that code.
WindowClosing::Action WindowClosing::RequestClose(bool dialogOpen, bool jobBusy) {
    if (end_.Pending() || dialogOpen) return Action::None;
    if (!jobBusy) return Action::Close;
    end_.Take(PendingEnd::kCloseAfterJob);
    return Action::Defer;
}

WindowClosing::Action WindowClosing::RequestOk(bool loading, int layer, bool disableBrush) {
    if (loading) return Action::None;
    if (disableBrush) layer = 0;
    return end_.Take(layer != 0 ? PendingEnd::kOkWithLayer : PendingEnd::kOk) ? Action::StartOk : Action::None;
}

void LoadFailures::Add(const std::string& path, int result) {
    if (!known_.insert(path).second) return;
    failures_.push_back({path, {platform::FileDisplayName(path), result}});
}

LoadFailures::Tell LoadFailures::Notify(bool mustWait) {
    // Joining the message that is up posts nothing, whatever loads.
    if (up_) return failures_.empty() ? Tell::Nothing : Tell::Join;
    if (mustWait) {
        waiting_ = true;
        return Tell::Nothing;
    }
    waiting_ = false;
    return failures_.empty() ? Tell::Nothing : Tell::Show;
}

// Take may have put up a message meanwhile, so the wait ends even when there is nothing to show.
bool LoadFailures::WaitEnded() {
    if (!waiting_) return false;
    waiting_ = false;
    return !up_ && !failures_.empty();
}

// Returns the whole message so far, not just what is new. With room for 10 lines and one-line
// paragraphs, 2 go to the head and the count, 8 files are named, and the ninth sets full_ and is
// only counted. The first file is named however many lines it takes.
LoadFailures::Told LoadFailures::Take(const Room& room) {
    const auto lines = [&](const wxString& paragraph) { return room.lines ? room.lines(paragraph) : 1; };
    // Its head and its last line ("and 12 more files"), with room for a count of any size.
    const int around = lines(LoadFailedListHead()) + lines(LoadFailedMore(std::numeric_limits<int>::max()));
    for (Failure& f : failures_) {
        // A failure that speaks for all is the whole message, whatever the room: once.
        if (SpeaksForAll(f.file.result)) {
            const auto same = [&](const FileFailure& n) { return n.result == f.file.result; };
            if (std::none_of(told_.named.begin(), told_.named.end(), same)) told_.named.push_back(f.file);
            else ++told_.more;
            continue;
        }
        if (!full_) {
            FileFailure shown = f.file;
            if (room.shorten) shown.name = room.shorten(shown.name);
            const int taken = lines(LoadFailedListLine(shown));
            if (told_.named.empty() || around + linesTold_ + taken <= room.most) {
                told_.named.push_back(shown);
                linesTold_ += taken;
                continue;
            }
            full_ = true;
        }
        ++told_.more;
    }
    failures_.clear();
    up_ = true;
    return told_;
}

LoadFailures::Told LoadFailures::Take() { return Take(Room{}); }

void LoadFailures::Closed() {
    up_ = false;
    told_ = {};
    linesTold_ = 0;
    full_ = false;
    // Told paths may fail anew; those still queued must stay known, or they could be queued twice.
    known_.clear();
    for (const Failure& f : failures_) known_.insert(f.path);
}
