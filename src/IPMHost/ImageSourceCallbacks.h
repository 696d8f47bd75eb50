// The table through which the main window, the loader thread and the batch renderer drive
// the application's images, and the thread that fetches an image in the background.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>
#include <wx/thread.h>

class wxEvtHandler;

// Plain functions over one context (the application), so that no global pointer is
// needed to reach it.
struct ImageSourceCallbacks {
    void* context = nullptr;
    bool (*SelectImage)(void* context, int index) = nullptr;
    int16_t (*FetchPixels)(void* context) = nullptr;  // the status of LoadImagePixels
    // Every out argument may be null. The file name is for showing (see DisplayName).
    void (*GetImageInfo)(void* context, wxString* fileName, double* isoSpeed, wxString* cameraModel, int* width,
                         int* height) = nullptr;
    // Paths are the file system's bytes, as given: a name that is not UTF-8 has no text
    // that would lead back to its file.
    std::string (*GetSourcePath)(void* context) = nullptr;
    // The working copy once it holds the original; empty before.
    std::string (*GetBackupPath)(void* context) = nullptr;
    // Lends the image pool to the batch renderer for the rest of the run.
    uint8_t* (*LockPool)(void* context) = nullptr;
    void (*RemoveImage)(void* context, int index) = nullptr;
    void (*SetPreviewActive)(void* context, bool active) = nullptr;
    // `unused` is kept for the callers that pass it.
    bool (*GetLoadProgress)(void* context, double* progress, int unused) = nullptr;
    // Why the current image could not be selected or fetched last: a LoadResult, 0 when
    // it could. Read after the fetch has ended.
    int (*GetReadFailure)(void* context) = nullptr;
};

// Fetches (copies and decodes) the current image once, on its own detached thread, then
// posts a NotificationEvent with its id and the fetch's status as its integer to the
// handler, which runs on the GUI thread. It touches no window.
class ApertureLoadImageThread : public wxThread {
public:
    // Creates the system thread at once; the caller sets the priority and runs it.
    ApertureLoadImageThread(const ImageSourceCallbacks* callbacks, int eventId, wxEvtHandler* handler);

protected:
    ExitCode Entry() override;
    void OnExit() override;

private:
    const ImageSourceCallbacks* callbacks_;
    int eventId_;
    wxEvtHandler* handler_;
    int16_t status_ = 0;
};
