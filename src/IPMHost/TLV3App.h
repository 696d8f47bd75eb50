// The toolkit's application object: runs the start-up of HostApplication in OnInit and
// its shutdown in OnExit, watches the modifier keys for the preview, and, for a later
// start, tells the user which images the running program did not take.
#pragma once

#include "IPMHost/HostApplication.h"
#include "IPMHost/ModifierKeys.h"

#include <wx/app.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A later start's message for the paths the running program did not take, each named as
// file managers name it, whatever its bytes (texts loaded).
wxString NotTakenMessage(const std::vector<std::pair<std::string, platform::ForwardReply>>& notTaken);

// A start without images (from a desktop's menu, say) opens copies of the sample photographs
// of `programFolder`/samples, made in a fresh folder under the user's cache folder so that OK
// never writes over the samples themselves; `note` says where the copies are. Without that
// folder: no images and no note.
std::vector<std::string> SampleCopies(const std::string& programFolder, wxString* note);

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
    explicit TLV3App(MainWindowFactory factory = {}) : factory_(std::move(factory)) {}

    bool OnInit() override;
    // The event loop's end code, or, when it ended normally, the OK run's exit status.
    int OnRun() override;
    int OnExit() override;
    // After an OK run: 0 when every image was written, 1 otherwise.
    void SetRunExitCode(int code) { runExitCode_ = code; }
    void MainWindowEnding() override {
        if (host_) host_->SetClosing();
    }
    void RunEnded(int exitStatus) override { SetRunExitCode(exitStatus); }
    void FollowModifierKeys(ModifierKeysTarget* target) override { SetPreviewTarget(target); }
    // The process's exit code when OnInit answered false: 0 when a later start handed
    // over every image, 1 otherwise.
    int ExitCode() const { return exitCode_; }
    HostApplication* Host() { return host_.get(); }
    // The image paths, as the command line's bytes. The toolkit never sees them: it would
    // decode them in the locale, refusing a name that is not UTF-8 and garbling others
    // where the locale is not installed.
    void SetImagePaths(std::vector<std::string> paths) { imagePaths_ = std::move(paths); }
    // The writer's faults the OK run is to meet; only the program's test build sets them.
    void SetSaveFaults(const SaveFaults* faults) { saveFaults_ = faults; }

private:
    void ReportHandedOver(size_t taken, size_t given);
    void ReportNotTaken(const HostApplication::StartResult& r);
    // A note over the main window once it opens: where the copies of the sample photographs
    // are, else TLV_START_NOTE.
    void ShowStartNote(const wxString& note);

    wxString startNote_;
    MainWindowFactory factory_;
    std::unique_ptr<MainWindowPort> window_;
    std::unique_ptr<HostApplication> host_;
    int exitCode_ = 0;
    int runExitCode_ = 0;
    const SaveFaults* saveFaults_ = nullptr;
    std::vector<std::string> imagePaths_;
};
