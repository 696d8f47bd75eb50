// The toolkit's application object: runs the start-up of HostApplication in OnInit and
// its shutdown in OnExit, watches the modifier keys for the preview, and, for a later
// start, tells the user which images the running program did not take.
#pragma once

#include "IPMHost/HostApplication.h"
#include "IPMHost/ModifierKeys.h"
#include "IPMHost/WaitingWindow.h"
#include "platform/AppFolders.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A later start's message for the paths the running program did not take, each named as
// file managers name it, whatever its bytes, and why they were not, with what to do (texts
// loaded). Paths the user stopped waiting for are not among them: the terminal names those.
wxString NotTakenMessage(const std::vector<std::pair<std::string, platform::ForwardReply>>& notTaken);

// What a start tells over its window where a window of another version of the program (process
// `otherPid`) holds the lock and took none of its images: why it opened a window of its own, and
// that every start does so until that window is closed (texts loaded).
wxString OtherVersionNote(long otherPid);

// What a start without images tells of the sample photographs: where their copies are, or
// why there are none. Put into words once the texts are loaded (SampleNoteText).
struct SampleNote {
    std::string folder;  // the copies' folder, or the one they were to go into; empty: no note
    int error = 0;       // why there are no copies (an errno); 0 when they were made
};
// The note in the language loaded, naming the cause of a failure as the run's messages do.
wxString SampleNoteText(const SampleNote& note);

// A start without images (from a desktop's menu, say) opens copies of the sample photographs
// of `programFolder`/samples, made in a fresh folder under the user's cache folder so that OK
// never writes over the samples themselves. The copy folders of earlier starts that no
// running window holds go first, so the cache keeps one set per open window; `lock` holds the
// new one for as long as it lives. Without the samples folder: no images and no note.
std::vector<std::string> SampleCopies(const std::string& programFolder, SampleNote* note,
                                      platform::FolderLock* lock);

// The program's log: what the toolkit logs (an error, a warning, a message) goes to the
// terminal as "talvane: <text>", never into a box of the toolkit's, which would come up in
// English over the program's windows and could hold its end. The program's own messages say
// what the user must know.
class TerminalLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;
};

// The plain toolkit application; parses no options (every argument is an image).
class qelApp : public wxApp {
public:
    bool OnInit() override { return true; }
    wxDECLARE_DYNAMIC_CLASS(qelApp);
};

// Adds the modifier-key watch for a preview.
class qelAppPreview : public qelApp {
public:
    bool OnInit() override;
    int FilterEvent(wxEvent& event) override;
    void SetPreviewTarget(ModifierKeysTarget* target) { previewTarget_ = target; }
    int GetModifierKeys() const { return keys_.modifierKeys; }

private:
    ModifierKeyTracker keys_;
    ModifierKeysTarget* previewTarget_ = nullptr;  // not owned
    wxDECLARE_DYNAMIC_CLASS(qelAppPreview);
};

// The main window's owner: it hears the window's end and run, and feeds it the modifier keys.
class TLV3App : public qelAppPreview, public MainWindowOwner {
public:
    // Makes the main window; empty while the program has none.
    using MainWindowFactory = std::function<std::unique_ptr<MainWindowPort>()>;
    // Made before the toolkit starts, which takes the launcher's startup id out of the
    // environment: it is kept here for a later start to hand over. `paintPictures` paints the
    // pictures the program's windows are drawn with, once, before the first window of any
    // kind: the main window (made by `factory` only when this start is the first), a later
    // start's waiting window or its message.
    explicit TLV3App(MainWindowFactory factory = {}, std::function<void()> paintPictures = {});

    bool OnInit() override;
    // The event loop's end code, or, when it ended normally, the OK run's exit status.
    int OnRun() override;
    int OnExit() override;
    // After an OK run: 0 when every image was written, 1 otherwise.
    void SetRunExitCode(int code) { runExitCode_ = code; }
    void MainWindowEnding(bool writes) override {
        if (host_) host_->SetClosing(writes);
    }
    void RunEnded(int exitStatus) override { SetRunExitCode(exitStatus); }
    void FollowModifierKeys(ModifierKeysTarget* target) override { SetPreviewTarget(target); }
    // The process's exit code when OnInit answered false: 0 when a later start handed
    // over every image, 1 otherwise.
    int ExitCode() const { return exitCode_; }
    HostApplication* Host() { return host_.get(); }
    // A later start's waiting for the running program (its window, when it has shown one).
    const LaterStartWait* Waiting() const { return wait_.get(); }
    // The image paths, as the command line's bytes. The toolkit never sees them: it would
    // decode them in the locale, refusing a name that is not UTF-8 and garbling others
    // where the locale is not installed.
    void SetImagePaths(std::vector<std::string> paths) { imagePaths_ = std::move(paths); }
    // The writer's faults the OK run is to meet; only the program's test build sets them.
    void SetSaveFaults(const SaveFaults* faults) { saveFaults_ = faults; }
    // A note over the main window once it opens, where a start with images has none; only
    // the program's test build sets one.
    void SetStartNote(const wxString& note) { startNote_ = note; }
    // Called before each path a later start hands over is taken; only the program's test
    // build sets one (a slow answer).
    void SetHandOverFault(std::function<void()> fault) { handOverFault_ = std::move(fault); }

private:
    void PaintPictures();
    void ReportHandedOver(const HostApplication::StartResult& r, size_t given);
    // The user stopped waiting: which paths are not opened, and which may still open.
    void ReportStopped(const HostApplication::StartResult& r);
    // The paths the running program did not take, on the terminal and, unless its window names
    // them all in its own message, in a message of this start's; true when that was shown.
    bool ReportNotTaken(const HostApplication::StartResult& r);
    // A note over the main window once it opens.
    void ShowStartNote(const wxString& note);
    // The main window, or the dialog open over it, to the front with the keyboard, as a later
    // start asked (its token).
    void PresentMainWindow(const std::string& token);

    std::string launcherId_;
    SampleNote sampleNote_;
    platform::FolderLock samplesInUse_;  // the sample copies' folder, while the window runs
    wxString startNote_;
    long otherVersion_ = 0;  // the window of another version this start runs beside (its process)
    // While this window runs alone beside it: looks now and then whether that window has closed,
    // to take the later starts from then on.
    wxTimer takeOver_;
    MainWindowFactory factory_;
    std::function<void()> paintPictures_;
    std::unique_ptr<MainWindowPort> window_;
    std::unique_ptr<LaterStartWait> wait_;
    std::unique_ptr<HostApplication> host_;
    int exitCode_ = 0;
    int runExitCode_ = 0;
    const SaveFaults* saveFaults_ = nullptr;
    std::function<void()> handOverFault_;
    std::vector<std::string> imagePaths_;
};
