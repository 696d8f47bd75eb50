// What the application needs of its main window. The window implements it; the
// application never reaches a window any other way (tests use a recording port).
#pragma once

#include <wx/gdicmn.h>

#include <optional>
#include <string>

class DynamicParametersHostIPM;
class FilterModuleManager;
struct HostFilterRecord;
struct ImageSourceCallbacks;
class HostImages;
class ModifierKeysTarget;
struct SaveFaults;

// What the main window needs of its owner, the application. The window is handed one when
// it is built and reaches the application no other way; without one (tests) it tells nobody.
class MainWindowOwner {
public:
    virtual ~MainWindowOwner() = default;
    // OK (`writes`: the window is to write its photos) or Cancel is under way: from now on
    // images handed over by later starts are refused.
    virtual void MainWindowEnding(bool writes) = 0;
    // The OK run has ended: 0 when every image was written, 1 otherwise.
    virtual void RunEnded(int exitStatus) = 0;
    // The window that follows the modifier keys the application watches; null when it goes.
    virtual void FollowModifierKeys(ModifierKeysTarget* target) = 0;
};

// Everything the main window is built with.
struct MainWindowSetup {
    DynamicParametersHostIPM* parameters = nullptr;
    HostFilterRecord* record = nullptr;
    FilterModuleManager* moduleManager = nullptr;  // null when no filter module is loaded
    const ImageSourceCallbacks* callbacks = nullptr;
    int imageCount = 0;
    HostImages* images = nullptr;  // the image list with each image's parameter block
    const SaveFaults* saveFaults = nullptr;  // the writer's test seam for the OK run; null when shipped
    MainWindowOwner* owner = nullptr;
};

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    // Builds and shows the main window.
    virtual void Show(const MainWindowSetup& setup) = 0;
    // A file that could not be added; `last` ends a batch, which the window reports in
    // one message.
    virtual void ReportLoadFailure(const std::string& path, int loadResult, bool last) = 0;
    virtual void OnImageCountChanged(int count) = 0;
    // Brings the window to the front (another start handed over images).
    virtual void Raise() = 0;
    // Where the OK run shows its progress on the screen (its dialog, or where the dialog will
    // stand from the moment OK is pressed); none otherwise.
    virtual std::optional<wxRect> RunArea() const { return std::nullopt; }
};
