// Everything the application object owns that is not a window, with the start-up and
// shutdown sequences: single instance, images, pool, parameters, settings, texts. The
// toolkit's application object (TLV3App) runs it; tests run it with a recording port.
#pragma once

#include "IPMHost/HostImages.h"
#include "IPMHost/ImageSourceCallbacks.h"
#include "IPMHost/MainWindowPort.h"
#include "platform/SingleInstance.h"

#include <memory>
#include <string>
#include <vector>

class DynamicParametersHostIPM;
class FilterModuleManager;
class wxConfigBase;

// The pool's size when no image came with the start.
inline constexpr uint64_t kDefaultImagePoolSize = 50000000;

class HostApplication {
public:
    struct Options {
        std::string programFolder;  // empty: the executable's
        std::string runtimeFolder;  // empty: the user's runtime folder
        std::string configFolder;   // empty: the user's config folder
        std::string machineConfigFolder;  // empty: the machine-wide one
        std::string tempRoot;       // working copies; empty: $TMPDIR
        std::string instanceName;   // empty: "TLV3Vuvorova-<login name>"
        std::function<platform::MemoryStatus()> memoryStatus;  // empty: the system's
        PoolAllocator allocate;                                 // the image pool's; empty: new (nothrow)
        std::function<bool(uint64_t)> reserve;  // the room's probe; empty: platform::CanReserve
        const SaveFaults* saveFaults = nullptr;  // handed to the window (the program's test build)
        MainWindowOwner* owner = nullptr;        // handed to the window: the application object
        // The images of a first start given none (the sample photographs' copies); a later
        // start given none hands nothing over and makes nothing.
        std::function<std::vector<std::string>()> imagesWhenNoneGiven;
        // The startup-notification id the launcher gave this start (DESKTOP_STARTUP_ID); a
        // later start hands it over (platform::PresentToken) with its images.
        std::string launcherId;
        // Brings the shown window to the front with the keyboard, with a later start's
        // token; empty: the port's Raise.
        std::function<void(const std::string& token)> present;
        // Called on the GUI thread before a path handed over is taken; the program's test
        // build makes the answer slow there, as on a loaded machine.
        std::function<void()> receiving;
        // What a later start does while it waits for the running program, or for its end
        // (shows that it waits, lets the user stop); null: it waits in silence.
        platform::HandOverWait* handOverWait = nullptr;
        // Called when a later start becomes the first instance itself (the running program
        // ended while it waited, or after it refused the images for its window was ending),
        // before it opens its images.
        std::function<void()> becameFirst;
        // Called when a later start finds the lock held by a window of another version of the
        // program (process `otherPid`), which takes no images from it: the start opens its images
        // in a window of its own, serving nothing. Called before it opens them.
        std::function<void(long otherPid)> runsAlone;
    };
    // What became of a start.
    struct StartResult {
        bool run = false;   // the first instance: run the event loop
        int exitCode = 0;   // otherwise the process's exit code
        // A later start, which handed its paths to the running instance: those it did not
        // take, each with its reason.
        bool laterStart = false;
        bool presented = false;  // the running program answered the request for its window
        // It answered, but not every image was taken: the window is asked for (AskForWindow)
        // once the later start has said why in a message of its own, so that the keyboard goes
        // to the window, not to nowhere, when that message is closed.
        bool askForWindowAfterReport = false;
        // The user stopped waiting for the running program (its paths not yet answered are
        // Lost, Cancelled or Unanswered).
        bool stopped = false;
        std::vector<std::pair<std::string, platform::ForwardReply>> notTaken;
        // Those the running program had open already (taken, but nothing new).
        std::vector<std::string> alreadyOpen;
    };

    explicit HostApplication(Options options);
    ~HostApplication();  // the shutdown sequence
    HostApplication(const HostApplication&) = delete;
    HostApplication& operator=(const HostApplication&) = delete;

    // The start-up sequence for the image paths of the command line; `port` is the main
    // window, shown at the end of a first start.
    StartResult Start(const std::vector<std::string>& paths, MainWindowPort* port) {
        return Start(paths, [port] { return port; });
    }
    // The same with the main window made only when this start is the first (a later start
    // makes none); the port stays the caller's.
    StartResult Start(const std::vector<std::string>& paths, const std::function<MainWindowPort*()>& makePort);

    // The main window tells the application that OK (`writes`) or Cancel is under way: from
    // then on images handed over by later starts are refused, saying whether the window writes
    // its photos (from the moment OK is pressed, before its run has the pool) or closes, and
    // the sender waits for its end.
    void SetClosing(bool writes = false) {
        closing_ = true;
        writes_ = writes_ || writes;
    }

    // A path handed over by a later start (the channel's receiver).
    platform::ForwardReply ReceivePath(const std::string& path);
    // A later start asks for the window, after its paths (the channel's presenter).
    void Present(const std::string& token);
    // A window that runs alone beside a window of another version (runsAlone): once nobody holds
    // the instance lock any more (that window has closed), takes it and serves, so that later
    // starts hand their images to this window. Of several such windows, the first to look takes
    // it; the others go on looking. Nothing while the window is ending. True once it took it.
    bool TakeOverWhenFree();
    bool RunsAlone() const { return alone_; }

    // A later start's request for the running program's window, with the display server's
    // time now (the launcher's moment came before the user answered the later start's
    // message). True when it was answered.
    bool AskForWindow();

    // Settings and texts for a start that shows no window but a message (a later start).
    void PrepareTexts();

    HostImages& Images() { return *images_; }
    const ImageSourceCallbacks& Callbacks() const { return callbacks_; }
    DynamicParametersHostIPM* Parameters() { return parameters_.get(); }
    FilterModuleManager* ModuleManager() { return moduleManager_.get(); }
    bool IsFirstInstance() const { return channel_ && channel_->IsFirst(); }
    const std::string& ProgramFolder() const { return options_.programFolder; }

private:
    void OpenChannel();
    // Serves the channel, the first's; says on the terminal why it cannot.
    void Serve();
    // A later start: hands `paths` to the running program, and again to the next one where it
    // ended meanwhile, until they are answered or this start is the first itself (true: the
    // paths to open are left in `paths`).
    bool HandOver(std::vector<std::string>* paths, StartResult* result);
    // The running program refused `paths`, its window ending (`refusal` says why, and where its
    // run shows): until it has ended (true) or the user stops waiting (false).
    bool AwaitEnd(const std::vector<std::string>& paths, const platform::ForwardReply& refusal);
    void CreateSettingsStore();
    // The filters' manager, limited by the edition file when there is one; a module that
    // does not load leaves the window without one.
    void CreateFilterModuleManager();
    // The display's colour profile, for the monitor that shows the main window.
    void ReadDisplayProfile();
    void AddFailure(const std::string& path, int code);
    void FillCallbacks();

    Options options_;
    std::unique_ptr<imaging::ImagingFactory> imagingFactory_;
    std::unique_ptr<platform::InstanceChannel> channel_;
    std::unique_ptr<HostImages> images_;
    std::unique_ptr<DynamicParametersHostIPM> parameters_;
    std::unique_ptr<wxConfigBase> settings_;
    std::unique_ptr<FilterModuleManager> moduleManager_;  // null when the module did not load
    bool localization_ = false;
    ImageSourceCallbacks callbacks_;
    MainWindowPort* window_ = nullptr;  // set once the window is shown
    // Images refused while no window could show them, each with its LoadResult.
    std::vector<std::pair<std::string, int>> failures_;
    bool closing_ = false;
    bool writes_ = false;  // OK was pressed
    bool alone_ = false;   // beside a window of another version, which holds the lock
};
