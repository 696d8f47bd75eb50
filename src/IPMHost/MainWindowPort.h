// What the application needs of its main window. The window implements it; the
// application never reaches a window any other way (tests use a recording port).
#pragma once

#include <string>

class DynamicParametersHostIPM;
class FilterModuleManager;
struct HostFilterRecord;
struct ImageSourceCallbacks;
class HostImages;
struct SaveFaults;

// Everything the main window is built with.
struct MainWindowSetup {
    DynamicParametersHostIPM* parameters = nullptr;
    HostFilterRecord* record = nullptr;
    FilterModuleManager* moduleManager = nullptr;  // null when no filter module is loaded
    const ImageSourceCallbacks* callbacks = nullptr;
    int imageCount = 0;
    HostImages* images = nullptr;  // the image list with each image's parameter block
    const SaveFaults* saveFaults = nullptr;  // the writer's test seam for the OK run; null when shipped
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
};
