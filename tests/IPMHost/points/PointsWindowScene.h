// The real application with its real main window over three small photos in a private
// folder: the image list, pool, loader thread, module manager and settings as a start of
// the program makes them. The window's owner records the OK run's exit status, and the
// writer's faults are the scene's (none until a test sets some).
#pragma once

#include "IPMHost/HostApplication.h"
#include "IPMHost/IPMHostDialog.h"
#include "IPMHost/ResultWriting.h"
#include "core/DynamicParameters.h"
#include "platform/ImageFixtures.h"
#include "support/GuiTest.h"

#include <wx/config.h>

#include <memory>
#include <string>
#include <vector>

namespace points {

inline constexpr int kWidth = 120, kHeight = 80;

// The window's owner as the application would be: it tells the application that the window
// ends, and keeps the run's exit status.
class RecordingOwner : public MainWindowOwner {
public:
    void MainWindowEnding(bool writes) override {
        if (app) app->SetClosing(writes);
    }
    void RunEnded(int exitStatus) override { runStatus = exitStatus; }
    void FollowModifierKeys(ModifierKeysTarget*) override {}
    HostApplication* app = nullptr;
    int runStatus = -1;  // -1 before a run
};

class AppScene {
public:
    explicit AppScene(int images = 3, int width = kWidth, int height = kHeight) : width_(width), height_(height) {
        for (int i = 0; i < images; ++i) paths_.push_back(AddFile(i));
        HostApplication::Options o;
        o.programFolder = dir_.File("program");
        o.runtimeFolder = dir_.File("run");
        o.configFolder = dir_.File("config");
        o.machineConfigFolder = dir_.File("etc");
        o.tempRoot = dir_.Path();
        o.instanceName = "TLV3Vuvorova-points-test";
        o.memoryStatus = [] { return platform::MemoryStatus{uint64_t(1) << 40, uint64_t(1) << 40}; };
        o.owner = &owner_;
        o.saveFaults = &faults_;
        app_ = std::make_unique<HostApplication>(o);
        owner_.app = app_.get();
        app_->Start(paths_, &port_);
    }
    ~AppScene() {
        if (IPMHostDialog* w = port_.GetWindow()) w->Destroy();
        tlv::test::PumpPending();
        tlv::test::DestroyLeftoverWindows();
        app_.reset();
    }
    AppScene(const AppScene&) = delete;
    AppScene& operator=(const AppScene&) = delete;

    // A photo of its own for image i: a gradient that differs per image.
    std::string AddFile(int i) {
        const std::string file = dir_.File("photo" + std::to_string(i) + ".png");
        fixtures::Encode(file, imaging::Container::Png, fixtures::Gradient(width_, height_, 3, 1, i * 7));
        return file;
    }
    // Waits until the shown image's state is applied (an image that could not be read
    // counts as shown: the pane says so).
    bool WaitShown() {
        return tlv::test::PumpUntil([&] {
            IPMHostDialog* w = Window();
            return w && (w->IsPreviewReady() || w->GetUnreadableReason() != 0) && !w->IsSwitchInProgress() &&
                   !w->IsImageLoading();
        });
    }
    IPMHostDialog* Window() const { return port_.GetWindow(); }
    HostApplication& App() { return *app_; }
    DynamicParametersHostIPM& Params() { return *app_->Parameters(); }
    const std::vector<std::string>& Paths() const { return paths_; }
    const std::string& Folder() const { return dir_.Path(); }
    // The OK run's exit status (0 every image written, 1 otherwise); -1 before a run.
    int RunStatus() const { return owner_.runStatus; }
    SaveFaults& Faults() { return faults_; }

private:
    int width_, height_;
    fixtures::TempDir dir_;
    std::vector<std::string> paths_;
    MainWindow port_;
    RecordingOwner owner_;
    SaveFaults faults_;
    std::unique_ptr<HostApplication> app_;
};

}  // namespace points
